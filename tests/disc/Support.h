#pragma once
// Helpers for the disc tests: running programs, a small good disc to break,
// and snapshots of folder trees.
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QRegularExpression>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "art/MediaWriters.h"
#include "testsupport/TempFiles.h"

namespace rvt::disc::test {

namespace fs = std::filesystem;
using rvt::test::ReadBytes;
using rvt::test::TempDir;
using rvt::test::WriteBytes;

struct RunResult {
    int status = -1;  // exit status; -1 when it crashed or never ended
    std::string out;
    std::string err;
};

// `childSetup` runs in the child before the program starts (limits, signals).
inline RunResult RunProgram(const QString& program, const QStringList& args,
                            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                            const QString& cwd = {}, int timeoutMs = 120000,
                            const std::function<void()>& childSetup = {}) {
    QProcess p;
    p.setProcessEnvironment(env);
    if (childSetup) p.setChildProcessModifier(childSetup);
    if (!cwd.isEmpty()) p.setWorkingDirectory(cwd);
    p.start(program, args);
    RunResult r;
    if (!p.waitForStarted(10000)) return r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    if (p.exitStatus() == QProcess::NormalExit) r.status = p.exitCode();
    return r;
}

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

inline std::string Bytes(const art::Bytes& b) { return std::string(b.begin(), b.end()); }

inline std::string Jpeg(QSize size = {60, 80}) {
    // Patterned, so most of the file is picture data rather than headers.
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) img.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, (x ^ y) * 3 % 256));
    return Bytes(art::EncodeJpeg(img, 90));
}

inline std::string Gif(QSize size = {60, 80}) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(40, 40, 200));
    return Bytes(art::EncodeGif(img));
}

// The sixteen lines of the good disc's descriptor.
inline std::vector<std::string> GoodLines() {
    return {"Test Movie",
            "Video\\movie.avi",
            "Covers\\front.jpg",
            "Covers\\back.gif",
            "thumb.jpg",
            "",
            "Codec\\setup.exe",
            "1",
            "1",
            "0",
            "1:30:00",
            "English",
            "128 kbit/s",
            "Someone",
            "1 of 1",
            "info.txt"};
}

inline void WriteDescriptor(const fs::path& disc, const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    WriteBytes((disc / "rvt.ini").string(), s);
}

// A disc folder the launcher has nothing to complain about.
inline void MakeGoodDisc(const fs::path& disc) {
    WriteDescriptor(disc, GoodLines());
    WriteBytes((disc / "Video/movie.avi").string(), "RIFF0000AVI LIST");
    WriteBytes((disc / "Covers/front.jpg").string(), Jpeg());
    WriteBytes((disc / "Covers/back.gif").string(), Gif());
    WriteBytes((disc / "thumb.jpg").string(), Jpeg({225, 305}));
    WriteBytes((disc / "Codec/setup.exe").string(), "MZ codec installer");
    WriteBytes((disc / "info.txt").string(), "A film about testing.\r\nIn two lines.\r\n");
}

// Every file below `dir`: its relative path, mode and content digest (a
// link's text, for a link).
inline std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        std::string what = std::to_string(st.st_mode);
        if (S_ISLNK(st.st_mode)) what += " -> " + fs::read_symlink(e.path()).string();
        if (S_ISREG(st.st_mode)) {
            const std::string bytes = ReadBytes(e.path().string());
            what += " " + QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
                              .toHex()
                              .toStdString();
        }
        files[e.path().lexically_relative(dir).string()] = what;
    }
    return files;
}

// A stand-in for the launcher runtime: the files rvt-disc looks for, small.
inline void MakeFakeRuntime(const fs::path& dir) {
    WriteBytes((dir / "RVTLauncher").string(), "#!/bin/sh\n");
    WriteBytes((dir / "autorun.sh").string(), "#!/bin/sh\n");
    fs::permissions(dir / "RVTLauncher", fs::perms(0755));
    fs::permissions(dir / "autorun.sh", fs::perms(0755));
    WriteBytes((dir / ".rvt/start.pack").string(), "RVTPACK 1\nend\n");
    WriteBytes((dir / ".rvt/start-files").string(), "start.pack\n");
}

// An image's tree through `readFs` ("any": Rock Ridge, "norock": Joliet):
// path -> "MODE OWNER GROUP", with " -> TARGET" for a link.
inline std::map<std::string, std::string> IsoTree(const QString& xorriso, const fs::path& iso, const QString& readFs) {
    const RunResult run =
        RunProgram(xorriso, {"-no_rc", "-read_fs", readFs, "-indev", Q(iso), "-find", "/", "-exec", "lsdl", "--"});
    std::map<std::string, std::string> tree;
    static const QRegularExpression line(R"(^(\S+)\s+\d+\s+(\S+)\s+(\S+)\s+\d+\s+.*?'(/[^']*)'(?: -> '(.*)')?$)");
    for (const QString& l : QString::fromStdString(run.out).split('\n')) {
        const auto m = line.match(l);
        if (!m.hasMatch()) continue;
        QString what = m.captured(1) + " " + m.captured(2) + " " + m.captured(3);
        if (m.hasCaptured(5)) what += " -> " + m.captured(5);
        tree[m.captured(4).toStdString()] = what.toStdString();
    }
    return tree;
}

// Makes every file 0444 and every folder 0555, as a disc without execute
// permissions shows them.
inline void MakeReadOnly(const fs::path& dir) {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
        ::chmod(e.path().c_str(), e.is_directory() ? 0555 : 0444);
    ::chmod(dir.c_str(), 0555);
}

}  // namespace rvt::disc::test
