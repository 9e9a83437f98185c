#pragma once
// Native windows of a Wayland compositor that lets ordinary clients reach
// them, and the real service: KWin's scripting on the session bus. Every
// call waits at most the time it is given.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Services.h"

namespace rvt::platform {

class ICompositorWindows {
public:
    virtual ~ICompositorWindows() = default;
    // True when the compositor offers its interface now.
    virtual bool Available(int timeoutMs) = 0;
    // Asks the compositor to make every normal window of the processes
    // `pids` full screen. Returns the windows it found (ids for
    // IsFullScreen); nullopt when it did not answer.
    virtual std::optional<std::vector<std::string>> RequestFullScreen(const std::vector<ProcessId>& pids,
                                                                      int timeoutMs) = 0;
    // What the compositor says of a window it found; nullopt when the window
    // is gone or the compositor did not answer.
    virtual std::optional<bool> IsFullScreen(const std::string& window, int timeoutMs) = 0;
};

class KWinWindows : public ICompositorWindows {
public:
    KWinWindows();
    ~KWinWindows() override;
    KWinWindows(const KWinWindows&) = delete;
    KWinWindows& operator=(const KWinWindows&) = delete;

    // org.kde.KWin on the session bus, with its scripting.
    bool Available(int timeoutMs) override;
    // Runs a short script in KWin that sets fullScreen on the windows and
    // calls back with their ids; the script is unloaded again.
    std::optional<std::vector<std::string>> RequestFullScreen(const std::vector<ProcessId>& pids,
                                                              int timeoutMs) override;
    // KWin's getWindowInfo: its "fullscreen".
    std::optional<bool> IsFullScreen(const std::string& window, int timeoutMs) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// The text of the script that RequestFullScreen runs: it calls
// `replyTo`'s Found(token, ids) with the ids joined by commas.
std::string FullScreenScript(const std::vector<ProcessId>& pids, const std::string& replyTo, const std::string& token);

}  // namespace rvt::platform
