#pragma once
// Line-oriented descriptor text files: 8-bit bytes, CR LF written, CR LF or CR
// alone read as a line end, 0x1A or the end of the bytes as the end of the text.
// Nothing is converted. Every failure raises EInOutError.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "descriptor/InOutError.h"

namespace rvt {

// The file-system calls the writer makes, so tests can inject failures.
class FileOps {
public:
    virtual ~FileOps() = default;
    virtual int Open(const char* path, int flags, unsigned mode);
    virtual long Write(int fd, const void* data, std::size_t size);
    virtual int Fsync(int fd);
    virtual int Close(int fd);
    virtual int Rename(const char* from, const char* to);
    // For a file rewritten in place.
    virtual long WriteAt(int fd, const void* data, std::size_t size, std::int64_t offset);
    virtual int Truncate(int fd, std::int64_t size);
    // Gives the new file the old one's owner and group (-1: unchanged).
    virtual int Chown(int fd, long uid, long gid);
    static FileOps& Default();
};

class TextReader {
public:
    // Reads the regular file at `path`. Raises EInOutError when it cannot be
    // opened, and code 5 at once for anything but a regular file (a FIFO or a
    // device could keep the reader waiting or never end).
    static TextReader OpenForReading(const std::string& path);
    // Reads `bytes`, which must outlive the reader. Same code path as a file.
    static TextReader FromBuffer(std::string_view bytes);
    template <class S>
    requires std::is_same_v<S, std::string>
    static TextReader FromBuffer(S&&) = delete;  // a temporary string would dangle

    TextReader(TextReader&&) noexcept;
    TextReader& operator=(TextReader&&) noexcept;
    ~TextReader();

    // Clears `out`, then reads one text line into it. On a read failure `out`
    // holds what was read before it.
    void ReadTextLine(std::string& out);
    std::string ReadTextLine();
    // As ReadTextLine, but takes at most `maxBytes` bytes of the line: false,
    // with the line's first bytes in `out` and the rest unread, when the line
    // holds more.
    bool ReadTextLine(std::string& out, std::size_t maxBytes);
    // Reads past one text line without keeping its bytes.
    void SkipTextLine();
    // Reads one integer line. Code 106 when its token is not an integer.
    std::int32_t ReadNumberLine();
    bool AtEndOfText();
    void Close();

private:
    TextReader() = default;
    // False at the end of the bytes. `discarding`: the bytes to come are only
    // looked at for a line end, so a hole of a sparse file may be jumped.
    bool Refill(bool discarding = false);
    bool AtSubOrEnd(bool discarding = false);  // true at 0x1A or the end; refills as needed
    void SkipLineEnd();                        // up to and including the next CR, then one LF
    bool ReadLine(std::string* out, std::size_t maxBytes);
    std::uint64_t LineRestInFile(std::uint64_t limit);

    int fd_ = -1;
    std::string path_;
    std::vector<char> block_;
    const char* cur_ = nullptr;
    const char* end_ = nullptr;
    bool sub_ = false;            // stopped at a 0x1A byte: nothing more is read
    std::uint64_t fileRead_ = 0;  // bytes taken from the file so far
};

class TextWriter {
public:
    // Writes into a new file beside `path`, which Close() puts in its place
    // atomically; until then, and after any failure, `path` keeps its bytes.
    // The new file takes over the old one's owner, group, mode and extended
    // attributes. Where it cannot (another owner, a group the user is not
    // in), where the file has further names (hard links), and where no file
    // can be made beside it (a folder the user may not write), the file
    // itself is rewritten at Close(): one write of the new bytes, then the
    // length, with a copy of the old bytes beside it meanwhile where the
    // folder allows, and the old bytes written back after a failure.
    // A symbolic link is written through to the file it names.
    static TextWriter CreateForWriting(const std::string& path, FileOps& ops = FileOps::Default());

    TextWriter(TextWriter&&) noexcept;
    TextWriter& operator=(TextWriter&&) noexcept;
    ~TextWriter();  // without Close(): the temporary file is removed

    void WriteTextLine(std::string_view text);
    void WriteNumberLine(std::int32_t value);
    // Puts the new bytes in place; afterwards removes what earlier Saves of
    // the same file left behind when they were killed.
    void Close();
    // Whether Close() rewrites the file itself rather than replacing it.
    bool InPlace() const { return inPlace_; }

private:
    TextWriter() = default;
    void Flush();
    void CloseInPlace();
    [[noreturn]] void Fail(int err);
    void Discard() noexcept;

    FileOps* ops_ = nullptr;
    int fd_ = -1;
    int lockFd_ = -1;
    bool inPlace_ = false;
    std::string target_;
    std::string temp_;    // the new file, until it is put in place
    std::string backup_;  // the old bytes, while the file is rewritten in place
    std::string pending_;
};

// The longest text line a reader takes in (a quarter of the machine's
// memory): a longer one raises std::bad_alloc before it is read into memory.
std::uint64_t MaxTextLineBytes();

// Free-function forms, named as the programs use them.
inline TextReader OpenForReading(const std::string& path) { return TextReader::OpenForReading(path); }
inline TextWriter CreateForWriting(const std::string& path) { return TextWriter::CreateForWriting(path); }
inline std::string ReadTextLine(TextReader& f) { return f.ReadTextLine(); }
inline std::int32_t ReadNumberLine(TextReader& f) { return f.ReadNumberLine(); }
inline bool AtEndOfText(TextReader& f) { return f.AtEndOfText(); }
inline void WriteTextLine(TextWriter& f, std::string_view text) { f.WriteTextLine(text); }
inline void WriteNumberLine(TextWriter& f, std::int32_t v) { f.WriteNumberLine(v); }
inline void CloseFile(TextReader& f) { f.Close(); }
inline void CloseFile(TextWriter& f) { f.Close(); }

// Converts one number token; false when it is not an integer.
bool ParseNumberToken(std::string_view token, std::int32_t& value);

// What ReadNumberLine makes of `text` as a line of its own: the value, or
// nullopt-like false when the text is not an integer. Blank text gives 0.
bool NumberLineValue(std::string_view text, std::int32_t& value);

}  // namespace rvt
