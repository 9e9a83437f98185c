#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

#include "descriptor/MovieDescriptor.h"
#include "Fixtures.h"

using namespace rvt;
namespace fs = std::filesystem;

namespace {

const std::string kOld = "old contents\r\nline 2\r\n";

std::size_t EntriesIn(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Fails one chosen step of the write with a chosen errno.
struct FailingOps : FileOps {
    enum Step { kNone, kOpen, kWrite, kFsync, kClose, kRename } step = kNone;
    int err = 0;
    int writes = 0;
    int failOnWrite = 1;
    int Open(const char* p, int f, unsigned m) override {
        return step == kOpen ? (errno = err, -1) : FileOps::Open(p, f, m);
    }
    long Write(int fd, const void* d, std::size_t n) override {
        if (step == kWrite && ++writes >= failOnWrite) return errno = err, -1;
        return FileOps::Write(fd, d, n);
    }
    int Fsync(int fd) override { return step == kFsync ? (errno = err, -1) : FileOps::Fsync(fd); }
    int Close(int fd) override {
        const int r = FileOps::Close(fd);  // the descriptor goes either way
        return step == kClose ? (errno = err, -1) : r;
    }
    int Rename(const char* a, const char* b) override {
        return step == kRename ? (errno = err, -1) : FileOps::Rename(a, b);
    }
};

void WriteDescriptor(const std::string& path, FileOps& ops, std::size_t bigLine = 0) {
    auto w = TextWriter::CreateForWriting(path, ops);
    auto d = FreshEditorDescriptor();
    d.Title = std::string(bigLine, 'x');
    WriteEditorDescriptor(w, d);
    w.Close();
}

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
        TempDir dir;
        WriteBytes(dir / "rvt.ini", kOld);
        FailingOps ops;
        ops.step = c.step;
        ops.err = c.err;
        try {
            WriteDescriptor(dir / "rvt.ini", ops);
            ADD_FAILURE() << "step " << c.step << " reported success";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << "step " << c.step;
        }
        EXPECT_EQ(ReadBytes(dir / "rvt.ini"), kOld) << "step " << c.step;
        EXPECT_EQ(EntriesIn(dir.path), 1u) << "temporary file left behind at step " << c.step;
    }
}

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

TEST(SafeWrite, ReplacesContentsAndKeepsPermissionBits) {
    TempDir dir;
    WriteBytes(dir / "rvt.ini", kOld);
    ::chmod((dir / "rvt.ini").c_str(), 0640);
    SaveEditorDescriptor(dir / "rvt.ini", FreshEditorDescriptor());
    struct stat st {};
    ASSERT_EQ(::stat((dir / "rvt.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(dir / "rvt.ini").substr(0, 11), "Moviename\r\n");
    EXPECT_EQ(EntriesIn(dir.path), 1u);
}

TEST(SafeWrite, WritesThroughASymbolicLink) {
    TempDir dir;
    WriteBytes(dir / "real.ini", kOld);
    fs::create_symlink("real.ini", dir.path / "link.ini");
    SaveEditorDescriptor(dir / "link.ini", FreshEditorDescriptor());
    EXPECT_TRUE(fs::is_symlink(dir.path / "link.ini"));
    EXPECT_EQ(ReadBytes(dir / "real.ini").substr(0, 11), "Moviename\r\n");
}

TEST(SafeWrite, WritesThroughADanglingLinkToTheFileItNames) {
    TempDir dir;
    fs::create_directory(dir.path / "real");
    fs::create_symlink("real/made.ini", dir.path / "link.ini");
    SaveEditorDescriptor(dir / "link.ini", FreshEditorDescriptor());
    EXPECT_TRUE(fs::is_symlink(dir.path / "link.ini"));
    EXPECT_EQ(ReadBytes(dir / "real/made.ini").substr(0, 11), "Moviename\r\n");
}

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

TEST(SafeWritePermission, ReadOnlyFileOrFolderIsAccessDeniedAndUntouched) {
    if (IsRoot()) GTEST_SKIP() << "root writes anywhere; this runs again as an unprivileged user";
    {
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
    }
    {
        TempDir dir;
        WriteBytes(dir / "rvt.ini", kOld);
        fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
        try {
            SaveEditorDescriptor(dir / "rvt.ini", FreshEditorDescriptor());
            FAIL();
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), 5);
        }
        EXPECT_EQ(ReadBytes(dir / "rvt.ini"), kOld);
        fs::permissions(dir.path, fs::perms::owner_all);
        EXPECT_EQ(EntriesIn(dir.path), 1u);
    }
}

}  // namespace
