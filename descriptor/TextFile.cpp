#include "descriptor/TextFile.h"

#include <cerrno>
#include <cstdint>
#include <climits>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <random>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::string TempNameFor(const std::string& target) {
    const auto slash = target.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    static std::mt19937_64 rng{std::random_device{}()};
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(rng()));
    return dir + "." + base + "." + suffix + ".tmp";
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

    for (int attempt = 0; attempt < 100; ++attempt) {
        w.temp_ = TempNameFor(w.target_);
        w.fd_ = ops.Open(w.temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (w.fd_ >= 0 || errno != EEXIST) break;
    }
    if (w.fd_ < 0) {
        const int err = errno;
        w.temp_.clear();
        w.Discard();
        throw EInOutError(InOutCodeFromErrno(err, w.target_));
    }
    if (exists) (void)::fchmod(w.fd_, st.st_mode & 07777);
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
        target_ = std::move(o.target_);
        temp_ = std::move(o.temp_);
        pending_ = std::move(o.pending_);
        o.fd_ = o.lockFd_ = -1;
        o.temp_.clear();
    }
    return *this;
}

TextWriter::~TextWriter() { Discard(); }

void TextWriter::Discard() noexcept {
    if (fd_ >= 0 && ops_) ops_->Close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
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
    if (pending_.size() >= 64 * 1024) Flush();
}

void TextWriter::WriteNumberLine(std::int32_t value) { WriteTextLine(std::to_string(value)); }

void TextWriter::Close() {
    if (fd_ < 0) return;
    Flush();
    if (ops_->Fsync(fd_) != 0) Fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (ops_->Close(fd) != 0) Fail(errno);
    if (ops_->Rename(temp_.c_str(), target_.c_str()) != 0) Fail(errno);
    temp_.clear();
    // Make the rename itself durable.
    const auto slash = target_.find_last_of('/');
    const std::string dir =
        slash == std::string::npos ? std::string(".") : (slash == 0 ? "/" : target_.substr(0, slash));
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    Discard();
}

}  // namespace rvt
