// The temporaries a Save writes beside its file: their names, a Save killed
// at every step, and what the next Save of the file removes.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#include <utime.h>

#include "descriptor/MovieDescriptor.h"
#include "descriptor/SaveTemporary.h"
#include "Fixtures.h"

using namespace rvt;
namespace fs = std::filesystem;

namespace {

// Returns the names themselves so that tests can compare the exact set left behind.
std::set<std::string> EntriesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// A process that has ended.
long DeadPid() {
    // The child exits at once and the parent reaps it, so the returned number names no live
    // process unless the system reuses it.
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// ------------------------------------------------------------------ names

TEST(SaveTemporaryName, IsRecognisedAsTheTemporaryOfItsFileOnly) {
    // Used to build long names that differ only after their first 200 bytes.
    const std::string n200(200, 'n');
    struct C {
        std::string saved;
        std::string other;  // a file whose temporaries these are not
    };
    for (const C& c : {C{"rvt.ini", "rvt.ini.bak"}, C{"x", "y"}, C{n200 + "a.ini", n200 + "b.ini"},
                       C{std::string(255, 'z'), std::string(254, 'z')}, C{"caf\xe9 .ini", "caf\xe8 .ini"}}) {
        // Even when the saved name is 255 bytes, the temporary stays within 255 bytes. It must
        // still tell that name from one a byte shorter, and SaveTemporaryWriter must give back the
        // writer number passed in.
        const std::string t = SaveTemporaryName(c.saved, 4194304, 0x0badcafe);
        EXPECT_LE(t.size(), 255u) << c.saved;
        EXPECT_TRUE(IsSaveTemporary(t)) << t;
        EXPECT_TRUE(IsSaveTemporaryOf(t, c.saved)) << t;
        EXPECT_FALSE(IsSaveTemporaryOf(t, c.other)) << t;
        EXPECT_EQ(SaveTemporaryWriter(t), 4194304) << t;
    }
    // What earlier versions wrote.
    EXPECT_TRUE(IsSaveTemporaryOf(".rvt.ini.0123456789abcdef.tmp", "rvt.ini"));
    // The whole saved name must match; "rvt", a prefix of it, does not own this temporary.
    EXPECT_FALSE(IsSaveTemporaryOf(".rvt.ini.0123456789abcdef.tmp", "rvt"));
    EXPECT_EQ(SaveTemporaryWriter(".rvt.ini.0123456789abcdef.tmp"), 0);
}

TEST(SaveTemporaryName, OtherNamesAreNoTemporaries) {
    const std::string ok = SaveTemporaryName("rvt.ini", 42, 1);
    ASSERT_TRUE(IsSaveTemporary(ok));
    std::string wrongHash = ok;
    // ".rvt.ini." is 9 bytes, so index 9 is the first character after it. Changing that character
    // must make the name fail its check.
    wrongHash[9] = wrongHash[9] == '0' ? '1' : '0';
    for (const std::string& name :
         {std::string("rvt.ini"), std::string(".rvt.ini"), std::string(".rvt.ini.tmp"), std::string("notes.tmp"),
          std::string(".rvt.ini.0123456789abcdef.TMP"), std::string("rvt.ini.0123456789abcdef.tmp"),
          std::string("..0123456789abcdef.tmp"), std::string(".rvt.ini.0123456789abcdeg.tmp"), ok.substr(1),
          ok + ".tmp", wrongHash}) {
        EXPECT_FALSE(IsSaveTemporary(name)) << name;
        EXPECT_EQ(SaveTemporaryWriter(name), 0) << name;
    }
}

// ------------------------------------------------------------------ kills

const std::string kOld = "old contents\r\nline 2\r\n";
// Longer than any new file here, so an in-place rewrite of it needs a cut.
const std::string kLongOld(4000, 'o');

// Kills its own process when the save reaches the chosen call for the nth time.
struct KillingOps : FileOps {
    // kRenamed fires after Rename has returned, which separates "killed just before the swap" from
    // "killed just after it".
    enum Step { kOpen, kWrite, kFsync, kClose, kRename, kRenamed, kWriteAt, kTruncate } step = kOpen;
    int nth = 1;
    int seen = 0;
    void At(Step s) {
        // SIGKILL cannot be caught, so no destructor or cleanup runs, just as if the process had
        // ended abruptly at that call.
        if (s == step && ++seen == nth) ::raise(SIGKILL);
    }
    int Open(const char* p, int f, unsigned m) override { return At(kOpen), FileOps::Open(p, f, m); }
    long Write(int fd, const void* d, std::size_t n) override { return At(kWrite), FileOps::Write(fd, d, n); }
    int Fsync(int fd) override { return At(kFsync), FileOps::Fsync(fd); }
    int Close(int fd) override { return At(kClose), FileOps::Close(fd); }
    int Rename(const char* a, const char* b) override {
        At(kRename);
        const int r = FileOps::Rename(a, b);
        At(kRenamed);
        return r;
    }
    long WriteAt(int fd, const void* d, std::size_t n, std::int64_t at) override {
        return At(kWriteAt), FileOps::WriteAt(fd, d, n, at);
    }
    int Truncate(int fd, std::int64_t size) override { return At(kTruncate), FileOps::Truncate(fd, size); }
};

// One kill point: whether the file is hard-linked (and so rewritten in place), which old bytes it
// starts with, a title length that makes the new file span several blocks, the call and its count
// at which to die, and what the file must then hold.
struct KillCase {
    const char* name;
    bool hardLinked;  // rewritten in place
    const std::string* old;
    std::size_t bigTitle;  // a new file of several blocks
    KillingOps::Step step;
    int nth;
    // NewThenOldTail is the new bytes followed by the old file's bytes past their length, which is
    // what remains when an in-place rewrite dies before the cut.
    enum Left { Old, New, NewThenOldTail } left;
};

// Lets gtest print a case by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const KillCase& c) { return os << c.name; }

class SaveKilled : public ::testing::TestWithParam<KillCase> {};

TEST_P(SaveKilled, LeavesTheOldOrTheNewBytesAndTheNextSaveTidiesUp) {
    const KillCase& c = GetParam();
    TempDir dir;
    const std::string file = dir / "rvt.ini";
    WriteBytes(file, *c.old);
    if (c.hardLinked) fs::create_hard_link(file, dir.path / "link.ini");
    TMovieDescriptor d = FreshEditorDescriptor();
    // A nonzero bigTitle gives a title of that many 't'; with 600000 and nth 2 the child dies
    // before its second block.
    d.Title = c.bigTitle ? std::string(c.bigTitle, 't') : "New title";
    std::string written;
    {
        // The expected bytes come from saving the same descriptor to another file with the default
        // FileOps. That file is removed so the folder holds only what the test set up.
        auto w = TextWriter::CreateForWriting(dir / "expected.ini");
        WriteEditorDescriptor(w, d);
        w.Close();
        written = ReadBytes(dir / "expected.ini");
        fs::remove(dir.path / "expected.ini");
    }

    // The kill happens in a child, so the test process survives to inspect what the child left.
    const pid_t pid = ::fork();
    if (pid == 0) {
        KillingOps ops;
        ops.step = c.step;
        ops.nth = c.nth;
        try {
            auto w = TextWriter::CreateForWriting(file, ops);
            WriteEditorDescriptor(w, d);
            w.Close();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Exit 0 or 2 means the chosen call was never reached that many times, so the case checks
    // nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save was not killed: " << status;

    const std::string now = ReadBytes(file);
    // Example: 4000 old 'o' bytes and N new bytes give the new bytes followed by the last 4000 - N
    // 'o'.
    const std::string expected = c.left == KillCase::Old   ? *c.old
                                 : c.left == KillCase::New ? written
                                                           : written + c.old->substr(written.size());
    EXPECT_EQ(now, expected);
    if (c.hardLinked) {
        EXPECT_EQ(ReadBytes(dir / "link.ini"), now);
    }
    // Whatever the file holds, no byte of the old file is lost before the
    // new ones are all in: the copy beside it keeps them.
    bool copyOfOld = false;
    // Only temporaries of rvt.ini count, so no unrelated file can supply the old bytes.
    for (const std::string& name : EntriesIn(dir.path))
        if (IsSaveTemporaryOf(name, "rvt.ini")) copyOfOld = copyOfOld || ReadBytes(dir / name) == *c.old;
    if (now != *c.old && now != written) {
        EXPECT_TRUE(copyOfOld);
    }

    // The next save leaves nothing of the killed one behind.
    SaveEditorDescriptor(file, FreshEditorDescriptor());
    // The killed child's process has ended, so its temporaries are stale; the next save must
    // remove them, leaving only the test's own names.
    const std::set<std::string> names =
        c.hardLinked ? std::set<std::string>{"rvt.ini", "link.ini"} : std::set<std::string>{"rvt.ini"};
    EXPECT_EQ(EntriesIn(dir.path), names);
    if (c.hardLinked) {
        EXPECT_EQ(ReadBytes(dir / "link.ini"), ReadBytes(file));
    }
}

using K = KillingOps;
const std::string* const kShort = &kOld;  // the new file is longer
const std::string* const kLong = &kLongOld;  // the new file is shorter

// The first group replaces the file through a temporary: before the rename returns the old bytes
// stay, and after it the new ones. The second group rewrites a hard-linked file in place: before
// the writes the old bytes stay, before the cut a longer old file shows its tail, and from fsync
// on the new bytes are in.
INSTANTIATE_TEST_SUITE_P(
    Steps, SaveKilled,
    ::testing::Values(
        // A new file put in place of the old one.
        KillCase{"CreatingTheNewFile", false, kShort, 0, K::kOpen, 1, KillCase::Old},
        KillCase{"BeforeItsFirstBlock", false, kShort, 0, K::kWrite, 1, KillCase::Old},
        KillCase{"BetweenItsBlocks", false, kShort, 600000, K::kWrite, 2, KillCase::Old},
        KillCase{"BeforeItReachesTheDisk", false, kShort, 0, K::kFsync, 1, KillCase::Old},
        KillCase{"ClosingIt", false, kShort, 0, K::kClose, 1, KillCase::Old},
        KillCase{"PuttingItInPlace", false, kShort, 0, K::kRename, 1, KillCase::Old},
        KillCase{"RightAfterwards", false, kShort, 0, K::kRenamed, 1, KillCase::New},
        // The file rewritten where it is.
        KillCase{"OpeningTheLinkedFile", true, kShort, 0, K::kOpen, 1, KillCase::Old},
        KillCase{"BeforeTheLongerBytes", true, kShort, 0, K::kWriteAt, 1, KillCase::Old},
        KillCase{"BeforeTheShorterBytes", true, kLong, 0, K::kWriteAt, 1, KillCase::Old},
        KillCase{"BeforeTheCut", true, kLong, 0, K::kTruncate, 1, KillCase::NewThenOldTail},
        KillCase{"BeforeTheRewrittenFileReachesTheDisk", true, kLong, 0, K::kFsync, 1, KillCase::New},
        KillCase{"ClosingTheRewrittenFile", true, kShort, 0, K::kClose, 1, KillCase::New}),
    [](const auto& p) { return std::string(p.param.name); });

// ------------------------------------------------------------------ leftovers

TEST(SaveTemporaries, ASaveRemovesOnlyStaleTemporariesOfItsOwnFile) {
    TempDir dir;
    WriteBytes(dir / "rvt.ini", kOld);
    // dead names a process that has ended; alive is the test's parent, which outlives the save.
    const long dead = DeadPid();
    const long alive = static_cast<long>(::getppid());
    const std::string locked = SaveTemporaryName("rvt.ini", dead, 3);
    const std::string lockedLongAgo = SaveTemporaryName("rvt.ini", alive, 7);
    const std::string aliveLongAgo = SaveTemporaryName("rvt.ini", alive, 6);
    struct C {
        std::string name;
        bool stays;
        bool folder = false;
    };
    // Only stale temporaries of rvt.ini go: those whose writer has ended, those of a live writer
    // number left unlocked and unchanged for long, and old-form ones left long ago. Locked ones,
    // other files' ones, a folder, fresh old-form names and malformed names stay.
    const C cases[] = {
        {SaveTemporaryName("rvt.ini", dead, 1), false},
        {SaveTemporaryName("rvt.ini", alive, 2), true},  // its writer may still be at it
        {aliveLongAgo, false},  // unlocked and unchanged for long: the number came round again
        {locked, true},         // somebody is writing it
        {lockedLongAgo, true},
        {SaveTemporaryName("other.ini", dead, 4), true},
        {SaveTemporaryName("rvt.ini", dead, 5), true, true},
        {".rvt.ini.0123456789abcdef.tmp", false},  // an earlier version's, long ago
        {".rvt.ini.fedcba9876543210.tmp", true},   // an earlier version's, just now
        {".rvt.ini.notes.tmp", true},
    };
    for (const C& c : cases) {
        if (c.folder)
            fs::create_directory(dir.path / c.name);
        else
            WriteBytes(dir / c.name, "leftover");
    }
    // Sets access and modification times 600 seconds back, which makes those three entries old.
    const utimbuf longAgo{::time(nullptr) - 600, ::time(nullptr) - 600};
    for (const std::string& name : {std::string(".rvt.ini.0123456789abcdef.tmp"), aliveLongAgo, lockedLongAgo})
        ASSERT_EQ(::utime((dir / name).c_str(), &longAgo), 0);
    std::vector<int> locks;
    // The exclusive locks are held through this process's own descriptors until after the save
    // returns.
    for (const std::string& name : {locked, lockedLongAgo}) {
        locks.push_back(::open((dir / name).c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(::flock(locks.back(), LOCK_EX), 0);
    }

    SaveEditorDescriptor(dir / "rvt.ini", FreshEditorDescriptor());
    for (const int fd : locks) ::close(fd);
    const std::set<std::string> left = EntriesIn(dir.path);
    for (const C& c : cases) EXPECT_EQ(left.count(c.name), c.stays ? 1u : 0u) << c.name;
    // One for rvt.ini plus every entry that should stay, so the save created or left nothing else.
    EXPECT_EQ(left.size(), 1 + std::count_if(std::begin(cases), std::end(cases), [](const C& c) { return c.stays; }));
}

}  // namespace
