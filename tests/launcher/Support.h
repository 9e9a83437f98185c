#pragma once
// Fixtures for the launcher's tests: a disc folder as the current directory,
// a private Wine prefix, the fake platform services and picture files.
#include <sys/stat.h>
#include <unistd.h>

#include <QColor>
#include <algorithm>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "launcher/Launcher.h"
#include "art/MediaWriters.h"
#include "platform/Dialogs.h"
#include "testsupport/Fakes.h"
#include "platform/Services.h"
#include "testsupport/TempFiles.h"

namespace rvt::launcher::test {

namespace fs = std::filesystem;

using rvt::test::ScopedCwd;
using rvt::test::ScopedEnv;
using rvt::test::TempDir;
using rvt::test::WriteBytes;

inline std::string Bytes(const art::Bytes& b) { return std::string(b.begin(), b.end()); }

// A description's text as the box gives it back: lines within a block are
// joined by line separators, which read as line breaks.
inline QString PlainText(QString text) { return text.replace(QChar(QChar::LineSeparator), QLatin1Char('\n')); }

// A picture of one colour, encoded as the extension says (jpg or gif).
inline std::string PictureBytes(const QColor& color, const std::string& kind, QSize size = {40, 30}) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    return kind == "gif" ? Bytes(art::EncodeGif(img)) : Bytes(art::EncodeJpeg(img, 95));
}

// The sixteen descriptor lines, CR LF ended; `over` replaces lines by number.
inline std::string DescriptorBytes(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

inline std::vector<std::string> SixteenLines() {
    return {"Test Movie",
            "Video\\movie.avi",
            "Covers\\front.jpg",
            "Covers\\back.gif",
            "thumb.jpg",
            "player.sh",
            "Codec\\setup.exe",
            "1",
            "0",
            "0",
            "1:30:00",
            "English",
            "128 kbit/s",
            "Someone",
            "3 of 5",
            "info.txt"};
}

// Swaps the program-wide services for recording fakes while alive.
struct FakePlatform {
    platform::FakeDialogs dialogs;
    platform::FakeShell shell;
    platform::FakeDesktopWindows windows;
    platform::FakeMediaPlayers players;
    platform::FakeCompositorWindows compositor;
    platform::Services saved;
    FakePlatform() : saved(platform::Platform()) {
        platform::Platform().dialogs = &dialogs;
        platform::Platform().shell = &shell;
        platform::Platform().windows = &windows;
        platform::Platform().players = &players;
        platform::Platform().compositor = &compositor;
    }
    ~FakePlatform() { platform::Platform() = saved; }
    platform::Services Installed() { return {&dialogs, &shell, &windows, &players, &compositor}; }
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    std::vector<QString> BoxTexts() const {
        std::vector<QString> t;
        for (const auto& b : dialogs.boxes) t.push_back(b.text);
        return t;
    }
};

// A disc folder as the current directory, a Wine prefix of its own (with or
// without the codec) and the fake services.
class DiscFixture {
public:
    TempDir disc;
    TempDir wine;
    ScopedCwd cwd{disc.path};
    ScopedEnv prefix{"WINEPREFIX", wine.path.string()};
    FakePlatform fake;

    std::string CodecFile() const { return wine / "drive_c/windows/system/Kelpac32.dll"; }
    void InstallCodec() { WriteBytes(CodecFile(), "codec"); }
    void Write(const std::string& name, const std::string& bytes) { WriteBytes(disc / name, bytes); }
    void WriteDescriptor(const std::vector<std::string>& lines) { Write("rvt.ini", DescriptorBytes(lines)); }

    std::unique_ptr<TLauncher> Start(int timerMs = 8000, std::size_t capacity = kDescriptionCapacity) {
        LauncherOptions o;
        o.timer1IntervalMs = timerMs;
        o.descriptionCapacity = capacity;
        return std::make_unique<TLauncher>(fake.Installed(), o);
    }
};

// Names parameterised cases after their `name` field.
struct CaseName {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& p) const {
        return p.param.name;
    }
};

// Processes events until `done` or the time is up; true when done.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QTest::qWait(5);
    }
    return true;
}

// The colour in the middle of a picture.
inline QColor CentreColor(const QImage& img) {
    return img.isNull() ? QColor() : QColor(img.pixel(img.width() / 2, img.height() / 2));
}

inline bool Near(const QColor& a, const QColor& b, int tolerance = 24) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace rvt::launcher::test
