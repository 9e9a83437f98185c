/*
 * Checks how stored Windows-style paths map to files on a case-sensitive disc. ResolvePath matches
 * each path part case-insensitively against what exists, maps drive letters through the Wine
 * prefix's dosdevices links, and leaves unmatched parts as spelled. FileExists builds on that
 * result and accepts only files, not folders or dangling links. A fixture builds a small disc tree
 * and prefix in a temporary folder, and switches the current directory and WINEPREFIX for each
 * test, so relative and drive paths resolve against it. Further tests cover how WindowsDirectory
 * is derived from WINEPREFIX or HOME, and how LocalFileName recovers raw name bytes from names
 * decoded with replacement characters.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <filesystem>
#include <optional>

#include "TestSupport.h"
#include "platform/Files.h"

using namespace rvt::platform;
using rvt::test::ScopedCwd;
using rvt::test::ScopedEnv;
using rvt::test::TempDir;
using rvt::test::WriteBytes;
namespace fs = std::filesystem;

namespace {

// A disc authored on a case-insensitive system, plus a Wine prefix.
struct DiscTree : ::testing::Test {
    TempDir dir;
    std::string disc, prefix;
    // These are held by pointer so they are created only after the tree exists and released in
    // TearDown in a set order: WINEPREFIX is restored first, then the working directory.
    std::unique_ptr<ScopedCwd> cwd;
    std::unique_ptr<ScopedEnv> wine;

    void SetUp() override {
        disc = dir / "disc";
        prefix = dir / "prefix";
        WriteBytes(disc + "/Video/Movie.AVI", "v");
        WriteBytes(disc + "/rvt.ini", "i");
        WriteBytes(disc + "/Covers/front.jpg", "f");
        WriteBytes(disc + "/Covers/FRONT.JPG", "F");  // both spellings exist
        WriteBytes(disc + "/caf\xC3\xA9.txt", "utf8 name");
        // This folder is named like a picture, so FileExists has to reject it by type rather than
        // by name.
        fs::create_directories(disc + "/Folder.jpg");
        // One link points to a real file and one to nothing, both relative to the disc root, to
        // show that FileExists follows links.
        fs::create_symlink("Video/Movie.AVI", disc + "/link.avi");
        fs::create_symlink("nowhere", disc + "/dangling.avi");
        WriteBytes(prefix + "/drive_c/windows/system/Kelpac32.dll", "dll");
        fs::create_directories(prefix + "/dosdevices");
        // The c: entry points at drive_c, which is how drive-letter paths reach the prefix's
        // files.
        fs::create_directory_symlink("../drive_c", prefix + "/dosdevices/c:");
        cwd = std::make_unique<ScopedCwd>(disc);
        wine = std::make_unique<ScopedEnv>("WINEPREFIX", prefix.c_str());
    }
    void TearDown() override {
        wine.reset();
        cwd.reset();
    }
};

// Take video\\movie.avi as an example: backslashes become slashes, video matches Video and
// movie.avi matches Movie.AVI, giving Video/Movie.AVI. Doubled separators collapse, while . and ..
// parts are kept as written. Once a part is missing, or names a file where a folder is needed, the
// rest is appended as spelled.
TEST_F(DiscTree, ResolvesStoredPathsLikeTheAuthoringSystem) {
    struct Case {
        std::string stored;
        std::string expected;  // relative to the disc unless absolute
    } cases[] = {
        {"rvt.ini", "rvt.ini"},
        {"RVT.INI", "rvt.ini"},
        {"Video\\Movie.AVI", "Video/Movie.AVI"},
        {"video\\movie.avi", "Video/Movie.AVI"},
        {"VIDEO/movie.Avi", "Video/Movie.AVI"},
        {".\\Video\\..\\rvt.ini", "./Video/../rvt.ini"},
        {"video\\\\movie.avi", "Video/Movie.AVI"},
        {"Covers\\front.jpg", "Covers/front.jpg"},  // the exact spelling wins
        {"Covers\\FRONT.JPG", "Covers/FRONT.JPG"},
        {"Covers\\Front.jpg", "Covers/FRONT.JPG"},  // else the first in byte order
        {"CAF\xC3\x89.TXT", "caf\xC3\xA9.txt"},     // non-ASCII case folding
        {"caf\xE9.txt", "caf\xC3\xA9.txt"},         // a Windows-1252 stored name
        {"missing\\file.avi", "missing/file.avi"},  // nothing matches: as spelled
        {"Video\\Movie.AVI\\deeper", "Video/Movie.AVI/deeper"},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.stored), c.expected) << c.stored;
}

// Absolute paths keep their leading part as given while later parts are matched. A drive path
// needs a letter, a colon and a separator, and it maps to the lowercased letter's entry under
// dosdevices in the prefix.
TEST_F(DiscTree, AbsoluteAndDrivePaths) {
    struct Case {
        std::string stored;
        std::string expected;
    } cases[] = {
        {disc + "/VIDEO/MOVIE.avi", disc + "/Video/Movie.AVI"},
        {"C:\\Windows\\System\\KELPAC32.DLL", prefix + "/dosdevices/c:/windows/system/Kelpac32.dll"},
        {"c:/windows/system/kelpac32.dll", prefix + "/dosdevices/c:/windows/system/Kelpac32.dll"},
        // A drive the prefix does not map does not exist.
        {"D:\\movie.avi", prefix + "/dosdevices/d:/movie.avi"},
        // "C:name" is no drive path here: an ordinary relative name.
        {"C:rvt.ini", "C:rvt.ini"},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.stored), c.expected) << c.stored;
}

// Each expected value follows from resolution. The System path reaches the DLL, system32 is no
// folder there, drive E has no dosdevices entry, and the empty name is false.
TEST_F(DiscTree, FileTestCountsOnlyExistingRegularFiles) {
    struct Case {
        std::string stored;
        bool exists;
    } cases[] = {
        {"rvt.ini", true},
        {"Rvt.Ini", true},
        {"video\\movie.avi", true},
        {"link.avi", true},  // links are followed
        {"dangling.avi", false},
        {"Folder.jpg", false},  // a folder never counts
        {"Video", false},
        {"", false},
        {"nothing.avi", false},
        {"C:\\WINDOWS\\system\\kelpac32.dll", true},
        {"C:\\WINDOWS\\system32\\kelpac32.dll", false},
        {"E:\\windows\\system\\kelpac32.dll", false},
    };
    for (const Case& c : cases) EXPECT_EQ(FileExists(c.stored), c.exists) << c.stored;
}

// Relative names resolve against the process's current directory at each call, so the nested
// ScopedCwd changes the answers. From the disc root Movie.avi is not found; from Video it is, and
// rvt.ini is then out of reach. CurrentDirectory is compared with the canonical form of the
// folder.
TEST_F(DiscTree, RelativePathsFollowTheCurrentDirectory) {
    EXPECT_TRUE(FileExists("Movie.avi") == false);
    ScopedCwd inVideo(disc + "/Video");
    EXPECT_TRUE(FileExists("movie.avi"));
    EXPECT_FALSE(FileExists("rvt.ini"));
    EXPECT_EQ(CurrentDirectory(), fs::canonical(disc + "/Video").string());
}

// WindowsDirectory returns a Unix path and the caller appends a backslash tail, so FileExists must
// handle both separators in one string.
TEST_F(DiscTree, CodecCheckPathUnderTheWindowsDirectory) {
    EXPECT_EQ(WindowsDirectory(), prefix + "/drive_c/windows");
    // As the launcher builds it: the directory, then a backslash path.
    EXPECT_TRUE(FileExists(WindowsDirectory() + "\\System\\Kelpac32.dll"));
    EXPECT_FALSE(FileExists(WindowsDirectory() + "\\System32\\Kelpac32.dll"));
}

// Trailing slashes on WINEPREFIX or HOME are dropped, and a null or empty WINEPREFIX falls back to
// .wine under HOME.
TEST(WindowsDirectory, ComesFromWineprefixOrHome) {
    struct Case {
        const char* wineprefix;
        const char* home;
        std::string expected;
    } cases[] = {
        {"/opt/wine-a", "/home/u", "/opt/wine-a/drive_c/windows"},
        {"/opt/wine-b///", "/home/u", "/opt/wine-b/drive_c/windows"},
        {nullptr, "/home/u", "/home/u/.wine/drive_c/windows"},
        {"", "/home/u/", "/home/u/.wine/drive_c/windows"},
    };
    for (const Case& c : cases) {
        ScopedEnv w("WINEPREFIX", c.wineprefix);
        ScopedEnv h("HOME", c.home);
        EXPECT_EQ(WindowsDirectory(), c.expected);
    }
}

}  // namespace

namespace {

// Files are created with raw non-UTF-8 bytes in their names. The shown lambda turns those bytes
// into the QString Qt decodes from them, which carries replacement characters. LocalFileName must
// find the one existing name that decodes the same way and return its bytes. For a new file, the
// folder part is recovered and the last part kept. With no match, the typed text is used as UTF-8.
// When two files decode alike, the result is nullopt.
TEST(LocalFileName, NamesShownWithReplacementCharactersGetTheirBytesBack) {
    TempDir dir;
    WriteBytes(dir / "caf\xe9.ini", "latin-1 name");
    WriteBytes(dir / "D\xfc/rvt.ini", "latin-1 folder");
    WriteBytes(dir / "odd\xef\xbf\xbd.ini", "U+FFFD in the name itself");
    // This file and the next differ in one byte, yet both are expected to decode to the same shown
    // name, which makes that name ambiguous.
    WriteBytes(dir / "tw\xe9.ini", "one of two");
    WriteBytes(dir / "tw\xe8.ini", "the other");
    const auto shown = [](const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); };
    struct C {
        QString name;
        std::optional<std::string> bytes;
    };
    for (const C& c : {
             C{shown(dir / "caf\xe9.ini"), dir / "caf\xe9.ini"},
             C{shown(dir / "D\xfc/rvt.ini"), dir / "D\xfc/rvt.ini"},
             C{shown(dir / "D\xfc/new.ini"), dir / "D\xfc/new.ini"},   // a new file in that folder
             C{shown(dir / "n\xe9w.ini"), dir / "n\xef\xbf\xbdw.ini"},  // nothing shown so: as typed
             C{shown(dir / "odd\xef\xbf\xbd.ini"), dir / "odd\xef\xbf\xbd.ini"},
             C{QString::fromStdString(dir / "caf\xc3\xa9.ini"), dir / "caf\xc3\xa9.ini"},
             C{shown(dir / "tw\xe9.ini"), std::nullopt},  // two files are shown so
         }) {
        EXPECT_EQ(LocalFileName(c.name), c.bytes) << c.name.toStdString();
    }
}

}  // namespace
