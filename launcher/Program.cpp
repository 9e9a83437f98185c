#include "launcher/Program.h"

#include <QApplication>
#include <QByteArray>
#include <QFontDatabase>
#include <QIcon>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/Arguments.h"
#include "launcher/ButtonArt.h"
#include "launcher/Form1.h"
#include "launcher/Launcher.h"
#include "launcher/LauncherLogic.h"
#include "platform/Desktop.h"
#include "platform/DisplayChoice.h"
#include "platform/Pictures.h"
#include "platform/Services.h"
#include "platform/Translations.h"

namespace rvt::launcher {

namespace {

// The title's face always comes from the disc, so the title looks the same
// on every machine. The windows' face (DejaVu Sans, or Liberation Sans)
// comes from the disc only on a host that has neither: nearly every desktop
// has one, and every font file read from a slow disc costs.
void AddDiscFonts(const std::string& folder) {
    using rvt::platform::AddApplicationFontFiles;
    AddApplicationFontFiles(folder, {"ComicNeue-*"});
    if (!QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")) &&
        !QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")))
        AddApplicationFontFiles(folder, {"DejaVuSans*", "LiberationSans-*"});
}

// The platform the arguments ask for ("-platform wayland"), by its name.
std::string PlatformAskedFor(const std::vector<char*>& args) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        std::string_view a = args[i];
        if (a.substr(0, 2) == "--") a.remove_prefix(1);
        if (a == "-platform") {
            const std::string value = args[i + 1];
            return value.substr(0, value.find_first_of(":;"));
        }
    }
    return {};
}

}  // namespace

int RunLauncher(int argc, char** argv, const DiscRuntime* disc) {
    using rvt::platform::DesignFont;
    if (const auto status = AnswerHelpAndVersion(argc, argv)) return *status;
    std::vector<char*> args(argv, argv + argc);
    if (disc) {
        // No plugin folder at all: the host's Qt, $QT_PLUGIN_PATH or
        // $QT_QPA_PLATFORM_PLUGIN_PATH would offer plugins built for another
        // Qt. The disc's own are loaded by their paths below. Nothing is put
        // into the environment, so the programs we start never see these
        // settings.
        QCoreApplication::setLibraryPaths({});
        static char pluginPathOption[] = "-platformpluginpath";
        static char none[] = "";
        args.push_back(pluginPathOption);
        args.push_back(none);
    }
    const auto hasPlatform = disc ? disc->hasPlatform : rvt::platform::InstalledQtHasPlatform;
    if (const auto status = rvt::platform::PrepareDisplay(kApplicationTitle, argc, argv, args, hasPlatform))
        return *status;
    if (disc) {
        std::string error;
        const std::string platform = PlatformAskedFor(args);
        if (!disc->loadPlugins(platform, error)) {
            std::fprintf(stderr, "%s: the disc's %s platform cannot be loaded: %s\n", kApplicationTitle,
                         platform.c_str(), error.c_str());
            return 127;
        }
    }
    args.push_back(nullptr);
    int count = int(args.size()) - 1;

    QApplication app(count, args.data());
    rvt::platform::InitDesktop(app, QString::fromLatin1(kApplicationTitle));
    if (disc) AddDiscFonts(disc->folder + "/fonts");
    InitLauncherResources();
    // The texts in the user's language, where we have it; English otherwise.
    const auto translations =
        rvt::platform::InstallTranslations({QStringLiteral("platform"), QStringLiteral("launcher")});
    // The program ends when the main window closes, whatever else is open.
    QApplication::setQuitOnLastWindowClosed(false);
    rvt::platform::UseRealServices();
    // Before anything reads a file: DISC is where everything is read; from
    // a disc, its root when no DISC is given.
    const std::string discRoot = disc ? disc->folder.substr(0, disc->folder.rfind('/')) : std::string();
    if (const auto status = EnterDiscFolder(count, args.data(), disc ? std::optional(discRoot) : std::nullopt))
        return *status;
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
