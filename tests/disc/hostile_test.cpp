// rvt-disc on hostile folders: what --force may remove, links and special
// files in a source, what check and build refuse alike, and what a build
// that fails or is stopped leaves behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>

#include "Support.h"
#include "descriptor/SaveTemporary.h"
#include "descriptor/TextFile.h"

namespace rvt::disc::test {
namespace {

const QString kTool = QStringLiteral(RVT_DISC_TOOL);
const QString kXorriso = QStringLiteral(RVT_XORRISO);  // empty where xorriso is not installed

// A scratch folder with a small good source folder and a stand-in runtime.
struct Work {
    // dir is declared first because the members below are built from dir.path, and members are
    // initialised in declaration order.
    TempDir dir;
    fs::path src = dir.path / "src";
    fs::path runtime = dir.path / "runtime";
    fs::path out = dir.path / "out";
    fs::path fakeBin = dir.path / "bin";

    // Only src and runtime are filled here; bin stays absent until FakeXorriso writes into it, so
    // Environment leaves PATH untouched for tests that run the installed xorriso.
    Work() {
        MakeGoodDisc(src);
        MakeFakeRuntime(runtime);
    }

    // rvt-disc with the stand-in runtime; `xorriso` picks the xorriso it runs
    // (an empty text: the installed one).
    RunResult Disc(QStringList args, const std::function<void()>& childSetup = {}) const {
        // Only build takes --runtime, and the comma operator runs both inserts right after the
        // subcommand: {"build", "--force", S, O} becomes {"build", "--runtime", R, "--force", S,
        // O}. Check runs are passed on unchanged.
        if (args.value(0) == "build") args.insert(1, "--runtime"), args.insert(2, Q(runtime));
        return RunProgram(kTool, args, Environment(), {}, 120000, childSetup);
    }

    // A stand-in xorriso first on PATH: it notes its process id and its
    // arguments, creates the image file as xorriso does, then runs `then`.
    void FakeXorriso(const std::string& then) {
        // The script writes $$ (its own shell's pid) and then each argument on its own line, which
        // is why a later test can search the args file for "-volid\nHUGE\n". For every argument
        // starting with stdio: it strips that prefix and truncates the named path:
        // "stdio:/w/disc.iso" creates an empty /w/disc.iso.
        WriteBytes((fakeBin / "xorriso").string(),
                   "#!/bin/sh\n"
                   "echo $$ > \"" + (dir.path / "xorriso.pid").string() + "\"\n"
                   "printf '%s\\n' \"$@\" > \"" + (dir.path / "xorriso.args").string() + "\"\n"
                   "for a; do case \"$a\" in stdio:*) : > \"${a#stdio:}\";; esac; done\n" +
                       then + "\n");
        fs::permissions(fakeBin / "xorriso", fs::perms(0755));
    }

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (fs::exists(fakeBin)) env.insert("PATH", Q(fakeBin) + ":" + env.value("PATH"));
        return env;
    }
};

// Relative path -> mode and content digest, of everything below `dir`
// except the names in `except`.
std::map<std::string, std::string> Tree(const fs::path& dir, const std::set<std::string>& except = {}) {
    std::map<std::string, std::string> t;
    // A missing folder gives an empty map, so before/after comparisons also work when a build
    // removed or never made the folder.
    if (!fs::exists(dir)) return t;
    // except is matched against the whole relative path, so {".rvt/manifest"} drops only that one
    // file.
    for (const auto& [path, what] : Snapshot(dir))
        if (!except.count(path)) t[path] = what;
    return t;
}

// Reads the state letter from /proc/PID/stat. It follows the last ')' because the command name in
// parentheses may itself hold ')'. For "1234 (sleep) S 1 ...", close is 11 and line[13] is 'S'. A
// process that is gone and reaped has no stat file and counts as not alive.
bool Alive(pid_t pid) {
    // A zombie has ended: only its parent has not looked yet.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && line.size() > close + 2 && line[close + 2] != 'Z';
}

// Polls every 5 ms. It returns false once more than ms milliseconds have passed with the condition
// still false, so a caller's ASSERT fails instead of hanging.
bool WaitFor(const std::function<bool()>& condition, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QThread::msleep(5);
    }
    return true;
}

