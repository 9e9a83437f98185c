// RVTLauncher: starts a movie disc from its root folder.
#include <QApplication>
#include <QIcon>

#include "launcher/Form1.h"
#include "launcher/Launcher.h"
#include "launcher/LauncherLogic.h"
#include "platform/Desktop.h"
#include "platform/Pictures.h"
#include "platform/Services.h"
#include "platform/Translations.h"
#include "launcher/ButtonArt.h"

int main(int argc, char** argv) {
    using namespace rvt::launcher;
    using rvt::platform::DesignFont;
    QApplication app(argc, argv);
    rvt::platform::InitDesktop(app, QString::fromLatin1(kApplicationTitle));
    InitLauncherResources();
    // The texts in the user's language, where we have it; English otherwise.
    const auto translations =
        rvt::platform::InstallTranslations({QStringLiteral("platform"), QStringLiteral("launcher")});
    // The program ends when the main window closes, whatever else is open.
    QApplication::setQuitOnLastWindowClosed(false);
    rvt::platform::UseRealServices();

    // While the windows are built, a worker reads the button pictures,
    // decodes the thumbnail and the front cover, and then loads the title's
    // font; the windows take what it has done instead of doing it again.
    const rvt::platform::PicturePrefetch startupWork(
        [] {
            PreloadButtonArt();
            PreloadButtonArt(2);
            return StartupPictures();
        },
        [] { rvt::platform::PreloadFonts({DesignFont(QStringLiteral("Comic Sans MS"), -21, true, true)}); });

    TLauncher launcher(rvt::platform::Platform());
    QObject::connect(launcher.Form1, &TForm1::MainWindowClosed, &app, &QCoreApplication::quit,
                     Qt::DirectConnection);
    // The icon is not needed for the first paint; it follows right after.
    QObject::connect(launcher.Form1, &TForm1::FirstPainted, &app,
                     [] { QApplication::setWindowIcon(QIcon(ProgramIconPath())); });
    launcher.Form1->ShowMain();
    return QApplication::exec();
}
