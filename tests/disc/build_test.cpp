// rvt-disc build: the folder it writes from the sample disc, what it refuses,
// and the ISO image (its structure read back with xorriso).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QRegularExpression>
#include <set>

#include "Support.h"

namespace rvt::disc::test {
namespace {

const fs::path kSample = RVT_SAMPLE_DISC_DIR;
const fs::path kRuntime = RVT_DISC_RUNTIME;

RunResult Tool(const QStringList& args) { return RunProgram(QStringLiteral(RVT_DISC_TOOL), args); }

RunResult Xorriso(const QStringList& args) {
    return RunProgram(QStringLiteral(RVT_XORRISO), QStringList{"-no_rc"} + args);
}

// Relative path -> content digest and mode, of the files only.
std::map<std::string, std::string> Files(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& [path, what] : Snapshot(dir))
        if (fs::is_regular_file(dir / path)) files[path] = what;
    return files;
}

TEST(DiscBuild, SampleDiscFolder) {
    TempDir work;
    const auto sourceBefore = Snapshot(kSample);
    const fs::path out = work.path / "disc";
    const RunResult run = Tool({"build", Q(kSample), Q(out)});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Snapshot(kSample), sourceBefore) << "the source was changed";

    // The source's files, unchanged (version control files stay out).
    const auto built = Files(out);
    for (const auto& [path, what] : Files(kSample)) {
        if (path == ".gitattributes") {
            EXPECT_EQ(built.count(path), 0u);
            continue;
        }
        ASSERT_EQ(built.count(path), 1u) << path;
        EXPECT_EQ(built.at(path), what) << path;
    }
    // The runtime, unchanged but for the list of what a start reads, which
    // gets the disc's own start files; the sample's autorun.sh is the one
    // discs get.
    for (const auto& [path, what] : Files(kRuntime)) {
        ASSERT_EQ(built.count(path), 1u) << path;
        if (path != ".rvt/start-files") EXPECT_EQ(built.at(path), what) << path;
    }
    EXPECT_EQ(ReadBytes((out / ".rvt/start-files").string()),
              ReadBytes((kRuntime / ".rvt/start-files").string()) + "/rvt.ini\n/thumb.jpg\n/Covers/front.jpg\n");
    EXPECT_EQ(ReadBytes((out / "autorun.sh").string()), ReadBytes((kSample / "autorun.sh").string()));

    const RunResult check = Tool({"check", Q(out)});
    EXPECT_EQ(check.status, 0) << check.out;
}

