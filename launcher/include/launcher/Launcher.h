#pragma once
// The launcher program: its descriptor record and its four windows, created
// in order (main, covers, about, movie information). Every window reads the
// same record; nothing writes it after the main window's FormCreate.
//
// The windows know nothing of each other. They report what the user asked
// for, and the launcher decides which window shows and which is enabled.
#include <QPointer>
#include <QWidget>
#include <memory>

#include "descriptor/MovieDescriptor.h"
#include "launcher/LauncherOptions.h"
#include "platform/Services.h"

namespace rvt::launcher {

class TForm1;
class TForm2;
class TForm3;
class TForm4;

class TLauncher {
public:
    // Creates the four windows, which use `services`; the creation handlers
    // run here. The windows stay hidden: the caller shows the main one.
    explicit TLauncher(const platform::Services& services, const LauncherOptions& options = {});
    ~TLauncher();
    TLauncher(const TLauncher&) = delete;
    TLauncher& operator=(const TLauncher&) = delete;

    TMovieDescriptor MovieDescriptor;
    LauncherOptions Options;
    TForm1* Form1 = nullptr;
    TForm2* Form2 = nullptr;
    TForm3* Form3 = nullptr;
    TForm4* Form4 = nullptr;

    // The covers window; nothing happens when it is already visible (it is
    // not raised either).
    void ShowCovers();
    // Fills the movie information window and shows it. A visible window only
    // gets its contents renewed. A fill that fails is reported over the main
    // window, and the window is then not shown.
    void ShowMovieInformation();
    // The about window; the main window ignores all input until it closes.
    void ShowAbout();
    // Hides every window of the program, message boxes included.
    void HideAll();

private:
    // Disabling the main window takes its focus away; it comes back here
    // when the about window closes.
    QPointer<QWidget> focusBeforeAbout_;
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TForm2> form2_;
    std::unique_ptr<TForm3> form3_;
    std::unique_ptr<TForm4> form4_;
};

}  // namespace rvt::launcher