// Enough files that a folder build takes a while: a test stops it while it
// copies them.
void ManyFiles(const fs::path& dir) {
    // Makes 10000 one-byte files named f0 to f9999.
    for (int i = 0; i < 10000; ++i) WriteBytes((dir / ("f" + std::to_string(i))).string(), "x");
}

std::size_t Entries(const fs::path& dir) {
    std::error_code ec;
    std::size_t n = 0;
    // The error_code overloads make a missing folder count as 0 instead of throwing. Callers
    // therefore use Entries(out) == 0 both for "absent" and for "empty".
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++n;
    return n;
}

// ---------------------------------------------------------------- --force

TEST(DiscForce, LeavesAFolderThatHoldsNoEarlierBuild) {
    // Files to plant in OUTPUT before a --force build; none of these make OUTPUT an earlier build.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // relative to OUTPUT ("../x": beside it)
    };
    const Case cases[] = {
        {"a stray rvt.ini", {{"rvt.ini", "x"}, {"photo.jpg", "photo"}}},
        {"RVT.INI in capitals", {{"RVT.INI", "x"}, {"Documents/cv.odt", "cv"}}},
        {"a stray RVTLauncher", {{"RVTLauncher", "x"}, {"photo.jpg", "photo"}}},
        {"a folder named .rvt", {{".rvt/notes.txt", "x"}, {"photo.jpg", "photo"}}},
        {"a record that names a file beside the folder",
         {{".rvt/manifest", "rvt-disc manifest 1\n+ ../victim.txt\n"}, {"../victim.txt", "mine"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Work w;
        fs::create_directories(w.out);
        for (const auto& [path, bytes] : c.files) WriteBytes((w.out / path).string(), bytes);
        const auto before = Tree(w.dir.path);
        // --force must refuse with status 1 and the words "holds no disc", changing nothing
        // anywhere in the scratch folder.
        const RunResult run = w.Disc({"build", "--force", Q(w.src), Q(w.out)});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("holds no disc"), std::string::npos) << run.err;
        EXPECT_EQ(Tree(w.dir.path), before);
    }
}

TEST(DiscForce, LeavesAnEarlierBuildThatChanged) {
    struct Case {
        const char* name;
        // Gets OUTPUT and the scratch folder, so a change can also place a link target outside
        // OUTPUT.
        std::function<void(const fs::path& out, const fs::path& work)> change;
        std::string named;
    };
    const Case cases[] = {
        {"a file put beside it", [](const fs::path& out, const fs::path&) { WriteBytes((out / "mine.txt").string(), "x"); },
         "mine.txt"},
        {"a file put into one of its folders",
         [](const fs::path& out, const fs::path&) { WriteBytes((out / "Covers/mine.jpg").string(), "x"); },
         "Covers/mine.jpg"},
        {"one of its files edited",
         [](const fs::path& out, const fs::path&) { WriteBytes((out / "info.txt").string(), "Edited by hand.\r\n"); },
         "info.txt"},
        {"one of its files replaced by a link",
         [](const fs::path& out, const fs::path& work) {
             WriteBytes((work / "victim.txt").string(), "mine");
             fs::remove(out / "info.txt");
             fs::create_symlink(work / "victim.txt", out / "info.txt");
         },
         "info.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Work w;
        // A plain first build makes OUTPUT a real earlier build, so a later refusal is due only to
        // the change made next.
        ASSERT_EQ(w.Disc({"build", Q(w.src), Q(w.out)}).status, 0);
        c.change(w.out, w.dir.path);
        const auto before = Tree(w.dir.path);
        const RunResult run = w.Disc({"build", "--force", Q(w.src), Q(w.out)});
        EXPECT_EQ(run.status, 1) << run.err;
        // The refusal lists each changed file on its own line, indented by two spaces, e.g. "\n
        // Covers/mine.jpg".
        EXPECT_NE(run.err.find("\n  " + c.named), std::string::npos) << run.err;
        EXPECT_EQ(Tree(w.dir.path), before);
    }
}

// The folder build's tree, without its record of itself.
std::map<std::string, std::string> Disc(const fs::path& out) { return Tree(out, {".rvt/manifest"}); }

// SIGKILL cannot be caught, so the killed build leaves a half-copied OUTPUT. --force must then
// accept it and end with the same files as a fresh build.
TEST(DiscForce, ReplacesWhatAKilledBuildLeft) {
    Work w;
    ManyFiles(w.src / "many");
    QProcess p;
    // Started through QProcess rather than Disc so the test can act on the process id while the
    // build still runs.
    p.start(kTool, {"build", "--runtime", Q(w.runtime), Q(w.src), Q(w.out)});
    ASSERT_TRUE(p.waitForStarted());
    // At least 50 copied files means the kill lands mid-copy. The NotRunning branch ends the wait
    // if the build finishes first.
    ASSERT_TRUE(WaitFor([&] { return Entries(w.out / "many") >= 50 || p.state() == QProcess::NotRunning; }));
    ::kill(pid_t(p.processId()), SIGKILL);
    p.waitForFinished();

    const RunResult run = w.Disc({"build", "--force", Q(w.src), Q(w.out)});
    EXPECT_EQ(run.status, 0) << run.err;
    const fs::path fresh = w.dir.path / "fresh";
    ASSERT_EQ(w.Disc({"build", Q(w.src), Q(fresh)}).status, 0);
    // Disc() drops .rvt/manifest, so only the built files are compared.
    EXPECT_EQ(Disc(w.out), Disc(fresh));
}

// ---------------------------------------------------------------- one list of rules

struct Hostile {
    const char* name;
    // Gets the source folder and the scratch folder, so a case can put a link target outside the
    // source.
    std::function<void(const fs::path& src, const fs::path& work)> make;
    std::string file;      // the problem's file, relative to the source
    std::string contains;  // a part of what check and build say
    // Whether the build still fails with --ignore-problems; when false, such a build must succeed.
    bool stopsBuild;
};

// Binding an AF_UNIX socket creates a socket file at path, and closing the descriptor leaves that
// file in place. The zeroed addr plus a copy of at most size-1 bytes keeps sun_path
// NUL-terminated.
void Socket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    // ASSERT inside a void helper only returns from Socket; the calling test goes on.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0) << path;
    ::close(fd);
}

const std::vector<Hostile>& HostileSources() {
    // Built once on first call and shared by every test that walks the list.
    static const std::vector<Hostile> cases = {
        {"link to a file outside the folder",
         [](const fs::path& src, const fs::path& work) {
             WriteBytes((work / "id_rsa").string(), "PRIVATE KEY");
             fs::create_symlink(work / "id_rsa", src / "key");
         },
         "key", "leads out of the folder", true},
        {"link to the builder's environment",
         [](const fs::path& src, const fs::path&) { fs::create_symlink("/proc/self/environ", src / "env"); }, "env",
         "leads out of the folder", true},
        {"link to the output folder",
         [](const fs::path& src, const fs::path& work) {
             fs::create_directories(work / "out");
             // The relative target resolves from src to the scratch folder's out.
             fs::create_symlink("../out", src / "out");
         },
         "out", "leads out of the folder", true},
        {"links that point at each other",
         [](const fs::path& src, const fs::path&) {
             // a and b point at each other; the problem is expected on a.
             fs::create_symlink("b", src / "a");
             fs::create_symlink("a", src / "b");
         },
         "a", "link loop", true},
        {"link to a folder around it",
         [](const fs::path& src, const fs::path&) { fs::create_symlink("..", src / "Covers/up"); }, "Covers/up",
         "into itself without end", true},
        {"links that lead into each other's folders",
         [](const fs::path& src, const fs::path&) {
             // Each link leads into the other's folder, so Video/covers/video/covers/... never
             // ends; the problem is expected on Video/covers.
             fs::create_symlink("../Video", src / "Covers/video");
             fs::create_symlink("../Covers", src / "Video/covers");
         },
         "Video/covers", "into itself without end", true},
        {"link to nothing", [](const fs::path& src, const fs::path&) { fs::create_symlink("gone.avi", src / "old.avi"); },
         "old.avi", "does not exist", true},
        {"link into a folder the disc leaves out",
         [](const fs::path& src, const fs::path&) {
             WriteBytes((src / ".git/config").string(), "[core]");
             // .git holds files the disc leaves out, so a link reaching them must be refused even
             // though it stays inside the folder.
             fs::create_symlink(".git/config", src / "config");
         },
         "config", "leaves out", true},
        {"FIFO", [](const fs::path& src, const fs::path&) { ::mkfifo((src / "pipe").c_str(), 0644); }, "pipe", "FIFO",
         true},
        {"socket", [](const fs::path& src, const fs::path&) { Socket(src / "sock"); }, "sock", "socket", true},
        {"names that differ only in letter case",
         [](const fs::path& src, const fs::path&) { WriteBytes((src / "Info.txt").string(), "x"); }, "info.txt",
         "letter case", false},
        {"names Joliet makes the same",
         [](const fs::path& src, const fs::path&) {
             // Per the case name, these two names become the same name under Joliet; the problem
             // is named on the second, what_.avi.
             WriteBytes((src / "what?.avi").string(), "x");
             WriteBytes((src / "what_.avi").string(), "y");
         },
         "what_.avi", "under Joliet", false},
        {"long names Joliet cuts to the same",
         [](const fs::path& src, const fs::path&) {
             // Names of 74 and 75 characters: Joliet keeps 64 characters, and both start with 70
             // a's, so the kept parts are equal.
             WriteBytes((src / (std::string(70, 'a') + ".avi")).string(), "x");
             WriteBytes((src / (std::string(70, 'a') + "b.avi")).string(), "y");
         },
         std::string(70, 'a') + "b.avi", "under Joliet", false},
    };
    return cases;
}

// Parses check's standard output as JSON and looks for a problems entry whose file equals file and
// whose problem text contains contains. Output that is not JSON gives an empty object, so the
// result is false.
bool Names(const RunResult& check, const std::string& file, const std::string& contains) {
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(check.out)).object();
    for (const QJsonValue& v : root.value("problems").toArray())
        if (v["file"].toString().toStdString() == file &&
            v["problem"].toString().toStdString().find(contains) != std::string::npos)
            return true;
    return false;
}

