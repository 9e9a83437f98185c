// The built runtime as a disc needs it: real files under their sonames, no
// debug information, $ORIGIN-relative search paths, every library a file
// needs either on the disc or in every desktop's base, the base never on
// the disc, the fallback set apart, the start pack in load order, and the
// fonts with their licences.
#include <gtest/gtest.h>
#include <zstd.h>

#include <QRegularExpression>
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "BundleLists.h"
#include "Support.h"

namespace rvt::disc::test {
namespace {

// Root of the built runtime; every test here reads the disc's files beneath it.
const fs::path kRuntime = RVT_DISC_RUNTIME;

// What readelf reports for one file: the NEEDED entries in their order, the SONAME, the RUNPATH,
// whether any RPATH entry exists, and whether a section named .debug_info is present.
struct Elf {
    std::vector<std::string> needed;
    std::string soname;
    std::string runpath;
    bool rpath = false;
    bool debugInfo = false;
};

// Runs readelf twice, once with -d for the dynamic section and once with -S for the section
// headers. -W keeps each entry on one line so the pattern sees the whole value.
Elf ReadElf(const fs::path& file) {
    Elf elf;
    const RunResult dyn = RunProgram(QStringLiteral(RVT_READELF), {"-d", "-W", Q(file)});
    // Matches lines such as "(NEEDED) Shared library: [libc.so.6]": group 1 is the tag and group 2
    // the text between the brackets, here libc.so.6.
    static const QRegularExpression entry(R"(\((NEEDED|SONAME|RUNPATH|RPATH)\)\s+[^\[]*\[(.*)\])");
    for (const QString& line : QString::fromStdString(dyn.out).split('\n')) {
        const auto m = entry.match(line);
        if (!m.hasMatch()) continue;
        const std::string value = m.captured(2).toStdString();
        if (m.captured(1) == "NEEDED") elf.needed.push_back(value);
        if (m.captured(1) == "SONAME") elf.soname = value;
        if (m.captured(1) == "RUNPATH") elf.runpath = value;
        // Only the presence of RPATH is kept, because the test demands that there be none.
        if (m.captured(1) == "RPATH") elf.rpath = true;
    }
    const RunResult sections = RunProgram(QStringLiteral(RVT_READELF), {"-S", "-W", Q(file)});
    // Any occurrence of the name anywhere in the -S output counts as debug information.
    elf.debugInfo = sections.out.find(".debug_info") != std::string::npos;
    return elf;
}

// A name is a base library when any pattern in kBaseLibraries matches somewhere in it. The match
// is unanchored unless the pattern itself anchors.
bool IsBase(const std::string& name) {
    for (const char* re : kBaseLibraries)
        if (QRegularExpression(QString::fromLatin1(re)).match(QString::fromStdString(name)).hasMatch()) return true;
    return false;
}

// Each kFallbackGroups entry lists names separated by spaces. The result is their union, so a name
// given twice counts once.
std::set<std::string> FallbackNames() {
    std::set<std::string> names;
    for (const char* group : kFallbackGroups)
        for (const QString& n : QString::fromLatin1(group).split(' ', Qt::SkipEmptyParts))
            names.insert(n.toStdString());
    return names;
}

// Names the entries directly in dir, not recursively. std::filesystem throws if dir does not
// exist.
std::set<std::string> NamesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// The start pack's entries in order: "lib NAME" (unpacked into `into`) and
// "group NAMES".
std::vector<std::string> UnpackStartPack(const fs::path& pack, const fs::path& into) {
    const std::string bytes = ReadBytes(pack.string());
    const std::size_t end = bytes.find("\nend\n");
    // The pack must begin with the header line "RVTPACK 1". The index runs up to the "\nend\n"
    // marker.
    EXPECT_EQ(bytes.rfind("RVTPACK 1\n", 0), 0u);
    EXPECT_NE(end, std::string::npos);
    if (end == std::string::npos) return {};
    // Five is the length of "\nend\n", so compressed frames start just after the marker. For
    // example, with the marker at byte 120, an entry with offset 0 is read from byte 125.
    const std::size_t frames = end + 5;
    std::vector<std::string> entries;
    std::istringstream index(bytes.substr(0, end));
    std::string line;
    // Skips the header line.
    std::getline(index, line);
    while (std::getline(index, line)) {
        std::istringstream fields(line);
        std::string kind, name;
        std::size_t offset = 0, csize = 0, size = 0;
        fields >> kind;
        // Group lines are kept whole, with their names, for the load-order check.
        if (kind == "group") {
            entries.push_back(line);
            continue;
        }
        // A lib line holds the name, the offset from the first frame, the compressed size and the
        // unpacked size.
        fields >> name >> offset >> csize >> size;
        std::string out(size, '\0');
        // ZSTD_decompress returns either the bytes written or an error code. Any result other than
        // size fails, and an error's name is printed.
        const std::size_t got = ZSTD_decompress(out.data(), size, bytes.data() + frames + offset, csize);
        EXPECT_EQ(got, size) << name << ": " << (ZSTD_isError(got) ? ZSTD_getErrorName(got) : "");
        WriteBytes((into / name).string(), out);
        entries.push_back("lib " + name);
    }
    return entries;
}

TEST(DiscRuntime, LibrariesFitAnyDisc) {
    TempDir work;
    const std::vector<std::string> order = UnpackStartPack(kRuntime / ".rvt/start.pack", work.path);
    const std::set<std::string> packed = NamesIn(work.path);
    const std::set<std::string> lib = NamesIn(kRuntime / ".rvt/lib");
    const std::set<std::string> fallback = NamesIn(kRuntime / ".rvt/fallback");
    const std::set<std::string> fallbackSet = FallbackNames();
    ASSERT_TRUE(packed.count("libRVTLauncher.so"));
    ASSERT_TRUE(packed.count("libQt6Core.so.6"));
    // The launcher library must be the pack's last entry, after everything it needs.
    ASSERT_EQ(order.back(), "lib libRVTLauncher.so");
    // ICU's data holds only what the launcher asks of it.
    ASSERT_TRUE(packed.count("libicudata.so.72"));
    // 100,000 bytes.
    EXPECT_LT(fs::file_size(work.path / "libicudata.so.72"), 100'000u);

    // The two top-level programs are checked explicitly; the walk below adds every other ELF file
    // under .rvt and skips rvt-message so it is not checked twice.
    std::vector<fs::path> elves{kRuntime / "RVTLauncher", kRuntime / ".rvt/rvt-message"};
    for (const auto& e : fs::recursive_directory_iterator(kRuntime / ".rvt")) {
        EXPECT_FALSE(e.is_symlink()) << e.path() << ": discs may hold no links";
        const std::string head = e.is_regular_file() ? ReadBytes(e.path().string()).substr(0, 4) : "";
        // The literal is split because "\x7FELF" would read E and F as further hex digits of the
        // escape. The first four bytes must be 0x7F, 'E', 'L', 'F'.
        if (head == "\x7F"
                    "ELF" &&
            e.path().filename() != "rvt-message")
            elves.push_back(e.path());
    }
    for (const std::string& name : packed) elves.push_back(work.path / name);
    for (const fs::path& file : elves) {
        SCOPED_TRACE(file.string());
        const Elf elf = ReadElf(file);
        const std::string folder = file.parent_path().filename().string();
        const bool inFallback = folder == "fallback";
        // inPack compares the full parent path; folder holds only the name of the directory
        // directly above the file.
        const bool inPack = file.parent_path() == work.path;
        EXPECT_FALSE(elf.debugInfo);
        EXPECT_FALSE(elf.rpath);
        if (file.filename() == "RVTLauncher") {
            EXPECT_EQ(elf.needed, std::vector<std::string>{"libc.so.6"})
                << "the start program needs more than the C library";
            EXPECT_EQ(elf.runpath, "");
            continue;
        }
        if (file.filename() == "rvt-message") {
            EXPECT_EQ(elf.needed, std::vector<std::string>{}) << "the message program must be static";
            // readelf -l prints an interpreter request only for dynamically linked files, so its
            // absence means the file is static.
            EXPECT_EQ(RunProgram(QStringLiteral(RVT_READELF), {"-l", Q(file)}).out.find("interpreter"),
                      std::string::npos);
            continue;
        }
        // Files in lib search only their own folder. Fallback files search their own folder, then
        // lib. Everything else outside the pack, plugins included, must have an empty RUNPATH.
        // Unpacked pack files are not checked.
        if (!inPack)
            EXPECT_EQ(elf.runpath, folder == "lib" ? "$ORIGIN" : inFallback ? "$ORIGIN:$ORIGIN/../lib" : "")
                << "plugins keep no search path: patchelf would move their metadata";
        if (!elf.soname.empty()) EXPECT_EQ(file.filename().string(), elf.soname);
        // Rules for bundled folders: no base library may be bundled, and a name from the fallback
        // set may appear only inside fallback.
        if (folder == "lib" || inFallback || inPack) {
            EXPECT_FALSE(IsBase(file.filename().string())) << "a base library is bundled";
            EXPECT_EQ(fallbackSet.count(file.filename().string()) != 0 && !inFallback, false)
                << "a fallback library is loaded unconditionally";
        }
        for (const std::string& need : elf.needed) {
            // A need resolves through the base, through the pack, through lib (but only for files
            // outside the pack), or through fallback (only from a fallback file itself, or when
            // the needed name belongs to the fallback set).
            const bool found = IsBase(need) || packed.count(need) || (lib.count(need) && !inPack) ||
                               (fallback.count(need) && (inFallback || fallbackSet.count(need)));
            EXPECT_TRUE(found) << "needs " << need;
        }
        // The pack loads a library after what it needs.
        if (inPack) {
            const auto at = std::find(order.begin(), order.end(), "lib " + file.filename().string());
            for (const std::string& need : elf.needed) {
                // Needs outside the pack and outside the fallback set have no place in the order,
                // so they pass at once. Otherwise the entries before the file's own line are
                // scanned for "lib NEED", or for any group line containing NEED as a substring.
                bool before = !packed.count(need) && !fallbackSet.count(need);
                for (auto e = order.begin(); e != at && !before; ++e)
                    before = *e == "lib " + need || (e->rfind("group ", 0) == 0 && e->find(need) != std::string::npos);
                EXPECT_TRUE(before) << need << " is loaded after " << file.filename();
            }
        }
    }
    // Every name in the fallback set must be present in the fallback folder.
    for (const std::string& name : fallbackSet) EXPECT_TRUE(fallback.count(name)) << name;
}

// What every disc carries stays small beside the movie.
TEST(DiscRuntime, AtMost40MB) {
    // Counts the start program, autorun.sh and every regular file under .rvt; links are not
    // followed.
    std::uintmax_t bytes = fs::file_size(kRuntime / "RVTLauncher") + fs::file_size(kRuntime / "autorun.sh");
    for (const auto& e : fs::recursive_directory_iterator(kRuntime / ".rvt"))
        if (e.is_regular_file()) bytes += e.file_size();
    // 40,000,000 bytes, counted in decimal.
    EXPECT_LE(bytes, 40'000'000u);
}

TEST(DiscRuntime, PluginsFontsAndLicences) {
    // The X11 platform, compose input, ICO image, generic Wayland platform and xdg-shell plugins
    // must be shipped as regular files.
    for (const char* plugin : {"platforms/libqxcb.so", "platforminputcontexts/libcomposeplatforminputcontextplugin.so",
                               "imageformats/libqico.so", "platforms/libqwayland-generic.so",
                               "wayland-shell-integration/libxdg-shell.so"})
        EXPECT_TRUE(fs::is_regular_file(kRuntime / ".rvt/plugins" / plugin)) << plugin;
    const std::set<std::string> fonts = NamesIn(kRuntime / ".rvt/fonts");
    for (const char* name : {"ComicNeue-BoldItalic.otf", "DejaVuSans.ttf", "LiberationSans-Regular.ttf",
                             "fonts-comic-neue.copyright", "fonts-dejavu-core.copyright", "fonts-liberation.copyright"})
        EXPECT_TRUE(fonts.count(name)) << name;
    EXPECT_TRUE(fs::is_regular_file(kRuntime / ".rvt/licences/qt6-base.copyright"));
    EXPECT_TRUE(fs::is_regular_file(kRuntime / ".rvt/licences/icu.copyright"));
}

}  // namespace
}  // namespace rvt::disc::test
