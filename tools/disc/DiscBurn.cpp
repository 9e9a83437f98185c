/*
 * Burns an ISO 9660 image to an optical disc through xorriso and then checks the disc by reading
 * it back. BurnImage first checks that the image is an ISO 9660 file and finds its size. It then
 * picks the drive: the one given, or the only one FindDrives lists. Inspect must report the medium
 * blank and, when xorriso states the space, large enough. Only after that does one xorriso run
 * write the image in cdrecord mode. A second run reads the same number of blocks back and streams
 * them into Comparison, which matches them byte by byte against the image file.
 */
#include "disc/DiscBurn.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>

#include "Xorriso.h"
#include "disc/DiscBuild.h"

namespace fs = std::filesystem;

namespace rvt::disc {

namespace {

// The ISO 9660 block size. Image sizes are rounded up to whole blocks, and the medium's free space
// is treated as a count of these blocks.
constexpr std::uint64_t kBlock = 2048;

[[noreturn]] void Fail(const std::string& message) { throw EBuildFailed(message); }

// Decimal megabytes with one decimal, so 734003200 bytes gives "734.0 MB".
std::string MegaBytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / 1e6);
    return text;
}

// The first options of every run: no settings of the user's, ended at once
// by a signal, and a problem is a failure.
std::vector<std::string> Start() {
    // "-return_with SORRY 32" makes any event of severity SORRY or worse end xorriso with a
    // nonzero status, which is what Inspect and the write step test.
    return {"-no_rc", "-signal_handling", "sig_dfl", "-abort_on", "FAILURE", "-return_with", "SORRY", "32"};
}

// What xorriso says of the medium in `device`.
struct Medium {
    std::string kind;    // "Media current: ..."
    std::string status;  // "Media status : ..."
    // Counted in kBlock units, and meaningful only when spaceKnown is set.
    std::uint64_t freeBlocks = 0;
    bool spaceKnown = false;
};

// Returns the rest of the line after the first occurrence of label, or empty when the label is
// absent. For example, "Media status : is blank\n" with label "Media status : " gives "is blank".
// Without a following newline, substr takes everything to the end of the log.
std::string After(const std::string& log, const std::string& label) {
    const std::size_t at = log.find(label);
    if (at == std::string::npos) return {};
    const std::size_t end = log.find('\n', at);
    return log.substr(at + label.size(), end == std::string::npos ? end : end - at - label.size());
}

// Asks xorriso for the medium's state and free space. Fails, quoting the whole log, when the run
// ends nonzero or prints no status line.
Medium Inspect(const BurnOptions& o, const std::string& device) {
    XorrisoRun run;
    run.program = o.xorriso;
    run.args = Start();
    run.args.insert(run.args.end(), {"-outdev", device, "-tell_media_space"});
    std::string log;
    const int status = RunXorriso(run, log);
    // A stop requested during the run is raised here, before the log is parsed.
    StopSignals::ThrowIfStopped();
    Medium m;
    m.kind = After(log, "Media current: ");
    m.status = After(log, "Media status : ");
    const std::string space = After(log, "Media space  : ");
    if (!space.empty()) {
        // strtoull reads only the leading decimal digits. Text that starts with no digit gives 0
        // with spaceKnown still set, so the size check in BurnImage then refuses any image.
        m.freeBlocks = std::strtoull(space.c_str(), nullptr, 10);
        m.spaceKnown = true;
    }
    if (status != 0 || m.status.empty())
        Fail("cannot use the drive " + device + " (is a disc in it?); xorriso says:\n" + log);
    return m;
}