TEST(DiscRules, CheckFindsWhatBuildRefuses) {
    for (const Hostile& c : HostileSources()) {
        SCOPED_TRACE(c.name);
        Work w;
        c.make(w.src, w.dir.path);
        // check --json must exit 1 and list the problem under the exact relative path.
        const RunResult check = w.Disc({"check", "--json", Q(w.src)});
        EXPECT_EQ(check.status, 1) << check.out;
        EXPECT_TRUE(Names(check, c.file, c.contains)) << check.out;

        // A build checks first: it names the problem and writes nothing,
        // unless told to build all the same; what stops it stops it then too.
        const RunResult folder = w.Disc({"build", Q(w.src), Q(w.out)});
        // Without --ignore-problems every case is refused before anything is written; the message
        // starts with "file: ".
        EXPECT_EQ(folder.status, 1);
        EXPECT_NE(folder.err.find(c.file + ": "), std::string::npos) << folder.err;
        EXPECT_NE(folder.err.find(c.contains), std::string::npos) << folder.err;
        EXPECT_EQ(Entries(w.out), 0u) << "a refused build wrote";
        // With --ignore-problems the problem is still reported. Only cases marked stopsBuild may
        // still fail, and they must leave OUTPUT empty.
        const RunResult ignoring = w.Disc({"build", "--ignore-problems", Q(w.src), Q(w.out)});
        EXPECT_NE(ignoring.err.find(c.contains), std::string::npos) << ignoring.err;
        if (!c.stopsBuild) {
            EXPECT_EQ(ignoring.status, 0) << ignoring.err;
            continue;
        }
        EXPECT_EQ(ignoring.status, 1);
        EXPECT_EQ(Entries(w.out), 0u) << "a refused build wrote";
        if (kXorriso.isEmpty()) continue;
        // The snapshot is taken after the earlier builds, so it compares only what the image build
        // changes.
        const auto before = Tree(w.dir.path);
        const RunResult image =
            w.Disc({"build", "--ignore-problems", Q(w.src), "--iso", Q(w.dir.path / "disc.iso")});
        EXPECT_EQ(image.status, 1);
        EXPECT_NE(image.err.find(c.contains), std::string::npos) << image.err;
        EXPECT_EQ(Tree(w.dir.path), before) << "a refused build wrote";
    }
}

