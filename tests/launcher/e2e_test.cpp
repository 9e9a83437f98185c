// End to end under a private Xvfb, with the real X11 platform and real
// processes: the built launcher on a copy of the sample disc, a desktop
// default application that records what it was asked to open, and a window
// titled "Windows Media Player" that records its keys. Play is clicked with
// XTest (xdotool) at its place on the main window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QUrl>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Support.h"

using namespace rvt::launcher::test;

namespace {

// An X server of our own on a free display, optionally with a window manager.
class PrivateX {
public:
    explicit PrivateX(bool windowManager) {
        xvfb_.setProgram(QStringLiteral(RVT_XVFB));
        // -noreset: otherwise every connection after the last one closed stalls.
        xvfb_.setArguments({"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
        xvfb_.start();
        if (!xvfb_.waitForStarted(10000)) return;
        QByteArray out;
        while (!out.contains('\n') && xvfb_.waitForReadyRead(15000)) out += xvfb_.readAllStandardOutput();
        if (!out.contains('\n')) return;
        display_ = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
        if (windowManager) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), display_);
            wm_.setProcessEnvironment(env);
            wm_.start(QStringLiteral(RVT_OPENBOX), {QStringLiteral("--sm-disable")});
            wm_.waitForStarted(10000);
            // Wait until it manages the screen.
            QTest::qWait(500);
        }
    }
    ~PrivateX() {
        for (QProcess* p : {&wm_, &xvfb_}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }
    PrivateX(const PrivateX&) = delete;
    PrivateX& operator=(const PrivateX&) = delete;
    const QString& Display() const { return display_; }

private:
    QProcess xvfb_;
    QProcess wm_;
    QString display_;
};

QString Xdotool(const QProcessEnvironment& env, const QStringList& args, int timeoutMs = 30000) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(RVT_XDOTOOL), args);
    p.waitForFinished(timeoutMs);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// The first window with exactly this title, waiting up to 20 s for it.
QString WaitForWindow(const QProcessEnvironment& env, const QString& title) {
    const QString id = Xdotool(env, {"search", "--sync", "--onlyvisible", "--name",
                                 QStringLiteral("^%1$").arg(QRegularExpression::escape(title))},
                           20000);
    return id.section(QLatin1Char('\n'), 0, 0);
}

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

class EndToEnd : public ::testing::TestWithParam<bool> {};

