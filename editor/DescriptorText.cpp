/*
 * Keeps each descriptor text's bytes as read beside their display form, and chooses the bytes
 * every text is saved as.
 */
#include "editor/DescriptorText.h"

#include "descriptor/TextCodec.h"

namespace rvt::editor {

DescriptorText::DescriptorText(std::string bytes)
    : bytes_(std::move(bytes)), shown_(QString::fromStdString(DecodeForDisplay(bytes_))) {}

bool FitsCp1252(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const auto cp = Utf8ToCp1252(std::string_view(utf8.constData(), utf8.size()));
    // The converted bytes must decode back to the same UTF-8; bytes that display differently do
    // not count as fitting.
    return cp && DecodeForDisplay(*cp) == std::string_view(utf8.constData(), utf8.size());
}

std::vector<std::string> BytesForSave(const std::vector<TextToSave>& texts) {
    bool cp1252 = true;
    // A single text that does not fit makes every changed text go out as UTF-8.
    for (const auto& t : texts) cp1252 = cp1252 && FitsCp1252(t.current);
    std::vector<std::string> out;
    out.reserve(texts.size());
    for (const auto& t : texts) {
        // A text left unchanged keeps its bytes as read.
        if (t.origin && t.origin->Unchanged(t.current)) {
            out.push_back(t.origin->Bytes());
        } else if (cp1252) {
            out.push_back(*Utf8ToCp1252(t.current.toStdString()));
        } else {
            out.push_back(t.current.toStdString());
        }
    }
    return out;
}

}  // namespace rvt::editor
