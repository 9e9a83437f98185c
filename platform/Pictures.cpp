/*
 * Loads pictures by choosing a decoder from the file extension, and can decode a list of pictures
 * ahead of time on a worker thread. PicturePrefetch's worker publishes its list to one
 * process-wide PrefetchStore, then fills each entry under the store's mutex and wakes waiters
 * through its condition variable. LoadPicture asks TakePrefetched first, which waits for the list
 * and then for its entry. It reuses that entry only if the stored path still resolves to the same
 * file with the same identity. Otherwise LoadPicture reads the file itself.
 */
#include "platform/Pictures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <cerrno>
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "descriptor/InOutError.h"
#include "descriptor/TextCodec.h"
#include "platform/Files.h"

namespace rvt::platform {

namespace {

// A picture file larger than this cannot be a sane cover or thumbnail.
constexpr off_t kMaxPictureFileBytes = off_t(512) * 1024 * 1024;

// Only ASCII letters are lowered, so matching does not depend on locale: "JPG" becomes "jpg" and
// any other byte passes through unchanged.
std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// The text after the last "." of the file name, as spelled.
std::string ExtensionOf(const std::string& path) {
    // Both separators count, and the dot is sought only in the name: "dir\\x.JPG" gives "JPG",
    // while "a.d/readme" gives an empty extension.
    const size_t sep = path.find_last_of("/\\");
    const std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

[[noreturn]] void UnknownExtension(const std::string& ext) {
    // The message shows the extension as spelled, not lowered.
    const QString shown = QString::fromStdString(rvt::DecodeForDisplay(ext));
    throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Unknown picture file extension (.%1)"),
                          {shown});
}

// Expects an already lowered extension. wmf and emf pass here, so they get DecodePicture's
// metafile message instead of the unknown-extension one.
bool Registered(const std::string& lower) {
    return lower == "bmp" || lower == "ico" || lower == "jpeg" || lower == "jpg" || lower == "gif" || lower == "wmf" ||
           lower == "emf";
}

// What identifies a file's content well enough to reuse a decode of it.
struct FileIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};

