// The built runtime as a disc needs it: real files under their sonames, no
// debug information, $ORIGIN-relative search paths, every library a file
// needs either on the disc or in every desktop's base, the base never on
// the disc, the fallback set apart, and the fonts with their licences.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <set>

#include "BundleLists.h"
#include "Support.h"

namespace rvt::disc::test {
namespace {

const fs::path kRuntime = RVT_DISC_RUNTIME;

struct Elf {
    std::vector<std::string> needed;
    std::string soname;
    std::string runpath;
    bool rpath = false;
    bool debugInfo = false;
};

Elf ReadElf(const fs::path& file) {
    Elf elf;
    const RunResult dyn = RunProgram(QStringLiteral(RVT_READELF), {"-d", "-W", Q(file)});
    static const QRegularExpression entry(R"(\((NEEDED|SONAME|RUNPATH|RPATH)\)\s+[^\[]*\[(.*)\])");
    for (const QString& line : QString::fromStdString(dyn.out).split('\n')) {
        const auto m = entry.match(line);
        if (!m.hasMatch()) continue;
        const std::string value = m.captured(2).toStdString();
        if (m.captured(1) == "NEEDED") elf.needed.push_back(value);
        if (m.captured(1) == "SONAME") elf.soname = value;
        if (m.captured(1) == "RUNPATH") elf.runpath = value;
        if (m.captured(1) == "RPATH") elf.rpath = true;
    }
    const RunResult sections = RunProgram(QStringLiteral(RVT_READELF), {"-S", "-W", Q(file)});
    elf.debugInfo = sections.out.find(".debug_info") != std::string::npos;
    return elf;
}

bool IsBase(const std::string& name) {
    for (const char* re : kBaseLibraries)
        if (QRegularExpression(QString::fromLatin1(re)).match(QString::fromStdString(name)).hasMatch()) return true;
    return false;
}

std::set<std::string> FallbackNames() {
    std::set<std::string> names;
    for (const char* group : kFallbackGroups)
        for (const QString& n : QString::fromLatin1(group).split(' ', Qt::SkipEmptyParts))
            names.insert(n.toStdString());
    return names;
}

std::set<std::string> NamesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

TEST(DiscRuntime, LibrariesFitAnyDisc) {
    const std::set<std::string> lib = NamesIn(kRuntime / ".rvt/lib");
    const std::set<std::string> fallback = NamesIn(kRuntime / ".rvt/fallback");
    const std::set<std::string> fallbackSet = FallbackNames();
    ASSERT_TRUE(lib.count("libRVTLauncher.so"));
    ASSERT_TRUE(lib.count("libQt6Core.so.6"));

    std::vector<fs::path> elves{kRuntime / "RVTLauncher"};
    for (const auto& e : fs::recursive_directory_iterator(kRuntime / ".rvt")) {
        EXPECT_FALSE(e.is_symlink()) << e.path() << ": discs may hold no links";
        const std::string head = e.is_regular_file() ? ReadBytes(e.path().string()).substr(0, 4) : "";
        if (head == "\x7F"
                    "ELF")
            elves.push_back(e.path());
    }
    for (const fs::path& file : elves) {
        SCOPED_TRACE(file.string());
        const Elf elf = ReadElf(file);
        const std::string folder = file.parent_path().filename().string();
        const bool inFallback = folder == "fallback";
        EXPECT_FALSE(elf.debugInfo);
        EXPECT_FALSE(elf.rpath);
        if (file.filename() == "RVTLauncher") {
            EXPECT_EQ(elf.needed, std::vector<std::string>{"libc.so.6"})
                << "the start program needs more than the C library";
            EXPECT_EQ(elf.runpath, "");
            continue;
        }
        EXPECT_EQ(elf.runpath, folder == "lib" ? "$ORIGIN"
                               : inFallback    ? "$ORIGIN:$ORIGIN/../lib"
                                               : "$ORIGIN/../../lib");
        if (!elf.soname.empty()) EXPECT_EQ(file.filename().string(), elf.soname);
        if (folder == "lib" || inFallback) {
            EXPECT_FALSE(IsBase(file.filename().string())) << "a base library is bundled";
            EXPECT_EQ(fallbackSet.count(file.filename().string()) != 0 && !inFallback, false)
                << "a fallback library is loaded unconditionally";
        }
        for (const std::string& need : elf.needed) {
            const bool found =
                IsBase(need) || lib.count(need) || (fallback.count(need) && (inFallback || fallbackSet.count(need)));
            EXPECT_TRUE(found) << "needs " << need;
        }
    }
    for (const std::string& name : fallbackSet) EXPECT_TRUE(fallback.count(name)) << name;
}

TEST(DiscRuntime, PluginsFontsAndLicences) {
    for (const char* plugin : {"platforms/libqxcb.so", "platforminputcontexts/libcomposeplatforminputcontextplugin.so",
                               "imageformats/libqico.so"})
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