TEST(DiscRules, LoopsWhereTheRuntimeGoesAreLeftOff) {
    // A source's own RVTLauncher and .rvt never go on its disc, whatever they are.
    for (const char* name : {".rvt", "RVTLauncher"}) {
        SCOPED_TRACE(name);
        Work w;
        // Each name is a link to itself. It would be a loop if walked, yet check passes, and the
        // build still puts the runtime's real .rvt folder there; symlink_status makes a link not
        // count as that folder.
        fs::create_symlink(name, w.src / name);
        const RunResult check = w.Disc({"check", Q(w.src)});
        EXPECT_EQ(check.status, 0) << check.out << check.err;
        EXPECT_EQ(w.Disc({"build", Q(w.src), Q(w.out)}).status, 0);
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(w.out / ".rvt")));
    }
}

TEST(DiscRules, LinksInsideTheFolderAreKept) {
    Work w;
    fs::create_symlink("thumb.jpg", w.src / "alias.jpg");
    // The absolute target still lies inside src, so it counts as inside the folder.
    fs::create_symlink(w.src / "Covers/front.jpg", w.src / "Video/front.jpg");  // absolute, yet inside
    // A link to a folder; its files are expected under Pictures in the built folder.
    fs::create_symlink("Covers", w.src / "Pictures");
    const RunResult check = w.Disc({"check", Q(w.src)});
    EXPECT_EQ(check.status, 0) << check.out;

    // A folder build resolves them.
    ASSERT_EQ(w.Disc({"build", Q(w.src), Q(w.out)}).status, 0);
    // Each link must come out as a plain file, or plain folder, holding its target's bytes, e.g.
    // Pictures/back.gif equals Covers/back.gif.
    for (const auto& [link, real] : std::vector<std::pair<std::string, std::string>>{
             {"alias.jpg", "thumb.jpg"}, {"Video/front.jpg", "Covers/front.jpg"}, {"Pictures/back.gif", "Covers/back.gif"}}) {
        EXPECT_FALSE(fs::is_symlink(w.out / link)) << link;
        EXPECT_EQ(ReadBytes((w.out / link).string()), ReadBytes((w.src / real).string())) << link;
    }
    EXPECT_FALSE(fs::is_symlink(w.out / "Pictures"));

    // An image keeps them as links (Rock Ridge), relative to their folder.
    if (kXorriso.isEmpty()) GTEST_SKIP() << "xorriso is not installed";
    const fs::path iso = w.dir.path / "disc.iso";
    const RunResult run = w.Disc({"build", Q(w.src), "--iso", Q(iso)});
    ASSERT_EQ(run.status, 0) << run.err;
    // IsoTree maps image paths to a mode string; a link's string starts with "l" and holds " ->
    // target".
    const auto rock = IsoTree(kXorriso, iso, "any");
    ASSERT_EQ(rock.count("/alias.jpg"), 1u);
    EXPECT_EQ(rock.at("/alias.jpg").substr(0, 1), "l");
    EXPECT_NE(rock.at("/alias.jpg").find(" -> thumb.jpg"), std::string::npos) << rock.at("/alias.jpg");
    ASSERT_EQ(rock.count("/Video/front.jpg"), 1u);
    // The absolute link comes out relative to its own folder: from Video, ../Covers/front.jpg.
    EXPECT_NE(rock.at("/Video/front.jpg").find(" -> ../Covers/front.jpg"), std::string::npos);
    ASSERT_EQ(rock.count("/Pictures"), 1u);
    EXPECT_NE(rock.at("/Pictures").find(" -> Covers"), std::string::npos);
    // The folder link is kept as a link, so nothing is listed beneath it.
    EXPECT_EQ(rock.count("/Pictures/back.gif"), 0u);
}