    // Takes the nanosecond fields too, so two writes in the same second still differ when their
    // timestamps do.
    static FileIdentity Of(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }
    bool operator==(const FileIdentity& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

// Decodes the picture file at `path`, read as decoding goes. With
// `identity`, also says which file it was (empty when it changed meanwhile).
QImage DecodeFile(const std::string& path, const std::string& extension, QSize box, FileIdentity* identity = nullptr,
                  DecodeWarnings* warnings = nullptr) {
    // A FIFO or a device is never opened for waiting or reading.
    struct stat st {};
    // stat comes before open so a FIFO or device is refused without ever being opened.
    if (::stat(path.c_str(), &st) != 0) throw rvt::EInOutError(rvt::InOutCodeFromErrno(errno, path));
    if (!S_ISREG(st.st_mode)) throw rvt::EInOutError(rvt::ioerr::AccessDenied);
    // O_NONBLOCK keeps open from waiting if the path turned into a FIFO after the stat; the fstat
    // below checks again what was actually opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw rvt::EInOutError(rvt::InOutCodeFromErrno(errno, path));
    // Closes the descriptor on every exit, including exceptions thrown by the decoder.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw rvt::EInOutError(rvt::ioerr::AccessDenied);
    // The limit is 512 MiB, checked on the opened file rather than the path.
    if (st.st_size > kMaxPictureFileBytes)
        throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Picture file is too large"));
    PictureSource source(fd, std::uint64_t(st.st_size));
    QImage image = DecodePicture(extension, source, box, warnings);
    if (identity) {
        // Taken after the read: a file written meanwhile shows a newer change time.
        struct stat after {};
        if (::fstat(fd, &after) != 0) throw rvt::EInOutError(rvt::InOutCodeFromErrno(errno, path));
        *identity = FileIdentity::Of(after);
        // Any difference between the before and after identities marks the decode as not reusable.
        if (!(FileIdentity::Of(st) == *identity)) *identity = {};  // changed while being read: never reused
    }
    return image;
}

// The pictures of the running prefetch.
struct Prefetched {
    PictureRequest request;
    // Set by the worker under the store's mutex once image, resolved and identity are filled in.
    bool done = false;
    std::optional<QImage> image;  // empty when the worker failed
    std::string resolved;
    FileIdentity identity;
};

struct PrefetchStore {
    std::mutex mutex;
    std::condition_variable changed;
    bool active = false;  // a prefetch exists
    bool listed = false;  // its list of pictures is known
    // Entries not yet taken. TakePrefetched erases the entry it takes, so each picture is handed
    // out at most once.
    std::vector<std::shared_ptr<Prefetched>> pictures;
    // Counts pictures handed out; neither the constructor nor the destructor resets it.
    std::size_t taken = 0;
};

PrefetchStore& Store() {
    // A function-local static, so it is built once even with several threads.
    static PrefetchStore store;
    return store;
}

// The prefetched picture for this request, if it is still the file on disk.
std::optional<QImage> TakePrefetched(const std::string& storedPath, QSize box) {
    PrefetchStore& store = Store();
    std::unique_lock lock(store.mutex);
    // With no prefetch running, it returns at once and never waits.
    if (!store.active) return std::nullopt;
    // Waits until the worker has published its list, or until the prefetch ends.
    store.changed.wait(lock, [&] { return store.listed || !store.active; });
    const auto it = std::find_if(store.pictures.begin(), store.pictures.end(), [&](const auto& p) {
        return p->request.storedPath == storedPath && p->request.box == box;
    });
    if (it == store.pictures.end()) return std::nullopt;
    const std::shared_ptr<Prefetched> picture = *it;
    // Erased before waiting, so a second request for the same path and box decodes the file
    // itself.
    store.pictures.erase(it);
    store.changed.wait(lock, [&] { return picture->done; });
    // The lock is released before ResolvePath and stat, so the worker keeps filling other entries
    // meanwhile.
    lock.unlock();
    if (!picture->image) return std::nullopt;
    struct stat st {};
    // The path must still resolve to the same file, with the same device, inode, size and times,
    // as when it was decoded; otherwise the caller decodes anew.
    if (picture->resolved != ResolvePath(storedPath) || ::stat(picture->resolved.c_str(), &st) != 0 ||
        !(FileIdentity::Of(st) == picture->identity))
        return std::nullopt;
    // The lock is taken again only to count the hand-out.
    lock.lock();
    ++store.taken;
    return std::move(picture->image);
}

}  // namespace

QImage DecodePicture(const std::string& extension, const char* data, std::size_t size, QSize box,
                     DecodeWarnings* warnings) {
    PictureSource source(reinterpret_cast<const unsigned char*>(data), size);
    return DecodePicture(extension, source, box, warnings);
}

QImage DecodePicture(const std::string& extension, PictureSource& source, QSize box, DecodeWarnings* warnings) {
    // "JPG" becomes "jpg" and selects DecodeJpeg, the only decoder given the warnings; the icon
    // decoder gets no box.
    const std::string lower = LowerAscii(extension);
    QImage img;
    if (lower == "bmp")
        img = DecodeBmp(source, box);
    else if (lower == "ico")
        img = DecodeIcon(source);
    else if (lower == "jpeg" || lower == "jpg")
        img = DecodeJpeg(source, box, warnings);
    else if (lower == "gif")
        img = DecodeGif(source, box);
    else if (lower == "wmf" || lower == "emf")
        throw EInvalidGraphic(
            QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Metafile pictures (.%1) cannot be shown on this system"),
            {QString::fromStdString(lower)});
    else
        UnknownExtension(extension);
    // A null result becomes an error, so no caller ever receives a null image.
    if (img.isNull())
        throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Picture could not be decoded"));
    return img;
}

void LoadPicture(const std::string& storedPath, QImage& target, QSize box, DecodeWarnings* warnings) {
    const std::string ext = ExtensionOf(storedPath);
    // The extension decides before the file is touched, as on the authoring system.
    if (!Registered(LowerAscii(ext))) UnknownExtension(ext);
    // A prefetched picture kept no warnings: whoever asks for them decodes anew.
    if (!warnings) {
        if (std::optional<QImage> ready = TakePrefetched(storedPath, box)) {
            target = std::move(*ready);
            return;
        }
    }
    // Decoding into a local first leaves target unchanged when decoding throws.
    QImage decoded = DecodeFile(ResolvePath(storedPath), ext, box, nullptr, warnings);
    target = std::move(decoded);
}

PicturePrefetch::PicturePrefetch(std::function<std::vector<PictureRequest>()> requests, std::function<void()> then) {
    PrefetchStore& store = Store();
    {
        std::lock_guard lock(store.mutex);
        // Resetting these flags makes later takers wait for this worker's list.
        store.active = true;
        store.listed = false;
        store.pictures.clear();
    }
    // The worker refers to the static store directly; requests() runs on the worker thread.
    worker_ = std::thread([&store, requests = std::move(requests), then = std::move(then)] {
        std::vector<std::shared_ptr<Prefetched>> mine;
        try {
            for (PictureRequest& r : requests())
                mine.push_back(std::make_shared<Prefetched>(Prefetched{std::move(r), false, std::nullopt, {}, {}}));
        } catch (...) {
            mine.clear();  // nothing prefetched; the program reads as usual
        }
        {
            std::lock_guard lock(store.mutex);
            // The store gets its own copy of the list, so takers can erase entries while the
            // worker still fills its own.
            store.pictures = mine;
            store.listed = true;
        }
        store.changed.notify_all();
        // Pictures are decoded in list order, so a taker waiting for a late entry waits for every
        // earlier decode.
        for (const std::shared_ptr<Prefetched>& p : mine) {
            std::optional<QImage> image;
            std::string resolved;
            FileIdentity identity;
            try {
                const std::string ext = ExtensionOf(p->request.storedPath);
                // An unregistered extension leaves the image empty; LoadPicture then raises the
                // error itself.
                if (Registered(LowerAscii(ext))) {
                    resolved = ResolvePath(p->request.storedPath);
                    image = DecodeFile(resolved, ext, p->request.box, &identity);
                }
            } catch (...) {
                image.reset();  // LoadPicture meets the failure itself
            }
            {
                std::lock_guard lock(store.mutex);
                p->image = std::move(image);
                p->resolved = std::move(resolved);
                p->identity = identity;
                p->done = true;
            }
            // Waking waiters after each picture lets a taker go on as soon as its own entry is
            // done.
            store.changed.notify_all();
        }
        // Runs on the worker thread after every entry is done.
        if (then) then();
    });
}

PicturePrefetch::~PicturePrefetch() {
    // Blocks until the worker has finished every picture, so no entry is filled after the store is
    // cleared.
    if (worker_.joinable()) worker_.join();
    PrefetchStore& store = Store();
    std::lock_guard lock(store.mutex);
    // Clearing active releases any taker still waiting for the list.
    store.active = false;
    store.listed = false;
    store.pictures.clear();
    store.changed.notify_all();
}

std::size_t PicturePrefetch::TakenCount() {
    PrefetchStore& store = Store();
    std::lock_guard lock(store.mutex);
    return store.taken;
}

}  // namespace rvt::platform