TEST(DiscBuild, RefusesToLoseAnything) {
    TempDir work;
    const fs::path src = work.path / "src";
    MakeGoodDisc(src);
    const fs::path out = work.path / "out";

    // A folder that is not empty is left alone without --force ...
    WriteBytes((out / "old.txt").string(), "keep");
    RunResult run = Tool({"build", Q(src), Q(out)});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("not empty"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes((out / "old.txt").string()), "keep");
    // ... and with it too, when it holds no disc.
    run = Tool({"build", "--force", Q(src), Q(out)});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(fs::exists(out / "old.txt"));

    // A disc built there before is replaced with --force, files the source
    // no longer has and all; a file someone else put there stops it.
    fs::remove(out / "old.txt");
    WriteBytes((src / "notes.txt").string(), "notes");
    ASSERT_EQ(Tool({"build", Q(src), Q(out)}).status, 0);
    WriteBytes((out / "stale.txt").string(), "x");
    fs::remove(src / "notes.txt");
    run = Tool({"build", "--force", Q(src), Q(out)});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("stale.txt"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::exists(out / "stale.txt"));
    EXPECT_TRUE(fs::exists(out / "notes.txt"));
    fs::remove(out / "stale.txt");
    run = Tool({"build", "--force", Q(src), Q(out)});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::exists(out / "notes.txt"));
    EXPECT_TRUE(fs::exists(out / "rvt.ini"));

    // Never into the source, and never from a folder that is no disc.
    const auto before = Snapshot(src);
    run = Tool({"build", Q(src), Q(src / "out")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Snapshot(src), before);
    fs::create_directories(work.path / "nodisc");
    run = Tool({"build", Q(work.path / "nodisc"), Q(work.path / "out2")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no rvt.ini"), std::string::npos) << run.err;
}

// A copy's mode is a disc's, whatever the source file's: 0755 with any
// execute bit, 0644 without, less the umask. The source keeps its own.
TEST(DiscBuild, CopiesTakeTheDiscsModes) {
    TempDir work;
    const fs::path src = work.path / "src";
    MakeGoodDisc(src);
    const struct {
        const char* name;
        mode_t source;
        mode_t copy;
    } cases[] = {{"private.txt", 0600, 0644},
                 {"readonly.txt", 0444, 0644},
                 {"tool.sh", 0700, 0755},
                 {"shared.sh", 0775, 0755},
                 {"other.sh", 0641, 0755}};
    for (const auto& c : cases) {
        WriteBytes((src / c.name).string(), "x");
        ASSERT_EQ(::chmod((src / c.name).c_str(), c.source), 0) << c.name;
    }
    const RunResult run = Tool({"build", Q(src), Q(work.path / "out")});
    ASSERT_EQ(run.status, 0) << run.err;
    const mode_t umaskBits = ::umask(0);
    ::umask(umaskBits);
    for (const auto& c : cases) {
        struct stat st {};
        ASSERT_EQ(::stat((work.path / "out" / c.name).c_str(), &st), 0) << c.name;
        EXPECT_EQ(st.st_mode & 07777, c.copy & ~umaskBits) << c.name;
        ASSERT_EQ(::stat((src / c.name).c_str(), &st), 0) << c.name;
        EXPECT_EQ(st.st_mode & 07777, c.source) << c.name;
    }
}

std::map<std::string, std::string> IsoTree(const fs::path& iso, const QString& readFs) {
    return test::IsoTree(QStringLiteral(RVT_XORRISO), iso, readFs);
}

TEST(DiscBuild, SampleDiscImage) {
    TempDir work;
    const fs::path iso = work.path / "sample.iso";
    RunResult run = Tool({"build", Q(kSample), "--iso", Q(iso)});
    ASSERT_EQ(run.status, 0) << run.err;
    run = Tool({"build", Q(kSample), "--iso", Q(iso)});
    EXPECT_EQ(run.status, 1) << "an existing image is replaced only with --force";

    // Rock Ridge and Joliet, the volume named after the title.
    run = Xorriso({"-report_about", "ALL", "-indev", Q(iso), "-toc", "-pvd_info"});
    EXPECT_TRUE(
        QString::fromStdString(run.out + run.err).contains(QRegularExpression("ISO offers\\s*: Rock_Ridge Joliet")))
        << run.out << run.err;
    EXPECT_NE(run.out.find("Volume Id    : THE_LIGHTHOUSE_KEEPER"), std::string::npos) << run.out;

    // The same files as a folder build, through Rock Ridge (owned by root,
    // the start program executable) and through Joliet (same names).
    const fs::path folder = work.path / "disc";
    ASSERT_EQ(Tool({"build", Q(kSample), Q(folder)}).status, 0);
    std::set<std::string> expected;
    for (const auto& [path, what] : Files(folder))
        if (path != ".rvt/manifest") expected.insert("/" + path);  // a folder build's record of itself
    const auto rock = IsoTree(iso, "any");
    const auto joliet = IsoTree(iso, "norock");
    for (const std::string& path : expected) {
        ASSERT_EQ(rock.count(path), 1u) << path;
        EXPECT_EQ(joliet.count(path), 1u) << path;
        EXPECT_NE(rock.at(path).find(" 0 0"), std::string::npos) << path << " " << rock.at(path);
    }
    EXPECT_EQ(rock.at("/RVTLauncher").substr(0, 10), "-rwxr-xr-x");
    EXPECT_EQ(rock.at("/.rvt/start.pack").substr(0, 10), "-rw-r--r--");
    std::size_t files = 0;
    for (const auto& [path, mode] : rock) files += mode[0] == '-';
    EXPECT_EQ(files, expected.size()) << "the image holds files the folder does not";
}

TEST(DiscBuild, CompressedImageReadsBackTheSame) {
    TempDir work;
    // A part of the runtime keeps the compression quick; the start pack is
    // compressed already, a stand-in will do.
    const fs::path runtime = work.path / "runtime";
    for (const char* part : {"RVTLauncher", "autorun.sh", ".rvt/fallback/libgio-2.0.so.0", ".rvt/fallback/libglib-2.0.so.0"}) {
        fs::create_directories((runtime / part).parent_path());
        fs::copy_file(kRuntime / part, runtime / part);
    }
    WriteBytes((runtime / ".rvt/start.pack").string(), "RVTPACK 1\nend\n");
    const fs::path plain = work.path / "plain.iso";
    const fs::path packed = work.path / "packed.iso";
    ASSERT_EQ(Tool({"build", "--runtime", Q(runtime), Q(kSample), "--iso", Q(plain)}).status, 0);
    ASSERT_EQ(Tool({"build", "--runtime", Q(runtime), "--zisofs", Q(kSample), "--iso", Q(packed)}).status, 0);
    EXPECT_LT(fs::file_size(packed), fs::file_size(plain) * 3 / 4);
    // Read back through Rock Ridge, the runtime is what it was.
    const fs::path out = work.path / "out";
    const RunResult run = Xorriso({"-osirrox", "on", "-indev", Q(packed), "-extract", "/.rvt", Q(out)});
    ASSERT_EQ(run.status, 0) << run.err;
    auto contents = [](const fs::path& dir) {
        std::map<std::string, std::string> c;
        for (const auto& [path, what] : Files(dir)) c[path] = what.substr(what.find(' ') + 1);
        return c;
    };
    auto extracted = contents(out);
    EXPECT_EQ(extracted.erase("start-files"), 1u) << "the image's list of what a start reads";
    EXPECT_EQ(extracted, contents(runtime / ".rvt"));
}

}  // namespace
}  // namespace rvt::disc::test
