#include "descriptor/TextFile.h"

#include "descriptor/SaveTemporary.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <random>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace rvt {

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char SUB = 0x1A;
constexpr std::size_t kBlockSize = 256 * 1024;
constexpr std::size_t kMaxToken = 32;

// First CR or 0x1A in [p, end), or end. One pass over the bytes: a line's
// scan is the hot path of every read.
const char* FindLineStop(const char* p, const char* end) {
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8(CR);
    const __m128i sub = _mm_set1_epi8(SUB);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, sub)));
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p < end && *p != CR && *p != SUB) ++p;
    return p;
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string FolderPrefix(const std::string& target) {
    const auto slash = target.find_last_of('/');
    return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

std::string BaseName(const std::string& target) {
    const auto slash = target.find_last_of('/');
    return slash == std::string::npos ? target : target.substr(slash + 1);
}

std::string FolderOf(const std::string& target) {
    const auto slash = target.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? "/" : target.substr(0, slash));
}

std::uint32_t RandomWord() {
    static std::mt19937 rng{std::random_device{}()};
    return static_cast<std::uint32_t>(rng());
}

// A new, locked temporary beside `target`; -1 with errno set when none can
// be made. The lock tells a later Save that this one is being written.
int CreateTemporary(FileOps& ops, const std::string& target, unsigned mode, std::string& name) {
    const std::string folder = FolderPrefix(target), base = BaseName(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + SaveTemporaryName(base, static_cast<long>(::getpid()), RandomWord());
        const int fd = ops.Open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            (void)::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST) break;
    }
    const int err = errno;
    name.clear();
    errno = err;
    return -1;
}

// Copies the extended attributes of `from` (an access control list among
// them) onto `to`. False when one that matters cannot be copied.
bool CopyAttributes(const std::string& from, int to) {
    ssize_t size = ::listxattr(from.c_str(), nullptr, 0);
    if (size < 0) return errno == ENOTSUP;  // the file system keeps none
    std::vector<char> names(static_cast<std::size_t>(size));
    size = ::listxattr(from.c_str(), names.data(), names.size());
    if (size < 0) return false;
    for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
        const char* name = names.data() + at;
        at += std::strlen(name) + 1;
        const ssize_t n = ::getxattr(from.c_str(), name, nullptr, 0);
        if (n < 0) return false;
        std::vector<char> value(static_cast<std::size_t>(n));
        const ssize_t got = ::getxattr(from.c_str(), name, value.data(), value.size());
        if (got < 0) return false;
        if (::fsetxattr(to, name, value.data(), static_cast<std::size_t>(got), 0) != 0) {
            // A security label is the folder's to give, as for any new file.
            if (std::strncmp(name, "security.", 9) == 0) continue;
            return false;
        }
    }
    return true;
}

// Gives the new file `fd` what the old one `st` has: owner, group, mode and
// extended attributes. False when the system does not allow all of it.
bool TakeOverIdentity(FileOps& ops, int fd, const std::string& target, const struct stat& st) {
    struct stat own {};
    if (::fstat(fd, &own) != 0) return false;
    if (own.st_uid != st.st_uid || own.st_gid != st.st_gid) {
        const long uid = own.st_uid == st.st_uid ? -1 : static_cast<long>(st.st_uid);
        const long gid = own.st_gid == st.st_gid ? -1 : static_cast<long>(st.st_gid);
        if (ops.Chown(fd, uid, gid) != 0) return false;
    }
    if (::fchmod(fd, st.st_mode & 07777) != 0 || !CopyAttributes(target, fd)) return false;
    // The system drops a set-group-ID bit for a group the user is not in.
    return ::fstat(fd, &own) == 0 && (own.st_mode & 07777) == (st.st_mode & 07777);
}

