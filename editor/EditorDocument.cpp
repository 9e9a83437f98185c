#include "editor/EditorDocument.h"

#include <QFile>
#include <algorithm>
#include <optional>
#include <variant>

#include "descriptor/InOutError.h"
#include "editor/EditorRules.h"
#include "platform/Files.h"
#include "platform/Translations.h"

namespace rvt::editor {

namespace {

using D = TMovieDescriptor;

// Lines are 1-based; at() throws std::out_of_range for a line outside the table.
const DescriptorLine& LineAt(int line) { return kDescriptorLines.at(static_cast<std::size_t>(line - 1)); }

// Returns null for an integer line, which is how callers tell text lines from number lines.
std::string D::*TextField(int line) {
    const auto* f = std::get_if<std::string D::*>(&LineAt(line).field);
    return f ? *f : nullptr;
}

// Line 15 is shown as two texts, number and count.
bool IsDiscLine(int line) { return TextField(line) == &D::DiscNumber; }

constexpr int kLines = static_cast<int>(kDescriptorLines.size());

}  // namespace

std::string LocalName(const QString& name) {
    if (std::optional<std::string> file = platform::LocalFileName(name)) return *std::move(file);
    throw platform::ETranslatableError("rvt::editor::EditorDocument",
                                       "%1\nSeveral files here have this name as it is shown: their names are not "
                                       "UTF-8. Rename the file, or give its name to the editor on the command line.",
                                       {name});
}

EditorDocument::EditorDocument() {
    // operator[] creates an empty entry for every slot, so the at() lookups in Text, SetText and
    // Take find one; this has to happen before Fresh.
    for (const TextSlot& s : TextSlots()) texts_[s];
    Fresh();
}

const std::vector<TextSlot>& EditorDocument::TextSlots() {
    // Built once: one slot per text line in file order, plus a second slot (index 1) right after
    // the disc line's first; Collect looks up each slot's bytes by its place in this order.
    static const std::vector<TextSlot> order = [] {
        std::vector<TextSlot> out;
        for (int line = 1; line <= kLines; ++line) {
            if (!TextField(line)) continue;
            out.push_back({line, 0});
            if (IsDiscLine(line)) out.push_back({line, 1});
        }
        return out;
    }();
    return order;
}

// at() throws for a slot that TextSlots never made.
const QString& EditorDocument::Text(TextSlot slot) const { return texts_.at(slot).current; }

void EditorDocument::SetText(TextSlot slot, const QString& text) { texts_.at(slot).current = text; }

void EditorDocument::AddView(DocumentView* view) { views_.push_back(view); }

void EditorDocument::RemoveView(DocumentView* view) { std::erase(views_, view); }

std::int32_t* EditorDocument::Number(std::int32_t D::*field) {
    if (field == &D::PlayerKind) return &Player.PlayerKind;
    if (field == &D::FullScreen) return &Player.FullScreen;
    if (field == &D::InfoDisabled) return &InfoDisabled;
    return nullptr;
}

void EditorDocument::Take(const EditorDescriptor& d, int line) {
    if (std::string D::*field = TextField(line)) {
        const auto set = [this](TextSlot slot, std::string bytes) {
            Entry& e = texts_.at(slot);
            e.origin = DescriptorText(std::move(bytes));
            e.current = e.origin.Shown();
        };
        if (IsDiscLine(line)) {
            // Each half gets its own origin, so an unchanged half is saved with its exact bytes.
            auto [number, count] = SplitDiscLine(d.values.*field);
            set({line, 0}, std::move(number));
            set({line, 1}, std::move(count));
        } else {
            set({line, 0}, d.values.*field);
        }
        return;
    }
    const auto field = std::get<std::int32_t D::*>(LineAt(line).field);
    // The editor reads line 10 as a text.
    if (field == &D::InfoDisabled) {
        // The flag is stored as 1 or 0, whatever the text holds, as InfoDisabledFromLine judges
        // it.
        InfoDisabled = InfoDisabledFromLine(d.InfoDisabledText) ? 1 : 0;
    } else if (std::int32_t* value = Number(field)) {
        *value = d.values.*field;
    }
}

void EditorDocument::Show(int line) {
    for (DocumentView* v : views_) v->ShowLine(line);
}

void EditorDocument::Fresh() {
    EditorDescriptor d;
    d.values = FreshEditorDescriptor();
    d.InfoDisabledText = std::to_string(d.values.InfoDisabled);
    Player.Reset();
    // Every line is taken before the first one is shown; the views then get the player settings.
    for (int line = 1; line <= kLines; ++line) Take(d, line);
    for (int line = 1; line <= kLines; ++line) Show(line);
    for (DocumentView* v : views_) v->ShowPlayerSettings();
}

// LocalName runs first, so when it throws, the earlier choice stays as it was.
void EditorDocument::ChooseFile(const QString& path) {
    std::string file = LocalName(path);
    DescriptorPath = path;
    DescriptorFile = std::move(file);
    FileChosen = 1;
}

// The bytes are kept exactly as given; the path is only their decoded form.
void EditorDocument::ChooseLocalFile(const std::string& file) {
    DescriptorPath = QFile::decodeName(QByteArray::fromStdString(file));
    DescriptorFile = file;
    FileChosen = 1;
}

void EditorDocument::Open(const QString& path) { Read(path, LocalName(path)); }

void EditorDocument::OpenLocal(const std::string& file) {
    Read(QFile::decodeName(QByteArray::fromStdString(file)), file);
}

void EditorDocument::Read(const QString& path, const std::string& file) {
    // The earlier choice is saved so that a failed read can restore it.
    const QString earlierPath = DescriptorPath;
    const std::string earlierFile = DescriptorFile;
    const std::int32_t earlierChosen = FileChosen;
    DescriptorPath = path;
    DescriptorFile = file;
    FileChosen = 1;
    try {
        TextReader reader = OpenForReading(file);
        EditorDescriptor d;
        // Since each line is taken and shown as soon as it is stored, a failure part-way leaves
        // the lines read so far in the views.
        ReadEditorDescriptor(reader, d, [&](int line) {
            Take(d, line);
            Show(line);
        });
        // Reached only after every line has been read.
        Player.ShowOpened();
        for (DocumentView* v : views_) v->ShowPlayerSettings();
        reader.Close();
    } catch (const EInOutError& e) {
        // Saving what little was read over the file would destroy it. A
        // name that names no file has nothing to lose: Save creates it.
        if (e.ErrorCode() != ioerr::FileNotFound) {
            // On any other code, such as 5 or 106, the earlier file is chosen again, so Save
            // cannot write over the half-read file; the lines already shown stay in the views.
            DescriptorPath = earlierPath;
            DescriptorFile = earlierFile;
            FileChosen = earlierChosen;
        }
        throw;
    }
}

TMovieDescriptor EditorDocument::Collect() {
    // The views write their controls into the slots first, so text typed since the last store is
    // collected too.
    for (DocumentView* v : views_) v->StoreTexts();
    const std::vector<TextSlot>& order = TextSlots();
    std::vector<TextToSave> texts;
    texts.reserve(order.size());
    for (const TextSlot& s : order) {
        const Entry& e = texts_.at(s);
        texts.push_back({e.current, &e.origin});
    }
    // One string of bytes per slot, in the same order.
    const std::vector<std::string> bytes = BytesForSave(texts);
    const auto bytesOf = [&](TextSlot s) -> const std::string& {
        // Finds the slot's place in order; every slot asked for comes from TextSlots, so the index
        // is in range.
        return bytes[static_cast<std::size_t>(std::find(order.begin(), order.end(), s) - order.begin())];
    };

    TMovieDescriptor d;
    for (int line = 1; line <= kLines; ++line) {
        if (std::string D::*field = TextField(line)) {
            // The disc line's two halves are joined back into one line.
            d.*field = IsDiscLine(line) ? JoinDiscLine(bytesOf({line, 0}), bytesOf({line, 1})) : bytesOf({line, 0});
        } else {
            const auto number = std::get<std::int32_t D::*>(LineAt(line).field);
            if (const std::int32_t* value = Number(number)) d.*number = *value;
        }
    }
    return d;
}

void EditorDocument::Save() {
    // Written beside the file and put in its place: a failure keeps the old one.
    SaveEditorDescriptor(DescriptorFile, Collect());
}

}  // namespace rvt::editor
