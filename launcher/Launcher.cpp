#include "launcher/Launcher.h"

#include "launcher/Form1.h"
#include "launcher/Form2.h"
#include "launcher/Form3.h"
#include "launcher/Form4.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitLauncherQrc() { Q_INIT_RESOURCE(launcher); }

namespace rvt::launcher {

void InitLauncherResources() {
    static const bool done = (InitLauncherQrc(), true);
    (void)done;
}

QString AboutPicturePath() { return QStringLiteral(":/launcher/about.jpg"); }
QString ProgramIconPath() { return QStringLiteral(":/launcher/icon.png"); }

TLauncher::TLauncher(const LauncherOptions& options) : Options(options) {
    InitLauncherResources();
    form1_ = std::make_unique<TForm1>(*this);
    Form1 = form1_.get();
    form2_ = std::make_unique<TForm2>(*this);
    Form2 = form2_.get();
    form3_ = std::make_unique<TForm3>(*this);
    Form3 = form3_.get();
    form4_ = std::make_unique<TForm4>(*this);
    Form4 = form4_.get();
    QObject::connect(Form1, &TForm1::FirstPainted, Form4, [this] { Form4->DescriptionBox(); });
}

TLauncher::~TLauncher() {
    // Secondary windows first; the main window goes last.
    form4_.reset();
    form3_.reset();
    form2_.reset();
    form1_.reset();
}

}  // namespace rvt::launcher
