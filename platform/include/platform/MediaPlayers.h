#pragma once
// Media players on the session bus that follow the MPRIS convention
// (org.mpris.MediaPlayer2.*), and the real service through QtDBus. Every
// call waits at most the time it is given.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Services.h"

namespace rvt::platform {

// What one player says about itself.
struct MediaPlayerState {
    std::string url;                // xesam:url of what it plays, as the player wrote it
    bool canSetFullscreen = false;  // false also when the player has no such property
    bool fullscreen = false;
    ProcessId pid = 0;  // the bus name's owner; 0 when unknown
};

class IMediaPlayers {
public:
    virtual ~IMediaPlayers() = default;
    // True when a session bus can be reached (none is ever started for us).
    virtual bool Available() = 0;
    // The players' bus names present now.
    virtual std::vector<std::string> PlayerNames(int timeoutMs) = 0;
    virtual std::optional<MediaPlayerState> Query(const std::string& busName, int timeoutMs) = 0;
    // Sets Fullscreen; true when the player accepted the call.
    virtual bool SetFullscreen(const std::string& busName, bool on, int timeoutMs) = 0;
    // Reads Fullscreen back; nullopt when the player did not answer.
    virtual std::optional<bool> Fullscreen(const std::string& busName, int timeoutMs) = 0;
    // The process that owns a bus name now (an application started through
    // D-Bus activation); 0 when none does or the bus did not answer.
    virtual ProcessId NameOwner(const std::string& busName, int timeoutMs) = 0;
};

class MprisPlayers : public IMediaPlayers {
public:
    MprisPlayers();
    ~MprisPlayers() override;
    MprisPlayers(const MprisPlayers&) = delete;
    MprisPlayers& operator=(const MprisPlayers&) = delete;

    // The bus named by DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus.
    // Never an address that would start a bus.
    bool Available() override;
    std::vector<std::string> PlayerNames(int timeoutMs) override;
    std::optional<MediaPlayerState> Query(const std::string& busName, int timeoutMs) override;
    bool SetFullscreen(const std::string& busName, bool on, int timeoutMs) override;
    std::optional<bool> Fullscreen(const std::string& busName, int timeoutMs) override;
    ProcessId NameOwner(const std::string& busName, int timeoutMs) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace rvt::platform
