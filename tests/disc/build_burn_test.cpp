// rvt-disc build checks first and says what it made; rvt-disc burn writes an
// image to a drive (xorriso's stdio: pseudo-drive here) and reads it back.
#include <gtest/gtest.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <fstream>
#include <functional>

#include "Support.h"

namespace rvt::disc::test {
namespace {

// Runs the rvt-disc tool as a child process and checks its exit status, what it prints and what it
// leaves on disk. Work gives each test a scratch folder with a good source disc and a small
// runtime; its Args adds that runtime to every build, and Environment puts a shell-script xorriso
// first on PATH once FakeXorriso has written one. Tests break the source or the drive, then check
// that refused builds and burns change nothing. Burns go to xorriso's stdio: pseudo-drive, a plain
// file, and tests that need the real xorriso skip when kXorriso is empty.
const QString kTool = QStringLiteral(RVT_DISC_TOOL);
const QString kXorriso = QStringLiteral(RVT_XORRISO);  // empty where xorriso is not installed

// A scratch folder with a small good source folder and a stand-in runtime.
struct Work {
    // Declared first so that dir.path already exists when the three paths below are built from it;
    // member initialisation follows declaration order.
    TempDir dir;
    fs::path src = dir.path / "src";
    fs::path runtime = dir.path / "runtime";
    // Not created by the constructor: only FakeXorriso makes it, and until then Environment leaves
    // PATH as it is.
    fs::path fakeBin = dir.path / "bin";

    Work() {
        MakeGoodDisc(src);
        MakeFakeRuntime(runtime);
    }

    QStringList Args(QStringList args) const {
        // Only a first argument of "build" gets the runtime, inserted right after it, so {"build",
        // src, out} becomes {"build", "--runtime", runtime, src, out}; burn arguments pass through
        // unchanged.
        if (args.value(0) == "build") args.insert(1, "--runtime"), args.insert(2, Q(runtime));
        return args;
    }
    RunResult Disc(const QStringList& args, const QString& cwd = {}) const {
        return RunProgram(kTool, Args(args), Environment(), cwd);
    }