// The image's size, after making sure that it is an ISO 9660 image: a
// mistaken file burnt costs a disc.
std::uint64_t ImageBytes(const std::string& image) {
    // Reads the five bytes at offset 16 * 2048 + 1 = 32769, where ISO 9660 puts the standard
    // identifier of the volume descriptor in sector 16.
    const int fd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("cannot read the image " + image + ": " + std::strerror(errno));
    struct stat st {};
    char magic[5] = {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // pread must return all five bytes, so a file shorter than 32774 bytes counts as not ISO 9660.
    const bool iso = regular && ::pread(fd, magic, sizeof magic, 16 * kBlock + 1) == ssize_t(sizeof magic) &&
                     std::memcmp(magic, "CD001", 5) == 0;
    ::close(fd);
    // The regular-file test comes first, so a directory gets "not a file" rather than "no ISO 9660
    // image".
    if (!regular) Fail("the image " + image + " is not a file");
    if (!iso) Fail(image + " is no ISO 9660 image (rvt-disc build SOURCE --iso FILE makes one)");
    return std::uint64_t(st.st_size);
}

// Compares what the drive reads back with the image, piece by piece as it comes.
class Comparison {
public:
    // Keeps its own descriptor on the image until destruction. Copying is deleted because the
    // destructor closes that descriptor.
    Comparison(const std::string& image, std::uint64_t bytes) : bytes_(bytes) {
        fd_ = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) Fail("cannot read the image " + image + ": " + std::strerror(errno));
    }
    ~Comparison() { ::close(fd_); }
    Comparison(const Comparison&) = delete;
    Comparison& operator=(const Comparison&) = delete;

    // Compares each chunk with the image at offset done_. Once a difference is recorded, later
    // chunks are ignored and done_ stays at the start of the failing chunk. The read-back covers
    // whole blocks, so bytes past the image's end must be zero. For example, a 5000-byte image
    // reads back as 6144 bytes; for a 6144-byte chunk at offset 0, inImage is 5000 and bytes 5000
    // to 6143 must be zero.
    void Add(const char* data, std::size_t size) {
        if (differsAt_ >= 0) return;
        // Past the image's end only its padding to a whole block, zeros.
        const std::uint64_t inImage = done_ < bytes_ ? std::min<std::uint64_t>(size, bytes_ - done_) : 0;
        buf_.resize(inImage);
        std::size_t got = 0;
        while (got < inImage) {
            const ssize_t n = ::pread(fd_, buf_.data() + got, inImage - got, off_t(done_ + got));
            // EINTR retries the read. End of file or an error leaves got below inImage.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += std::size_t(n);
        }
        for (std::size_t i = 0; i < size; ++i) {
            const char expected = i < got ? buf_[i] : '\0';
            // A byte inside the image that could not be read from the file counts as a difference
            // even when the disc holds zero there, so an image shortened during the run never
            // matches.
            if (data[i] != expected || (i >= got && i < inImage)) {
                differsAt_ = std::int64_t(done_ + i);
                return;
            }
        }
        // Advances only past chunks that match completely.
        done_ += size;
    }
    std::uint64_t Done() const { return done_; }
    std::int64_t DiffersAt() const { return differsAt_; }

private:
    int fd_ = -1;
    std::uint64_t bytes_;
    std::uint64_t done_ = 0;
    // -1 means no difference found so far. Otherwise it holds the absolute byte offset of the
    // first difference.
    std::int64_t differsAt_ = -1;
    std::vector<char> buf_;
};

}  // namespace

// Lists drives from "xorriso -devices" and ignores the exit status. Each line matching the pattern
// gives the quoted address and the text after the colon. In the example line below, these are
// "/dev/sr0" and "'HL-DT-ST' 'DVDRAM GH24NSD1'". Header and message lines do not match and are
// skipped.
std::vector<Drive> FindDrives(const std::string& xorriso) {
    XorrisoRun run;
    run.program = xorriso;
    run.args = {"-no_rc", "-signal_handling", "sig_dfl", "-devices"};
    std::string log;
    RunXorriso(run, log);  // "No drives found" is a failure to xorriso, an empty list here
    StopSignals::ThrowIfStopped();
    // "0  -dev '/dev/sr0' rwrw-- :  'HL-DT-ST' 'DVDRAM GH24NSD1'"
    static const std::regex line(R"(^\s*\d+\s+-dev\s+'([^']*)'\s+\S+\s*:\s*(.*?)\s*$)");
    std::vector<Drive> drives;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        std::smatch m;
        const std::string l = log.substr(start, end - start);
        if (std::regex_match(l, m, line)) drives.push_back({m[1].str(), m[2].str()});
        // Past the last newline, start exceeds the log's size and the loop ends.
        start = end + 1;
    }
    return drives;
}