TEST(DiscRulesPermission, UnreadableFilesStopCheckAndBuild) {
    if (rvt::test::IsRoot()) GTEST_SKIP() << "root reads any file; this runs again as an unprivileged user";
    Work w;
    WriteBytes((w.src / "private.txt").string(), "x");
    // No permissions at all: the file cannot be opened, and the Locked folder cannot be listed.
    fs::permissions(w.src / "private.txt", fs::perms::none);
    fs::create_directories(w.src / "Locked");
    fs::permissions(w.src / "Locked", fs::perms::none);
    const RunResult check = w.Disc({"check", "--json", Q(w.src)});
    EXPECT_EQ(check.status, 1);
    EXPECT_TRUE(Names(check, "private.txt", "cannot be read")) << check.out;
    EXPECT_TRUE(Names(check, "Locked", "cannot be read")) << check.out;
    const RunResult folder = w.Disc({"build", Q(w.src), Q(w.out)});
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.err.find("private.txt: cannot be read"), std::string::npos) << folder.err;
    // A refused folder build does not even create OUTPUT.
    EXPECT_FALSE(fs::exists(w.out));
    if (kXorriso.isEmpty()) return;
    const RunResult image = w.Disc({"build", Q(w.src), "--iso", Q(w.dir.path / "disc.iso")});
    EXPECT_EQ(image.status, 1);
    // The image build's message names the unreadable folder Locked.
    EXPECT_NE(image.err.find("Locked: cannot be read"), std::string::npos) << image.err;
    EXPECT_FALSE(fs::exists(w.dir.path / "disc.iso"));
}

