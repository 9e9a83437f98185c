// The main window's designed layout and start state, a fresh save, the
// default button, and the about window.
#include <QApplication>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "EditorFixture.h"
#include "descriptor/MovieDescriptor.h"
#include "editor/Controls.h"

namespace rvt::editor::test {
namespace {

using platform::BoxKind;

// Returns the caption a control shows, chosen by its kind: the text of a label, line edit or
// button, the title of a group box, or the current text of a combo box. Any other widget gives an
// empty string, so a Place naming one must pass nullptr as its text.
QString TextOf(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    return {};
}

// One expected control: its objectName, the objectName of its parent widget, its designed
// geometry, and its expected caption. A nullptr caption means the caption is not checked.
struct Place {
    const char* name;
    const char* parent;
    QRect rect;
    const char* text;
};

// Every control of a window at its designed place with its designed text.
// Captions may grow wider than designed to fit the face in use.
void ExpectLayout(QWidget* window, std::initializer_list<Place> places) {
    // Position and height must match exactly for every control; only the width may differ, under
    // the rules below.
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        auto* w = window->findChild<QWidget*>(QString::fromLatin1(p.name));
        ASSERT_NE(w, nullptr);
        // findChild searches every descendant, so the direct parent is checked here as well.
        EXPECT_EQ(w->parentWidget()->objectName(), QString::fromLatin1(p.parent));
        EXPECT_EQ(w->pos(), p.rect.topLeft());
        EXPECT_EQ(w->height(), p.rect.height());
        // A label without a checked caption, such as a picture, keeps its designed width.
        // Captioned labels and check boxes may grow wider but never narrower. Every other control
        // must match exactly.
        if (qobject_cast<QLabel*>(w) && !p.text) {
            EXPECT_EQ(w->width(), p.rect.width());
        } else if (qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w)) {
            EXPECT_GE(w->width(), p.rect.width());
        } else {
            EXPECT_EQ(w->width(), p.rect.width());
        }
        if (p.text) {
            EXPECT_EQ(TextOf(w), QString::fromUtf8(p.text));
        }
    }
}

