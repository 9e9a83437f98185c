#pragma once
// Play and the designed hand-off to the media player.
#include <QString>
#include <functional>
#include <optional>

#include "descriptor/MovieDescriptor.h"
#include "launcher/core/FullScreenHandOff.h"
#include "platform/Shell.h"

namespace rvt::platform {
class IDesktopWindows;
}  // namespace rvt::platform

namespace rvt::launcher {

// Another program's title: never translated.
inline constexpr const char* kMediaPlayerTitle = "Windows Media Player";
// How long after Play the hand-off runs.
inline constexpr int kHandOffIntervalMs = 8000;

// A shell open result above 32 means the program started.
inline bool ShellOpenSucceeded(int result) { return result > 32; }

struct PlayOptions {
    platform::PlayerStart start = platform::PlayerStart::AsTheDesktopDoes;
    // Runs, from the event loop, with the message to show when the open
    // fails after the shell reported success.
    std::function<void(const QString& message)> onLateFailure;
};

// Play: opens the video (PlayerKind 1) as a document, or starts the other
// player (PlayerKind 3) as a program, through the shell. Returns the message
// to show when that failed. `record` gets the video's path and what the
// shell started.
std::optional<QString> PlayMovie(const TMovieDescriptor& d, platform::IShell& shell, PlayRecord* record = nullptr,
                                 const PlayOptions& options = {});

// The hand-off: find the media player's window by its title, bring it to the
// front, handle waiting messages once, then Alt down, Enter down, Enter up,
// Alt up, meant for that window alone. Without the window no key is sent:
// they would land in whatever program has the focus.
void HandOffToMediaPlayer(platform::IDesktopWindows& windows, const std::function<void()>& processMessages);

}  // namespace rvt::launcher