TEST(DiscRules, EditorsSaveTemporariesStayOff) {
    Work w;
    // A Save in progress (or killed) has its temporary file beside rvt.ini.
    TextWriter save = TextWriter::CreateForWriting((w.src / "rvt.ini").string());
    save.WriteTextLine("Half a descriptor");
    std::string temporary;
    for (const fs::directory_entry& e : fs::directory_iterator(w.src))
        if (IsSaveTemporary(e.path().filename().string())) temporary = e.path().filename().string();
    ASSERT_FALSE(temporary.empty());

    const RunResult check = w.Disc({"check", Q(w.src)});
    // Check must not mention the temporary, and both the folder build and the image must leave it
    // out while keeping rvt.ini.
    EXPECT_EQ(check.out.find(temporary), std::string::npos) << check.out;
    ASSERT_EQ(w.Disc({"build", Q(w.src), Q(w.out)}).status, 0);
    EXPECT_FALSE(fs::exists(w.out / temporary));
    EXPECT_TRUE(fs::exists(w.out / "rvt.ini"));
    if (kXorriso.isEmpty()) return;
    const fs::path iso = w.dir.path / "disc.iso";
    ASSERT_EQ(w.Disc({"build", Q(w.src), "--iso", Q(iso)}).status, 0);
    const auto rock = IsoTree(kXorriso, iso, "any");
    EXPECT_EQ(rock.count("/" + temporary), 0u);
    EXPECT_EQ(rock.count("/rvt.ini"), 1u);
}

