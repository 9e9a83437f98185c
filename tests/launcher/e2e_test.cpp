// End to end under a private Xvfb, with the real X11 platform and real
// processes: the built launcher on a copy of the sample disc, Play clicked
// with XTest (xdotool) at its place on the main window.
//  - A desktop default application that records what it was asked to open,
//    and a window titled "Windows Media Player" that records its keys.
//  - mpv as the desktop's default player, on a private session bus, with and
//    without its media player interface: the movie ends up full screen.
// Home, configuration, data and runtime folders live in the test's scratch
// folder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>
#include <csignal>
#include <QUrl>
#include <cstdio>
#include <ostream>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Support.h"
#include "testsupport/PrivateX.h"

using namespace rvt::launcher::test;

namespace {

// Runs a short helper program and returns its standard output.
QString RunTool(const QProcessEnvironment& env, const QString& program, const QStringList& args,
                int timeoutMs = 30000) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(timeoutMs);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

QString Xdotool(const QProcessEnvironment& env, const QStringList& args, int timeoutMs = 30000) {
    return RunTool(env, QStringLiteral(RVT_XDOTOOL), args, timeoutMs);
}

QString Xprop(const QProcessEnvironment& env, const QStringList& args) {
    return RunTool(env, QStringLiteral(RVT_XPROP), args);
}

void Stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

// A session of our own: scratch folders for home, configuration, data and
// runtime, an X server on a free display, optionally openbox on it and a
// session bus.
class Session {
public:
    Session(bool windowManager, bool sessionBus) {
        for (const char* dir : {"home", "config", "data", "cache", "runtime"}) fs::create_directories(work.path / dir);
        fs::permissions(work.path / "runtime", fs::perms::owner_all);
        env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", Path("home"));
        env.insert("XDG_CONFIG_HOME", Path("config"));
        env.insert("XDG_DATA_HOME", Path("data"));
        env.insert("XDG_CACHE_HOME", Path("cache"));
        env.insert("XDG_RUNTIME_DIR", Path("runtime"));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("XDG_CURRENT_DESKTOP");
        env.remove("DBUS_SESSION_BUS_ADDRESS");  // none at all unless we start one

        if (x_.Display().empty()) {
            Fail(QByteArray::fromStdString(x_.Failure()));
            return;
        }
        env.insert("DISPLAY", QString::fromStdString(x_.Display()));

        if (sessionBus) {
            bus_.setProcessEnvironment(env);
            bus_.start(QStringLiteral(RVT_DBUS_DAEMON),
                       {"--session", "--nofork", "--print-address=1", "--address=unix:path=" + Path("runtime/bus")});
            const QByteArray address = bus_.waitForStarted(10000) ? ReadLine(bus_) : QByteArray();
            if (address.isEmpty()) {
                Fail("no session bus: " + bus_.readAllStandardError());
                return;
            }
            env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLatin1(address));
        }
        if (windowManager) {
            wm_.setProcessEnvironment(env);
            wm_.start(QStringLiteral(RVT_OPENBOX), {QStringLiteral("--sm-disable")});
            if (!wm_.waitForStarted(10000)) {
                Fail("openbox did not start");
                return;
            }
            // Ready once its check window is announced.
            if (!WaitFor(
                    [&] {
                        return Xprop(env, {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
                    },
                    15000)) {
                Fail("openbox never announced itself: " + wm_.readAllStandardError());
                return;
            }
        }
        ready_ = true;
    }
    ~Session() {
        for (QProcess* p : {&wm_, &bus_}) Stop(*p);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool Ready() const { return ready_; }
    const std::string& Failure() const { return failure_; }
    QString Path(const std::string& name) const { return QString::fromStdString(work / name); }

    TempDir work;
    QProcessEnvironment env;

private:
    static QByteArray ReadLine(QProcess& p) {
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains('\n') && t.elapsed() < 15000) {
            if (!p.waitForReadyRead(500) && p.state() == QProcess::NotRunning) break;
            out += p.readAllStandardOutput();
        }
        return out.contains('\n') ? out.left(out.indexOf('\n')).trimmed() : QByteArray();
    }

    void Fail(const QByteArray& why) { failure_ = why.toStdString(); }

    rvt::test::PrivateX x_{RVT_XVFB};
    QProcess bus_;
    QProcess wm_;
    bool ready_ = false;
    std::string failure_;
};

// The colour of one pixel of a window, as "#RRGGBB" (empty when unreadable).
QString PixelOf(const QProcessEnvironment& env, const QString& window, int x, int y) {
    const QString txt =
        RunTool(env, QStringLiteral("import"),
                {"-window", window, "-crop", QStringLiteral("1x1+%1+%2").arg(x).arg(y), "-depth", "8", "txt:-"});
    const qsizetype hash = txt.indexOf(QLatin1Char('#'));
    return hash < 0 ? QString() : txt.mid(hash, 7);
}

// The first visible window whose whole title matches, waiting up to 20 s.
QString WaitForWindow(const QProcessEnvironment& env, const QString& titlePattern) {
    // Generous: the first start of a run, beside a full build, has taken 20 s.
    const QString id = Xdotool(env, {"search", "--sync", "--onlyvisible", "--name", titlePattern}, 60000);
    return id.section(QLatin1Char('\n'), 0, 0);
}

QString ExactTitle(const QString& title) { return QStringLiteral("^%1$").arg(QRegularExpression::escape(title)); }

struct KeyEvent {
    qint64 ms;
    std::string what;
    int key;
    bool alt;
};

std::vector<KeyEvent> ReadKeys(const std::string& file) {
    std::vector<KeyEvent> keys;
    std::ifstream in(file);
    KeyEvent k;
    int alt = 0;
    while (in >> k.ms >> k.what >> k.key >> alt) {
        k.alt = alt != 0;
        keys.push_back(k);
    }
    return keys;
}

// The launcher on a copy of the sample disc, with the codec installed.
class LauncherRun {
public:
    explicit LauncherRun(Session& s) : session_(s) {
        disc = s.work.path / "disc";
        fs::copy(RVT_SAMPLE_DISC_DIR, disc, fs::copy_options::recursive);
        WriteBytes(s.work / "wine/drive_c/windows/system/Kelpac32.dll", "codec");
        s.env.insert("WINEPREFIX", s.Path("wine"));
    }
    ~LauncherRun() { Stop(process); }
    LauncherRun(const LauncherRun&) = delete;
    LauncherRun& operator=(const LauncherRun&) = delete;