    // A stand-in xorriso first on PATH, running the shell text `body` with
    // xorriso's arguments.
    void FakeXorriso(const std::string& body) {
        // The script is run as xorriso, so `body` sees xorriso's arguments as "$@" and can answer
        // on stderr or with an exit status as the test needs.
        WriteBytes((fakeBin / "xorriso").string(), "#!/bin/sh\n" + body + "\n");
        fs::permissions(fakeBin / "xorriso", fs::perms(0755));
    }

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Prepending keeps the real tools reachable, and the fake found first, only once
        // FakeXorriso has made the folder.
        if (fs::exists(fakeBin)) env.insert("PATH", Q(fakeBin) + ":" + env.value("PATH"));
        return env;
    }
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts the direct entries of `dir`, not recursively; a missing folder or a read error stops the
// loop, so a folder that was never made counts as 0.
std::size_t Entries(const fs::path& dir) {
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++n;
    return n;
}

// ---------------------------------------------------------------- build checks first

TEST(DiscBuildChecks, ProblemsStopItBeforeItWrites) {
    // One way to break the good source, and the text that must name the problem in stderr.
    struct Case {
        const char* name;
        std::function<void(const fs::path& src)> make;
        std::string named;  // in what it prints
    };
    const Case cases[] = {
        {"a missing video", [](const fs::path& src) { fs::remove(src / "Video/movie.avi"); }, "Video\\movie.avi: "},
        {"a thumbnail that is no picture",
         [](const fs::path& src) { WriteBytes((src / "thumb.jpg").string(), "not a picture"); }, "thumb.jpg: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Work per case, so one case's damage never reaches the next.
        Work w;
        c.make(w.src);
        const fs::path out = w.dir.path / "out";
        const fs::path iso = w.dir.path / "disc.iso";
        std::vector<QStringList> builds;
        builds.push_back(QStringList{"build", Q(w.src), Q(out)});
        if (!kXorriso.isEmpty()) builds.push_back(QStringList{"build", Q(w.src), "--iso", Q(iso)});
        for (const QStringList& build : builds) {
            // The scratch folder holds src and runtime; a build that wrote its out folder or image
            // would add one entry here.
            const std::size_t before = Entries(w.dir.path);
            const RunResult refused = w.Disc(build);
            EXPECT_EQ(refused.status, 1) << refused.err;
            EXPECT_TRUE(Contains(refused.err, c.named)) << refused.err;
            EXPECT_TRUE(Contains(refused.err, "nothing was built")) << refused.err;
            EXPECT_EQ(Entries(w.dir.path), before) << "a refused build wrote";

            QStringList ignoring = build;
            // Inserted before Args adds the runtime, so the option still comes right after
            // "build".
            ignoring.insert(1, "--ignore-problems");
            const RunResult built = w.Disc(ignoring);
            EXPECT_EQ(built.status, 0) << built.err;
            EXPECT_TRUE(Contains(built.err, c.named)) << "still names the problem: " << built.err;
            // A folder build has three arguments (build, src, out); the image build has four,
            // ending in "--iso" and the image path.
            EXPECT_TRUE(fs::exists(build.size() == 3 ? out : iso));
        }
    }
}

// The codec installer's findings only warn: the build goes on and says so.
TEST(DiscBuildChecks, WarningsDoNotStopIt) {
    Work w;
    // Without the codec installer the descriptor names a missing file, which the build reports as
    // a warning only.
    fs::remove(w.src / "Codec/setup.exe");
    const RunResult run = w.Disc({"build", Q(w.src), Q(w.dir.path / "out")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Contains(run.err, "  warning: Codec\\setup.exe: ")) << run.err;
    EXPECT_TRUE(Contains(run.out, "Disc folder: ")) << run.out;
}

TEST(DiscBuildChecks, SummarySaysWhatWasMade) {
    Work w;
    // Media the descriptor does not name, beside what it names in another
    // letter case (a problem of its own).
    WriteBytes((w.src / "Extras/film.mp4").string(), "ftyp");
    WriteBytes((w.src / "Covers/spare.png").string(), "png");
    // The descriptor names thumb.jpg, so the renamed file is both a case-mismatch problem and must
    // not be listed as unnamed media.
    fs::rename(w.src / "thumb.jpg", w.src / "Thumb.JPG");
    WriteBytes((w.src / "notes.odt").string(), "not media");
    const fs::path out = w.dir.path / "out";
    const RunResult folder = w.Disc({"build", "--ignore-problems", Q(w.src), Q(out)});
    ASSERT_EQ(folder.status, 0) << folder.err;
    EXPECT_TRUE(Contains(folder.out, "Disc folder: " + out.string() + "\n")) << folder.out;
    EXPECT_TRUE(QString::fromStdString(folder.out).contains(QRegularExpression(R"(Size:   \d+\.\d MB, fits a CD)")))
        << folder.out;
    EXPECT_TRUE(Contains(folder.out, "an image of it gets TEST_MOVIE (Joliet")) << folder.out;
    EXPECT_TRUE(Contains(folder.out, "\n    Extras/film.mp4\n")) << folder.out;
    EXPECT_TRUE(Contains(folder.out, "\n    Covers/spare.png\n")) << folder.out;
    // Neither the files the descriptor names (even in another case) nor files that are no media
    // may appear in the summary's list.
    for (const char* named : {"Thumb.JPG", "front.jpg", "back.gif", "movie.avi", "notes.odt"})
        EXPECT_FALSE(Contains(folder.out, named)) << named << " is named, or no media: " << folder.out;

    if (kXorriso.isEmpty()) GTEST_SKIP() << "xorriso is not installed";
    const fs::path iso = w.dir.path / "disc.iso";
    const RunResult image = w.Disc({"build", "--ignore-problems", Q(w.src), "--iso", Q(iso)});
    ASSERT_EQ(image.status, 0) << image.err;
    EXPECT_TRUE(Contains(image.out, "Image: " + iso.string() + "\n")) << image.out;
    EXPECT_TRUE(Contains(image.out, "Label:  TEST_MOVIE (Joliet, as most systems show it: \"Test Movie\")"))
        << image.out;
    // The image's size in decimal megabytes cut to three characters, for example 412345 bytes
    // gives "0.412345" and so "0.4".
    const std::string size = std::to_string(double(fs::file_size(iso)) / 1e6).substr(0, 3);
    EXPECT_TRUE(Contains(image.out, "Size:   " + size)) << image.out << " for " << fs::file_size(iso) << " bytes";
}

// The image's own labels: ISO 9660 in ASCII, Joliet with the title's letters.
TEST(DiscBuildChecks, ImageLabels) {
    if (kXorriso.isEmpty()) GTEST_SKIP() << "xorriso is not installed";
    Work w;
    std::vector<std::string> lines = GoodLines();
    lines[0] = "Sommerreise \xE2\x80\x93 Gr\xC3\xBC\xC3\x9F" "e aus \xC3\x96sterreich";
    WriteDescriptor(w.src, lines);
    const fs::path iso = w.dir.path / "disc.iso";
    ASSERT_EQ(w.Disc({"build", Q(w.src), "--iso", Q(iso)}).status, 0);
    // -pvd_info prints the primary volume descriptor, whose volume id must be ASCII only.
    const RunResult pvd = RunProgram(kXorriso, {"-no_rc", "-indev", Q(iso), "-pvd_info"});
    EXPECT_TRUE(Contains(pvd.out, "Volume Id    : SOMMERREISE-GRUSSE_AUS_OSTERREIC\n")) << pvd.out;
    // One set of volume descriptors: the primary at sector 16, Joliet's at 17.
    const std::string bytes = ReadBytes(iso.string()).substr(16 * 2048, 3 * 2048);
    // Type 2 marks a supplementary volume descriptor, followed by the standard identifier "CD001".
    EXPECT_EQ(bytes.substr(2048, 6), "\x02" "CD001");
    // The escape sequence at offset 88 of that descriptor is the one that marks Joliet.
    EXPECT_EQ(bytes.substr(2048 + 88, 3), "%/E");
    // The volume identifier sits at offset 40 and is 32 bytes, which Joliet fills with sixteen
    // UCS-2 units.
    const QString joliet = QString::fromUtf16(reinterpret_cast<const char16_t*>(
                                                  QByteArray::fromStdString(bytes.substr(2048 + 40, 32)).data()),
                                              16);
    QString label;
    // Joliet stores each unit big-endian; swapping the two bytes of each unit gives the characters
    // on a little-endian host, where fromUtf16 read them in host order.
    for (const QChar c : joliet) label += QChar(char16_t(((c.unicode() & 0xFF) << 8) | (c.unicode() >> 8)));
    // Only the first sixteen characters of the title fit the field.
    EXPECT_EQ(label.toStdString(), "Sommerreise \xE2\x80\x93 Gr");
    // Sector 18 is the set terminator, type 255, so there is no third descriptor.
    EXPECT_EQ(bytes.substr(2 * 2048, 6), "\xFF" "CD001");
}

// ---------------------------------------------------------------- progress

// Runs rvt-disc on a terminal of its own; returns what the terminal showed.
std::string OnTerminal(const Work& w, const QStringList& args, int* status) {
    std::vector<std::string> argv{kTool.toStdString()};
    for (const QString& a : w.Args(args)) argv.push_back(a.toStdString());
    const std::string path = w.Environment().value("PATH").toStdString();
    int master = -1;
    // forkpty gives the child the terminal's slave side as stdin, stdout and stderr, so the tool
    // sees a terminal where QProcess would give it pipes.
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        std::vector<char*> v;
        for (std::string& a : argv) v.push_back(a.data());
        v.push_back(nullptr);
        ::setenv("PATH", path.c_str(), 1);
        ::execv(v[0], v.data());
        ::_exit(127);
    }
    std::string shown;
    char buf[4096];
    // Reads until the child's side closes, when read returns 0 or fails, so stderr and stdout
    // arrive interleaved as the terminal showed them.
    for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) shown.append(buf, std::size_t(n));
    ::close(master);
    int st = 0;
    ::waitpid(pid, &st, 0);
    *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return shown;
}

TEST(DiscBuildProgress, OnATerminalOnly) {
    Work w;
    // xorriso's progress lines, as it writes them every half second.
    w.FakeXorriso(
        "for a; do case \"$a\" in stdio:*) : > \"${a#stdio:}\";; esac; done\n"
        "for p in '10240s   20.0%' '25600s   50.0%' '46080s   90.0%'; do\n"
        "  echo \"xorriso : UPDATE : Writing: $p   fifo 100%  buf  50%  111.4xD \" >&2; sleep 0.1\n"
        "done");
    // resize_file leaves the added bytes unallocated, so the source is 100 MB in size while
    // costing no space here.
    fs::resize_file(w.src / "Video/movie.avi", 100'000'000);  // a hole: 100 MB on the disc, none here
    int status = -1;
    const std::string shown = OnTerminal(w, {"build", Q(w.src), "--iso", Q(w.dir.path / "a.iso")}, &status);
    EXPECT_EQ(status, 0) << shown;
    // Of the whole as check counts it.
    for (const char* step : {"writing a.iso:  20% (21 of 100 MB)", "writing a.iso:  50% (52 of 100 MB)",
                             "writing a.iso:  90% (94 of 100 MB)"})
        EXPECT_TRUE(Contains(shown, step)) << step << " in " << shown;
    // Carriage return followed by the erase-to-end-of-line escape clears the last progress line
    // before the summary is printed.
    EXPECT_TRUE(Contains(shown, "\r\033[KImage: ")) << "the progress line is wiped: " << shown;

    const RunResult piped = w.Disc({"build", Q(w.src), "--iso", Q(w.dir.path / "b.iso")});
    EXPECT_EQ(piped.status, 0) << piped.err;
    // With stderr a pipe rather than a terminal, no percentage may appear at all.
    EXPECT_FALSE(Contains(piped.err, "%")) << piped.err;
}

// ---------------------------------------------------------------- a disc that runs full, a build stopped

// A small tmpfs at `dir`, seen by this test's process and its children only.
bool SmallTmpfs(const fs::path& dir, const char* size) {
    // The new mount namespace is this test process's for the rest of its life; it needs the right
    // to mount, and a false return lets the caller skip.
    if (::unshare(CLONE_NEWNS) != 0) return false;
    // Making every mount private keeps the tmpfs below from propagating back to the mounts
    // outside.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    fs::create_directories(dir);
    // `size` goes into the tmpfs option, for example "2m" gives "size=2m".
    return ::mount("tmpfs", dir.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
}

TEST(DiscBuildStopped, ImageOnAFullDiskOrStoppedLeavesNothing) {
    if (kXorriso.isEmpty()) GTEST_SKIP() << "xorriso is not installed";
    Work w;
    const fs::path small = w.dir.path / "small";
    if (!SmallTmpfs(small, "2m")) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    // 3 MB of video does not fit into 2 MB.
    WriteBytes((w.src / "Video/movie.avi").string(), std::string(3 << 20, 'v'));
    const RunResult full = w.Disc({"build", Q(w.src), "--iso", Q(small / "disc.iso")});
    EXPECT_EQ(full.status, 1);
    EXPECT_TRUE(Contains(full.err, "could not write the image")) << full.err;
    // Not even a partly written image may stay behind.
    EXPECT_EQ(Entries(small), 0u);

    // Stopped while xorriso writes into a place with room, on a terminal.
    std::ofstream((w.src / "Video/movie.avi").string(), std::ios::binary | std::ios::trunc).close();
    // 1200 << 20 is 1258291200 bytes, again unallocated: quick to read but long enough to write
    // that the signal arrives mid-write.
    fs::resize_file(w.src / "Video/movie.avi", 1200u << 20);  // a hole: quick to read, 1.2 GB to write
    const fs::path roomy = w.dir.path / "roomy";
    fs::create_directories(roomy);
    QProcess p;
    p.setProcessEnvironment(w.Environment());
    p.start(kTool, w.Args({"build", Q(w.src), "--iso", Q(roomy / "disc.iso")}));
    ASSERT_TRUE(p.waitForStarted());
    QElapsedTimer t;
    t.start();
    // True once a .partial file passes 1 MiB, that is once xorriso is writing.
    const auto partial = [&] {
        for (const auto& e : fs::directory_iterator(roomy))
            if (e.path().extension() == ".partial" && e.file_size() > (1u << 20)) return true;
        return false;
    };
    while (!partial() && p.state() != QProcess::NotRunning && t.elapsed() < 60000) QThread::msleep(5);
    ASSERT_TRUE(partial()) << "the image was never written: " << p.readAllStandardError().toStdString();
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << "it ends as the signal ends it";
    EXPECT_TRUE(Contains(p.readAllStandardError().toStdString(), "nothing of the build is left"));
    EXPECT_EQ(Entries(roomy), 0u);
}

// ---------------------------------------------------------------- burn

// A small image of the good disc.
fs::path Image(const Work& w) {
    const fs::path iso = w.dir.path / "disc.iso";
    const RunResult run = w.Disc({"build", Q(w.src), "--iso", Q(iso)});
    // EXPECT rather than ASSERT, so a failed build is reported and the caller still gets the path.
    EXPECT_EQ(run.status, 0) << run.err;
    return iso;
}

TEST(DiscBurn, WritesAndReadsBack) {
    if (kXorriso.isEmpty()) GTEST_SKIP() << "xorriso is not installed";
    Work w;
    const fs::path iso = Image(w);
    // A name that could pass for an option, given relative to the folder.
    fs::rename(iso, w.dir.path / "-dev=x.iso");
    const fs::path drive = w.dir.path / "drive";
    const RunResult run = w.Disc({"burn", "--device", Q("stdio:" + drive.string()), "--speed", "4", "--", "-dev=x.iso"},
                                 Q(w.dir.path));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "and read it back: the disc holds the image")) << run.out;
    const std::string image = ReadBytes((w.dir.path / "-dev=x.iso").string());
    // Only the image's length is compared, as a prefix of what the drive file holds.
    EXPECT_EQ(ReadBytes(drive.string()).substr(0, image.size()), image);