TEST(DiscRules, ImageModesAreAPressedDisc) {
    if (kXorriso.isEmpty()) GTEST_SKIP() << "xorriso is not installed";
    Work w;
    // Modes narrower than usual. The image must show fixed modes: 0600 becomes rw-r--r--, 0750 and
    // the folder's 0700 become rwxr-xr-x, all owned by 0 0.
    fs::permissions(w.src / "info.txt", fs::perms(0600));
    fs::permissions(w.src / "Codec/setup.exe", fs::perms(0750));
    fs::permissions(w.src / "Covers", fs::perms(0700));
    const fs::path iso = w.dir.path / "disc.iso";
    ASSERT_EQ(w.Disc({"build", Q(w.src), "--iso", Q(iso)}).status, 0);
    const auto rock = IsoTree(kXorriso, iso, "any");
    EXPECT_EQ(rock.at("/info.txt"), "-rw-r--r-- 0 0");
    EXPECT_EQ(rock.at("/Codec/setup.exe"), "-rwxr-xr-x 0 0");
    EXPECT_EQ(rock.at("/Covers"), "drwxr-xr-x 0 0");
    EXPECT_EQ(rock.at("/RVTLauncher"), "-rwxr-xr-x 0 0");
}

// ---------------------------------------------------------------- images

TEST(DiscImage, KeepsTheUsersPartialFile) {
    Work w;
    WriteBytes((w.dir.path / "disc.iso.partial").string(), "mine");
    w.FakeXorriso("exit 0");
    EXPECT_EQ(w.Disc({"build", Q(w.src), "--iso", Q(w.dir.path / "disc.iso")}).status, 0);
    EXPECT_EQ(ReadBytes((w.dir.path / "disc.iso.partial").string()), "mine");
    w.FakeXorriso("exit 5");
    EXPECT_EQ(w.Disc({"build", "--force", Q(w.src), "--iso", Q(w.dir.path / "disc.iso")}).status, 1);
    EXPECT_EQ(ReadBytes((w.dir.path / "disc.iso.partial").string()), "mine");
}

TEST(DiscImage, RefusesAPathIntoTheSourceThroughALink) {
    Work w;
    w.FakeXorriso("exit 0");
    // alias is a link to src, so alias/disc.iso lies inside the source although its path text does
    // not start with src.
    fs::create_symlink(w.src, w.dir.path / "alias");
    const auto before = Tree(w.src);
    const RunResult run = w.Disc({"build", Q(w.src), "--iso", Q(w.dir.path / "alias/disc.iso")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("inside SOURCE"), std::string::npos) << run.err;
    // The refused build must not have touched the source.
    EXPECT_EQ(Tree(w.src), before);
}

TEST(DiscImage, VolumeIdOfAHugeTitle) {
    Work w;
    // The title: "Huge" and 256 MB of NUL bytes (a hole: it takes no disk).
    const std::string rest = "\r\nVideo\\movie.avi\r\n\r\n\r\n\r\n\r\n\r\n1\r\n0\r\n1\r\n\r\n\r\n\r\n\r\n1 of 1\r\n\r\n";
    {
        // The braces close f before the build runs, so all bytes are on disk.
        std::ofstream f(w.src / "rvt.ini", std::ios::binary | std::ios::trunc);
        f << "Huge";
        // Seeking past the end to offset 4 + 268435456 leaves a hole of NUL bytes between "Huge"
        // and rest.
        f.seekp(4 + (256 << 20));
        f << rest;
    }
    w.FakeXorriso("exit 0");
    // Room for the program, far from room for the title.
    auto limited = [] {
#if !defined(__SANITIZE_ADDRESS__)
        // A 512 MiB address-space limit in the child. It is left off under AddressSanitizer, whose
        // large shadow mappings do not fit such a limit.
        const rlimit limit{512u << 20, 512u << 20};
        ::setrlimit(RLIMIT_AS, &limit);
#endif
    };
    const RunResult run = w.Disc({"build", "--ignore-problems", Q(w.src), "--iso", Q(w.dir.path / "disc.iso")}, limited);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(ReadBytes((w.dir.path / "xorriso.args").string()).find("-volid\nHUGE\n"), std::string::npos)
        << ReadBytes((w.dir.path / "xorriso.args").string());
}

// ---------------------------------------------------------------- stopped and failed builds

TEST(DiscStopped, ImageBuildLeavesNothingAndNoXorriso) {
    // SIGKILL cannot be caught; for it only the ending of xorriso is checked.
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(::strsignal(sig));
        Work w;
        // exec makes sleep take over the shell's pid, so the pid in xorriso.pid follows the
        // sleeping process that the tool must end.
        w.FakeXorriso("exec sleep 60");
        // Taken after FakeXorriso, so bin is in the snapshot, and the pid and args files written
        // later are removed before comparing.
        const auto before = Tree(w.dir.path);
        QProcess p;
        p.setProcessEnvironment(w.Environment());
        p.start(kTool, {"build", "--runtime", Q(w.runtime), Q(w.src), "--iso", Q(w.dir.path / "disc.iso")});
        ASSERT_TRUE(p.waitForStarted());
        const fs::path pidFile = w.dir.path / "xorriso.pid";
        ASSERT_TRUE(WaitFor([&] { return !ReadBytes(pidFile.string()).empty(); }));
        const pid_t xorriso = std::stoi(ReadBytes(pidFile.string()));
        ::kill(pid_t(p.processId()), sig);
        ASSERT_TRUE(p.waitForFinished(20000));
        // CrashExit means the signal itself ended the tool rather than a normal exit.
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << "it ends as the signal ends it";
        EXPECT_TRUE(WaitFor([&] { return !Alive(xorriso); }, 10000)) << "xorriso still runs";
        // Kills a leftover sleep so a failing case leaves no process behind.
        if (Alive(xorriso)) ::kill(xorriso, SIGKILL);
        if (sig == SIGKILL) continue;  // a killed program cannot remove its files
        fs::remove(pidFile);
        fs::remove(w.dir.path / "xorriso.args");
        EXPECT_EQ(Tree(w.dir.path), before);
    }
}