    // Starts it and clicks Play once its window is up; false when it never was.
    bool StartAndClickPlay(bool windowManager) {
        process.setProcessEnvironment(session_.env);
        process.setWorkingDirectory(QString::fromStdString(disc.string()));
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(RVT_LAUNCHER), {});
        if (!process.waitForStarted(10000)) return false;
        const QString main = WaitForWindow(session_.env, ExactTitle("Kelpa launching system V1.1"));
        if (main.isEmpty()) return false;
        // Ready: a window manager has given it the focus (placing it is done
        // by then), and the Play button is drawn where it is clicked.
        if (windowManager && !WaitFor([&] { return Xdotool(session_.env, {"getactivewindow"}) == main; }, 20000))
            return false;
        const bool drawn = WaitFor(
            [&] {
                const QString c = PixelOf(session_.env, main, 429, 196);
                return !c.isEmpty() && c != QLatin1String("#00007D") && c != QLatin1String("#000000");
            },
            20000);
        if (!drawn) return false;
        // Play's middle, in the main window's client coordinates.
        Xdotool(session_.env, {"mousemove", "--window", main, "429", "196", "click", "1"});
        clicked = QDateTime::currentMSecsSinceEpoch();
        return true;
    }

    // Waits for the launcher to end; the milliseconds from the click, or -1.
    qint64 WaitForEnd() {
        if (!process.waitForFinished(25000)) return -1;
        return QDateTime::currentMSecsSinceEpoch() - clicked;
    }
    std::string Output() { return process.readAll().toStdString(); }

