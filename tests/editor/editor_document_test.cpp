// The editor's document without any window: fresh values, open line by line
// (and what a failure part-way leaves), save, and what the views are told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestFiles.h"
#include "descriptor/InOutError.h"
#include "descriptor/MovieDescriptor.h"
#include "editor/EditorDocument.h"

namespace rvt::editor::test {
namespace {

// Records what the document tells it, with the texts the document held then.
class RecordingView : public DocumentView {
public:
    // Registers itself with the document on construction and unregisters on destruction, so a view
    // must be destroyed before the document it watches. Every test here declares it after the
    // document for that reason.
    explicit RecordingView(EditorDocument& doc) : doc_(doc) { doc_.AddView(this); }
    ~RecordingView() override { doc_.RemoveView(this); }

    // Records each shown line together with the title (slot 1) and director (slot 14) the document
    // held at that moment, which reveals when each line was stored.
    void ShowLine(int line) override {
        lines.push_back(line);
        titleWhenShown.push_back(doc_.Text({1}).toStdString());
        directorWhenShown.push_back(doc_.Text({14}).toStdString());
    }
    void ShowPlayerSettings() override { ++playerShown; }
    // The document calls this at Save. It counts the call and writes the queued typed texts into
    // their slots, as a view hands over its edits before the file is written.
    void StoreTexts() override {
        ++stored;
        for (const auto& [slot, text] : typed) doc_.SetText(slot, QString::fromUtf8(text));
    }