TEST_F(EditorTest, MainWindowControlsStandAtTheirDesignedPlaces) {
    // These are read before the window is shown. An equal minimum and maximum size leaves the
    // window no way to be resized.
    EXPECT_EQ(f1().windowTitle(), QStringLiteral("ZIV Idivove for 'Kelpa launching system'"));
    EXPECT_EQ(f1().size(), QSize(457, 426));
    EXPECT_EQ(f1().minimumSize(), f1().maximumSize());
    EXPECT_EQ(f1().pos(), QPoint(253, 111));
    EXPECT_FALSE(f1().windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(f1().windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(f1().palette().color(QPalette::Window), QColor(Qt::black));
    // Image1 fills the window below the 29-pixel toolbar (29 + 397 = 426, the window height), and
    // the group boxes sit on top of it. BitBtn4 and BitBtn5 have empty captions and rely on the
    // icons checked below.
    ExpectLayout(&f1(), {
                            {"ToolBar1", "Form1", {0, 0, 457, 29}, nullptr},
                            {"ToolButton3", "ToolBar1", {0, 2, 7, 23}, nullptr},
                            {"BitBtn5", "ToolBar1", {7, 2, 24, 23}, ""},
                            {"ToolButton1", "ToolBar1", {31, 2, 9, 23}, nullptr},
                            {"BitBtn4", "ToolBar1", {40, 2, 25, 23}, ""},
                            {"ToolButton2", "ToolBar1", {65, 2, 22, 23}, nullptr},
                            {"BitBtn6", "ToolBar1", {87, 2, 75, 23}, "&About"},
                            {"Image1", "Form1", {0, 29, 457, 397}, nullptr},
                            {"Bevel1", "Form1", {0, 32, 457, 2}, nullptr},
                            {"GroupBox1", "Form1", {8, 40, 233, 113}, "Movie preferences"},
                            {"Label6", "GroupBox1", {16, 32, 29, 16}, "Titel:"},
                            {"Edit1", "GroupBox1", {72, 24, 137, 24}, "Moviename"},
                            {"BitBtn12", "GroupBox1", {72, 48, 137, 16}, "Movie Informations"},
                            {"Label1", "GroupBox1", {16, 80, 56, 16}, "Videofile:"},
                            {"Edit2", "GroupBox1", {72, 72, 137, 24}, "Video\\movie.avi"},
                            {"BitBtn2", "GroupBox1", {208, 72, 17, 25}, "..."},
                            {"GroupBox2", "Form1", {8, 160, 233, 145}, "Covers"},
                            {"Label3", "GroupBox2", {16, 32, 70, 16}, "Front cover:"},
                            {"Edit3", "GroupBox2", {88, 24, 121, 24}, ""},
                            {"BitBtn8", "GroupBox2", {208, 24, 17, 25}, "..."},
                            {"Label4", "GroupBox2", {16, 72, 71, 16}, "Back cover:"},
                            {"Edit4", "GroupBox2", {88, 64, 121, 24}, ""},
                            {"BitBtn9", "GroupBox2", {208, 64, 17, 25}, "..."},
                            {"Label5", "GroupBox2", {16, 112, 45, 16}, "Thumb:"},
                            {"Edit5", "GroupBox2", {88, 104, 121, 24}, ""},
                            {"BitBtn10", "GroupBox2", {208, 104, 17, 25}, "..."},
                            {"GroupBox3", "Form1", {256, 40, 193, 265}, "Player"},
                            {"Bevel2", "GroupBox3", {8, 24, 177, 73}, nullptr},
                            {"RadioButton1", "GroupBox3", {16, 40, 113, 17}, "MicroDVD"},
                            {"CheckBox1", "GroupBox3", {40, 64, 97, 17}, "fullscreen"},
                            {"Bevel3", "GroupBox3", {8, 104, 177, 65}, nullptr},
                            {"RadioButton2", "GroupBox3", {16, 112, 113, 17}, "Mediaplayer"},
                            {"CheckBox2", "GroupBox3", {40, 136, 129, 17}, "fullscreen (Mediap. <7)"},
                            {"Bevel4", "GroupBox3", {8, 176, 177, 73}, nullptr},
                            {"RadioButton3", "GroupBox3", {16, 184, 113, 17}, "Other"},
                            {"Label7", "GroupBox3", {40, 213, 30, 16}, "Path:"},
                            {"Edit6", "GroupBox3", {72, 208, 89, 21}, ""},
                            {"BitBtn11", "GroupBox3", {160, 208, 17, 22}, "..."},
                            {"GroupBox4", "Form1", {8, 312, 441, 49}, "Codec"},
                            {"Edit7", "GroupBox4", {8, 16, 409, 24}, "Codec\\Kelpa311alpha.exe"},
                            {"BitBtn1", "GroupBox4", {416, 16, 17, 25}, "..."},
                            {"BitBtn3", "Form1", {8, 360, 441, 25}, "&Save"},
                            {"BitBtn7", "Form1", {8, 392, 441, 25}, "&Close this shit!"},
                        });
    // Fonts and colours of a sample of each kind.
    EXPECT_EQ(f1().GroupBox1->font().pixelSize(), 13);
    // Group captions are bold yellow on the black window, and fields are green on dark grey. Sizes
    // are pixel sizes, so they do not depend on the screen's DPI.
    EXPECT_TRUE(f1().GroupBox1->font().bold());
    EXPECT_EQ(f1().GroupBox1->palette().color(QPalette::WindowText), QColor(Qt::yellow));
    EXPECT_EQ(f1().Label6->palette().color(QPalette::WindowText), QColor(Qt::green));
    EXPECT_EQ(f1().Edit1->palette().color(QPalette::Text), QColor(Qt::green));
    EXPECT_EQ(f1().Edit1->palette().color(QPalette::Base), QColor(0x40, 0x40, 0x40));
    EXPECT_EQ(f1().Edit6->font().pixelSize(), 12);
    EXPECT_EQ(f1().CheckBox2->font().pixelSize(), 12);
    EXPECT_EQ(f1().BitBtn12->font().pixelSize(), 11);
    EXPECT_TRUE(f1().BitBtn2->font().bold());
    // The save button and the two caption-less toolbar buttons must carry icons.
    EXPECT_FALSE(f1().BitBtn3->icon().isNull());
    EXPECT_FALSE(f1().BitBtn4->icon().isNull());
    EXPECT_FALSE(f1().BitBtn5->icon().isNull());
}

TEST_F(EditorTest, CaptionsFitTheirPlacesWithoutBeingCut) {
    // All three windows are checked while still hidden, since sizeHint and geometry are known
    // before a window is shown.
    for (QWidget* window : {static_cast<QWidget*>(&f1()), static_cast<QWidget*>(&f2()), static_cast<QWidget*>(&f3())}) {
        for (QWidget* w : window->findChildren<QWidget*>()) {
            auto* label = qobject_cast<QLabel*>(w);
            // Only captioned labels and check boxes are checked; pictures and other controls keep
            // their fixed widths.
            if (!(label && !label->text().isEmpty()) && !qobject_cast<QCheckBox*>(w)) continue;
            SCOPED_TRACE(w->objectName().toStdString());
            // A sizeHint wider than the control means its caption would be cut off. The check on
            // the right edge keeps a widened control inside its parent.
            EXPECT_LE(w->sizeHint().width(), w->width());
            EXPECT_LE(w->geometry().right(), w->parentWidget()->rect().right());
        }
    }
    // The about window's last line keeps its designed width (so a margin to
    // the window's edge), and the Mediaplayer full-screen box stays in its frame.
    EXPECT_LE(f2().Label3->geometry().right(), 280);
    // Widening CheckBox2 to fit its caption must not push it outside the Bevel3 frame around it.
    EXPECT_TRUE(f1().Bevel3->geometry().contains(f1().CheckBox2->geometry()));
}

TEST_F(EditorTest, FreshEditorStartsInTheDesignedState) {
    // StartDir is the fixture's temporary directory, the working directory while the editor is
    // built.
    EXPECT_EQ(doc().StartDir, dir.path.string());
    EXPECT_EQ(doc().Player.PlayerKind, 1);
    EXPECT_EQ(doc().Player.FullScreen, 1);
    EXPECT_EQ(doc().InfoDisabled, 0);
    EXPECT_EQ(doc().FileChosen, 0);
    EXPECT_TRUE(doc().DescriptorPath.isEmpty());

    // Only the Mediaplayer choice is checked and enabled. The other radio buttons, both
    // full-screen boxes, and the path field with its button are disabled, although both boxes show
    // checked.
    EXPECT_TRUE(f1().RadioButton2->isChecked() && f1().RadioButton2->isEnabled());
    EXPECT_FALSE(f1().RadioButton1->isChecked() || f1().RadioButton1->isEnabled());
    EXPECT_FALSE(f1().RadioButton3->isChecked() || f1().RadioButton3->isEnabled());
    for (QCheckBox* box : {f1().CheckBox1, f1().CheckBox2}) {
        EXPECT_TRUE(box->isChecked());
        EXPECT_FALSE(box->isEnabled());
    }
    EXPECT_FALSE(f1().Edit6->isEnabled());
    EXPECT_FALSE(f1().BitBtn11->isEnabled());
    EXPECT_FALSE(f2().isVisible());
    EXPECT_FALSE(f3().isVisible());

    f1().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f1()));
    // Focus starts on Edit1, the first stop in the keyboard order tested next.
    EXPECT_EQ(QApplication::focusWidget(), f1().Edit1);
}