    fs::path disc;
    QProcess process;
    qint64 clicked = 0;

private:
    Session& session_;
};

class KeyHandOff : public ::testing::TestWithParam<bool> {};

TEST_P(KeyHandOff, PlayOpensTheVideoAndHandsOffAfterEightSeconds) {
    const bool withWm = GetParam();
    Session s(withWm, false);
    ASSERT_TRUE(s.Ready()) << s.Failure();
    LauncherRun run(s);

    // The recorder: the desktop's default application for the video.
    const std::string opened = s.work / "opened.txt";
    WriteBytes(s.work / "recorder.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + opened + "'\n");
    fs::permissions(s.work.path / "recorder.sh", fs::perms::owner_all);
    WriteBytes(s.work / "data/applications/rvt-e2e-recorder.desktop",
               "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + (s.work / "recorder.sh") +
                   " %f\nMimeType=video/x-msvideo;video/avi;video/msvideo;\nNoDisplay=true\n");
    WriteBytes(s.work / "config/mimeapps.list",
               "[Default Applications]\nvideo/x-msvideo=rvt-e2e-recorder.desktop\n"
               "video/avi=rvt-e2e-recorder.desktop\nvideo/msvideo=rvt-e2e-recorder.desktop\n");

    // The player's stand-in, up before the launcher.
    const std::string keysFile = s.work / "keys.txt";
    QProcess player;
    player.setProcessEnvironment(s.env);
    player.start(QStringLiteral(RVT_KEY_WINDOW), {QString::fromStdString(keysFile)});
    ASSERT_TRUE(player.waitForStarted(10000));
    ASSERT_FALSE(WaitForWindow(s.env, ExactTitle("Windows Media Player")).isEmpty());

    ASSERT_TRUE(run.StartAndClickPlay(withWm)) << run.Output();
    const qint64 ended = run.WaitForEnd();
    const std::string output = run.Output();
    // The keys are on their way when the launcher ends: let the window take them.
    const auto isAltReturn = [](const KeyEvent& k) { return k.what == "press" && k.key == Qt::Key_Return && k.alt; };
    WaitFor([&] {
        const auto keys = ReadKeys(keysFile);
        return std::any_of(keys.begin(), keys.end(), isAltReturn);
    });
    Stop(player);
    ASSERT_GE(ended, 0) << output;
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(run.process.exitCode(), 0) << output;
    std::printf("the launcher ended %lld ms after the click\n", static_cast<long long>(ended));
    EXPECT_GE(ended, 7000);
    EXPECT_LE(ended, 11000);

    // The recorder was asked to open the video.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(opened); }, 5000));
    std::ifstream in(opened);
    std::string path;
    std::getline(in, path);
    EXPECT_EQ(fs::canonical(path), fs::canonical(run.disc / "Video/lighthouse.avi"));

    // Alt+Return reached the player's window about eight seconds after the click.
    const auto keys = ReadKeys(keysFile);
    const auto altReturn = std::find_if(keys.begin(), keys.end(), isAltReturn);
    ASSERT_NE(altReturn, keys.end()) << "keys seen: " << keys.size() << "\n" << output;
    const qint64 after = altReturn->ms - run.clicked;
    std::printf("Alt+Return arrived %lld ms after the click\n", static_cast<long long>(after));
    EXPECT_GE(after, 7800);
    EXPECT_LE(after, 10500);
    EXPECT_EQ(std::count_if(keys.begin(), keys.end(),
                            [](const KeyEvent& k) { return k.what == "press" && k.key == Qt::Key_Return; }),
              1);
}

INSTANTIATE_TEST_SUITE_P(Launcher, KeyHandOff, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "WithWindowManager" : "WithoutWindowManager");
                         });

// mpv as the default player: from its own desktop entry (it then talks on
// the session bus), or from one that keeps its scripts away, so that only the
// window manager can make it full screen.
class PlayerHandOff : public ::testing::TestWithParam<bool> {};

TEST_P(PlayerHandOff, PlayEndsInAFullScreenMovie) {
    const bool mpris = GetParam();
    if (std::string(RVT_MPV).empty()) GTEST_SKIP() << "mpv is not installed";
    Session s(true, true);
    ASSERT_TRUE(s.Ready()) << s.Failure();
    LauncherRun run(s);

    WriteBytes(s.work / "config/mpv/mpv.conf", "vo=x11\nao=null\nkeep-open=yes\n");
    std::string entry = "mpv.desktop";
    if (!mpris) {
        entry = "rvt-e2e-mpv.desktop";
        WriteBytes(s.work / "data/applications/" + entry,
                   "[Desktop Entry]\nType=Application\nName=mpv without scripts\n"
                   "Exec=mpv --load-scripts=no --player-operation-mode=pseudo-gui -- %U\n"
                   "MimeType=video/x-msvideo;video/avi;video/msvideo;\nNoDisplay=true\n");
    }
    WriteBytes(s.work / "config/mimeapps.list", "[Default Applications]\nvideo/x-msvideo=" + entry +
                                                    "\nvideo/avi=" + entry + "\nvideo/msvideo=" + entry + "\n");

    ASSERT_TRUE(run.StartAndClickPlay(true)) << run.Output();
    const QString player = WaitForWindow(s.env, QStringLiteral("^lighthouse\\.avi - mpv$"));
    ASSERT_FALSE(player.isEmpty()) << "the player's window never came";
    const qint64 ended = run.WaitForEnd();
    const std::string output = run.Output();

    const QString pid = Xprop(s.env, {"-id", player, "_NET_WM_PID"}).section(QLatin1Char('='), 1).trimmed();
    const QString names = RunTool(s.env, QStringLiteral(RVT_DBUS_SEND),
                                  {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                   "org.freedesktop.DBus.ListNames"});
    // The player's own request reaches the window manager a moment after it
    // said yes.
    QString state;
    WaitFor([&] { return (state = Xprop(s.env, {"-id", player, "_NET_WM_STATE"})).contains("FULLSCREEN"); }, 3000);
    if (pid.toInt() > 0) ::kill(pid.toInt(), SIGTERM);  // the player we had the desktop start

    ASSERT_GE(ended, 0) << output;
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(run.process.exitCode(), 0) << output;
    std::printf("the launcher ended %lld ms after the click\n", static_cast<long long>(ended));
    // Eight seconds, then at most about three for the player.
    EXPECT_GE(ended, 7000);
    EXPECT_LE(ended, 11500);
    EXPECT_TRUE(state.contains("_NET_WM_STATE_FULLSCREEN")) << state.toStdString();
    EXPECT_EQ(names.contains("org.mpris.MediaPlayer2.mpv"), mpris) << names.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Launcher, PlayerHandOff, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "ThroughTheSessionBus" : "ThroughTheWindowManager");
                         });

