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

std::string LowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// The text after the last "." of the file name, as spelled.
std::string ExtensionOf(const std::string& path)
{
    const size_t sep = path.find_last_of("/\\");
    const std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

[[noreturn]] void UnknownExtension(const std::string& ext)
{
    const QString shown = QString::fromStdString(rvt::DecodeForDisplay(ext));
    throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Unknown picture file extension (.%1)"), {shown});
}

bool Registered(const std::string& lower)
{
    return lower == "bmp" || lower == "ico" || lower == "jpeg" || lower == "jpg" || lower == "gif" ||
           lower == "wmf" || lower == "emf";
}

// What identifies a file's content well enough to reuse a decode of it.
struct FileIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};

    static FileIdentity Of(const struct stat& st)
    {
        return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    }
    bool operator==(const FileIdentity& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

std::vector<char> ReadWholeFile(const std::string& path, FileIdentity* identity = nullptr)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw rvt::EInOutError(rvt::InOutCodeFromErrno(errno, path));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        throw rvt::EInOutError(rvt::InOutCodeFromErrno(err, path));
    }
    if (st.st_size > kMaxPictureFileBytes) {
        ::close(fd);
        throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Picture file is too large"));
    }
    std::vector<char> data;
    data.reserve(size_t(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            throw rvt::EInOutError(rvt::InOutCodeFromErrno(err, path));
        }
        if (n == 0)
            break;
        if (off_t(data.size()) + n > kMaxPictureFileBytes) {
            ::close(fd);
            throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Picture file is too large"));
        }
        data.insert(data.end(), buf, buf + n);
    }
    if (identity) {
        // Taken after the read: a file written meanwhile shows a newer change time.
        struct stat after {};
        if (::fstat(fd, &after) != 0) {
            const int err = errno;
            ::close(fd);
            throw rvt::EInOutError(rvt::InOutCodeFromErrno(err, path));
        }
        *identity = FileIdentity::Of(after);
        if (!(FileIdentity::Of(st) == *identity))
            *identity = {};  // changed while being read: never reused
    }
    ::close(fd);
    return data;
}

// The pictures of the running prefetch.
struct Prefetched {
    PictureRequest request;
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
    std::vector<std::shared_ptr<Prefetched>> pictures;
    std::size_t taken = 0;
};

PrefetchStore& Store()
{
    static PrefetchStore store;
    return store;
}

// The prefetched picture for this request, if it is still the file on disk.
std::optional<QImage> TakePrefetched(const std::string& storedPath, QSize box)
{
    PrefetchStore& store = Store();
    std::unique_lock lock(store.mutex);
    if (!store.active)
        return std::nullopt;
    store.changed.wait(lock, [&] { return store.listed || !store.active; });
    const auto it = std::find_if(store.pictures.begin(), store.pictures.end(), [&](const auto& p) {
        return p->request.storedPath == storedPath && p->request.box == box;
    });
    if (it == store.pictures.end())
        return std::nullopt;
    const std::shared_ptr<Prefetched> picture = *it;
    store.pictures.erase(it);
    store.changed.wait(lock, [&] { return picture->done; });
    lock.unlock();
    if (!picture->image)
        return std::nullopt;
    struct stat st {};
    if (picture->resolved != ResolvePath(storedPath) || ::stat(picture->resolved.c_str(), &st) != 0 ||
        !(FileIdentity::Of(st) == picture->identity))
        return std::nullopt;
    lock.lock();
    ++store.taken;
    return std::move(picture->image);
}

}  // namespace

QImage DecodePicture(const std::string& extension, const char* data, std::size_t size, QSize box)
{
    const std::string lower = LowerAscii(extension);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    QImage img;
    if (lower == "bmp" || lower == "ico")
        img = DecodeQtFormat(lower.c_str(), data, size);
    else if (lower == "jpeg" || lower == "jpg")
        img = DecodeJpeg(bytes, size, box);
    else if (lower == "gif")
        img = DecodeGif(bytes, size);
    else if (lower == "wmf" || lower == "emf")
        throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Metafile pictures (.%1) cannot be shown on this system"),
                              {QString::fromStdString(lower)});
    else
        UnknownExtension(extension);
    if (img.isNull())
        throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Picture could not be decoded"));
    return img;
}

void LoadPicture(const std::string& storedPath, QImage& target, QSize box)
{
    const std::string ext = ExtensionOf(storedPath);
    // The extension decides before the file is touched, as on the authoring system.
    if (!Registered(LowerAscii(ext)))
        UnknownExtension(ext);
    if (std::optional<QImage> ready = TakePrefetched(storedPath, box)) {
        target = std::move(*ready);
        return;
    }
    const std::vector<char> data = ReadWholeFile(ResolvePath(storedPath));
    QImage decoded = DecodePicture(ext, data.data(), data.size(), box);
    target = std::move(decoded);
}

PicturePrefetch::PicturePrefetch(std::function<std::vector<PictureRequest>()> requests, std::function<void()> then)
{
    PrefetchStore& store = Store();
    {
        std::lock_guard lock(store.mutex);
        store.active = true;
        store.listed = false;
        store.pictures.clear();
    }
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
            store.pictures = mine;
            store.listed = true;
        }
        store.changed.notify_all();
        for (const std::shared_ptr<Prefetched>& p : mine) {
            std::optional<QImage> image;
            std::string resolved;
            FileIdentity identity;
            try {
                const std::string ext = ExtensionOf(p->request.storedPath);
                if (Registered(LowerAscii(ext))) {
                    resolved = ResolvePath(p->request.storedPath);
                    const std::vector<char> data = ReadWholeFile(resolved, &identity);
                    image = DecodePicture(ext, data.data(), data.size(), p->request.box);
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
            store.changed.notify_all();
        }
        if (then)
            then();
    });
}

PicturePrefetch::~PicturePrefetch()
{
    if (worker_.joinable())
        worker_.join();
    PrefetchStore& store = Store();
    std::lock_guard lock(store.mutex);
    store.active = false;
    store.listed = false;
    store.pictures.clear();
    store.changed.notify_all();
}

std::size_t PicturePrefetch::TakenCount()
{
    PrefetchStore& store = Store();
    std::lock_guard lock(store.mutex);
    return store.taken;
}

}  // namespace rvt::platform