TEST(DiscStopped, FolderBuildLeavesNothing) {
    struct Case {
        int sig;
        bool outputExisted;
    };
    // Only the SIGTERM case makes OUTPUT first: it must survive, empty, while the others must end
    // without it.
    for (const Case c : {Case{SIGINT, false}, Case{SIGTERM, true}, Case{SIGHUP, false}}) {
        SCOPED_TRACE(::strsignal(c.sig));
        Work w;
        ManyFiles(w.src / "many");
        if (c.outputExisted) fs::create_directories(w.out);
        QProcess p;
        p.start(kTool, {"build", "--runtime", Q(w.runtime), Q(w.src), Q(w.out)});
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_TRUE(WaitFor([&] { return Entries(w.out / "many") >= 50 || p.state() == QProcess::NotRunning; }));
        ::kill(pid_t(p.processId()), c.sig);
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(fs::exists(w.out), c.outputExisted);
        EXPECT_EQ(Entries(w.out), 0u);
    }
}

TEST(DiscStopped, FailedBuildLeavesNothing) {
    Work w;
    // A 200 KiB video, above the 64 KiB file-size limit below.
    WriteBytes((w.src / "Video/movie.avi").string(), std::string(200 * 1024, 'v'));
    // Files may not grow beyond 64 KiB: writing the video fails.
    auto small = [] {
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child.
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    const RunResult folder = w.Disc({"build", Q(w.src), Q(w.out)}, small);
    EXPECT_EQ(folder.status, 1);
    // The first failed build must not leave OUTPUT behind; a second one into an OUTPUT made
    // beforehand must leave it empty.
    EXPECT_FALSE(fs::exists(w.out));
    fs::create_directories(w.out);
    EXPECT_EQ(w.Disc({"build", Q(w.src), Q(w.out)}, small).status, 1);
    EXPECT_EQ(Entries(w.out), 0u);
    if (kXorriso.isEmpty()) return;
    const auto before = Tree(w.dir.path);
    // The limit is inherited by programs the tool starts, so the image build fails too and must
    // leave the scratch folder as it was.
    const RunResult image = w.Disc({"build", Q(w.src), "--iso", Q(w.dir.path / "disc.iso")}, small);
    EXPECT_EQ(image.status, 1);
    EXPECT_EQ(Tree(w.dir.path), before);
}

}  // namespace
}  // namespace rvt::disc::test