// The video's default application is started through D-Bus activation, and
// D-Bus cannot start it: the launch reported success, the failure comes
// later. Play then shows "Video not found !" as a failed open does, and the
// hand-off comes eight seconds after the box is dismissed.
TEST(LateFailure, APlayerThatDBusCannotStartIsAFailedOpen) {
    Session s(true, true);
    ASSERT_TRUE(s.Ready()) << s.Failure();
    LauncherRun run(s);
    const std::string entry = "org.rvtdisc.E2eBrokenPlayer.desktop";
    WriteBytes(s.work / ("data/applications/" + entry),
               "[Desktop Entry]\nType=Application\nName=A player that cannot start\nExec=/bin/false %U\n"
               "DBusActivatable=true\nMimeType=video/x-msvideo;video/avi;video/msvideo;\nNoDisplay=true\n");
    WriteBytes(s.work / "data/dbus-1/services/org.rvtdisc.E2eBrokenPlayer.service",
               "[D-BUS Service]\nName=org.rvtdisc.E2eBrokenPlayer\nExec=/bin/false\n");
    WriteBytes(s.work / "config/mimeapps.list", "[Default Applications]\nvideo/x-msvideo=" + entry +
                                                    "\nvideo/avi=" + entry + "\nvideo/msvideo=" + entry + "\n");

    ASSERT_TRUE(run.StartAndClickPlay(true)) << run.Output();
    // The plain message: the application's title as its caption.
    const QString box = WaitForWindow(s.env, ExactTitle("RVTLauncher"));
    ASSERT_FALSE(box.isEmpty()) << "no message: " << run.Output();
    const qint64 shown = QDateTime::currentMSecsSinceEpoch() - run.clicked;
    std::printf("the message came %lld ms after the click\n", static_cast<long long>(shown));
    EXPECT_LT(shown, 8000) << "before the hand-off";
    // Still up well after the first eight seconds: the countdown waits for the box.
    EXPECT_FALSE(run.process.waitForFinished(int(std::max<qint64>(0, 9000 - shown))));
    Xdotool(s.env, {"windowactivate", "--sync", box, "key", "Return"}, 10000);
    const qint64 dismissed = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(run.process.waitForFinished(15000)) << run.Output();
    const qint64 after = QDateTime::currentMSecsSinceEpoch() - dismissed;
    std::printf("the launcher ended %lld ms after the box was dismissed\n", static_cast<long long>(after));
    EXPECT_GE(after, 7000);
    EXPECT_LE(after, 12000);
    EXPECT_EQ(run.process.exitCode(), 0);
}

// ---------------------------------------------------------- RVTLauncher DISC

// The launcher's main window as the X server shows it.
QImage Screenshot(const QProcessEnvironment& env, const QString& window) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(RVT_IMPORT), {"-window", window, "png:-"});
    p.waitForFinished(20000);
    return QImage::fromData(p.readAllStandardOutput(), "PNG");
}

// Pixels of the title's yellow in the title band.
int TitlePixels(const QImage& shot) {
    int n = 0;
    for (int y = 10; y < 38 && y < shot.height(); ++y)
        for (int x = 32; x < 433 && x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            n += c.red() > 200 && c.green() > 200 && c.blue() < 100;
        }
    return n;
}

