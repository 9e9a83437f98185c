#include "launcher/Program.h"

#include <QApplication>
#include <QByteArray>
#include <QFontDatabase>
#include <QIcon>
#include <vector>

#include "launcher/Arguments.h"
#include "launcher/core/ButtonArt.h"
#include "launcher/Form1.h"
#include "launcher/Launcher.h"
#include "launcher/core/Resources.h"
#include "launcher/core/StartupPictures.h"
#include "launcher/core/Texts.h"
#include "platform/Desktop.h"
#include "platform/Pictures.h"
#include "platform/Services.h"
#include "platform/Translations.h"

namespace rvt::launcher {

namespace {

// True when a QT_QPA_PLATFORM value ("wayland;xcb", "xcb:option") offers
// the X11 platform.
bool OffersX11(const QByteArray& platforms) {
    for (const QByteArray& entry : platforms.split(';'))
        if (entry.split(':').value(0).trimmed() == "xcb") return true;
    return false;
}

// The title's face always comes from the disc, so the title looks the same
// on every machine. The windows' face (DejaVu Sans, or Liberation Sans)
// comes from the disc only on a host that has neither: nearly every desktop
// has one, and every font file read from a slow disc costs.
void AddDiscFonts(const QString& folder) {
    using rvt::platform::AddApplicationFonts;
    AddApplicationFonts(folder, {QStringLiteral("ComicNeue-*")});
    if (!QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")) &&
        !QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")))
        AddApplicationFonts(folder, {QStringLiteral("DejaVuSans*"), QStringLiteral("LiberationSans-*")});
}

}  // namespace

int RunLauncher(int argc, char** argv, const char* runtimeDir) {
    using rvt::platform::DesignFont;
    if (const auto status = AnswerHelpAndVersion(argc, argv)) return *status;
    std::vector<char*> args(argv, argv + argc);
    static char platformOption[] = "-platform";
    static char x11[] = "xcb";
    QString runtime;
    if (runtimeDir) {
        runtime = QString::fromLocal8Bit(runtimeDir);
        // Plugins only from the disc: the host's Qt, or $QT_PLUGIN_PATH, would
        // offer plugins built for another Qt. Nothing is put into the
        // environment, so the programs we start never see these settings.
        QCoreApplication::setLibraryPaths({runtime + QStringLiteral("/plugins")});
        // The disc carries the X11 platform only. Any other, asked for by the
        // environment or chosen by Qt on a Wayland session, would leave no
        // window; X11 is there through XWayland.
        if (!OffersX11(qgetenv("QT_QPA_PLATFORM"))) {
            args.push_back(platformOption);
            args.push_back(x11);
        }
    }
    args.push_back(nullptr);
    int count = int(args.size()) - 1;

    QApplication app(count, args.data());
    rvt::platform::InitDesktop(app, QString::fromLatin1(kApplicationTitle));
    if (runtimeDir) AddDiscFonts(runtime + QStringLiteral("/fonts"));
    InitLauncherResources();
    // The texts in the user's language, where we have it; English otherwise.
    const auto translations =
        rvt::platform::InstallTranslations({QStringLiteral("platform"), QStringLiteral("launcher")});
    // The program ends when the main window closes, whatever else is open.
    QApplication::setQuitOnLastWindowClosed(false);
    rvt::platform::UseRealServices();
    // Before anything reads a file: DISC is where everything is read.
    if (const auto status = EnterDiscFolder(count, args.data())) return *status;

    // While the windows are built, a worker reads the button pictures,
    // decodes the thumbnail and the front cover, and then loads the title's
    // font; the windows take what it has done instead of doing it again.
    // The sharper drawings only where the screen shows them.
    const bool sharp = qApp->devicePixelRatio() > 1;
    const rvt::platform::PicturePrefetch startupWork(
        [sharp] {
            PreloadButtonArt();
            if (sharp) PreloadButtonArt(2);
            return StartupPictures();
        },
        [] { rvt::platform::PreloadFonts({DesignFont(QStringLiteral("Comic Sans MS"), -21, true, true)}); });

    TLauncher launcher(rvt::platform::Platform());
    QObject::connect(launcher.Form1, &TForm1::MainWindowClosed, &app, &QCoreApplication::quit, Qt::DirectConnection);
    // The icon is not needed for the first paint; it follows right after.
    QObject::connect(launcher.Form1, &TForm1::FirstPainted, &app,
                     [] { QApplication::setWindowIcon(QIcon(ProgramIconPath())); });
    launcher.Form1->ShowMain();
    return QApplication::exec();
}

}  // namespace rvt::launcher