TEST_F(EditorTest, KeyboardOrderFollowsTheDesign) {
    const QWidget* expected[] = {
        f1().Edit1,        f1().Edit2,     f1().BitBtn2,   f1().BitBtn12, f1().Edit3,        f1().Edit4,
        f1().Edit5,        f1().BitBtn8,   f1().BitBtn9,   f1().BitBtn10, f1().RadioButton1, f1().RadioButton2,
        f1().RadioButton3, f1().CheckBox1, f1().CheckBox2, f1().Edit6,    f1().BitBtn11,     f1().BitBtn3,
        f1().BitBtn4,      f1().BitBtn5,   f1().BitBtn6,   f1().BitBtn7,  f1().Edit7,        f1().BitBtn1};
    // Walks Qt's focus chain from Edit1 and skips every widget that takes no focus or is neither a
    // button nor a line edit, such as combo boxes. Each remaining stop is compared in turn.
    const QWidget* w = f1().Edit1;
    for (const QWidget* e : expected) {
        while (w->focusPolicy() == Qt::NoFocus || (!w->inherits("QAbstractButton") && !w->inherits("QLineEdit"))) {
            w = w->nextInFocusChain();
        }
        // The toolbar buttons come between Save and Close. The codec field and its button come
        // last, although they stand above Save on screen.
        EXPECT_EQ(w, e) << w->objectName().toStdString() << " instead of " << e->objectName().toStdString();
        w = w->nextInFocusChain();
    }
}

