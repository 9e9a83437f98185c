#pragma once
// The services a program uses, set once at start; tests swap in fakes.
#include <cstdint>
#include <string>

namespace rvt::platform {

class IDialogs;

// What a shell open is given. A document (the video, and any other file the
// descriptor names as data) goes to the desktop's default application for its
// type and is never run itself, whatever its bits say: on a disc without
// Rock Ridge every file is executable. Only what the descriptor names as a
// program (the other player, the codec installer) is started as one.
enum class OpenAs { Document, Program };

// Shell open of a descriptor path. Result above 32: started. Otherwise
// 2 not found, 5 access denied, 31 no associated application, 8 out of resources.
class IShell {
public:
    virtual ~IShell() = default;
    virtual int ShellOpen(const std::string& storedPath, OpenAs as) = 0;
};

using WindowId = std::uint64_t;  // 0: no window

enum VirtualKey : int { VK_RETURN = 0x0D, VK_MENU = 0x12 };

// Windows of other programs, and synthesised keys (X11 in the real one).
class IDesktopWindows {
public:
    virtual ~IDesktopWindows() = default;
    virtual WindowId FindWindowByTitle(const std::string& utf8Title) = 0;
    virtual bool SetForegroundWindow(WindowId w) = 0;
    virtual void KeybdEvent(int virtualKey, bool keyUp) = 0;
};

struct Services {
    IDialogs* dialogs = nullptr;
    IShell* shell = nullptr;
    IDesktopWindows* windows = nullptr;
};

// The program-wide services. Real ones unless a test replaced them.
Services& Platform();
// Installs the real implementations (QtDialogs, the GIO/exec shell, X11).
void UseRealServices();

// Handles the window messages already waiting, once.
void ProcessMessages();

}  // namespace rvt::platform
