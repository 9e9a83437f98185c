#pragma once
// The launcher program: its descriptor record and its four windows, created
// in order (main, covers, about, movie information). Every window reads the
// same record; nothing writes it after the main window's FormCreate.
#include <QString>
#include <cstddef>
#include <memory>

#include "descriptor/MovieDescriptor.h"
#include "launcher/LauncherLogic.h"

namespace rvt::launcher {

class TForm1;
class TForm2;
class TForm3;
class TForm4;

struct LauncherOptions {
    int timer1IntervalMs = kHandOffIntervalMs;
    std::size_t descriptionCapacity = kDescriptionCapacity;
};

class TLauncher {
public:
    // Creates the four windows; the creation handlers run here. The windows
    // stay hidden: Run() or the caller shows the main one.
    explicit TLauncher(const LauncherOptions& options = {});
    ~TLauncher();
    TLauncher(const TLauncher&) = delete;
    TLauncher& operator=(const TLauncher&) = delete;

    TMovieDescriptor MovieDescriptor;
    LauncherOptions Options;
    TForm1* Form1 = nullptr;
    TForm2* Form2 = nullptr;
    TForm3* Form3 = nullptr;
    TForm4* Form4 = nullptr;

private:
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TForm2> form2_;
    std::unique_ptr<TForm3> form3_;
    std::unique_ptr<TForm4> form4_;
};

// Registers the launcher's compiled-in pictures (the library is static).
void InitLauncherResources();
// The about picture and the program icon, from the resources.
QString AboutPicturePath();
QString ProgramIconPath();

}  // namespace rvt::launcher