    // Written once, the disc is no longer blank.
    const std::string before = ReadBytes(drive.string());
    const RunResult again = w.Disc({"burn", "--device", Q("stdio:" + drive.string()), Q(w.dir.path / "-dev=x.iso")});
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(Contains(again.err, "is not blank")) << again.err;
    EXPECT_EQ(ReadBytes(drive.string()), before);
}

TEST(DiscBurn, BuildThenBurn) {
    if (kXorriso.isEmpty()) GTEST_SKIP() << "xorriso is not installed";
    Work w;
    const fs::path iso = w.dir.path / "disc.iso";
    const fs::path drive = w.dir.path / "drive";
    const RunResult run = w.Disc({"build", Q(w.src), "--iso", Q(iso), "--burn", Q("stdio:" + drive.string())});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "Image: " + iso.string())) << run.out;
    EXPECT_TRUE(Contains(run.out, "Burnt " + iso.string() + " to stdio:" + drive.string())) << run.out;
    const std::string image = ReadBytes(iso.string());
    EXPECT_EQ(ReadBytes(drive.string()).substr(0, image.size()), image);
}

TEST(DiscBurn, RefusesWhatCannotTakeTheImage) {
    if (kXorriso.isEmpty()) GTEST_SKIP() << "xorriso is not installed";
    Work w;
    // A 3 MiB video makes an image larger than the 1 MiB tmpfs below.
    WriteBytes((w.src / "Video/movie.avi").string(), std::string(3 << 20, 'v'));
    const fs::path iso = Image(w);
    // One file that is no ISO image and one non-empty file that is no blank drive.
    WriteBytes((w.dir.path / "movie.avi").string(), std::string(64 << 10, 'v'));
    WriteBytes((w.dir.path / "letter.odt").string(), std::string(4096, 'l'));
    const fs::path small = w.dir.path / "small";
    const bool tmpfs = SmallTmpfs(small, "1m");
    struct Case {
        const char* name;
        fs::path image;
        fs::path drive;
        std::string says;
    };
    std::vector<Case> cases = {
        {"no image", w.dir.path / "movie.avi", w.dir.path / "new", "is no ISO 9660 image"},
        {"a file with data", iso, w.dir.path / "letter.odt", "is not blank"},
    };
    // The too-small case only runs where the tmpfs could be mounted; the skip at the end comes
    // after the other cases have run.
    if (tmpfs) cases.push_back({"too little room", iso, small / "disc", "is too small"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A drive that did not exist, such as "new", must still not exist after a refused burn.
        const bool existed = fs::exists(c.drive);
        const std::string before = existed ? ReadBytes(c.drive.string()) : "";
        const RunResult run = w.Disc({"burn", "--device", Q("stdio:" + c.drive.string()), Q(c.image)});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(Contains(run.err, c.says)) << run.err;
        EXPECT_EQ(fs::exists(c.drive), existed);
        if (existed) {
            EXPECT_EQ(ReadBytes(c.drive.string()), before);
        }
    }
    if (!tmpfs) GTEST_SKIP() << "no tmpfs for a disc that is too small (needs root)";
}

// Without --device it takes the one drive there is; a stand-in xorriso
// plays the drives.
TEST(DiscBurn, FindsTheDrive) {
    if (kXorriso.isEmpty()) GTEST_SKIP() << "xorriso is not installed";
    struct Case {
        const char* name;
        std::string devices;  // what xorriso -devices lists
        int status;
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {"none", "", 1, {"found no CD, DVD or BD writer", "--device"}},
        {"one", "0  -dev '/dev/sr0' rwrw-- :  'HL-DT-ST' 'DVDRAM GH24NSD1'", 0, {"to /dev/sr0 and read it back"}},
        {"two",
         "0  -dev '/dev/sr0' rwrw-- :  'HL-DT-ST' 'DVDRAM GH24NSD1'\n"
         "1  -dev '/dev/sr1' rwrw-- :  'ASUS' 'BW-16D1HT'",
         1,
         {"more than one writer", "/dev/sr0  'HL-DT-ST' 'DVDRAM GH24NSD1'", "/dev/sr1  'ASUS' 'BW-16D1HT'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Work w;
        const fs::path iso = Image(w);
        const fs::path drive = w.dir.path / "drive";
        // /dev/sr0 stands for the file `drive`.
        w.FakeXorriso("case \" $* \" in\n"
                      "*' -devices '*) printf '%s\\n' \"" + c.devices + "\" >&2; [ -n \"" + c.devices + "\" ] || exit 32;;\n"
                      "*) args=; for a; do case \"$a\" in /dev/sr0) a=stdio:" + drive.string() + ";; dev=/dev/sr0) a=dev=stdio:" + drive.string() + ";; esac; args=\"$args '$a'\"; done\n"
                      "   eval exec " RVT_XORRISO " $args;;\n"
                      "esac");
        const RunResult run = w.Disc({"burn", Q(iso)});
        EXPECT_EQ(run.status, c.status) << run.err;
        // The expected text may be in either stream, so both are searched together.
        for (const std::string& part : c.says) EXPECT_TRUE(Contains(run.out + run.err, part)) << part << ": " << run.out << run.err;
    }
}

TEST(DiscBurn, WrongUsageExitsWithTwo) {
    TempDir work;
    // Each entry is one malformed command line, refused with status 2 and the usage text before
    // any image or drive is touched.
    const std::vector<QStringList> wrong = {
        {"burn"},
        {"burn", "a.iso", "b.iso"},
        {"burn", "--device"},
        {"burn", "--device", "-", "a.iso"},
        {"burn", "--speed", "0", "a.iso"},
        {"burn", "--speed", "4x", "a.iso"},
        {"burn", "--iso", "a.iso"},
        {"build", Q(work.path), "--iso", "a.iso", "--speed", "4"},
        {"build", Q(work.path), Q(work / "out"), "--burn"},
    };
    for (const QStringList& args : wrong) {
        const RunResult run = RunProgram(kTool, args);
        EXPECT_EQ(run.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(Contains(run.err, "Usage: ")) << run.err;
    }
}

// A drive that reads back other data, or less of it, fails the burn.
TEST(DiscBurn, ReadBackThatDiffersFails) {
    if (kXorriso.isEmpty()) GTEST_SKIP() << "xorriso is not installed";
    struct Case {
        const char* name;
        std::string readBack;  // shell text that writes what the drive reads back
        std::string says;
    };
    // The drive reads back zeros; the image's first 16 sectors are zero too, so the first
    // difference is at 16 × 2048 = 32768, where the volume descriptors begin.
    const Case cases[] = {
        {"other bytes", "head -c 1000000 /dev/zero", "differs from the image at byte 32768"},
        {"too few", "head -c 20480 /dev/zero", "reads back only 0.0 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Work w;
        const fs::path iso = Image(w);
        w.FakeXorriso("case \" $* \" in\n"
                      "*' -tell_media_space '*) echo 'Media current: DVD-R sequential recording' >&2;"
                      " echo 'Media status : is blank' >&2; echo 'Media space  : 2298496s' >&2;;\n"
                      "*' -check_media '*) " + c.readBack + ";;\n"
                      "esac");
        const RunResult run = w.Disc({"burn", "--device", "/dev/sr7", Q(iso)});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(Contains(run.err, c.says)) << run.err;
    }
}

}  // namespace
}  // namespace rvt::disc::test