TEST_F(EditorTest, FreshSaveAsksForAFileAndWritesTheSixteenLines) {
    f1().BitBtn3->click();  // cancelled: nothing written, no name kept
    // Options of the save dialog: the suggested name "rvt", a single ini filter, the extension
    // added automatically, read-only files hidden, and no question before overwriting.
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    const auto& shown = dialogs.fileDialogs[0];
    EXPECT_TRUE(shown.save);
    EXPECT_EQ(shown.options.fileName, QStringLiteral("rvt"));
    EXPECT_EQ(shown.options.filter, QStringLiteral("ini|*.ini"));
    EXPECT_EQ(shown.options.defaultExt, QStringLiteral(".ini"));
    EXPECT_TRUE(shown.options.hideReadOnly && shown.options.noReadOnlyReturn);
    EXPECT_FALSE(shown.options.overwritePrompt);
    EXPECT_EQ(doc().FileChosen, 0);
    // The cancelled dialog leaves the temporary directory empty.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));

    // The fake dialog answers the second click with this path. The written file must equal
    // kFreshFile byte for byte, and FileChosen records that a name is now kept.
    dialogs.fileAnswers.push_back(QString::fromStdString(dir / "rvt.ini"));
    f1().BitBtn3->click();
    ASSERT_EQ(dialogs.fileDialogs.size(), 2u);
    EXPECT_EQ(ReadBytes(dir / "rvt.ini"), kFreshFile);
    EXPECT_EQ(doc().FileChosen, 1);
    // A successful save shows no message box.
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(EditorTest, EnterRunsSaveUnlessAnotherButtonHasTheFocus) {
    f1().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f1()));
    dialogs.fileAnswers.push_back(QString::fromStdString(dir / "a.ini"));
    // Return in any of these line edits triggers Save, the default button.
    for (QLineEdit* e : {f1().Edit1, f1().Edit3, f1().Edit7}) {
        QTest::keyClick(e, Qt::Key_Return);
    }
    // The first Enter asked for the name, the next two saved without asking.
    EXPECT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(ReadBytes(dir / "a.ini"), kFreshFile);
    // The file is removed between saves, so its return proves the next key press wrote it again.
    std::filesystem::remove(dir / "a.ini");
    // Enter on CheckBox2 also saves: unlike BitBtn12 below, the check box does not take the key
    // for itself.
    QTest::keyClick(f1().CheckBox2, Qt::Key_Enter);
    EXPECT_EQ(ReadBytes(dir / "a.ini"), kFreshFile);

    // On a button, Enter clicks that button.
    std::filesystem::remove(dir / "a.ini");
    // Enter on BitBtn12 opens the movie information window, and nothing is saved.
    QTest::keyClick(f1().BitBtn12, Qt::Key_Return);
    EXPECT_TRUE(f3().isVisible());
    EXPECT_FALSE(std::filesystem::exists(dir / "a.ini"));
}

TEST_F(EditorTest, CloseButtonEndsTheEditorWithoutSaving) {
    f1().show();
    // Even with an unsaved edit, closing asks no question.
    f1().Edit1->setText(QStringLiteral("changed"));
    f1().BitBtn7->click();
    EXPECT_FALSE(f1().isVisible());
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_TRUE(dialogs.fileDialogs.empty());
}

// ------------------------------------------------------------ about window

