// Open, save as, save: the line-by-line filling, the player settings after
// an open, failures part-way, cancelled dialogs, encodings and round trips.
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QFile>
#include <algorithm>
#include <filesystem>
#include <set>
#include <csignal>
#include <sys/resource.h>

#include "EditorFixture.h"
#include "descriptor/MovieDescriptor.h"
#include "descriptor/TextCodec.h"

namespace rvt::editor::test {
namespace {

using platform::BoxKind;

// ------------------------------------------------------- player settings

struct PlayerStep {
    enum Kind { OpenFile, ClickMediaplayer, ClickOther, ClickBox2 } kind;
    const char* playerKind = "";
    const char* fullScreen = "";
};

struct PlayerCase {
    const char* name;
    std::vector<PlayerStep> steps;
    PlayerOption selected;
    BoxState box1, box2;
    bool pathEnabled;
    int playerKind, fullScreen;
};

// Prints only the name, so a failing parameter is reported by its case name.
std::ostream& operator<<(std::ostream& os, const PlayerCase& c) { return os << c.name; }

PlayerStep OpenKind(const char* kind, const char* full) { return {PlayerStep::OpenFile, kind, full}; }
constexpr PlayerStep kMediaplayer{PlayerStep::ClickMediaplayer};
constexpr PlayerStep kOther{PlayerStep::ClickOther};
constexpr PlayerStep kBox2{PlayerStep::ClickBox2};
using enum PlayerOption;

// Each instance runs one PlayerCase on a fresh editor from EditorTest.
class PlayerSettingsTest : public EditorTest, public ::testing::WithParamInterface<PlayerCase> {};

TEST_P(PlayerSettingsTest, ControlsAndSavedLinesFollowTheRules) {
    const PlayerCase& c = GetParam();
    // Numbers the opened files p0, p1, …, so a case that opens twice uses two distinct files.
    int n = 0;
    for (const PlayerStep& s : c.steps) {
        switch (s.kind) {
        case PlayerStep::OpenFile: Open(Descriptor(s.playerKind, s.fullScreen), "p" + std::to_string(n++)); break;
        // Clicks are real mouse events, so an option or box that is disabled ignores them;
        // DisabledOptionsIgnoreClicks and FreshMediaplayerClickChangesNothing depend on that.
        case PlayerStep::ClickMediaplayer: QTest::mouseClick(f1().RadioButton2, Qt::LeftButton); break;
        case PlayerStep::ClickOther: QTest::mouseClick(f1().RadioButton3, Qt::LeftButton); break;
        case PlayerStep::ClickBox2: QTest::mouseClick(f1().CheckBox2, Qt::LeftButton); break;
        }
    }
    // No step sequence may raise a message box, whether it comes from opening or from clicking.
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(f1().RadioButton1->isChecked(), c.selected == MicroDVD);
    EXPECT_EQ(f1().RadioButton2->isChecked(), c.selected == Mediaplayer);
    EXPECT_EQ(f1().RadioButton3->isChecked(), c.selected == Other);
    // The extra parentheses keep the commas of the brace list from splitting the macro's
    // arguments.
    EXPECT_EQ((BoxState{f1().CheckBox1->isEnabled(), f1().CheckBox1->isChecked()}), c.box1);
    EXPECT_EQ((BoxState{f1().CheckBox2->isEnabled(), f1().CheckBox2->isChecked()}), c.box2);
    // The path field and its browse button must be enabled together, so both are checked against
    // the one flag.
    EXPECT_EQ(f1().Edit6->isEnabled(), c.pathEnabled);
    EXPECT_EQ(f1().BitBtn11->isEnabled(), c.pathEnabled);
    EXPECT_EQ(doc().Player.PlayerKind, c.playerKind);
    EXPECT_EQ(doc().Player.FullScreen, c.fullScreen);

    const std::string saved = SaveAs();
    EXPECT_EQ(LineOf(saved, 8), std::to_string(c.playerKind));
    EXPECT_EQ(LineOf(saved, 9), std::to_string(c.fullScreen));
    // The "Path:" field keeps and saves its text, enabled or not.
    const bool opened =
        std::any_of(c.steps.begin(), c.steps.end(), [](const PlayerStep& s) { return s.kind == PlayerStep::OpenFile; });
    EXPECT_EQ(LineOf(saved, 6), opened ? "player.exe" : "");
}

// Fields are name, steps, option, box1, box2, path enabled, kind and full screen. For example,
// FullScreenFiveBecomesOne opens kind 3 with 0, clicks Mediaplayer, then opens kind 1 with 5. A
// click on box2 then leaves it checked and saves 1, not 5. OtherKindLeavesOptions shows that kind
// 7 keeps Other applied and is saved back as 7.
INSTANTIATE_TEST_SUITE_P(
    Transitions, PlayerSettingsTest,
    ::testing::Values(
        PlayerCase{"Fresh", {}, Mediaplayer, {false, true}, {false, true}, false, 1, 1},
        PlayerCase{"FreshMediaplayerClickChangesNothing",
                   {kMediaplayer},
                   Mediaplayer,
                   {false, true},
                   {false, true},
                   false,
                   1,
                   1},
        PlayerCase{"DisabledOptionsIgnoreClicks", {kOther}, Mediaplayer, {false, true}, {false, true}, false, 1, 1},
        PlayerCase{"OpenOther", {OpenKind("3", "1")}, Other, {false, true}, {false, true}, true, 3, 1},
        PlayerCase{"OtherThenMediaplayer",
                   {OpenKind("3", "1"), kMediaplayer},
                   Mediaplayer,
                   {false, false},
                   {true, false},
                   false,
                   1,
                   0},
        PlayerCase{"Box2ClickChecks",
                   {OpenKind("3", "1"), kMediaplayer, kBox2},
                   Mediaplayer,
                   {false, false},
                   {true, true},
                   false,
                   1,
                   1},
        PlayerCase{"Box2SecondClickUnchecks",
                   {OpenKind("3", "1"), kMediaplayer, kBox2, kBox2},
                   Mediaplayer,
                   {false, false},
                   {true, false},
                   false,
                   1,
                   0},
        PlayerCase{"FullScreenFiveBecomesOne",
                   {OpenKind("3", "0"), kMediaplayer, OpenKind("1", "5"), kBox2},
                   Mediaplayer,
                   {false, false},
                   {true, true},
                   false,
                   1,
                   1},
        PlayerCase{"OtherThenKindOneKeepsFullScreen",
                   {OpenKind("3", "1"), OpenKind("1", "0")},
                   Mediaplayer,
                   {false, false},
                   {true, false},
                   false,
                   1,
                   0},
        PlayerCase{"OtherThenKindOneChecked",
                   {OpenKind("3", "0"), OpenKind("1", "1")},
                   Mediaplayer,
                   {false, false},
                   {true, true},
                   false,
                   1,
                   1},
        PlayerCase{"KindTwoIsMediaplayerAndSavedAsTwo",
                   {OpenKind("3", "1"), OpenKind("2", "1")},
                   Mediaplayer,
                   {false, false},
                   {true, true},
                   false,
                   2,
                   1},
        PlayerCase{"FreshKindOneShowsFullScreenOnDisabledBox",
                   {OpenKind("1", "0")},
                   Mediaplayer,
                   {false, true},
                   {false, false},
                   false,
                   1,
                   0},
        PlayerCase{"OtherKindLeavesOptions",
                   {OpenKind("3", "1"), OpenKind("7", "0")},
                   Other,
                   {false, true},
                   {false, true},
                   true,
                   7,
                   0}),
    [](const auto& p) { return std::string(p.param.name); });

// ------------------------------------------------------------------ open

TEST_F(EditorTest, OpenFillsEveryControlAndSaveWritesTheSameBytes) {
    const std::string file = Descriptor("3", "0", "1", "2 of 3");
    Open(file);
    EXPECT_TRUE(dialogs.boxes.empty());
    // The first recorded dialog is the open dialog. Its filter holds description|pattern pairs,
    // and it is asked for filter index 2.
    const auto& shown = dialogs.fileDialogs.at(0);
    EXPECT_FALSE(shown.save);
    EXPECT_EQ(shown.options.filter, QStringLiteral("ini|*.ini|all|*.*"));
    EXPECT_EQ(shown.options.filterIndex, 2);
    EXPECT_EQ(doc().FileChosen, 1);
    EXPECT_EQ(doc().DescriptorPath, QString::fromStdString(dir / "in.ini"));

    // Each pair is a field's shown text and the Descriptor text it must hold. ComboBox1 and
    // ComboBox3 receive the two numbers split out of "2 of 3".
    const std::pair<QString, const char*> fields[] = {
        {f1().Edit1->text(), "Title"},
        {f1().Edit2->text(), "Video\\v.avi"},
        {f1().Edit3->text(), "Covers\\front.jpg"},
        {f1().Edit4->text(), "Covers\\back.gif"},
        {f1().Edit5->text(), "thumb.jpg"},
        {f1().Edit6->text(), "player.exe"},
        {f1().Edit7->text(), "Codec\\setup.exe"},
        {f3().Edit1->text(), "1:30:00"},
        {f3().Edit2->text(), "English"},
        {f3().ComboBox2->currentText(), "128 kbit/s"},
        {f3().Edit3->text(), "Director X"},
        {f3().ComboBox1->currentText(), "2"},
        {f3().ComboBox3->currentText(), "3"},
        {f3().Edit4->text(), "info.txt"},
    };
    // The expected strings are plain ASCII bytes, so a Latin-1 decode turns them into the same
    // QString.
    for (const auto& [text, expected] : fields) EXPECT_EQ(text, QString::fromLatin1(expected));
    EXPECT_TRUE(f3().CheckBox1->isChecked());
    // Every field shows the start of its text: a field scrolls to its cursor.
    for (const auto* window : {static_cast<QWidget*>(&f1()), static_cast<QWidget*>(&f3())}) {
        for (const QLineEdit* e : window->findChildren<QLineEdit*>()) {
            EXPECT_EQ(e->cursorPosition(), 0)
                << e->parent()->objectName().toStdString() << " " << e->objectName().toStdString();
        }
    }
    EXPECT_EQ(doc().InfoDisabled, 1);

    // Save goes back into the opened file, without a dialog.
    WriteBytes(dir / "in.ini", "overwritten");
    f1().BitBtn3->click();
    EXPECT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(ReadBytes(dir / "in.ini"), file);
}

TEST_F(EditorTest, LineTenChecksTheBoxWhenTheLauncherWouldReadOne) {
    // Each pair is a line-10 text and whether the box comes out checked. Every text not counted as
    // 1 unchecks it, and Save normalises the line to "1" or "0".
    const std::pair<const char*, bool> cases[] = {
        {"1", true},  {"01", true}, {"+1", true}, {" 1", true},   {"$1", true},   {"1 x", true},
        {"0", false}, {"", false},  {"2", false}, {"abc", false}, {"1.0", false}, {"-1", false},
    };
    for (const auto& [line, on] : cases) {
        SCOPED_TRACE(line);
        // Each Open replaces the previous document, so the cases run on one editor.
        Open(Descriptor("1", "1", line));
        EXPECT_TRUE(dialogs.boxes.empty());
        EXPECT_EQ(f3().CheckBox1->isChecked(), on);
        EXPECT_EQ(doc().InfoDisabled, on ? 1 : 0);
        const std::string saved = SaveAs();
        EXPECT_EQ(LineOf(saved, 10), on ? "1" : "0");
        // A blank line 10 shifts nothing.
        EXPECT_EQ(LineOf(saved, 11), "1:30:00");
    }
}

TEST_F(EditorTest, LineFifteenKeepsNumberAndCountAroundOf) {
    // Each tuple is the line-15 text, the expected number and count shown, and the line-15 text
    // saved. For example, "3of5" has no " of ", so the number shows "3", the count stays empty and
    // Save writes "3 of ". An empty line saves " of ".
    const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
        {"3 of 5", "3", "5", "3 of 5"}, {"10 of 12", "10", "12", "10 of 12"},
        {"9 of 2", "9", "2", "9 of 2"},  // no check while filling
        {"3of5", "3", "", "3 of "},     {"", "", "", " of "},
    };
    for (const auto& [line, number, count, written] : cases) {
        SCOPED_TRACE(line);
        Open(Descriptor("1", "1", "0", line));
        EXPECT_EQ(f3().ComboBox1->currentText(), QString::fromLatin1(number));
        EXPECT_EQ(f3().ComboBox3->currentText(), QString::fromLatin1(count));
        EXPECT_EQ(LineOf(SaveAs(), 15), written);
    }
    // Boxes accumulate across the loop, so one check after it covers all five opens.
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(EditorTest, OpenShorterFileCompletesWithEmptyAndZeroValues) {
    Open(Lines({"T", "V", "F", "B", "Th", "P", "C"}));
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(f1().Edit7->text(), QStringLiteral("C"));
    // The missing numeric lines become 0 rather than raising the numeric-input error.
    EXPECT_EQ(doc().Player.PlayerKind, 0);
    EXPECT_EQ(doc().Player.FullScreen, 0);
    EXPECT_EQ(f3().ComboBox2->currentText(), QString());
    // Kind 0: options untouched.
    EXPECT_TRUE(f1().RadioButton2->isChecked());
    // The save still has 16 lines: the seven given, "0" for kind, full screen and the info flag,
    // empty texts, " of " for the empty disc fields, and an empty last line.
    EXPECT_EQ(SaveAs(), Lines({"T", "V", "F", "B", "Th", "P", "C", "0", "0", "0", "", "", "", "", " of ", ""}));
}

// One unreadable numeric line and the Player values expected to remain after the read stops there.
struct FailCase {
    const char* name;
    const char* line8;
    const char* line9;
    int playerKind, fullScreen;  // after the failure
};

std::ostream& operator<<(std::ostream& os, const FailCase& c) { return os << c.name; }

class OpenFailureTest : public EditorTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(OpenFailureTest, StopsAtTheFailingLineAndKeepsWhatWasFilled) {
    const FailCase& c = GetParam();
    Open(Descriptor(c.line8, c.line9, "1", "7 of 9"));
    // ASSERT ends the test before boxes[0] is read if the count is wrong.
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Exception);
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Invalid numeric input."));
    EXPECT_EQ(dialogs.boxes[0].parent, &f1());
    // Lines before the failure are in, the failing integer and all after it are not.
    EXPECT_EQ(f1().Edit1->text(), QStringLiteral("Title"));
    EXPECT_EQ(f1().Edit7->text(), QStringLiteral("Codec\\setup.exe"));
    EXPECT_EQ(doc().Player.PlayerKind, c.playerKind);
    EXPECT_EQ(doc().Player.FullScreen, c.fullScreen);
    EXPECT_FALSE(f3().CheckBox1->isChecked());
    EXPECT_EQ(f3().Edit1->text(), QString());
    EXPECT_EQ(f3().ComboBox1->currentText(), QStringLiteral("1"));
    // The player settings were not shown for the partial read.
    EXPECT_TRUE(f1().RadioButton2->isChecked());
    EXPECT_FALSE(f1().Edit6->isEnabled());
    // The file that failed is not the target of Save: with no file chosen
    // before, Save asks for a name (cancelled here), and Enter in a field too.
    EXPECT_EQ(doc().FileChosen, 0);
    EXPECT_TRUE(doc().DescriptorPath.isEmpty());
    f1().BitBtn3->click();
    QTest::keyClick(f1().Edit1, Qt::Key_Return);
    // The dialogs are the open dialog, then a save dialog for the button and one for Enter. No
    // answers are queued, so both save dialogs are cancelled.
    ASSERT_EQ(dialogs.fileDialogs.size(), 3u);
    EXPECT_TRUE(dialogs.fileDialogs[1].save && dialogs.fileDialogs[2].save);
    // Neither cancelled save touched the file that failed to read.
    EXPECT_EQ(ReadBytes(dir / "in.ini"), Descriptor(c.line8, c.line9, "1", "7 of 9"));
}

// Both cases fail on a numeric line: "three" for the kind, and "1.5" for full screen, which is not
// an integer.
INSTANTIATE_TEST_SUITE_P(Lines, OpenFailureTest,
                         ::testing::Values(FailCase{"BadKind", "three", "0", 1, 1},
                                           FailCase{"BadFullScreen", "3", "1.5", 3, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(EditorTest, OpenOfAMissingFileReportsItAndALaterSaveCreatesIt) {
    // The open dialog consumes this answer. No answer is left for any later dialog.
    dialogs.fileAnswers.push_back(QString::fromStdString(dir / "new.ini"));
    f1().BitBtn4->click();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("File not found."));
    // After "File not found." the fields keep their fresh values.
    EXPECT_EQ(f1().Edit1->text(), QStringLiteral("Moviename"));
    f1().BitBtn3->click();
    // Save creates new.ini without a second answer, so the name from the failed open stays the
    // save target.
    EXPECT_EQ(ReadBytes(dir / "new.ini"), kFreshFile);
}

// The dialogs recorded are [0] open cancelled, [1] save as first.ini, [2] save as cancelled and
// [3] open cancelled.
TEST_F(EditorTest, CancelledDialogsKeepTheChosenName) {
    f1().BitBtn4->click();  // open cancelled
    EXPECT_EQ(doc().FileChosen, 0);
    EXPECT_EQ(f1().Edit1->text(), QStringLiteral("Moviename"));

    SaveAs("first.ini");
    f1().BitBtn5->click();  // save as cancelled: the earlier name stays
    f1().BitBtn4->click();  // open cancelled
    EXPECT_EQ(doc().DescriptorPath, QString::fromStdString(dir / "first.ini"));
    // Removing the file and then pressing Save shows that the target is still first.ini: the file
    // comes back with the fresh content.
    std::filesystem::remove(dir / "first.ini");
    f1().BitBtn3->click();
    EXPECT_EQ(ReadBytes(dir / "first.ini"), kFreshFile);
    // The save dialog proposes the name last chosen in it; the open dialog
    // has its own.
    EXPECT_EQ(dialogs.fileDialogs[2].options.fileName, QString::fromStdString(dir / "first.ini"));
    EXPECT_TRUE(dialogs.fileDialogs[3].options.fileName.isEmpty());
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(EditorTest, SaveOverwritesAnExistingFileWithoutAsking) {
    // The existing file differs in both content and length, and Save As replaces it without a
    // confirmation box.
    WriteBytes(dir / "old.ini", "something else entirely\r\n");
    EXPECT_EQ(SaveAs("old.ini"), kFreshFile);
    EXPECT_TRUE(dialogs.boxes.empty());
}

// The save must go to keep.ini, since it was just opened. The edited title makes the new content
// differ from the file on disk.
TEST_F(EditorTest, FailedSaveReportsAndKeepsTheEarlierFile) {
    WriteBytes(dir / "keep.ini", Descriptor("1", "1"));
    Open(Descriptor("1", "1"), "keep.ini");
    f1().Edit1->setText(QStringLiteral("A new title"));

    // Writes beyond a few bytes fail (as on a full disk); the old file must survive.
    rlimit saved{};
    // The old limit is kept so it can be restored right after the click.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignoring it
    // turns the oversized write into a failed write call instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    // 16 bytes is less than one descriptor, so the save fails part-way.
    tiny.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    f1().BitBtn3->click();
    // Limit and handler are restored before any ASSERT below can return early, so later writes in
    // the process are not capped.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    // ExceptionBoxes counts only exception boxes.
    ASSERT_EQ(ExceptionBoxes(), 1);
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith(QStringLiteral("I/O error"))) << dialogs.boxes[0].text.toStdString();
    EXPECT_EQ(ReadBytes(dir / "keep.ini"), Descriptor("1", "1"));
    // Only keep.ini may remain: no partial or temporary file is left next to it.
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) {
        EXPECT_EQ(e.path().filename(), "keep.ini") << "left behind";
    }

    // Into a folder that does not exist: the path error.
    SaveAs("missing/x.ini");
    ASSERT_EQ(ExceptionBoxes(), 2);
    EXPECT_EQ(dialogs.boxes[1].text, QStringLiteral("Path not found."));
}

// -------------------------------------------------------------- encoding

TEST_F(EditorTest, UneditedTextsAreSavedWithTheirOriginalBytes) {
    // Windows-1252 with the five undefined bytes, and a UTF-8 line.
    const std::string file = Lines({"Caf\xE9 \x80", "\x81\x8D\x8F\x90\x9D", "", "", "", "", "C", "1", "1", "0", "",
                                    "Fran\xC3\xA7"
                                    "ais",
                                    "", "", "1 of 1", ""});
    Open(file);
    EXPECT_EQ(f1().Edit1->text(), QString::fromUtf8("Café €"));
    EXPECT_EQ(f3().Edit2->text(), QString::fromUtf8("Français"));
    // Nothing was edited, so every line, including the undefined bytes, must come back byte for
    // byte.
    EXPECT_EQ(SaveAs(), file);
}

TEST_F(EditorTest, LongLinesAndControlBytesSurviveOpenAndSave) {
    // The explicit length keeps the NUL and the four bytes after it; the const char* constructor
    // would stop at the NUL.
    const std::string longLine(40000, 'x');
    const std::string file = Lines({longLine, "a\tb\nc", std::string("nul\0byte", 8), "", "", "", "", "1", "1", "0", "",
                                    "", longLine, "", "1 of 1", ""});
    Open(file);
    // All 40000 characters reach the field, with no cut at a field length limit.
    EXPECT_EQ(f1().Edit1->text().size(), 40000);
    EXPECT_EQ(SaveAs(), file);
}

TEST_F(EditorTest, EditedTextsAreWindows1252WhenEverythingFitsElseUtf8) {
    Open(Lines({"Caf\xE9", "", "", "", "", "", "", "1", "1", "0", "", "", "", "", "1 of 1", ""}));
    // "Zoë" fits in Windows-1252, so the first save writes it as the single byte EB.
    TypeInto(f1().Edit2, QString::fromUtf8("Zoë"));
    std::string saved = SaveAs();
    EXPECT_EQ(LineOf(saved, 1), "Caf\xE9");
    EXPECT_EQ(LineOf(saved, 2), "Zo\xEB");

    // The new director does not fit in Windows-1252.
    TypeInto(f3().Edit3, QString::fromUtf8("黒澤"));
    saved = SaveAs();
    EXPECT_EQ(LineOf(saved, 1), "Caf\xE9");  // still unedited
    EXPECT_EQ(LineOf(saved, 2), "Zo\xC3\xAB");
    EXPECT_EQ(LineOf(saved, 14), "\xE9\xBB\x92\xE6\xBE\xA4");
}

TEST_F(EditorTest, CarriageReturnsNeverEnterAField) {
    // The paste goes through the clipboard, as a user's would, so the field's own input path drops
    // the CR.
    QGuiApplication::clipboard()->setText(QStringLiteral("two\rlines"));
    f1().Edit1->selectAll();
    f1().Edit1->paste();
    EXPECT_EQ(f1().Edit1->text(), QStringLiteral("twolines"));
    const std::string saved = SaveAs();
    EXPECT_EQ(LineOf(saved, 1), "twolines");
    EXPECT_EQ(LineOf(saved, 2), "Video\\movie.avi");
}

// ------------------------------------------------------------ file names

// The regular files below `top`, by their bytes relative to it.
std::set<std::string> FilesBelow(const std::filesystem::path& top) {
    // Paths are relative to `top`, so they compare with the names the cases wrote.
    std::set<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(top))
        if (e.is_regular_file()) files.insert(e.path().lexically_relative(top).string());
    return files;
}

// Decodes raw file-name bytes with QFile::decodeName, the text a file dialog gets for that name.
QString Shown(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

struct NameCase {
    const char* name;
    // Raw bytes, possibly not UTF-8, joined onto the scratch folder.
    std::string file;  // below the scratch folder
    bool commandLine;  // else the open dialog
};

std::ostream& operator<<(std::ostream& os, const NameCase& c) { return os << c.name; }

class FileNameTest : public EditorTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FileNameTest, OpenAndSaveTheVeryFileTheAuthorChose) {
    const NameCase& c = GetParam();
    // The file is created under its raw byte name.
    WriteBytes(dir / c.file, Descriptor("1", "0"));
    if (c.commandLine) {
        // The command-line path passes the raw bytes. The dialog path passes only the decoded
        // text.
        program->OpenLocalFile(dir / c.file);
    } else {
        dialogs.fileAnswers.push_back(Shown(dir / c.file));
        f1().BitBtn4->click();
    }
    // The message after << is evaluated only when the assertion fails, and then boxes[0] exists.
    ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.boxes[0].text.toStdString();
    EXPECT_EQ(f1().Edit1->text(), QStringLiteral("Title"));
    TypeInto(f1().Edit1, QStringLiteral("Edited"));
    f1().BitBtn3->click();
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(LineOf(ReadBytes(dir / c.file), 1), "Edited");
    // Exactly one file exists, so Save wrote back to the same byte name rather than to a
    // re-encoded one.
    EXPECT_EQ(FilesBelow(dir.path), std::set<std::string>{c.file});
}

// The last case's name is 251 characters plus ".ini", 255 bytes in all.
INSTANTIATE_TEST_SUITE_P(
    Names, FileNameTest,
    ::testing::Values(NameCase{"Latin1ByDialog", "caf\xe9.ini", false},
                      NameCase{"Latin1ByCommandLine", "caf\xe9.ini", true},
                      NameCase{"Latin1FolderByDialog", "D\xfcsseldorf/rvt.ini", false},
                      NameCase{"Latin1FolderByCommandLine", "D\xfcsseldorf/rvt.ini", true},
                      NameCase{"NearTheLengthLimitByDialog", std::string(251, 'n') + ".ini", false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(EditorTest, SaveAsIntoAFolderWhoseNameIsNotUtf8) {
    // The folder name holds byte FC, which is not valid UTF-8 here.
    std::filesystem::create_directory(dir.path / "D\xfcsseldorf");
    dialogs.fileAnswers.push_back(Shown(dir / "D\xfcsseldorf/new.ini"));
    f1().BitBtn5->click();
    EXPECT_TRUE(dialogs.boxes.empty());
    // The new file lands inside the raw-byte folder. No second, differently encoded folder is
    // created.
    EXPECT_EQ(FilesBelow(dir.path), std::set<std::string>{"D\xfcsseldorf/new.ini"});
    EXPECT_EQ(ReadBytes(dir / "D\xfcsseldorf/new.ini"), kFreshFile);
}

TEST_F(EditorTest, ANameShownAlikeForTwoFilesIsRefusedWithAMessage) {
    WriteBytes(dir / "caf\xe9.ini", Descriptor("1", "0"));
    WriteBytes(dir / "caf\xe8.ini", Descriptor("3", "1"));
    // Each name differs from the other by one byte, and neither is valid UTF-8.
    const QString shown = Shown(dir / "caf\xe9.ini");
    // The test relies on the two names decoding to the same text. The ASSERT stops it early if
    // they do not.
    ASSERT_EQ(shown, Shown(dir / "caf\xe8.ini"));
    const QString expected = shown + QStringLiteral("\nSeveral files here have this name as it is shown: their names are "
                                                    "not UTF-8. Rename the file, or give its name to the editor on the "
                                                    "command line.");
    dialogs.fileAnswers.push_back(shown);
    f1().BitBtn4->click();  // open
    dialogs.fileAnswers.push_back(shown);
    f1().BitBtn5->click();  // save as
    // Open and Save As both refuse the ambiguous name with the same message.
    ASSERT_EQ(ExceptionBoxes(), 2);
    EXPECT_EQ(dialogs.boxes[0].text, expected);
    EXPECT_EQ(dialogs.boxes[1].text, expected);
    // Neither refusal changed the document, the chosen-file state or either file on disk.
    EXPECT_EQ(f1().Edit1->text(), QStringLiteral("Moviename"));
    EXPECT_EQ(doc().FileChosen, 0);
    EXPECT_EQ(ReadBytes(dir / "caf\xe9.ini"), Descriptor("1", "0"));
    EXPECT_EQ(ReadBytes(dir / "caf\xe8.ini"), Descriptor("3", "1"));
    EXPECT_EQ(FilesBelow(dir.path).size(), 2u);
}

// ------------------------------------------------------------ round trip

struct RoundTripCase {
    // Texts typed as title and director, whether Other is set up first by opening kind 3, and the
    // info flag wanted.
    const char* name;
    const char* title;
    const char* director;
    bool openOther;
    bool infoDisabled;
};

std::ostream& operator<<(std::ostream& os, const RoundTripCase& c) { return os << c.name; }

class RoundTripTest : public EditorTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTripTest, TheLauncherReadsTheValuesEntered) {
    const RoundTripCase& c = GetParam();
    if (c.openOther) {
        Open(Descriptor("3", "1"));
        // end(false) moves the cursor to the end without selecting, so the typed "2" is appended
        // to the opened path.
        f1().Edit6->end(false);
        QTest::keyClicks(f1().Edit6, QStringLiteral("2"));  // "player.exe2"
    }
    TypeInto(f1().Edit1, QString::fromUtf8(c.title));
    TypeInto(f1().Edit3, QStringLiteral("Covers\\front.jpg"));
    TypeInto(f3().Edit1, QStringLiteral("1:42:00"));
    TypeInto(f3().Edit2, QStringLiteral("Deutsch"));
    TypeInto(f3().Edit3, QString::fromUtf8(c.director));
    TypeInto(f3().Edit4, QStringLiteral("info.txt"));
    TypeInto(f3().ComboBox3->lineEdit(), QStringLiteral("4"));
    TypeInto(f3().ComboBox1->lineEdit(), QStringLiteral("2"));
    // Index 5 of the bitrate list must save the text checked at AudioBitrate below.
    f3().ComboBox2->setCurrentIndex(5);
    // Clicks only when the box state differs from the wanted one, because each click toggles it.
    if (c.infoDisabled != f3().CheckBox1->isChecked()) QTest::mouseClick(f3().CheckBox1, Qt::LeftButton);
    SaveAs("rt.ini");
    EXPECT_TRUE(dialogs.boxes.empty());

    // The saved file is read back with the descriptor loader, not with the editor.
    TMovieDescriptor d;
    LoadMovieDescriptor(d, dir / "rt.ini");
    EXPECT_EQ(DecodeForDisplay(d.Title), c.title);
    // The video path is typed in no case, so it is the opened "v.avi" or the fresh "movie.avi".
    EXPECT_EQ(d.VideoFile, c.openOther ? "Video\\v.avi" : "Video\\movie.avi");
    EXPECT_EQ(d.FrontCover, "Covers\\front.jpg");
    EXPECT_EQ(d.PlayerPath, c.openOther ? "player.exe2" : "");
    // Other stays applied after editing, so kind 3 is saved; without an open the fresh kind 1 is.
    EXPECT_EQ(d.PlayerKind, c.openOther ? 3 : 1);
    EXPECT_EQ(d.FullScreen, 1);
    EXPECT_EQ(d.InfoDisabled, c.infoDisabled ? 1 : 0);
    EXPECT_EQ(d.PlayLength, "1:42:00");
    EXPECT_EQ(d.Language, "Deutsch");
    EXPECT_EQ(d.AudioBitrate, "128 kBit/s, Stereo (16 KB/s)");
    EXPECT_EQ(DecodeForDisplay(d.Director), c.director);
    // The disc line joins the number "2" and the count "4" typed into the two combo boxes.
    EXPECT_EQ(d.DiscNumber, "2 of 4");
    EXPECT_EQ(d.DescriptionFile, "info.txt");
}

INSTANTIATE_TEST_SUITE_P(Values, RoundTripTest,
                         ::testing::Values(RoundTripCase{"Ascii", "Night Train", "A. Person", false, false},
                                           RoundTripCase{"Latin", "Amélie – Café", "Jean-Pierre", true, true},
                                           RoundTripCase{"Wide", "七人の侍", "黒澤 明", true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rvt::editor::test