TEST_P(EndToEnd, PlayOpensTheVideoAndHandsOffAfterEightSeconds) {
    const bool withWm = GetParam();
    PrivateX x(withWm);
    ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb did not start";

    TempDir work;
    const fs::path disc = work.path / "disc";
    fs::copy(RVT_SAMPLE_DISC_DIR, disc, fs::copy_options::recursive);
    WriteBytes(work / "wine/drive_c/windows/system/Kelpac32.dll", "codec");

    // The recorder: the desktop's default application for the video.
    const std::string opened = work / "opened.txt";
    WriteBytes(work / "recorder.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + opened + "'\n");
    fs::permissions(work.path / "recorder.sh", fs::perms::owner_all);
    WriteBytes(work / "data/applications/rvt-e2e-recorder.desktop",
               "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + (work / "recorder.sh") +
                   " %f\nMimeType=video/x-msvideo;video/avi;video/msvideo;\nNoDisplay=true\n");
    WriteBytes(work / "config/mimeapps.list",
               "[Default Applications]\nvideo/x-msvideo=rvt-e2e-recorder.desktop\n"
               "video/avi=rvt-e2e-recorder.desktop\nvideo/msvideo=rvt-e2e-recorder.desktop\n");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.Display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("WINEPREFIX"), QString::fromStdString(work / "wine"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(work / "data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(work / "config"));
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));

    // The player's stand-in, up before the launcher.
    const std::string keysFile = work / "keys.txt";
    QProcess player;
    player.setProcessEnvironment(env);
    player.start(QStringLiteral(RVT_KEY_WINDOW), {QString::fromStdString(keysFile)});
    ASSERT_TRUE(player.waitForStarted(10000));
    ASSERT_FALSE(WaitForWindow(env, QStringLiteral("Windows Media Player")).isEmpty());

    QProcess launcher;
    launcher.setProcessEnvironment(env);
    launcher.setWorkingDirectory(QString::fromStdString(disc.string()));
    launcher.setProcessChannelMode(QProcess::MergedChannels);
    launcher.start(QStringLiteral(RVT_LAUNCHER), {});
    ASSERT_TRUE(launcher.waitForStarted(10000));
    const QString main = WaitForWindow(env, QStringLiteral("Kelpa launching system V1.1"));
    ASSERT_FALSE(main.isEmpty()) << launcher.readAll().toStdString();
    QTest::qWait(300);  // mapped; let it paint and settle

    // Play's middle, in the main window's client coordinates.
    Xdotool(env, {"mousemove", "--window", main, "429", "196", "click", "1"});
    const qint64 clicked = QDateTime::currentMSecsSinceEpoch();

    const bool finished = launcher.waitForFinished(25000);
    const std::string output = launcher.readAll().toStdString();
    player.terminate();
    player.waitForFinished(5000);
    ASSERT_TRUE(finished) << output;
    EXPECT_EQ(launcher.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(launcher.exitCode(), 0) << output;

    // The recorder was asked to open the video.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(opened); }, 5000));
    std::ifstream in(opened);
    std::string path;
    std::getline(in, path);
    EXPECT_EQ(fs::canonical(path), fs::canonical(disc / "Video/lighthouse.avi"));

    // Alt+Return reached the player's window about eight seconds after the click.
    const auto keys = ReadKeys(keysFile);
    const auto altReturn = std::find_if(keys.begin(), keys.end(), [](const KeyEvent& k) {
        return k.what == "press" && k.key == Qt::Key_Return && k.alt;
    });
    ASSERT_NE(altReturn, keys.end()) << "keys seen: " << keys.size();
    const qint64 after = altReturn->ms - clicked;
    std::printf("Alt+Return arrived %lld ms after the click\n", static_cast<long long>(after));
    EXPECT_GE(after, 7800);
    EXPECT_LE(after, 10500);
    EXPECT_EQ(std::count_if(keys.begin(), keys.end(),
                            [](const KeyEvent& k) { return k.what == "press" && k.key == Qt::Key_Return; }),
              1);
}

INSTANTIATE_TEST_SUITE_P(Launcher, EndToEnd, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "WithWindowManager" : "WithoutWindowManager");
                         });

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
    const QString main = WaitForWindow(env, QStringLiteral("Kelpa launching system V1.1"));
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
        const QString windows = Xdotool(env, {"search", "--onlyvisible", "--pid", QString::number(launcher.processId())});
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
    PrivateX x(false);
    ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb did not start";
    TempDir work;
    const fs::path disc = work.path / "my disc";
    fs::copy(RVT_SAMPLE_DISC_DIR, disc, fs::copy_options::recursive);
    fs::create_directories(work.path / "elsewhere");
    WriteBytes(work / "wine/drive_c/windows/system/Kelpac32.dll", "codec");

    // A home of its own and no session bus, on purpose.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.Display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("WINEPREFIX"), QString::fromStdString(work / "wine"));
    env.insert(QStringLiteral("HOME"), QString::fromStdString(work / "home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(work / "home/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(work / "home/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), QString::fromStdString(work / "home/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(work / "runtime"));
    fs::create_directories(work.path / "runtime");
    fs::permissions(work.path / "runtime", fs::perms::owner_all);
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));

    const QImage inDisc = MainWindowOf(env, disc, {});
    ASSERT_FALSE(inDisc.isNull());
    const QString path = QString::fromStdString(disc.string());
    const QString uri = QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
    for (const QString& arg : {path, uri}) {
        const QImage elsewhere = MainWindowOf(env, work.path / "elsewhere", {arg});
        ASSERT_FALSE(elsewhere.isNull()) << arg.toStdString();
        fs::create_directories(RVT_E2E_SHOTS);
        elsewhere.save(QStringLiteral(RVT_E2E_SHOTS "/disc-argument.png"));
        EXPECT_EQ(elsewhere, inDisc) << arg.toStdString() << ": the window differs from the one started in the disc";
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
