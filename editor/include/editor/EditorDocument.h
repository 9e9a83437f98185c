#pragma once
// The editor's document: the descriptor as the editor holds it, with the
// player settings and the values the file commands share. It has no widgets:
// the windows show it line by line and hand it what the user typed.
#include <QString>
#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "descriptor/MovieDescriptor.h"
#include "editor/DescriptorText.h"
#include "editor/PlayerSettings.h"

namespace rvt::editor {

// One text of the document: a text line of the descriptor, or one of the two
// texts line 15 is made of (part 0 the disc number, part 1 the disc count).
struct TextSlot {
    int line = 0;
    int part = 0;
    auto operator<=>(const TextSlot&) const = default;
};

// The bytes of the file `name` (as a dialog gives it) stands for. A name
// that stands for several files (their names are not UTF-8 and show alike)
// raises an error that says so.
std::string LocalName(const QString& name);

// A window that shows part of the document.
class DocumentView {
public:
    virtual ~DocumentView() = default;
    // The document's line `line` (1-based) changed: show it.
    virtual void ShowLine(int line) = 0;
    // An open has read its last line and set the player options.
    virtual void ShowPlayerSettings() {}
    // A save is about to write: hand the document what the controls hold.
    virtual void StoreTexts() = 0;
};

class EditorDocument {
public:
    // Holds the values of a freshly started editor.
    EditorDocument();
    EditorDocument(const EditorDocument&) = delete;
    EditorDocument& operator=(const EditorDocument&) = delete;

    std::string StartDir;   // local bytes, no trailing "/" except for "/"
    PlayerSettings Player;  // PlayerKind, FullScreen and the option controls
    std::int32_t InfoDisabled = 0;
    std::int32_t FileChosen = 0;
    QString DescriptorPath;      // the chosen file's name as shown
    std::string DescriptorFile;  // its own bytes: the file Open reads and Save writes

    // Every text slot, in line order.
    static const std::vector<TextSlot>& TextSlots();
    const QString& Text(TextSlot slot) const;
    // What the user made of a text.
    void SetText(TextSlot slot, const QString& text);

    // Views are told about each line in the order they were added.
    void AddView(DocumentView* view);
    void RemoveView(DocumentView* view);

    // The texts, player settings and line 10 of a freshly started editor;
    // the chosen file and the start folder stay.
    void Fresh();

    // `path` (a name as a dialog gives it) becomes the file Save writes to.
    // A name that stands for several files (their names are not UTF-8 and
    // show alike) changes nothing and raises an error that says so.
    void ChooseFile(const QString& path);
    // The same for a name given as its bytes (the command line).
    void ChooseLocalFile(const std::string& file);

    // Chooses `path` and reads it line by line; each line is stored and shown
    // to the views as soon as it is read, and once every line is in, the
    // player options follow PlayerKind. On a failure part-way (EInOutError)
    // the lines read so far stay, but the file Save writes to goes back to
    // the one chosen before, if any; a name that names no file stays chosen.
    void Open(const QString& path);
    void OpenLocal(const std::string& file);

    // Writes the sixteen lines to DescriptorPath, after the views have handed
    // over their texts. Texts nobody edited keep their bytes.
    void Save();

    // The values Save writes, after the views have handed over their texts.
    TMovieDescriptor Collect();

private:
    struct Entry {
        DescriptorText origin;
        QString current;
    };
    void Read(const QString& path, const std::string& file);
    void Take(const EditorDescriptor& d, int line);
    std::int32_t* Number(std::int32_t TMovieDescriptor::*field);
    void Show(int line);

    std::map<TextSlot, Entry> texts_;
    std::vector<DocumentView*> views_;
};

}  // namespace rvt::editor
