#pragma once
// After the designed hand-off: asks the player that shows our movie to go
// full screen, first through its media player interface on the session bus,
// then through the compositor (native Wayland windows, where it lets us),
// then through the window manager. Bounded, quiet, and without a window of
// its own.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/CompositorWindows.h"
#include "platform/MediaPlayers.h"
#include "platform/Shell.h"
#include "platform/X11Windows.h"

namespace rvt::launcher {

// What Play knew when it opened the movie.
struct PlayRecord {
    std::string moviePath;                                    // the video's absolute path; empty when there is none
    std::vector<platform::ProcessId> started;                 // processes the shell reported starting
    std::vector<std::string> activated;                       // bus names of applications started by D-Bus activation
    bool startedUnknown = false;                              // something started whose process we cannot follow
    std::int64_t playedAtMs = 0;                              // the hand-off clock when Play first opened
    bool snapshotTaken = false;                               // the window manager listed its windows at Play
    std::map<platform::WindowId, std::string> windowsAtPlay;  // and their titles then

    bool StartedAnything() const { return startedUnknown || !started.empty(); }
};

// Takes the window list at Play, before the shell opens anything.
void SnapshotWindows(platform::IDesktopWindows& windows, PlayRecord& record);

// True when the player's URL names the same local file as `moviePath`: the
// percent-encoding, symbolic links and letter case do not matter.
bool SameMovie(const std::string& playerUrl, const std::string& moviePath);

struct RankingInput {
    platform::ProcessId ownPid = 0;
    platform::ProcessId mprisPid = 0;  // the process of the player that plays our movie, when known
    const PlayRecord* record = nullptr;
    std::vector<platform::ProcessId> activated;  // processes that D-Bus activation started for Play
};

// The windows that may show our movie, best first: the player process's
// window; a window of a process Play started; one that appeared after Play;
// one whose title gained the video's file name. Only normal windows that are
// not ours, and only those that meet at least one of these.
std::vector<platform::WindowId> RankCandidates(const std::vector<platform::ClientWindow>& windows,
                                               const RankingInput& input);

struct HandOffLimits {
    int pollMs = 150;         // between looks
    int boundMs = 3000;       // from the start; nothing is tried after it
    int callTimeoutMs = 500;  // each call on the session bus
    int confirmMs = 150;      // how long a window request is watched at once
    int confirmStepMs = 5;    // and how often
    int recheckMs = 1000;     // a confirmed window is looked at again this much later
};

// Time for the hand-off: the real one is the steady clock and a sleep.
struct HandOffClock {
    std::function<std::int64_t()> nowMs;
    std::function<void(int ms)> sleepMs;
    static HandOffClock Steady();
};

enum class FullScreenOutcome {
    PlayerConfirmed,  // the player says it is full screen
    WindowConfirmed,  // the compositor or the window manager shows its window full screen
    NothingToAsk,     // no window manager, no player, or what Play started has gone
    OutOfTime,        // the bound passed first
};

struct FullScreenResult {
    FullScreenOutcome outcome = FullScreenOutcome::NothingToAsk;
    std::int64_t confirmedAfterMs = -1;  // from the start to the first confirmation
};

class FullScreenHandOff {
public:
    FullScreenHandOff(platform::IMediaPlayers& players, platform::IDesktopWindows& windows,
                      platform::ICompositorWindows& compositor, const platform::IShell& shell,
                      const PlayRecord& record, platform::ProcessId ownPid, HandOffLimits limits = {},
                      HandOffClock clock = HandOffClock::Steady());

    FullScreenResult Run();

private:
    enum class Look { Nothing, Waiting, PlayerConfirmed, WindowConfirmed };
    Look LookOnce();
    Look AskPlayers(bool& anyPlayer, platform::ProcessId& mprisPid);
    Look AskCompositor();
    Look AskWindowManager(platform::ProcessId mprisPid);
    // What Play started: its processes, and those that D-Bus activation
    // started for it since Play (an application already running is not ours).
    std::vector<platform::ProcessId> OurProcesses();
    bool Ours(platform::ProcessId pid);
    bool StartedMayStillShow() const;
    bool StillFullScreen();
    int Remaining() const;
    int CallTimeout() const;

    platform::IMediaPlayers& players_;
    platform::IDesktopWindows& windows_;
    platform::ICompositorWindows& compositor_;
    const platform::IShell& shell_;
    const PlayRecord& record_;
    platform::ProcessId ownPid_;
    HandOffLimits limits_;
    HandOffClock clock_;
    std::int64_t start_ = 0;
    std::int64_t deadline_ = 0;
    bool matched_ = false;
    platform::WindowId confirmedWindow_ = 0;
    std::string confirmedNative_;
    std::optional<bool> compositorAvailable_;
    std::vector<platform::ProcessId> activatedPids_;  // owners found so far
};

}  // namespace rvt::launcher