// Removes the temporaries that Saves of `target` left when they were killed.
// A Save holds a lock on its temporary from just after making it until it is
// gone, so an unlocked one is stale once its writer has ended, or, where the
// writer is not known to have ended (the earlier form names none, and a
// process number comes round again), once it has not changed for a minute.
void RemoveStaleTemporaries(const std::string& target) {
    const std::string base = BaseName(target);
    DIR* dir = ::opendir(FolderOf(target).c_str());
    if (!dir) return;
    const int dfd = ::dirfd(dir);
    const long self = static_cast<long>(::getpid());
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (!IsSaveTemporaryOf(name, base)) continue;
        const long pid = SaveTemporaryWriter(name);
        const bool writerGone = pid > 0 && (pid == self || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH));
        const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (writerGone || st.st_mtime + 60 < ::time(nullptr)) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            (void)::unlinkat(dfd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

bool WriteAllAt(FileOps& ops, int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const long n = ops.WriteAt(fd, bytes.data() + done, bytes.size() - done, static_cast<std::int64_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Memory for a line of many megabytes comes in large pages where the system
// offers them: filling it page by page costs more than reading the file.
void PreferLargePages(char* data, std::size_t size) {
    constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
    if (size < 4 * kLarge) return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kLarge - 1) & ~(kLarge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kLarge - 1);
    if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// The file a path names once symbolic links are followed, whether that file
// exists or not. A path that is no link is itself.
std::string LinkTarget(const std::string& path) {
    struct stat lst {};
    if (::lstat(path.c_str(), &lst) != 0 || !S_ISLNK(lst.st_mode)) return path;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        std::string resolved = real;
        std::free(real);
        return resolved;
    }
    // A dangling link: follow it by hand to the name it gives.
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        if (::lstat(p.c_str(), &lst) != 0 || !S_ISLNK(lst.st_mode)) return p;
        std::vector<char> buf(static_cast<std::size_t>(std::max<off_t>(lst.st_size, 255)) + 1);
        const ssize_t n = ::readlink(p.c_str(), buf.data(), buf.size() - 1);
        if (n < 0) return p;
        const std::string to(buf.data(), static_cast<std::size_t>(n));
        const auto slash = p.find_last_of('/');
        p = to.starts_with('/') || slash == std::string::npos ? to : p.substr(0, slash + 1) + to;
    }
    throw EInOutError(InOutCodeFromErrno(ELOOP, path));
}

}  // namespace

// ---------------------------------------------------------------- FileOps

int FileOps::Open(const char* path, int flags, unsigned mode) { return ::open(path, flags, mode); }
long FileOps::Write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int FileOps::Fsync(int fd) { return ::fsync(fd); }
int FileOps::Close(int fd) { return ::close(fd); }
int FileOps::Rename(const char* from, const char* to) { return ::rename(from, to); }
long FileOps::WriteAt(int fd, const void* data, std::size_t size, std::int64_t offset) {
    return ::pwrite(fd, data, size, static_cast<off_t>(offset));
}
int FileOps::Truncate(int fd, std::int64_t size) { return ::ftruncate(fd, static_cast<off_t>(size)); }
int FileOps::Chown(int fd, long uid, long gid) {
    return ::fchown(fd, static_cast<uid_t>(uid), static_cast<gid_t>(gid));
}
FileOps& FileOps::Default() {
    static FileOps ops;
    return ops;
}

// ---------------------------------------------------------------- number tokens

bool ParseNumberToken(std::string_view t, std::int32_t& value) {
    std::size_t i = 0;
    bool hex = false;
    if (!t.empty() && (t[0] == '$' || t[0] == 'x' || t[0] == 'X')) {
        hex = true;
        i = 1;
    } else if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        hex = true;
        i = 2;
    }
    if (hex) {
        if (i == t.size()) return false;
        std::uint64_t v = 0;
        for (; i < t.size(); ++i) {
            const int d = HexDigit(t[i]);
            if (d < 0) return false;
            v = v * 16 + static_cast<unsigned>(d);
            if (v > 0xFFFFFFFFull) return false;  // more than eight digits after leading zeros
        }
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        return true;
    }
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    if (i == t.size()) return false;
    std::int64_t v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        v = v * 10 + (t[i] - '0');
        if (v > std::int64_t{INT32_MAX} + 1) return false;
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

std::uint64_t MaxTextLineBytes() {
    static const std::uint64_t max = [] {
        const long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGESIZE);
        if (pages <= 0 || size <= 0) return std::uint64_t{1} << 30;
        return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size) / 4;
    }();
    return max;
}

