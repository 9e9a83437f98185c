/*
 * Tests that saving a descriptor replaces its file so that a failure at any step leaves the
 * earlier bytes and no temporary beside them. FailingOps is a FileOps passed to
 * TextWriter::CreateForWriting, and it makes one chosen call fail with a chosen errno. Each test
 * then checks the EInOutError code, the target's bytes and the count of directory entries. Further
 * tests cover permission bits, symbolic links, refused targets, an open reader, hard links,
 * extended attributes, long names, other users saving through a forked child, and folders the user
 * may not write.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <vector>

#include "descriptor/MovieDescriptor.h"
#include "Fixtures.h"

using namespace rvt;
namespace fs = std::filesystem;

namespace {

// The earlier contents, with CR LF line ends, which must survive every failed save byte for byte.
const std::string kOld = "old contents\r\nline 2\r\n";
// The exact bytes that saving FreshEditorDescriptor() must produce, built from 16 lines that each
// end in CR LF, so an empty entry becomes a bare CR LF.
const std::string kFreshBytes = [] {
    std::string s;
    for (const char* l : {"Moviename", "Video\\movie.avi", "", "", "", "", "Codec\\Kelpa311alpha.exe", "1", "1", "0", "",
                          "", "Select Bitrate", "", "1 of 1", ""})
        s.append(l).append("\r\n");
    return s;
}();

// Counts the entries directly in dir without descending, so a leftover temporary adds one and a
// subfolder counts once.
std::size_t EntriesIn(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Fails one chosen step of the write with a chosen errno.
struct FailingOps : FileOps {
    // Only the call named by step fails; with kNone every call goes through to the FileOps base.
    enum Step { kNone, kOpen, kWrite, kFsync, kClose, kRename, kTruncate } step = kNone;
    int err = 0;
    int writes = 0;
    // Write and WriteAt share the writes counter, which only counts while step is kWrite. The call
    // numbered failOnWrite fails, and so does every later one, because the test is >=. With 3,
    // calls 1 and 2 pass and call 3 fails.
    int failOnWrite = 1;
    int Open(const char* p, int f, unsigned m) override {
        // The comma expression sets errno first and then yields -1, the way a failing system call
        // reports.
        return step == kOpen ? (errno = err, -1) : FileOps::Open(p, f, m);
    }
    long Write(int fd, const void* d, std::size_t n) override {
        if (step == kWrite && ++writes >= failOnWrite) return errno = err, -1;
        return FileOps::Write(fd, d, n);
    }
    int Fsync(int fd) override { return step == kFsync ? (errno = err, -1) : FileOps::Fsync(fd); }
    int Close(int fd) override {
        // The real close runs before the failure is reported, so the descriptor is released and
        // only the return value is replaced.
        const int r = FileOps::Close(fd);  // the descriptor goes either way
        return step == kClose ? (errno = err, -1) : r;
    }
    int Rename(const char* a, const char* b) override {
        return step == kRename ? (errno = err, -1) : FileOps::Rename(a, b);
    }
    // kWrite also fails positioned writes, so the same step covers a rewrite in place as well as a
    // new temporary.
    long WriteAt(int fd, const void* d, std::size_t n, std::int64_t at) override {
        if (step == kWrite && ++writes >= failOnWrite) return errno = err, -1;
        return FileOps::WriteAt(fd, d, n, at);
    }
    int Truncate(int fd, std::int64_t size) override {
        return step == kTruncate ? (errno = err, -1) : FileOps::Truncate(fd, size);
    }
};

// Writes FreshEditorDescriptor with its Title replaced by bigLine 'x' characters; a large bigLine
// makes the output span several writes. Exceptions from the writes or from Close propagate to the
// caller.
void WriteDescriptor(const std::string& path, FileOps& ops, std::size_t bigLine = 0) {
    auto w = TextWriter::CreateForWriting(path, ops);
    auto d = FreshEditorDescriptor();
    d.Title = std::string(bigLine, 'x');
    WriteEditorDescriptor(w, d);
    w.Close();
}

// Each case gives the failing step, the injected errno and the expected code. ENOSPC and EDQUOT
// become 112 ("Disk full") and EACCES becomes 5, while EIO and EBUSY come through as the raw
// errno.
TEST(SafeWrite, FailureAtAnyStepKeepsTheEarlierFileAndLeavesNoTemporary) {
    struct C {
        FailingOps::Step step;
        int err;
        int code;
    };
    for (const auto& c :
         {C{FailingOps::kOpen, ENOSPC, 112}, C{FailingOps::kWrite, ENOSPC, 112}, C{FailingOps::kWrite, EDQUOT, 112},
          C{FailingOps::kWrite, EIO, EIO}, C{FailingOps::kFsync, EIO, EIO}, C{FailingOps::kClose, ENOSPC, 112},
          C{FailingOps::kRename, EACCES, 5}, C{FailingOps::kRename, EBUSY, EBUSY}}) {
        // Every case gets a fresh folder, so a leftover from one case cannot change another case's
        // entry count.
        TempDir dir;
        WriteBytes(dir / "rvt.ini", kOld);
        FailingOps ops;
        ops.step = c.step;
        ops.err = c.err;
        try {
            WriteDescriptor(dir / "rvt.ini", ops);
            // Reached only if the save threw nothing.
            ADD_FAILURE() << "step " << c.step << " reported success";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << "step " << c.step;
        }
        EXPECT_EQ(ReadBytes(dir / "rvt.ini"), kOld) << "step " << c.step;
        EXPECT_EQ(EntriesIn(dir.path), 1u) << "temporary file left behind at step " << c.step;
    }
}

// A title of 1 << 20 = 1048576 bytes forces several writes. The first two succeed and the third
// fails, so a partly written temporary exists when the error comes. ops.writes == 3 shows that the
// failure came mid-file.
TEST(SafeWrite, FailureAfterSomeBlocksWereWritten) {
    TempDir dir;
    WriteBytes(dir / "rvt.ini", kOld);
    FailingOps ops;
    ops.step = FailingOps::kWrite;
    ops.err = ENOSPC;
    ops.failOnWrite = 3;
    EXPECT_THROW(WriteDescriptor(dir / "rvt.ini", ops, 1 << 20), EInOutError);
    EXPECT_EQ(ops.writes, 3);
    EXPECT_EQ(ReadBytes(dir / "rvt.ini"), kOld);
    EXPECT_EQ(EntriesIn(dir.path), 1u);
}

// The writer goes out of scope without Close, so its destruction must discard the partly written
// temporary rather than put it in place.
TEST(SafeWrite, AbandonedWriterLeavesTargetAlone) {
    TempDir dir;
    WriteBytes(dir / "rvt.ini", kOld);
    {
        auto w = TextWriter::CreateForWriting(dir / "rvt.ini");
        w.WriteTextLine(std::string(200000, 'n'));  // flushed to the temporary file
    }
    EXPECT_EQ(ReadBytes(dir / "rvt.ini"), kOld);
    EXPECT_EQ(EntriesIn(dir.path), 1u);
}

// Mode 0640 on the old file must carry over to the new one. The 07777 mask compares the set-id and
// sticky bits too, not just rwx.
TEST(SafeWrite, ReplacesContentsAndKeepsPermissionBits) {
    TempDir dir;
    WriteBytes(dir / "rvt.ini", kOld);
    ::chmod((dir / "rvt.ini").c_str(), 0640);
    SaveEditorDescriptor(dir / "rvt.ini", FreshEditorDescriptor());
    struct stat st {};
    ASSERT_EQ(::stat((dir / "rvt.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // "Moviename\r\n" is 9 + 2 = 11 bytes, the first line of the fresh output.
    EXPECT_EQ(ReadBytes(dir / "rvt.ini").substr(0, 11), "Moviename\r\n");
    EXPECT_EQ(EntriesIn(dir.path), 1u);
}

// The save follows the link: the link stays a link and the file it names gets the new bytes.
TEST(SafeWrite, WritesThroughASymbolicLink) {
    TempDir dir;
    WriteBytes(dir / "real.ini", kOld);
    fs::create_symlink("real.ini", dir.path / "link.ini");
    SaveEditorDescriptor(dir / "link.ini", FreshEditorDescriptor());
    EXPECT_TRUE(fs::is_symlink(dir.path / "link.ini"));
    EXPECT_EQ(ReadBytes(dir / "real.ini").substr(0, 11), "Moviename\r\n");
}

// The link names a file that does not exist yet. The save creates it at the link's target,
// resolved relative to the link's folder, and leaves the link itself in place.
TEST(SafeWrite, WritesThroughADanglingLinkToTheFileItNames) {
    TempDir dir;
    fs::create_directory(dir.path / "real");
    fs::create_symlink("real/made.ini", dir.path / "link.ini");
    SaveEditorDescriptor(dir / "link.ini", FreshEditorDescriptor());
    EXPECT_TRUE(fs::is_symlink(dir.path / "link.ini"));
    EXPECT_EQ(ReadBytes(dir / "real/made.ini").substr(0, 11), "Moviename\r\n");
}

// A folder, a FIFO and a device reached through a link are refused with 5. A path whose parent
// folder is missing is refused with 3.
TEST(SafeWrite, RefusedTargets) {
    TempDir dir;
    fs::create_directory(dir.path / "folder");
    // A FIFO or a device is never opened: that would wait for a reader for good.
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0644), 0);
    fs::create_symlink("/dev/null", dir.path / "null.ini");
    struct C {
        std::string path;
        int code;
    };
    for (const auto& c :
         {C{dir / "folder", 5}, C{dir / "missing/rvt.ini", 3}, C{dir / "fifo.ini", 5}, C{dir / "null.ini", 5}}) {
        try {
            SaveEditorDescriptor(c.path, FreshEditorDescriptor());
            ADD_FAILURE() << c.path;
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << c.path;
        }
    }
}

// While a reader has the file open, the save fails with 32 ("Sharing violation"). Once the reader
// is closed the same save succeeds, which ties the refusal to the open reader.
TEST(SafeWrite, OpenReaderIsASharingViolation) {
    TempDir dir;
    WriteBytes(dir / "rvt.ini", kOld);
    auto reader = TextReader::OpenForReading(dir / "rvt.ini");
    try {
        SaveEditorDescriptor(dir / "rvt.ini", FreshEditorDescriptor());
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 32);
    }
    reader.Close();
    EXPECT_NO_THROW(SaveEditorDescriptor(dir / "rvt.ini", FreshEditorDescriptor()));
}

// The hard link makes the save rewrite the file where it is. An old size of 20 is shorter than the
// new bytes and 4000 is longer, and only the longer case reaches Truncate. The old bytes are
// checked through link.ini, which shares the file, and the two names must be the only entries.
TEST(SafeWrite, FailureWhileRewritingInPlaceKeepsTheEarlierFile) {
    struct C {
        FailingOps::Step step;
        int err;
        int code;
        std::size_t oldSize;  // shorter or longer than the new bytes
    };
    for (const auto& c : {C{FailingOps::kWrite, ENOSPC, 112, 20}, C{FailingOps::kWrite, EIO, EIO, 4000},
                          C{FailingOps::kTruncate, EIO, EIO, 4000}}) {
        TempDir dir;
        const std::string old(c.oldSize, 'o');
        WriteBytes(dir / "rvt.ini", old);
        fs::create_hard_link(dir.path / "rvt.ini", dir.path / "link.ini");
        FailingOps ops;
        ops.step = c.step;
        ops.err = c.err;
        try {
            WriteDescriptor(dir / "rvt.ini", ops);
            ADD_FAILURE() << "step " << c.step << " reported success";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << "step " << c.step;
        }
        EXPECT_EQ(ReadBytes(dir / "link.ini"), old) << "step " << c.step;
        EXPECT_EQ(EntriesIn(dir.path), 2u) << "temporary file left behind at step " << c.step;
    }
}

// Each length includes ".ini" (length - 4 'n' plus 4). Every name is saved twice, once as a new
// file and once over existing bytes, so both paths must handle a name that leaves little or no
// room up to 255 bytes.
TEST(SafeWrite, NamesUpToTheSystemsLimitAreSaved) {
    for (const std::size_t length : {233u, 234u, 255u}) {
        TempDir dir;
        const std::string name = std::string(length - 4, 'n') + ".ini";
        SaveEditorDescriptor(dir / name, FreshEditorDescriptor());  // a new file
        WriteBytes(dir / name, kOld);
        SaveEditorDescriptor(dir / name, FreshEditorDescriptor());  // over an old one
        EXPECT_EQ(ReadBytes(dir / name), kFreshBytes) << length;
        EXPECT_EQ(EntriesIn(dir.path), 1u) << length;
    }
}

// The extra name sits in another folder. The inode and a link count of 2 after the save show the
// file was rewritten rather than replaced, so both names see kFreshBytes. The two entries are
// rvt.ini and the elsewhere folder.
TEST(SafeWrite, HardLinkedFileGetsTheNewBytesUnderEveryName) {
    // Shorter and longer than the new bytes.
    for (const std::string& old : {kOld, std::string(4000, 'o')}) {
        TempDir dir;
        WriteBytes(dir / "rvt.ini", old);
        fs::create_directory(dir.path / "elsewhere");
        fs::create_hard_link(dir.path / "rvt.ini", dir.path / "elsewhere/copy.ini");
        struct stat before {}, after {};
        ASSERT_EQ(::stat((dir / "rvt.ini").c_str(), &before), 0);
        SaveEditorDescriptor(dir / "rvt.ini", FreshEditorDescriptor());
        ASSERT_EQ(::stat((dir / "elsewhere/copy.ini").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, 2u);
        EXPECT_EQ(ReadBytes(dir / "elsewhere/copy.ini"), kFreshBytes);
        EXPECT_EQ(EntriesIn(dir.path), 2u);
    }
}

// If the filesystem refuses user attributes the test is skipped. Otherwise the attribute must
// still read back as its 4 bytes after the save.
TEST(SafeWrite, ExtendedAttributesStay) {
    TempDir dir;
    WriteBytes(dir / "rvt.ini", kOld);
    if (::setxattr((dir / "rvt.ini").c_str(), "user.rvt-note", "kept", 4, 0) != 0)
        GTEST_SKIP() << "no extended attributes here";
    SaveEditorDescriptor(dir / "rvt.ini", FreshEditorDescriptor());
    // Zero-filled, so the 4 bytes read back, which carry no terminator, still form a C string for
    // EXPECT_STREQ.
    char value[16] = {};
    EXPECT_EQ(::getxattr((dir / "rvt.ini").c_str(), "user.rvt-note", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
    EXPECT_EQ(ReadBytes(dir / "rvt.ini"), kFreshBytes);
}

// Saves in a child process that runs as `uid` with group `gid` and the
// further `groups`. 0 when saved, else the error code.
int SaveAsUser(const std::string& path, uid_t uid, gid_t gid, const std::vector<gid_t>& groups) {
    // The child drops privileges in this order: groups, then gid, then uid. Once the uid is
    // unprivileged it could no longer change groups. Exit 99 means the switch failed, 98 means an
    // unexpected exception, and 0 means saved; otherwise the error code masked to 7 bits is
    // returned (112 and 5 pass unchanged).
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(gid, gid, gid) != 0 ||
            ::setresuid(uid, uid, uid) != 0)
            ::_exit(99);
        try {
            SaveEditorDescriptor(path, FreshEditorDescriptor());
            ::_exit(0);
        } catch (const EInOutError& e) {
            ::_exit(e.ErrorCode() & 0x7f);
        } catch (...) {
            ::_exit(98);
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal reports 128 plus the signal number, so it never reads as a save
    // result of 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// inPlace is true where the saver cannot give a new file the original owner and group. There the
// bytes must go into the same inode; elsewhere a new inode is fine but owner, group and mode must
// match. Every case needs root to chown the starting file.
TEST(SafeWriteOwnership, OwnerGroupAndModeStayWhoeverSaves) {
    if (!IsRoot()) GTEST_SKIP() << "needs root to give files to other users";
    constexpr uid_t kUser = 1000, kNobody = 65534;
    constexpr gid_t kUserGroup = 1000, kNogroup = 65534;
    struct C {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        uid_t saver;
        gid_t saverGroup;
        std::vector<gid_t> saverGroups;
        bool inPlace;  // the system does not let the saver give a new file that owner and group
    };
    const C cases[] = {
        {"root saves a user's file", kUser, kUserGroup, 0644, 0, 0, {}, false},
        {"a user saves another's writable file", kUser, kUserGroup, 0666, kNobody, kNogroup, {}, true},
        {"a member saves another's group-shared file", kUser, kUserGroup, 0664, kNobody, kNogroup, {kUserGroup}, true},
        {"a member saves their own group-shared file", kNobody, kUserGroup, 0664, kNobody, kNogroup, {kUserGroup}, false},
        {"a user saves their own file of another group", kNobody, kUserGroup, 0640, kNobody, kNogroup, {}, true},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Opens the folder to everyone so unprivileged savers can create a temporary in it.
        fs::permissions(dir.path, fs::perms::all);
        const std::string file = dir / "rvt.ini";
        WriteBytes(file, kOld);
        ASSERT_EQ(::chown(file.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        struct stat before {}, after {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);

        EXPECT_EQ(SaveAsUser(file, c.saver, c.saverGroup, c.saverGroups), 0);
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, c.owner);
        EXPECT_EQ(after.st_gid, c.group);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        // Inode equality must match inPlace exactly, proving which path the save took.
        EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
        EXPECT_EQ(ReadBytes(file), kFreshBytes);
        EXPECT_EQ(EntriesIn(dir.path), 1u);
    }
}

// With the file owner-read only, the save must fail with 5 and its text and leave the file and
// folder as they were.
TEST(SafeWritePermission, ReadOnlyFileIsAccessDeniedAndUntouched) {
    if (IsRoot()) GTEST_SKIP() << "root writes anywhere; this runs again as an unprivileged user";
    TempDir dir;
    WriteBytes(dir / "rvt.ini", kOld);
    fs::permissions(dir / "rvt.ini", fs::perms::owner_read);
    try {
        SaveEditorDescriptor(dir / "rvt.ini", FreshEditorDescriptor());
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 5);
        EXPECT_STREQ(e.what(), "File access denied");
    }
    EXPECT_EQ(ReadBytes(dir / "rvt.ini"), kOld);
    EXPECT_EQ(EntriesIn(dir.path), 1u);
}

// With the folder read and search only, no temporary can be made, so a writable file must be
// rewritten in place. Both a shorter and a longer old file are tried.
TEST(SafeWritePermission, WritableFileInAFolderTheUserMayNotWriteIsRewrittenInPlace) {
    if (IsRoot()) GTEST_SKIP() << "root writes anywhere; this runs again as an unprivileged user";
    TempDir dir;
    // Longer and shorter than the new bytes.
    for (const std::string& old : {kOld, std::string(4000, 'o')}) {
        WriteBytes(dir / "rvt.ini", old);
        fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
        SaveEditorDescriptor(dir / "rvt.ini", FreshEditorDescriptor());
        EXPECT_EQ(ReadBytes(dir / "rvt.ini"), kFreshBytes);
        EXPECT_EQ(EntriesIn(dir.path), 1u);
        // Write access comes back before the next round, so later steps may create and remove
        // entries in the folder.
        fs::permissions(dir.path, fs::perms::owner_all);
    }
    // A new file still needs the folder.
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    // A file that does not exist yet needs a new folder entry, so it is refused with 5.
    try {
        SaveEditorDescriptor(dir / "new.ini", FreshEditorDescriptor());
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 5);
    }
    fs::permissions(dir.path, fs::perms::owner_all);
}

}  // namespace
