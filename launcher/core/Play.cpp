/*
 * Starts what Play opens through the shell and hands full screen over to the media player.
 * PlayMovie records the video's absolute path once and asks WhatPlayOpens for the target. A failed
 * open returns the translated failure text; a successful one notes the process or window the shell
 * reports. HandOffToMediaPlayer sends Alt+Enter keys to the player's window only when that window
 * is found.
 */
#include "launcher/core/Play.h"

#include <filesystem>
#include <utility>

#include "launcher/core/StartupReading.h"
#include "launcher/core/Texts.h"
#include "platform/Files.h"
#include "platform/Shell.h"
#include "platform/X11Windows.h"

namespace rvt::launcher {

namespace {
// Notes what a successful open started, for the full-screen hand-off.
void NoteStarted(platform::IShell& shell, PlayRecord* record) {
    // Without a PID, startedUnknown tells the hand-off that something started it cannot track.
    if (!record) return;
    if (const platform::ProcessId pid = shell.LastStartedProcess())
        record->started.push_back(pid);
    else
        record->startedUnknown = true;
    if (std::string name = shell.LastActivatedName(); !name.empty()) record->activated.push_back(std::move(name));
}

// The late-failure callback ignores the shell's code and reports the same translated text as an
// immediate failure.
platform::OpenOptions OpenOptionsFor(const PlayOptions& options, const char* failureText) {
    platform::OpenOptions open;
    open.start = options.start;
    if (options.onLateFailure)
        open.onLateFailure = [report = options.onLateFailure, failureText](int) { report(Tr(failureText)); };
    return open;
}
}  // namespace

std::optional<QString> PlayMovie(const TMovieDescriptor& d, platform::IShell& shell, PlayRecord* record,
                                 const PlayOptions& options) {
    // The path is filled only once and only for an existing video; an absolute-path error leaves
    // it empty.
    if (record && record->moviePath.empty() && platform::FileExists(d.VideoFile)) {
        std::error_code ec;
        const auto absolute = std::filesystem::absolute(platform::ResolvePath(d.VideoFile), ec);
        if (!ec) record->moviePath = absolute.string();
    }
    // Kinds other than 1 and 3 open nothing and report no failure.
    if (const std::optional<PlayTarget> target = WhatPlayOpens(d)) {
        if (!ShellOpenSucceeded(
                shell.ShellOpen(target->storedPath, target->as, OpenOptionsFor(options, target->failureText))))
            return Tr(target->failureText);
        NoteStarted(shell, record);
    }
    return std::nullopt;
}

void HandOffToMediaPlayer(platform::IDesktopWindows& windows, const std::function<void()>& processMessages) {
    const platform::WindowId player = windows.FindWindowByTitle(kMediaPlayerTitle);
    windows.SetForegroundWindow(player);  // fails harmlessly when there is none
    if (processMessages) processMessages();
    // Messages are still handled when no window was found; only the keys are skipped.
    if (player == 0) return;
    windows.KeybdEvent(player, platform::VK_MENU, false);
    windows.KeybdEvent(player, platform::VK_RETURN, false);
    windows.KeybdEvent(player, platform::VK_RETURN, true);
    windows.KeybdEvent(player, platform::VK_MENU, true);
}

}  // namespace rvt::launcher