bool NumberLineValue(std::string_view text, std::int32_t& value) {
    auto r = TextReader::FromBuffer(text);
    try {
        value = r.ReadNumberLine();
        return true;
    } catch (const EInOutError&) {
        return false;
    }
}

// ---------------------------------------------------------------- TextReader

TextReader TextReader::OpenForReading(const std::string& path) {
    TextReader r;
    r.path_ = path;
    // Looked at before it is opened: opening a FIFO waits for a writer, and
    // opening a device can set it going.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw EInOutError(InOutCodeFromErrno(errno, path));
    if (!S_ISREG(st.st_mode)) throw EInOutError(ioerr::AccessDenied);
    r.fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (r.fd_ < 0) throw EInOutError(InOutCodeFromErrno(errno, path));
    // The name may have been given to something else in between.
    if (::fstat(r.fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(r.fd_);
        r.fd_ = -1;
        throw EInOutError(ioerr::AccessDenied);
    }
    // Tell our own writers that the file is being read (advisory only).
    (void)::flock(r.fd_, LOCK_SH | LOCK_NB);
    // A small file gets a small block: a descriptor is a few hundred bytes.
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    std::size_t block = kBlockSize;
    if (fileSize < kBlockSize) block = std::max<std::size_t>(fileSize + 1, 4096);
    r.block_.resize(block);
    r.cur_ = r.end_ = r.block_.data();
    return r;
}

TextReader TextReader::FromBuffer(std::string_view bytes) {
    TextReader r;
    r.cur_ = bytes.data();
    r.end_ = bytes.data() + bytes.size();
    return r;
}

TextReader::TextReader(TextReader&& o) noexcept { *this = std::move(o); }

TextReader& TextReader::operator=(TextReader&& o) noexcept {
    if (this != &o) {
        Close();
        fd_ = o.fd_;
        o.fd_ = -1;
        path_ = std::move(o.path_);
        const bool ownBlock =
            o.cur_ >= o.block_.data() && o.cur_ <= o.block_.data() + o.block_.size() && !o.block_.empty();
        const std::ptrdiff_t off = ownBlock ? o.cur_ - o.block_.data() : 0;
        const std::ptrdiff_t len = ownBlock ? o.end_ - o.block_.data() : 0;
        block_ = std::move(o.block_);
        if (ownBlock) {
            cur_ = block_.data() + off;
            end_ = block_.data() + len;
        } else {
            cur_ = o.cur_;
            end_ = o.end_;
        }
        sub_ = o.sub_;
        fileRead_ = o.fileRead_;
    }
    return *this;
}

TextReader::~TextReader() { Close(); }

void TextReader::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool TextReader::Refill(bool discarding) {
    if (sub_ || fd_ < 0) return false;
    if (discarding) {
        // A hole reads as NUL bytes: no line end, nothing to keep. Jumped, so
        // a huge sparse file is not read through.
        const off_t data = ::lseek(fd_, static_cast<off_t>(fileRead_), SEEK_DATA);
        if (data >= 0) {
            fileRead_ = static_cast<std::uint64_t>(data);
        } else if (errno == ENXIO) {
            const off_t end = ::lseek(fd_, 0, SEEK_END);
            if (end >= 0) fileRead_ = static_cast<std::uint64_t>(end);
        }
        ::lseek(fd_, static_cast<off_t>(fileRead_), SEEK_SET);
    }
    for (;;) {
        const ssize_t n = ::read(fd_, block_.data(), block_.size());
        if (n > 0) {
            fileRead_ += static_cast<std::uint64_t>(n);
            cur_ = block_.data();
            end_ = cur_ + n;
            return true;
        }
        if (n == 0) return false;
        if (errno != EINTR) throw EInOutError(InOutCodeFromErrno(errno, path_));
    }
}

bool TextReader::AtSubOrEnd(bool discarding) {
    if (sub_) return true;
    if (cur_ == end_ && !Refill(discarding)) return true;
    if (*cur_ == SUB) {
        sub_ = true;
        return true;
    }
    return false;
}

bool TextReader::AtEndOfText() { return AtSubOrEnd(); }

void TextReader::SkipLineEnd() {
    for (;;) {
        if (AtSubOrEnd(true)) return;
        const char* stop = FindLineStop(cur_, end_);
        cur_ = stop;
        if (stop == end_) continue;
        if (*stop == SUB) {
            sub_ = true;
            return;
        }
        ++cur_;  // the CR
        if (!AtSubOrEnd() && *cur_ == LF) ++cur_;
        return;
    }
}

// Bytes of the line still to come from the file after the current block: up
// to the next CR or 0x1A, or the end. Read ahead without moving the reader,
// so a long line gets its room once instead of being copied as it grows.
std::uint64_t TextReader::LineRestInFile(std::uint64_t limit) {
    std::vector<char> buf(kBlockSize);
    std::uint64_t rest = 0;
    auto offset = static_cast<off_t>(fileRead_);
    struct stat st {};
    const off_t size = ::fstat(fd_, &st) == 0 ? st.st_size : 0;
    for (;;) {
        // A hole in a sparse file reads as NUL bytes: it holds no line end,
        // and need not be read to know that.
        const off_t data = ::lseek(fd_, offset, SEEK_DATA);
        if (data < 0 && errno == ENXIO && size > offset) {
            rest += static_cast<std::uint64_t>(size - offset);
            break;
        }
        if (data > offset) {
            rest += static_cast<std::uint64_t>(data - offset);
            offset = data;
            if (rest > limit) break;
        }
        const ssize_t n = ::pread(fd_, buf.data(), buf.size(), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // a failing read is met again by the reader itself
        const char* stop = FindLineStop(buf.data(), buf.data() + n);
        rest += static_cast<std::uint64_t>(stop - buf.data());
        if (rest > limit || stop != buf.data() + n) break;
        offset += n;
    }
    ::lseek(fd_, static_cast<off_t>(fileRead_), SEEK_SET);  // where the reader left it
    return rest;
}

bool TextReader::ReadLine(std::string* out, std::size_t maxBytes) {
    if (out) out->clear();
    std::size_t taken = 0;
    bool spilled = false;
    for (;;) {
        if (AtSubOrEnd(out == nullptr)) break;
        const char* stop = FindLineStop(cur_, end_);
        const auto n = static_cast<std::size_t>(stop - cur_);
        if (n > maxBytes - taken) {
            if (out) out->append(cur_, maxBytes - taken);
            cur_ += maxBytes - taken;
            return false;
        }
        if (out) out->append(cur_, n);
        taken += n;
        cur_ = stop;
        if (stop == end_) {
            if (out && !spilled && fd_ >= 0) {
                const std::uint64_t limit = std::min<std::uint64_t>(maxBytes - taken, MaxTextLineBytes());
                const std::uint64_t rest = LineRestInFile(limit);
                if (rest > MaxTextLineBytes() && maxBytes - taken > MaxTextLineBytes()) throw std::bad_alloc();
                out->reserve(out->size() + static_cast<std::size_t>(std::min(rest, limit)));
                PreferLargePages(out->data(), out->capacity());
            }
            spilled = true;
            continue;
        }
        if (*stop == SUB) {
            sub_ = true;
            break;
        }
        ++cur_;
        if (!AtSubOrEnd() && *cur_ == LF) ++cur_;
        break;
    }
    return true;
}

void TextReader::ReadTextLine(std::string& out) { ReadLine(&out, std::string::npos); }

bool TextReader::ReadTextLine(std::string& out, std::size_t maxBytes) { return ReadLine(&out, maxBytes); }

void TextReader::SkipTextLine() { ReadLine(nullptr, std::string::npos); }

std::string TextReader::ReadTextLine() {
    std::string s;
    ReadTextLine(s);
    return s;
}

std::int32_t TextReader::ReadNumberLine() {
    // Blanks and control bytes before the number, across line ends.
    for (;;) {
        if (AtSubOrEnd(true)) return 0;
        while (cur_ < end_ && IsBlank(*cur_) && *cur_ != SUB) ++cur_;
        if (cur_ < end_) break;
    }
    if (AtSubOrEnd()) return 0;
    char token[kMaxToken];
    std::size_t len = 0;
    while (len < kMaxToken && !AtSubOrEnd() && !IsBlank(*cur_)) token[len++] = *cur_++;
    std::int32_t value = 0;
    const bool ok = ParseNumberToken(std::string_view(token, len), value);
    SkipLineEnd();
    if (!ok) throw EInOutError(ioerr::InvalidNumericInput);
    return value;
}

// ---------------------------------------------------------------- TextWriter

TextWriter TextWriter::CreateForWriting(const std::string& path, FileOps& ops) {
    TextWriter w;
    w.ops_ = &ops;
    w.target_ = path;

    // Write through a symbolic link to the file it names, so the link stays;
    // a link to a file not there yet is written through too.
    w.target_ = LinkTarget(path);

    struct stat st {};
    const bool exists = ::stat(w.target_.c_str(), &st) == 0;
    if (exists) {
        // Only a regular file is replaced: opening a FIFO to lock it would wait
        // for a writer for good, and a device is no descriptor.
        if (!S_ISREG(st.st_mode)) throw EInOutError(ioerr::AccessDenied);
        // Creating over a read-only file is refused, as an in-place rewrite would be.
        if (::access(w.target_.c_str(), W_OK) != 0) throw EInOutError(InOutCodeFromErrno(errno, w.target_));
        w.lockFd_ = ::open(w.target_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (w.lockFd_ >= 0 && ::flock(w.lockFd_, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(w.lockFd_);
            w.lockFd_ = -1;
            throw EInOutError(InOutCodeFromErrno(err, w.target_));
        }
    }

    // A file with further names keeps them only when its own bytes change.
    bool inPlace = exists && st.st_nlink > 1;
    if (!inPlace) {
        w.fd_ = CreateTemporary(ops, w.target_, 0666, w.temp_);
        if (w.fd_ < 0) {
            const int err = errno;
            // A folder the user may not write still holds files the user
            // may: such a file is rewritten where it is, as no new file
            // can be made beside it.
            if (!exists || (err != EACCES && err != EPERM && err != ENAMETOOLONG)) {
                w.Discard();
                throw EInOutError(InOutCodeFromErrno(err, w.target_));
            }
            inPlace = true;
        } else if (exists && !TakeOverIdentity(ops, w.fd_, w.target_, st)) {
            // Put in place, the new file would change who owns the file or
            // may use it: rewrite the file itself instead.
            ops.Close(w.fd_);
            w.fd_ = -1;
            ::unlink(w.temp_.c_str());
            w.temp_.clear();
            inPlace = true;
        }
    }
    if (inPlace) {
        w.inPlace_ = true;
        // Read access too, where there is any: the old bytes are copied aside
        // and written back after a failure.
        w.fd_ = ops.Open(w.target_.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
        if (w.fd_ < 0 && errno == EACCES)
            w.fd_ = ops.Open(w.target_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
        if (w.fd_ < 0) {
            const int err = errno;
            w.Discard();
            throw EInOutError(InOutCodeFromErrno(err, w.target_));
        }
        struct stat now {};
        if (::fstat(w.fd_, &now) != 0 || !S_ISREG(now.st_mode) || now.st_ino != st.st_ino || now.st_dev != st.st_dev) {
            w.Discard();
            throw EInOutError(ioerr::AccessDenied);  // the name was given to something else meanwhile
        }
    }
    w.pending_.reserve(64 * 1024);
    return w;
}

TextWriter::TextWriter(TextWriter&& o) noexcept { *this = std::move(o); }

TextWriter& TextWriter::operator=(TextWriter&& o) noexcept {
    if (this != &o) {
        Discard();
        ops_ = o.ops_;
        fd_ = o.fd_;
        lockFd_ = o.lockFd_;
        inPlace_ = o.inPlace_;
        target_ = std::move(o.target_);
        temp_ = std::move(o.temp_);
        backup_ = std::move(o.backup_);
        pending_ = std::move(o.pending_);
        o.fd_ = o.lockFd_ = -1;
        o.temp_.clear();
        o.backup_.clear();
    }
    return *this;
}

TextWriter::~TextWriter() { Discard(); }

void TextWriter::Discard() noexcept {
    if (fd_ >= 0 && ops_) ops_->Close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    if (!backup_.empty()) ::unlink(backup_.c_str());
    backup_.clear();
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
}

void TextWriter::Fail(int err) {
    Discard();
    throw EInOutError(InOutCodeFromErrno(err, target_));
}

void TextWriter::Flush() {
    const char* p = pending_.data();
    std::size_t left = pending_.size();
    while (left > 0) {
        const long n = ops_->Write(fd_, p, std::min<std::size_t>(left, kBlockSize));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        if (n == 0) Fail(ENOSPC);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    pending_.clear();
}

void TextWriter::WriteTextLine(std::string_view text) {
    if (fd_ < 0) throw EInOutError(103);  // not open
    pending_.append(text);
    pending_.append("\r\n");
    // Written in place, the file gets all its bytes at once at Close().
    if (!inPlace_ && pending_.size() >= 64 * 1024) Flush();
}

void TextWriter::WriteNumberLine(std::int32_t value) { WriteTextLine(std::to_string(value)); }

void TextWriter::Close() {
    if (fd_ < 0) return;
    if (inPlace_) {
        CloseInPlace();
    } else {
        Flush();
        if (ops_->Fsync(fd_) != 0) Fail(errno);
        const int fd = fd_;
        fd_ = -1;
        if (ops_->Close(fd) != 0) Fail(errno);
        if (ops_->Rename(temp_.c_str(), target_.c_str()) != 0) Fail(errno);
        temp_.clear();
        // Make the rename itself durable.
        const int dfd = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            (void)::fsync(dfd);
            ::close(dfd);
        }
    }
    Discard();
    RemoveStaleTemporaries(target_);
}

void TextWriter::CloseInPlace() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) Fail(errno);
    const auto oldSize = static_cast<std::size_t>(st.st_size);
    const std::size_t newSize = pending_.size();

    // The old bytes, where the file may be read: kept in memory to be
    // written back after a failure, and in a temporary beside the file (where
    // the folder allows one) for as long as the file holds neither the old
    // nor the new bytes.
    std::string old(oldSize, '\0');
    std::size_t got = 0;
    while (got < oldSize) {
        const ssize_t n = ::pread(fd_, old.data() + got, oldSize - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    const bool haveOld = got == oldSize;
    if (haveOld) {
        FileOps& plain = FileOps::Default();
        const int b = CreateTemporary(plain, target_, 0600, backup_);
        if (b >= 0) {
            const bool kept = WriteAllAt(plain, b, old) && ::fsync(b) == 0;
            ::close(b);
            if (!kept) {
                ::unlink(backup_.c_str());
                backup_.clear();
            }
        }
    }

    // Room for a longer file first, so that a full disk stops the save
    // before the file is touched.
    if (newSize > oldSize &&
        ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(oldSize), static_cast<off_t>(newSize - oldSize)) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        Fail(errno);

    // One write, then the length: a file that shrinks holds the new lines
    // followed by the old tail only between the two calls.
    int err = 0;
    if (!WriteAllAt(*ops_, fd_, pending_))
        err = errno;
    else if (oldSize > newSize && ops_->Truncate(fd_, static_cast<std::int64_t>(newSize)) != 0)
        err = errno;
    if (err != 0) {
        const bool restored = haveOld && ::pwrite(fd_, old.data(), oldSize, 0) == static_cast<ssize_t>(oldSize) &&
                              ::ftruncate(fd_, static_cast<off_t>(oldSize)) == 0;
        if (!restored) backup_.clear();  // the only whole copy of the old bytes: it stays
        Fail(err);
    }
    if (ops_->Fsync(fd_) != 0) {
        err = errno;
        backup_.clear();  // the new bytes may not have reached the disk: the old ones stay
        Fail(err);
    }
    const int fd = fd_;
    fd_ = -1;
    if (ops_->Close(fd) != 0) Fail(errno);
    pending_.clear();
}

}  // namespace rvt
