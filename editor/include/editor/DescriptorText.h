#pragma once
// Descriptor texts as the editor's controls hold them: the text shown, and
// the bytes it came from, so a text nobody edited is written back unchanged.
#include <QString>
#include <string>
#include <vector>

namespace rvt::editor {

class DescriptorText {
public:
    DescriptorText() = default;
    explicit DescriptorText(std::string bytes);

    const QString& Shown() const { return shown_; }
    const std::string& Bytes() const { return bytes_; }
    // True when `current` is still the text that these bytes showed.
    bool Unchanged(const QString& current) const { return current == shown_; }

private:
    std::string bytes_;
    QString shown_;
};

// True when `text` can be written as Windows-1252 and reads back the same
// (its bytes must not pass for UTF-8 of something else).
bool FitsCp1252(const QString& text);

// One text to save: the control's current text and where it came from.
struct TextToSave {
    QString current;
    const DescriptorText* origin = nullptr;
};

// The bytes to write for each text, in order. Unedited texts keep their
// bytes; the others are Windows-1252 when every text fits it, else UTF-8.
std::vector<std::string> BytesForSave(const std::vector<TextToSave>& texts);

}  // namespace rvt::editor
