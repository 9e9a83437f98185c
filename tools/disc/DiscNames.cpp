#include "disc/DiscNames.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <QString>
#include <algorithm>
#include <memory>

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

// Titles in any script become ASCII as people write them without their
// accents and special letters (ü → u, ß → ss, – → -, Ж → Zh): ICU's
// transliterators know far more of the world's letters than a table of ours
// would. Made once; creating it reads ICU's rules.
const icu::Transliterator* ToAscii() {
    static const std::unique_ptr<icu::Transliterator> transliterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("Any-Latin; Latin-ASCII"), UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(t) : nullptr;
    }();
    return transliterator.get();
}

// Builds a volume id from a title's text, piece by piece: the text made
// ASCII, letters upper-cased; a dash stays one "-" (the blanks around it
// go), any other run of what is not a letter or digit becomes one "_".
class VolumeId {
public:
    // Takes the next piece of the title. A piece boundary could only change
    // a transliteration that looks at its neighbours, and ids are short.
    void Add(const QString& text) {
        if (Full()) return;
        icu::UnicodeString u(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
        const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (const icu::Transliterator* t = ToAscii(); t && !ascii) t->transliterate(u);
        for (int32_t i = 0; i < u.length() && !Full(); ++i) {
            const char16_t c = u[i];
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
                const char mark = dash_ ? '-' : separator_ ? '_' : 0;
                if (mark && !id_.empty()) {
                    if (int(id_.size()) + 2 > kVolumeIdMaxChars) {
                        full_ = true;
                        return;
                    }
                    id_ += mark;
                }
                dash_ = separator_ = false;
                id_ += char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            } else if (c == '-') {
                dash_ = true;
            } else {
                separator_ = true;
            }
        }
    }
    bool Full() const { return full_ || int(id_.size()) >= kVolumeIdMaxChars; }
    // True when more separators (not dashes) would not change the id.
    bool AtSeparator() const { return id_.empty() || dash_ || separator_; }
    std::string Result() const { return id_.empty() ? std::string("RVT_DISC") : id_; }

private:
    std::string id_;
    bool dash_ = false;
    bool separator_ = false;
    bool full_ = false;
};

constexpr int kJolietLabelMaxUnits = 16;

// Builds a Joliet volume label from a title's text, piece by piece: its own
// letters, blanks and control characters at its ends left off, the
// characters Joliet does not allow made "_", and a character UCS-2 cannot
// hold (beyond its 65536) made "_" as well.
class JolietLabel {
public:
    void Add(const QString& text) {
        for (qsizetype i = 0; i < text.size() && !Full(); ++i) {
            QChar c = text[i];
            if (c.isHighSurrogate() || c.isLowSurrogate()) {
                if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
                c = u'_';
            } else if (c.unicode() < 0x20 || c.isSpace()) {
                c = u' ';
            } else if (!JolietAllows(c)) {
                c = u'_';
            }
            if (c == u' ') {
                if (!label_.isEmpty()) ++blanks_;
                continue;
            }
            label_ += QString(blanks_, u' ');
            blanks_ = 0;
            label_ += c;
        }
    }
    // Blanks that reach the end count as full: they are left off anyway.
    bool Full() const { return label_.size() + blanks_ >= kJolietLabelMaxUnits; }
    bool Empty() const { return label_.isEmpty(); }
    std::string Result() const { return label_.toStdString(); }

private:
    QString label_;
    qsizetype blanks_ = 0;  // blanks seen after the label's last character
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

// True when `bytes` hold ASCII blanks and control characters only.
bool OnlyBlanks(const std::string& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c <= 0x20 || c == 0x7F;
    });
}

// Both labels of a title, fed piece by piece with one reading of it.
struct Labels {
    VolumeId id;
    JolietLabel joliet;
    void Add(const QString& text) {
        id.Add(text);
        joliet.Add(text);
    }
    bool Full() const { return id.Full() && joliet.Full(); }
    // True when blanks here would change neither label.
    bool BlanksChangeNothing() const { return id.AtSeparator() && (joliet.Empty() || joliet.Full()); }
    VolumeLabels Result() const {
        VolumeLabels l{id.Result(), joliet.Result()};
        if (joliet.Empty()) l.joliet = l.volumeId;
        return l;
    }
};

}  // namespace

std::string VolumeIdFromTitle(const std::string& titleBytes) { return VolumeLabelsFromTitle(titleBytes).volumeId; }

VolumeLabels VolumeLabelsFromTitle(const std::string& titleBytes) {
    Labels labels;
    labels.Add(QString::fromStdString(DecodeForDisplay(titleBytes)));
    return labels.Result();
}

VolumeLabels VolumeLabelsFromDescriptor(const std::string& path) {
    // A title reads as UTF-8 when all of it is valid UTF-8, otherwise as
    // Windows-1252: both readings are labelled as the title comes in, and
    // reading ends as soon as the rest of the title can no longer change
    // the labels that count. Only a piece of the title is in memory at a time.
    constexpr std::size_t kPiece = 64 * 1024;
    Labels asUtf8, asCp1252;
    bool utf8 = true;
    std::string cut;  // the start of a UTF-8 sequence the last piece cut off
    try {
        TextReader file = TextReader::OpenForReading(path);
        std::string piece;
        for (bool end = false; !end;) {
            end = file.ReadTextLine(piece, kPiece);
            // A long run of blanks or NUL bytes changes neither label.
            if (cut.empty() && asUtf8.BlanksChangeNothing() && asCp1252.BlanksChangeNothing() && OnlyBlanks(piece))
                continue;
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
