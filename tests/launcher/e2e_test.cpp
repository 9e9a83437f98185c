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
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Support.h"

using namespace rvt::launcher::test;

namespace {

// Runs a program of the X utilities against the private display; its output.
QString XTool(const QProcessEnvironment& env, const QString& program, const QStringList& args, int timeoutMs = 30000,
              int* exitCode = nullptr) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(timeoutMs);
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// True once a window manager manages the screen: its check window, named on
// the root window, exists (up to 20 s).
bool WindowManagerReady(const QProcessEnvironment& env) {
    return WaitFor(
        [&] {
            const QString root = XTool(env, QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
            const QString id = root.section(QLatin1Char('#'), 1).trimmed();
            int rc = -1;
            if (!id.startsWith(QLatin1String("0x"))) return false;
            XTool(env, QStringLiteral("xprop"), {"-id", id, "_NET_WM_NAME"}, 30000, &rc);
            return rc == 0;
        },
        20000);
}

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
            if (!wm_.waitForStarted(10000) || !WindowManagerReady(env)) display_.clear();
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

// The colour of one pixel of a window, as "#RRGGBB" (empty when unreadable).
QString PixelOf(const QProcessEnvironment& env, const QString& window, int x, int y) {
    const QString txt = XTool(env, QStringLiteral("import"),
                              {"-window", window, "-crop", QStringLiteral("1x1+%1+%2").arg(x).arg(y), "-depth", "8",
                               "txt:-"});
    const qsizetype hash = txt.indexOf(QLatin1Char('#'));
    return hash < 0 ? QString() : txt.mid(hash, 7);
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
    // Ready: a window manager has given it the focus (placing it is done by
    // then), and the Play button is drawn where it is clicked.
    if (withWm) {
        ASSERT_TRUE(WaitFor([&] { return Xdotool(env, {"getactivewindow"}) == main; }, 20000))
            << "the main window never got the focus";
    }
    ASSERT_TRUE(WaitFor(
        [&] {
            const QString c = PixelOf(env, main, 429, 196);
            return !c.isEmpty() && c != QLatin1String("#00007D") && c != QLatin1String("#000000");
        },
        20000))
        << "the Play button was never drawn";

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
    ASSERT_NE(altReturn, keys.end()) << "keys seen: " << keys.size() << "\n" << output;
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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
