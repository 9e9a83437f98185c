#include "disc/DiscNames.h"

#include <QString>
#include <algorithm>

#include "descriptor/TextCodec.h"

namespace rvt::disc {

namespace {

constexpr int kJolietMaxChars = 64;
constexpr int kIso9660MaxFileChars = 30;
constexpr int kIso9660MaxFolderChars = 31;
constexpr int kVolumeIdMaxChars = 32;

bool IsDChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

}  // namespace

std::string JolietNameProblem(const std::string& name) {
    const QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
    // Joliet counts UCS-2 units, as QString does.
    if (text.size() > kJolietMaxChars)
        return "is longer than Joliet's " + std::to_string(kJolietMaxChars) + " characters";
    for (const QChar c : text) {
        if (c.unicode() < 0x20) return "holds a control character, which Joliet does not allow";
        if (QStringLiteral("*/:;?\\").contains(c))
            return std::string("holds \"") + char(c.unicode()) + "\", which Joliet does not allow";
    }
    return {};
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

std::string VolumeIdFromTitle(const std::string& titleBytes) {
    // Accents go (é becomes E); everything else that is not a letter or digit
    // becomes one "_".
    const QString title =
        QString::fromStdString(DecodeForDisplay(titleBytes)).normalized(QString::NormalizationForm_KD);
    std::string id;
    for (const QChar c : title) {
        if (c.isMark()) continue;
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) {
            id += char(u >= 'a' && u <= 'z' ? u - 'a' + 'A' : u);
        } else if (!id.empty() && id.back() != '_') {
            id += '_';
        }
        if (int(id.size()) == kVolumeIdMaxChars) break;
    }
    while (!id.empty() && id.back() == '_') id.pop_back();
    return id.empty() ? std::string("RVT_DISC") : id;
}

}  // namespace rvt::disc