TEST_F(EditorTest, AboutWindowDisablesTheMainWindowUntilClosed) {
    ExpectLayout(&f2(),
                 {
                     {"Image1", "Form2", {0, 0, 295, 218}, nullptr},
                     {"Label2", "Form2", {8, 104, 156, 16}, "If you have any questions:"},
                     {"Label3", "Form2", {8, 144, 272, 13}, "(you can also mail me suggestions to improve my program)"},
                     {"SpeedButton1", "Form2", {88, 168, 105, 41}, "Close"},
                 });
    EXPECT_TRUE(f2().Label4->text().startsWith(QStringLiteral("mail to : ")));
    // The about window has no frame, and its size matches the about picture checked in
    // EditorArtwork.
    EXPECT_TRUE(f2().windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(f2().size(), QSize(295, 218));

    f1().show();
    f1().BitBtn12->click();  // the movie information window stays usable
    f1().BitBtn6->click();
    EXPECT_TRUE(f2().isVisible());
    // Only the main window is disabled, so the movie information window opened earlier stays
    // usable while the about window is up.
    EXPECT_FALSE(f1().isEnabled());
    EXPECT_TRUE(f3().isEnabled());
    // The window manager is told that the about window belongs to the main window. The centring
    // check that follows compares centres in steps of four pixels, so a small rounding difference
    // passes.
    EXPECT_EQ(f2().windowHandle()->transientParent(), f1().windowHandle());
    EXPECT_TRUE(f2().SpeedButton1->isEnabled());
    // Centred over the main window.
    EXPECT_EQ(f2().frameGeometry().center().x() / 4, f1().frameGeometry().center().x() / 4);

    // Nothing on the main window reacts now.
    QTest::keyClick(f1().Edit1, Qt::Key_Return);
    // Enter, a mouse click and typing all fail to reach the disabled main window: no file dialog
    // opens and Edit1 keeps its text.
    QTest::mouseClick(f1().BitBtn3, Qt::LeftButton);
    QTest::keyClicks(f1().Edit1, QStringLiteral("typed"));
    EXPECT_TRUE(dialogs.fileDialogs.empty());
    EXPECT_EQ(f1().Edit1->text(), QStringLiteral("Moviename"));

    // SpeedButton1 hides the about window and re-enables the main window without touching the
    // document.
    QTest::mouseClick(f2().SpeedButton1, Qt::LeftButton);
    EXPECT_FALSE(f2().isVisible());
    EXPECT_TRUE(f1().isEnabled());
    EXPECT_EQ(doc().Player.PlayerKind, 1);
    EXPECT_EQ(doc().Player.FullScreen, 1);
    EXPECT_EQ(doc().FileChosen, 0);

    // It can be shown again.
    f1().BitBtn6->click();
    EXPECT_TRUE(f2().isVisible());
    EXPECT_FALSE(f1().isEnabled());
    f2().SpeedButton1->click();
    EXPECT_TRUE(f1().isEnabled());

    // Closed another way (the window manager's close, Alt+F4): the same.
    f1().BitBtn6->click();
    EXPECT_FALSE(f1().isEnabled());
    f2().close();
    EXPECT_FALSE(f2().isVisible());
    EXPECT_TRUE(f1().isEnabled());
}

// ---------------------------------------------------------------- artwork

TEST(EditorArtwork, PicturesHaveTheDesignedKindsAndSizes) {
    // This test uses no editor fixture, so the resources are set up here before the ":/editor/"
    // paths are read.
    InitEditorResources();
    const std::tuple<const char*, QByteArray, QSize> pictures[] = {
        {":/editor/background.jpg", "jpeg", {442, 457}}, {":/editor/about.jpg", "jpeg", {295, 218}},
        {":/editor/new.png", "png", {16, 16}},           {":/editor/open.png", "png", {16, 16}},
        {":/editor/arrowpage.png", "png", {20, 16}},     {":/editor/IniCreator.png", "png", {48, 48}},
    };
    for (const auto& [path, format, size] : pictures) {
        QImageReader reader(QString::fromLatin1(path));
        // format() is taken from the file's contents, so a picture stored in another format fails
        // here. The decoded size must also match exactly.
        EXPECT_EQ(reader.format(), format) << path;
        const QImage image = reader.read();
        EXPECT_EQ(image.size(), size) << path;
    }
}

}  // namespace
}  // namespace rvt::editor::test
