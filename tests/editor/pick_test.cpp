// The seven browse buttons: their dialogs, filters, targets and path rules.
#include <QTest>
#include <algorithm>

#include "EditorFixture.h"

namespace rvt::editor::test {
namespace {

// One browse button and the field it fills. Both are reached through accessors, so the table can
// be built before any editor exists. keepsOutsideWhole marks buttons that store a pick outside the
// start folder as the full path.
struct BrowseCase {
    const char* name;
    QPushButton* (*button)(EditorProgram&);
    QLineEdit* (*target)(EditorProgram&);
    const char* filter;
    bool keepsOutsideWhole;
};

// Six buttons of form1 and one of form3. The two executable buttons keep outside picks whole; the
// others store them relative.
const BrowseCase kBrowse[] = {
    {"Video", [](EditorProgram& p) { return p.form1.BitBtn2; }, [](EditorProgram& p) { return p.form1.Edit2; },
     "avi|*.avi|mpeg|*.mpg", false},
    {"FrontCover", [](EditorProgram& p) { return p.form1.BitBtn8; }, [](EditorProgram& p) { return p.form1.Edit3; },
     "Images|*.gif;*.jpg;*.bmp;*.tif", false},
    {"BackCover", [](EditorProgram& p) { return p.form1.BitBtn9; }, [](EditorProgram& p) { return p.form1.Edit4; },
     "Images|*.gif;*.jpg;*.bmp;*.tif", false},
    {"Thumbnail", [](EditorProgram& p) { return p.form1.BitBtn10; }, [](EditorProgram& p) { return p.form1.Edit5; },
     "Images|*.gif;*.jpg;*.bmp;*.tif", false},
    {"Player", [](EditorProgram& p) { return p.form1.BitBtn11; }, [](EditorProgram& p) { return p.form1.Edit6; },
     "Executable files|*.exe", true},
    {"Codec", [](EditorProgram& p) { return p.form1.BitBtn1; }, [](EditorProgram& p) { return p.form1.Edit7; },
     "Executable files|*.exe", true},
    {"Description", [](EditorProgram& p) { return p.form3.BitBtn1; }, [](EditorProgram& p) { return p.form3.Edit4; },
     "Textfiles|*.txt;*.doc;*.rtf", false},
};

std::ostream& operator<<(std::ostream& os, const BrowseCase& c) { return os << c.name; }

class BrowseTest : public EditorTest, public ::testing::WithParamInterface<BrowseCase> {};

TEST_P(BrowseTest, PicksIntoItsFieldByItsRule) {
    const BrowseCase& c = GetParam();
    // Opening kind 3 applies Other, so the player button is enabled along with the rest.
    Open(Descriptor("3", "1"));  // enables the player button too
    QPushButton* button = c.button(*program);
    QLineEdit* target = c.target(*program);
    ASSERT_TRUE(button->isEnabled());
    const QString before = target->text();

    // Dialog [0] was the open. No answer is queued, so this one is cancelled.
    button->click();  // cancelled
    EXPECT_EQ(target->text(), before);
    ASSERT_EQ(dialogs.fileDialogs.size(), 2u);
    EXPECT_FALSE(dialogs.fileDialogs[1].save);
    EXPECT_EQ(dialogs.fileDialogs[1].options.filter, QString::fromLatin1(c.filter));
    EXPECT_TRUE(dialogs.fileDialogs[1].options.initialDir.isEmpty());

    // For example, with start "/s", a pick of "/s/sub/dir/file.x" stores "sub\dir\file.x".
    // "/s2/file.x" shares the text prefix but is outside "/s", so it is stored as "s2\file.x" or
    // kept whole, by the button's rule.
    const std::string start = dir.path.string();
    std::string belowRoot = start.substr(1);
    std::replace(belowRoot.begin(), belowRoot.end(), '/', '\\');
    const std::pair<std::string, std::string> picks[] = {
        {start + "/sub/dir/file.x", "sub\\dir\\file.x"},
        {start + "2/file.x", c.keepsOutsideWhole ? start + "2/file.x" : belowRoot + "2\\file.x"},
        {"/elsewhere/file.x", c.keepsOutsideWhole ? "/elsewhere/file.x" : "elsewhere\\file.x"},
    };
    for (const auto& [picked, stored] : picks) {
        dialogs.fileAnswers.push_back(QString::fromStdString(picked));
        button->click();
        EXPECT_EQ(target->text().toStdString(), std::string(stored));
    }
    // Nothing else changed: every other field still holds the opened text.
    EXPECT_EQ(program->form1.Edit1->text(), QStringLiteral("Title"));
    // The target itself was just changed by the picks, so it is skipped.
    if (target != program->form3.Edit4) {
        EXPECT_EQ(program->form3.Edit4->text(), QStringLiteral("info.txt"));
    }
    if (target != program->form1.Edit2) {
        EXPECT_EQ(program->form1.Edit2->text(), QStringLiteral("Video\\v.avi"));
    }
    EXPECT_TRUE(dialogs.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Buttons, BrowseTest, ::testing::ValuesIn(kBrowse),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(EditorTest, SharedDialogsProposeTheNameLastChosenInThem) {
    // Two answers for the first two dialogs. The third dialog gets none and is cancelled.
    dialogs.fileAnswers = {QStringLiteral("/a/front.jpg"), QStringLiteral("/a/codec.exe")};
    f1().BitBtn8->click();  // covers dialog
    f1().BitBtn1->click();  // codec dialog
    f1().BitBtn9->click();  // covers dialog again, cancelled
    f1().BitBtn2->click();  // video dialog, never used
    ASSERT_EQ(dialogs.fileDialogs.size(), 4u);
    // Front and back covers share one dialog, so the back-cover button proposes the name picked
    // for the front.
    EXPECT_EQ(dialogs.fileDialogs[2].options.fileName, QStringLiteral("/a/front.jpg"));
    // The video dialog was never used before, so it proposes no name.
    EXPECT_TRUE(dialogs.fileDialogs[3].options.fileName.isEmpty());
    // The codec pick is stored on form1's OpenDialog4.
    EXPECT_EQ(f1().OpenDialog4.FileName, QStringLiteral("/a/codec.exe"));
}

TEST_F(EditorTest, PlayerButtonWorksOnlyWhileOtherIsApplied) {
    // In a fresh editor the player button is disabled, so the mouse click opens no dialog.
    QTest::mouseClick(f1().BitBtn11, Qt::LeftButton);
    EXPECT_TRUE(dialogs.fileDialogs.empty());
}

TEST_F(EditorTest, StartDirStaysWhenTheCurrentDirectoryMoves) {
    std::filesystem::create_directory(dir / "moved");
    // The process's working directory moves after the editor has started.
    std::filesystem::current_path(dir / "moved");
    dialogs.fileAnswers.push_back(QString::fromStdString(dir / "Video/m.avi"));
    f1().BitBtn2->click();
    // The pick is still stored relative to the scratch folder, not to the new working directory.
    EXPECT_EQ(f1().Edit2->text(), QStringLiteral("Video\\m.avi"));
}

}  // namespace
}  // namespace rvt::editor::test
