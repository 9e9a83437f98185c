#include "disc/DiscNames.h"

#include <QString>
#include <algorithm>
#include <cctype>

#include "descriptor/InOutError.h"
#include "descriptor/TextCodec.h"
#include "descriptor/TextFile.h"

namespace rvt::disc {

namespace {

constexpr int kJolietMaxChars = 64;
constexpr int kIso9660MaxFileChars = 30;
constexpr int kIso9660MaxFolderChars = 31;
constexpr int kVolumeIdMaxChars = 32;

bool JolietAllows(QChar c) { return c.unicode() >= 0x20 && !QStringLiteral("*/:;?\\").contains(c); }

bool IsDChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

}  // namespace

std::string JolietNameProblem(const std::string& name) {
    const QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
    // Joliet counts UCS-2 units, as QString does.
    if (text.size() > kJolietMaxChars)
        return "is longer than Joliet's " + std::to_string(kJolietMaxChars) + " characters";
    for (const QChar c : text) {
        if (c.unicode() < 0x20) return "holds a control character, which Joliet does not allow";
        if (!JolietAllows(c)) return std::string("holds \"") + char(c.unicode()) + "\", which Joliet does not allow";
    }
    return {};
}

std::string JolietName(const std::string& name, bool isFolder) {
    QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
    for (QChar& c : text)
        if (!JolietAllows(c)) c = u'_';
    const qsizetype dot = isFolder ? -1 : text.lastIndexOf(u'.');
    if (dot < 0 || dot + 1 == text.size()) {
        text.truncate(kJolietMaxChars);
    } else if (text.size() > kJolietMaxChars + 1) {
        // The dot does not count; the extension keeps three characters, or
        // more where the name before it is short.
        const qsizetype stem = dot;
        const qsizetype ext = text.size() - dot - 1;
        const qsizetype keptExt = ext > 3 ? (stem < kJolietMaxChars - 3 ? kJolietMaxChars - stem : 3) : ext;
        const qsizetype keptStem = kJolietMaxChars - keptExt;
        text = text.left(std::min(stem, keptStem)) + u'.' + text.mid(dot + 1, keptExt);
    }
    return text.toStdString();
}

std::string Iso9660NameProblem(const std::string& name, bool isFolder) {
    const int limit = isFolder ? kIso9660MaxFolderChars : kIso9660MaxFileChars;
    if (int(name.size()) > limit) return "is longer than plain ISO 9660's " + std::to_string(limit) + " characters";
    const auto dots = std::count(name.begin(), name.end(), '.');
    if (isFolder && dots > 0) return "is a folder name with a \".\", which plain ISO 9660 does not allow";
    if (dots > 1) return "holds more than one \".\", which plain ISO 9660 does not allow";
    for (const char c : name) {
        if (c != '.' && !IsDChar(c))
            return "holds characters other than letters, digits, \"_\" and \".\", which plain ISO 9660 does not allow";
    }
    return {};
}

namespace {

// Builds a volume id from a title's text, piece by piece: accents go (é
// becomes E); everything else that is not a letter or digit becomes one "_".
class VolumeId {
public:
    // Takes the next piece of the title. Decomposing is done per character,
    // so pieces give what the whole text gives.
    void Add(const QString& text) {
        if (Full()) return;
        for (const QChar c : text.normalized(QString::NormalizationForm_KD)) {
            if (Full()) return;
            if (c.isMark()) continue;
            const char16_t u = c.unicode();
            if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) {
                id_ += char(u >= 'a' && u <= 'z' ? u - 'a' + 'A' : u);
            } else if (!id_.empty() && id_.back() != '_') {
                id_ += '_';
            }
        }
    }
    bool Full() const { return int(id_.size()) == kVolumeIdMaxChars; }
    // True when separators alone would not change the id.
    bool AtSeparator() const { return id_.empty() || id_.back() == '_'; }
    std::string Result() const {
        std::string id = id_;
        while (!id.empty() && id.back() == '_') id.pop_back();
        return id.empty() ? std::string("RVT_DISC") : id;
    }

private:
    std::string id_;
};

// The length of `bytes` without a UTF-8 sequence cut off at its end.
std::size_t WholeUtf8(const std::string& bytes) {
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if (c < 0x80) break;
        if (c < 0xC0) continue;
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        return length > back ? bytes.size() - back : bytes.size();
    }
    return bytes.size();
}

// True when `bytes` hold ASCII without letters and digits: separators only.
bool OnlySeparators(const std::string& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x80 && !std::isalnum(c);
    });
}

}  // namespace

std::string VolumeIdFromTitle(const std::string& titleBytes) {
    VolumeId id;
    id.Add(QString::fromStdString(DecodeForDisplay(titleBytes)));
    return id.Result();
}

std::string VolumeIdFromDescriptor(const std::string& path) {
    // A title reads as UTF-8 when all of it is valid UTF-8, otherwise as
    // Windows-1252: both ids are made as the title comes in, and reading
    // ends as soon as the rest of the title can no longer change the one
    // that counts. Only a piece of the title is in memory at a time.
    constexpr std::size_t kPiece = 64 * 1024;
    VolumeId asUtf8, asCp1252;
    bool utf8 = true;
    std::string cut;  // the start of a UTF-8 sequence the last piece cut off
    try {
        TextReader file = TextReader::OpenForReading(path);
        std::string piece;
        for (bool end = false; !end;) {
            end = file.ReadTextLine(piece, kPiece);
            // A long run of blanks or NUL bytes changes neither id.
            if (cut.empty() && asUtf8.AtSeparator() && asCp1252.AtSeparator() && OnlySeparators(piece)) continue;
            if (!asCp1252.Full()) asCp1252.Add(QString::fromStdString(Cp1252ToUtf8(piece)));
            if (utf8) {
                std::string bytes = cut + piece;
                const std::size_t whole = end ? bytes.size() : WholeUtf8(bytes);
                cut = bytes.substr(whole);
                bytes.resize(whole);
                utf8 = IsValidUtf8(bytes);
                if (utf8 && !asUtf8.Full()) asUtf8.Add(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
            }
            if (asCp1252.Full() && (!utf8 || (asUtf8.Full() && asUtf8.Result() == asCp1252.Result())))
                return asCp1252.Result();
        }
    } catch (const EInOutError&) {
        // The title is the first line: whatever was read of it counts.
    }
    return utf8 && cut.empty() ? asUtf8.Result() : asCp1252.Result();
}

}  // namespace rvt::disc