// Starts the launcher in `cwd` with `args`, waits until its main window has
// painted the title and the thumbnail, and returns the window's picture; the
// launcher is ended again. Fails the test when another window came up.
QImage MainWindowOf(const QProcessEnvironment& env, const fs::path& cwd, const QStringList& args) {
    QProcess launcher;
    launcher.setProcessEnvironment(env);
    launcher.setWorkingDirectory(QString::fromStdString(cwd.string()));
    launcher.setProcessChannelMode(QProcess::MergedChannels);
    launcher.start(QStringLiteral(RVT_LAUNCHER), args);
    QImage shot;
    if (!launcher.waitForStarted(10000)) {
        ADD_FAILURE() << "the launcher did not start";
        return shot;
    }
    const QString main = WaitForWindow(env, ExactTitle("Kelpa launching system V1.1"));
    if (main.isEmpty()) {
        ADD_FAILURE() << "no main window: " << launcher.readAll().toStdString();
    } else {
        // Painted: the title is drawn last, after the thumbnail.
        const bool painted = WaitFor(
            [&] {
                shot = Screenshot(env, main);
                return TitlePixels(shot) > 40;
            },
            15000);
        EXPECT_TRUE(painted) << "the title never showed";
        const QString windows =
            Xdotool(env, {"search", "--onlyvisible", "--pid", QString::number(launcher.processId())});
        EXPECT_EQ(windows, main) << "another window of the launcher is up (an error box?)";
    }
    launcher.terminate();
    if (!launcher.waitForFinished(10000)) {
        launcher.kill();
        launcher.waitForFinished(5000);
    }
    return shot;
}

TEST(DiscArgument, StartedElsewhereTheLauncherLooksAsWhenStartedInTheDisc) {
    // No window manager and no session bus, on purpose.
    Session s(false, false);
    ASSERT_TRUE(s.Ready()) << s.Failure();
    const fs::path disc = s.work.path / "my disc";
    fs::copy(RVT_SAMPLE_DISC_DIR, disc, fs::copy_options::recursive);
    fs::create_directories(s.work.path / "elsewhere");
    WriteBytes(s.work / "wine/drive_c/windows/system/Kelpac32.dll", "codec");
    s.env.insert(QStringLiteral("WINEPREFIX"), s.Path("wine"));

    const QImage inDisc = MainWindowOf(s.env, disc, {});
    ASSERT_FALSE(inDisc.isNull());
    const QString path = QString::fromStdString(disc.string());
    const QString uri = QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
    for (const QString& arg : {path, uri}) {
        const QImage elsewhere = MainWindowOf(s.env, s.work.path / "elsewhere", {arg});
        ASSERT_FALSE(elsewhere.isNull()) << arg.toStdString();
        fs::create_directories(RVT_E2E_SHOTS);
        elsewhere.save(QStringLiteral(RVT_E2E_SHOTS "/disc-argument.png"));
        EXPECT_EQ(elsewhere, inDisc) << arg.toStdString() << ": the window differs from the one started in the disc";
    }
}

// The built program speaks the locale's language: under a German locale the
// box for a missing descriptor is "Fehler", otherwise "Error".
struct LanguageCase {
    const char* name;
    const char* lang;
    const char* caption;
};

std::ostream& operator<<(std::ostream& os, const LanguageCase& c) { return os << c.name; }

class Language : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(Language, TheBoxesSpeakTheLocalesLanguage) {
    const LanguageCase& c = GetParam();
    Session s(false, false);
    ASSERT_TRUE(s.Ready()) << s.Failure();
    // A folder without a descriptor.
    const fs::path disc = s.work.path / "empty";
    fs::create_directories(disc);
    s.env.remove(QStringLiteral("LC_ALL"));
    s.env.remove(QStringLiteral("LC_MESSAGES"));
    s.env.remove(QStringLiteral("LANGUAGE"));
    s.env.insert(QStringLiteral("LANG"), QString::fromLatin1(c.lang));

    QProcess launcher;
    launcher.setProcessEnvironment(s.env);
    launcher.setWorkingDirectory(QString::fromStdString(disc.string()));
    launcher.setProcessChannelMode(QProcess::MergedChannels);
    launcher.start(QStringLiteral(RVT_LAUNCHER), {});
    ASSERT_TRUE(launcher.waitForStarted(10000));
    const QString box = WaitForWindow(s.env, ExactTitle(QString::fromLatin1(c.caption)));
    EXPECT_FALSE(box.isEmpty()) << "no box titled " << c.caption << ": " << launcher.readAll().toStdString();
    Stop(launcher);
}

INSTANTIATE_TEST_SUITE_P(Launcher, Language,
                         ::testing::Values(LanguageCase{"German", "de_DE.UTF-8", "Fehler"},
                                           LanguageCase{"English", "en_US.UTF-8", "Error"},
                                           LanguageCase{"NoTranslation", "fr_FR.UTF-8", "Error"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