// The steps run in a fixed order. A wrong file fails before any drive is touched, and a drive or
// medium problem fails before the write starts, so those failures leave the disc unwritten.
Burned BurnImage(const std::string& imageArgument, const BurnOptions& o) {
    // An absolute path: xorriso's cdrecord mode could take a name starting
    // with "-" for an option.
    const std::string image = fs::absolute(imageArgument).lexically_normal().string();
    const std::uint64_t bytes = ImageBytes(image);
    // Rounds up to whole blocks: 5000 bytes gives (5000 + 2047) / 2048 = 3 blocks.
    const std::uint64_t blocks = (bytes + kBlock - 1) / kBlock;
    // Lives until the burn ends. Each RunXorriso below is followed by ThrowIfStopped.
    const StopSignals stopSignals;

    std::string device = o.device;
    if (device.empty()) {
        const std::vector<Drive> drives = FindDrives(o.xorriso);
        if (drives.empty())
            Fail("found no CD, DVD or BD writer (xorriso -devices lists none; a writer needs read and write "
                 "permission, usually through the group cdrom); give one with --device");
        // With several writers present, none is chosen. The message lists each address and
        // description.
        if (drives.size() > 1) {
            std::string list;
            for (const Drive& d : drives) list += "\n  " + d.address + "  " + d.description;
            Fail("found more than one writer; choose one with --device:" + list);
        }
        device = drives[0].address;
    }

    const Medium medium = Inspect(o, device);
    // Anything but a status containing "is blank" stops the burn before writing.
    if (medium.status.find("is blank") == std::string::npos)
        Fail("the disc in " + device + " is not blank (" + medium.status + ", " + medium.kind +
             "): nothing was written. Put in a blank disc; a rewritable one can be blanked with: xorriso -outdev " +
             device + " -blank as_needed");
    // Checked only when xorriso stated the space. For example, 3 blocks needed with 2 free fails.
    if (medium.spaceKnown && medium.freeBlocks < blocks)
        Fail("the disc in " + device + " is too small: the image takes " + MegaBytes(bytes) + ", the disc holds " +
             MegaBytes(medium.freeBlocks * kBlock) + " (" + medium.kind + "): nothing was written");

    XorrisoRun write;
    write.program = o.xorriso;
    write.args = Start();
    // UPDATE reporting is switched on only with a progress callback, since only onLine reads those
    // lines.
    write.args.insert(write.args.end(), {"-report_about", o.progress ? "UPDATE" : "SORRY"});
    if (o.progress) write.args.insert(write.args.end(), {"-pacifier", "interval=0.5"});
    // Images carry their own padding; the disc is closed.
    write.args.insert(write.args.end(), {"-as", "cdrecord", "dev=" + device, "-nopad"});
    if (o.speed > 0) write.args.push_back("speed=" + std::to_string(o.speed));
    write.args.push_back(image);
    if (o.progress) {
        // "xorriso : UPDATE :   47 of  300 MB written (fifo 99%) [buf  50%]  42.7x."
        write.onLine = [&](std::string_view line) {
            const std::size_t at = line.find("UPDATE :");
            unsigned long long done = 0, total = 0;
            if (at != std::string_view::npos &&
                std::sscanf(std::string(line.substr(at)).c_str(), "UPDATE : %llu of %llu MB written", &done,
                            &total) == 2)
                o.progress(true, std::min<std::uint64_t>(done * 1024 * 1024, bytes), bytes);
        };
    }
    std::string log;
    int status = RunXorriso(write, log);
    StopSignals::ThrowIfStopped();
    if (status != 0) Fail("xorriso could not write the disc in " + device + ":\n" + WithoutProgress(log));

    // Read back through the drive, as a player would read the disc.
    Comparison compare(image, bytes);
    XorrisoRun read;
    read.program = o.xorriso;
    read.args = Start();
    // Reads blocks 0 to blocks - 1, exactly blocks * kBlock bytes, and "data_to=-" streams them to
    // onData.
    read.args.insert(read.args.end(), {"-outdev", device, "-check_media", "use=outdev", "what=disc", "min_lba=0",
                                       "max_lba=" + std::to_string(blocks - 1), "data_to=-", "--"});
    std::uint64_t told = 0;
    read.onData = [&](const char* data, std::size_t size) {
        compare.Add(data, size);
        // Reports at most once per 8 MiB (8 << 20 = 8388608 bytes) compared. told remembers the
        // last amount reported.
        if (o.progress && compare.Done() >= told + (8u << 20)) {
            told = compare.Done();
            o.progress(false, std::min(told, bytes), bytes);
        }
    };
    log.clear();
    // The exit status alone decides nothing here. The verdict comes from the comparison, and the
    // status only adds the log to a short-read message.
    status = RunXorriso(read, log);
    StopSignals::ThrowIfStopped();
    // A mismatch is reported ahead of a short read.
    if (compare.DiffersAt() >= 0)
        Fail("the disc in " + device + " differs from the image at byte " + std::to_string(compare.DiffersAt()) +
             ": the disc is faulty");
    // The length must reach the padded size blocks * kBlock, not just the image's size.
    if (compare.Done() < blocks * kBlock)
        Fail("the disc in " + device + " reads back only " + MegaBytes(compare.Done()) + " of " + MegaBytes(bytes) +
             ": the disc is faulty" + (status != 0 ? "; xorriso says:\n" + log : std::string()));
    return {device, bytes};
}

}  // namespace rvt::disc