    std::vector<int> lines;
    std::vector<std::string> titleWhenShown;
    std::vector<std::string> directorWhenShown;
    int playerShown = 0;
    int stored = 0;
    std::vector<std::pair<TextSlot, const char*>> typed;  // handed over at save

private:
    EditorDocument& doc_;
};

// Inclusive list from..to. Range(1, 0) is empty, which is what a file that never opened shows.
std::vector<int> Range(int from, int to) {
    std::vector<int> out;
    for (int i = from; i <= to; ++i) out.push_back(i);
    return out;
}

// Joins every text slot in TextSlots order, each followed by "|", so 14 slots give 14 bars even
// when all are empty.
std::string TextsOf(const EditorDocument& doc) {
    std::string out;
    for (const TextSlot& s : EditorDocument::TextSlots()) out += doc.Text(s).toStdString() + "|";
    return out;
}

// A fresh document selects Mediaplayer with kind 1 and full screen 1, has no file chosen, and
// saves exactly kFreshFile once a name is chosen.
TEST(EditorDocument, StartsFreshAndSavesTheFreshFile) {
    EditorDocument doc;
    EXPECT_EQ(doc.Player.PlayerKind, 1);
    EXPECT_EQ(doc.Player.FullScreen, 1);
    EXPECT_EQ(doc.InfoDisabled, 0);
    EXPECT_EQ(doc.FileChosen, 0);
    EXPECT_TRUE(doc.DescriptorPath.isEmpty());
    EXPECT_EQ(doc.Player.Selected, PlayerOption::Mediaplayer);
    EXPECT_EQ(doc.Collect(), FreshEditorDescriptor());

    TempDir dir;
    doc.ChooseFile(QString::fromStdString(dir / "rvt.ini"));
    doc.Save();
    EXPECT_EQ(ReadBytes(dir / "rvt.ini"), kFreshFile);
}

TEST(EditorDocument, LineFifteenIsTwoTexts) {
    const auto& order = EditorDocument::TextSlots();
    ASSERT_EQ(order.size(), 14u);
    EXPECT_EQ(order[0], (TextSlot{1, 0}));
    EXPECT_EQ(order[6], (TextSlot{7, 0}));
    EXPECT_EQ(order[7], (TextSlot{11, 0}));
    EXPECT_EQ(order[11], (TextSlot{15, 0}));
    EXPECT_EQ(order[12], (TextSlot{15, 1}));
    EXPECT_EQ(order[13], (TextSlot{16, 0}));
}

// ------------------------------------------------------------------ open

struct OpenCase {
    const char* name;
    std::string file;
    std::string texts;  // every slot in order, each followed by "|"
    int playerKind, fullScreen, infoDisabled;
    PlayerOption selected;
    // The bytes Save must write back after the file on disk was overwritten.
    std::string saved;
};

std::ostream& operator<<(std::ostream& os, const OpenCase& c) { return os << c.name; }

class DocumentOpen : public ::testing::TestWithParam<OpenCase> {};

TEST_P(DocumentOpen, ReadsEveryLineShowsItAndSavesItBack) {
    const OpenCase& c = GetParam();
    TempDir dir;
    WriteBytes(dir / "in.ini", c.file);
    EditorDocument doc;
    RecordingView view(doc);
    doc.Open(QString::fromStdString(dir / "in.ini"));

    EXPECT_EQ(TextsOf(doc), c.texts);
    EXPECT_EQ(doc.Player.PlayerKind, c.playerKind);
    EXPECT_EQ(doc.Player.FullScreen, c.fullScreen);
    EXPECT_EQ(doc.InfoDisabled, c.infoDisabled);
    EXPECT_EQ(doc.Player.Selected, c.selected);
    EXPECT_EQ(view.lines, Range(1, 16));
    EXPECT_EQ(view.playerShown, 1);
    EXPECT_EQ(doc.FileChosen, 1);
    EXPECT_EQ(doc.DescriptorPath, QString::fromStdString(dir / "in.ini"));

    // Save goes back into the opened file.
    WriteBytes(dir / "in.ini", "overwritten");
    doc.Save();
    EXPECT_EQ(view.stored, 1);
    EXPECT_EQ(ReadBytes(dir / "in.ini"), c.saved);
}

// Kind 3, full screen 0, info disabled 1 and disc line "2 of 3", whose two numbers land in the
// slot texts 2 and 3.
const std::string kComplete = Descriptor("3", "0", "1", "2 of 3");

// Kind 3 selects Other, while 0, 1 and 2 select Mediaplayer. Lines missing at the end read as
// empty texts and 0, saved as "0" and " of ". "3of5" leaves 3 in the first disc slot and the
// second empty, saved as "3 of ". A bare LF is no line break, so "a\nb\nc\n" is all one title
// line.
INSTANTIATE_TEST_SUITE_P(
    Files, DocumentOpen,
    ::testing::Values(
        OpenCase{"Complete", kComplete,
                 "Title|Video\\v.avi|Covers\\front.jpg|Covers\\back.gif|thumb.jpg|player.exe|Codec\\setup.exe|"
                 "1:30:00|English|128 kbit/s|Director X|2|3|info.txt|",
                 3, 0, 1, PlayerOption::Other, kComplete},
        OpenCase{"KindTwoIsMediaplayer", Descriptor("2", "1"),
                 "Title|Video\\v.avi|Covers\\front.jpg|Covers\\back.gif|thumb.jpg|player.exe|Codec\\setup.exe|"
                 "1:30:00|English|128 kbit/s|Director X|2|3|info.txt|",
                 2, 1, 0, PlayerOption::Mediaplayer, Descriptor("2", "1")},
        OpenCase{"SevenLines", Lines({"T", "V", "F", "B", "Th", "P", "C"}), "T|V|F|B|Th|P|C||||||||", 0, 0, 0,
                 PlayerOption::Mediaplayer,
                 Lines({"T", "V", "F", "B", "Th", "P", "C", "0", "0", "0", "", "", "", "", " of ", ""})},
        OpenCase{"DiscLineWithoutOf", Descriptor("1", "1", "0", "3of5"),
                 "Title|Video\\v.avi|Covers\\front.jpg|Covers\\back.gif|thumb.jpg|player.exe|Codec\\setup.exe|"
                 "1:30:00|English|128 kbit/s|Director X|3||info.txt|",
                 1, 1, 0, PlayerOption::Mediaplayer, Descriptor("1", "1", "0", "3 of ")},
        OpenCase{"LfOnlyIsOneLine", "a\nb\nc\n", "a\nb\nc\n||||||||||||||", 0, 0, 0, PlayerOption::Mediaplayer,
                 Lines({"a\nb\nc\n", "", "", "", "", "", "", "0", "0", "0", "", "", "", "", " of ", ""})}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(EditorDocument, EachLineIsInBeforeItIsShownAndNotBefore) {
    TempDir dir;
    WriteBytes(dir / "in.ini", kComplete);
    EditorDocument doc;
    RecordingView view(doc);
    doc.Open(QString::fromStdString(dir / "in.ini"));
    ASSERT_EQ(view.lines.size(), 16u);
    EXPECT_EQ(view.titleWhenShown[0], "Title");
    EXPECT_EQ(view.directorWhenShown[12], "");  // shown line 13: line 14 not read yet
    EXPECT_EQ(view.directorWhenShown[13], "Director X");
}

// ------------------------------------------------------- failures part-way

struct FailCase {
    const char* name;
    std::string file;
    // The code the thrown EInOutError must carry.
    int code;
    int linesShown;  // lines 1..n were read and shown
    int playerKind;  // the integer of a failing line keeps its value
};

std::ostream& operator<<(std::ostream& os, const FailCase& c) { return os << c.name; }

class DocumentOpenFailure : public ::testing::TestWithParam<FailCase> {};

TEST_P(DocumentOpenFailure, KeepsWhatWasReadAndLeavesTheRest) {
    const FailCase& c = GetParam();
    TempDir dir;
    // The Missing case writes nothing, so Open finds no file.
    if (!c.file.empty()) WriteBytes(dir / "in.ini", c.file);
    EditorDocument doc;
    RecordingView view(doc);
    try {
        doc.Open(QString::fromStdString(dir / "in.ini"));
        FAIL() << "no failure";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), c.code);
    }
    EXPECT_EQ(view.lines, Range(1, c.linesShown));
    EXPECT_EQ(view.playerShown, 0);
    // Only a name that names no file stays the target of Save.
    const bool missing = c.code == ioerr::FileNotFound;
    EXPECT_EQ(doc.FileChosen, missing ? 1 : 0);
    EXPECT_EQ(doc.DescriptorPath, missing ? QString::fromStdString(dir / "in.ini") : QString());
    EXPECT_EQ(doc.Player.Selected, PlayerOption::Mediaplayer);
    EXPECT_EQ(doc.Player.PlayerKind, c.playerKind);
    EXPECT_EQ(doc.Player.FullScreen, 1);
    EXPECT_EQ(doc.InfoDisabled, 0);
    // Lines 1 to 7 hold the file's texts once read; the later ones the fresh texts.
    const bool read = c.linesShown >= 7;
    EXPECT_EQ(TextsOf(doc), read ? "Title|Video\\v.avi|Covers\\front.jpg|Covers\\back.gif|thumb.jpg|player.exe|"
                                   "Codec\\setup.exe|||Select Bitrate||1|1||"
                                 : "Moviename|Video\\movie.avi|||||Codec\\Kelpa311alpha.exe|||Select Bitrate||1|1||");
}

INSTANTIATE_TEST_SUITE_P(Files, DocumentOpenFailure,
                         ::testing::Values(FailCase{"BadKind", Descriptor("three", "0", "1"), 106, 7, 1},
                                           FailCase{"BadFullScreen", Descriptor("3", "1.5", "1"), 106, 8, 3},
                                           FailCase{"Missing", "", ioerr::FileNotFound, 0, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(EditorDocument, AFailedOpenLeavesTheEarlierFileTheTargetOfSave) {
    TempDir dir;
    const std::string good = Descriptor("1", "1");
    const std::string bad = "Other" + Descriptor("1", "one").substr(5);  // another title, line 9 no number
    WriteBytes(dir / "good.ini", good);
    WriteBytes(dir / "bad.ini", bad);
    EditorDocument doc;
    doc.Open(QString::fromStdString(dir / "good.ini"));
    EXPECT_THROW(doc.Open(QString::fromStdString(dir / "bad.ini")), EInOutError);
    EXPECT_EQ(doc.DescriptorPath, QString::fromStdString(dir / "good.ini"));
    EXPECT_EQ(doc.FileChosen, 1);
    doc.Save();
    EXPECT_EQ(ReadBytes(dir / "bad.ini"), bad);
    // What was read before the failure stays in the document.
    EXPECT_EQ(ReadBytes(dir / "good.ini"), "Other" + good.substr(5));
}

// ------------------------------------------------------------------ save

TEST(EditorDocument, SaveTakesTheViewsTextsAndKeepsTheBytesOfTheRest) {
    TempDir dir;
    // A Windows-1252 title and a UTF-8 language line.
    const std::string file = Lines({"Caf\xE9", "", "", "", "", "", "C", "1", "1", "0", "",
                                    "Fran\xC3\xA7"
                                    "ais",
                                    "", "", "1 of 1", ""});
    WriteBytes(dir / "in.ini", file);
    EditorDocument doc;
    RecordingView view(doc);
    doc.Open(QString::fromStdString(dir / "in.ini"));
    view.typed = {{{2}, "Zoë"}, {{15, 1}, "4"}};
    doc.Save();
    const std::string saved = ReadBytes(dir / "in.ini");
    EXPECT_EQ(LineOf(saved, 1), "Caf\xE9");
    EXPECT_EQ(LineOf(saved, 2), "Zo\xEB");
    EXPECT_EQ(LineOf(saved, 12), "Fran\xC3\xA7"
                                 "ais");
    EXPECT_EQ(LineOf(saved, 15), "1 of 4");
}

TEST(EditorDocument, SaveWritesThePlayerValuesAndLineTen) {
    TempDir dir;
    EditorDocument doc;
    doc.ChooseFile(QString::fromStdString(dir / "out.ini"));
    doc.Player.PlayerKind = 3;
    doc.Player.FullScreen = 0;
    doc.InfoDisabled = 1;
    doc.Save();
    const std::string saved = ReadBytes(dir / "out.ini");
    EXPECT_EQ(LineOf(saved, 8), "3");
    EXPECT_EQ(LineOf(saved, 9), "0");
    EXPECT_EQ(LineOf(saved, 10), "1");
}

}  // namespace
}  // namespace rvt::editor::test
