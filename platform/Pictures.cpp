#include "platform/Pictures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <cerrno>
#include <vector>

#include "descriptor/InOutError.h"
#include "descriptor/TextCodec.h"
#include "platform/Files.h"
#include "platform/Guard.h"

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
    throw EInvalidGraphic(QStringLiteral("Unknown picture file extension (.%1)").arg(shown).toStdString());
}

bool Registered(const std::string& lower)
{
    return lower == "bmp" || lower == "ico" || lower == "jpeg" || lower == "jpg" || lower == "gif" ||
           lower == "wmf" || lower == "emf";
}

std::vector<char> ReadWholeFile(const std::string& path)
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
        throw EInvalidGraphic("Picture file is too large");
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
            throw EInvalidGraphic("Picture file is too large");
        }
        data.insert(data.end(), buf, buf + n);
    }
    ::close(fd);
    return data;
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
        throw EInvalidGraphic("Metafile pictures (." + lower + ") cannot be shown on this system");
    else
        UnknownExtension(extension);
    if (img.isNull())
        throw EInvalidGraphic("Picture could not be decoded");
    return img;
}

void LoadPicture(const std::string& storedPath, QImage& target, QSize box)
{
    const std::string ext = ExtensionOf(storedPath);
    // The extension decides before the file is touched, as on the authoring system.
    if (!Registered(LowerAscii(ext)))
        UnknownExtension(ext);
    const std::vector<char> data = ReadWholeFile(ResolvePath(storedPath));
    QImage decoded = DecodePicture(ext, data.data(), data.size(), box);
    target = std::move(decoded);
}

}  // namespace rvt::platform
