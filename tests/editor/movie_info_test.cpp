// The movie information window: layout, the disc-count check, the
// "Disable informations" box, showing and hiding.
#include <QTest>
#include <QWindow>

#include "EditorFixture.h"
#include "editor/Controls.h"
#include "editor/EditorRules.h"

namespace rvt::editor::test {
namespace {

using platform::BoxKind;

TEST_F(EditorTest, MovieInformationWindowStartsAsDesigned) {
    // Title, fixed size and the missing minimise and maximise buttons match the close-box-only
    // frame checked in frames_x11_test.
    EXPECT_EQ(f3().windowTitle(), QStringLiteral("Movie informations"));
    EXPECT_EQ(f3().size(), QSize(361, 255));
    EXPECT_FALSE(f3().windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Every control's geometry must match exactly. The expected text is compared only for line
    // edits, combo boxes and push buttons, so BitBtn1's empty entry is its caption.
    const std::tuple<QWidget*, QRect, QString> controls[] = {
        {f3().Edit1, {184, 48, 153, 21}, QString()},
        {f3().Edit2, {184, 72, 153, 21}, QString()},
        {f3().ComboBox2, {184, 96, 153, 21}, QStringLiteral("Select Bitrate")},
        {f3().Edit3, {184, 120, 153, 21}, QString()},
        {f3().ComboBox1, {184, 144, 33, 21}, QStringLiteral("1")},
        {f3().ComboBox3, {248, 144, 33, 21}, QStringLiteral("1")},
        {f3().Edit4, {184, 168, 121, 21}, QString()},
        {f3().BitBtn1, {304, 168, 33, 22}, QString()},
        {f3().BitBtn2, {8, 224, 345, 25}, QStringLiteral("OK")},
    };
    for (const auto& [w, rect, text] : controls) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_EQ(w->geometry(), rect);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            EXPECT_EQ(e->text(), text);
        }
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            EXPECT_EQ(c->currentText(), text);
        }
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            EXPECT_EQ(b->text(), text);
        }
    }
    EXPECT_EQ(f3().CheckBox1->text(), QStringLiteral("Disable informations"));
    EXPECT_FALSE(f3().CheckBox1->isChecked());
    // Both the bitrate list and the disc-number list have nine items. The bitrates run from 320
    // down to 64 kBit/s, and the disc numbers end at "9".
    EXPECT_EQ(f3().ComboBox2->count(), 9);
    EXPECT_EQ(f3().ComboBox2->itemText(0), QStringLiteral("320 kBit/s, Stereo (39 KB/s)"));
    EXPECT_EQ(f3().ComboBox2->itemText(8), QStringLiteral("64 kBit/s, Stereo (8 KB/s)"));
    EXPECT_EQ(f3().ComboBox1->count(), 9);
    EXPECT_EQ(f3().ComboBox3->itemText(8), QStringLiteral("9"));

    // The focus order differs from the screen order: BitBtn1 comes before ComboBox1, and the OK
    // button comes before CheckBox1.
    const QWidget* order[] = {f3().Edit1, f3().Edit2,     f3().Edit3,     f3().BitBtn1, f3().ComboBox1,
                              f3().Edit4, f3().ComboBox2, f3().ComboBox3, f3().BitBtn2, f3().CheckBox1};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        // Each step follows Qt's focus chain and skips widgets that are not direct children of the
        // window, such as a combo box's own line edit, and widgets that take no focus.
        const QWidget* next = order[i]->nextInFocusChain();
        while (next->parentWidget() != &f3() || next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
        EXPECT_EQ(next, order[i + 1]) << i;
    }
}

// One edit of the disc fields: the starting number and count, which field is typed into, the text
// typed, and the message box expected, if any.
struct DiscCase {
    const char* name;
    const char* number;  // set from code first
    const char* count;
    bool typeIntoCount;       // else into the number box
    const char* typed;        // replaces the box's text; "" clears it
    const char* expectedBox;  // "" for none
    BoxKind kind;
};

// Lets gtest print a case by its name in failure messages.
std::ostream& operator<<(std::ostream& os, const DiscCase& c) { return os << c.name; }

class DiscCountTest : public EditorTest, public ::testing::WithParamInterface<DiscCase> {};

TEST_P(DiscCountTest, ChecksAfterEveryEditAndCorrectsNothing) {
    const DiscCase& c = GetParam();
    // Both fields are filled before the window is shown, so only the typing below is expected to
    // run the check.
    ShowText(f3().ComboBox1, QString::fromLatin1(c.number));
    ShowText(f3().ComboBox3, QString::fromLatin1(c.count));
    f3().show();
    QComboBox* box = c.typeIntoCount ? f3().ComboBox3 : f3().ComboBox1;
    TypeInto(box->lineEdit(), QString::fromLatin1(c.typed));
    // A range failure shows kDiscCountMessage in an error box. A conversion failure shows the
    // conversion text with a full stop added, in an exception box. Either box has the movie
    // information window as its parent.
    if (*c.expectedBox) {
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].kind, c.kind);
        EXPECT_EQ(dialogs.boxes[0].text, QString::fromLatin1(c.expectedBox));
        EXPECT_EQ(dialogs.boxes[0].parent, &f3());
    } else {
        EXPECT_TRUE(dialogs.boxes.empty());
    }
    // The typed text stays even when it fails the check; nothing is corrected.
    EXPECT_EQ(box->currentText(), QString::fromLatin1(c.typed));
}

// Count 2 under number 3 fails, 3 of 3 passes, number 5 over count 1 fails, and a cleared or
// non-numeric field fails conversion.
INSTANTIATE_TEST_SUITE_P(
    Check, DiscCountTest,
    ::testing::Values(
        DiscCase{"CountBelowNumber", "3", "1", true, "2", kDiscCountMessage, BoxKind::Error},
        DiscCase{"CountEqualsNumber", "3", "1", true, "3", "", BoxKind::Error},
        DiscCase{"NumberAboveCount", "1", "1", false, "5", kDiscCountMessage, BoxKind::Error},
        DiscCase{"NumberCleared", "1", "1", false, "", "'' is not a valid integer value.", BoxKind::Exception},
        DiscCase{"CountNotANumber", "1", "1", true, "#", "'#' is not a valid integer value.", BoxKind::Exception}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(EditorTest, DiscCountCheckAlsoRunsOnAPickedItemAndOnEveryKeystroke) {
    ShowText(f3().ComboBox1, QStringLiteral("3"));
    ShowText(f3().ComboBox3, QStringLiteral("1"));
    // The cursor moves to the end so the typed 0 turns "1" into "10". 10 is not below 3, so no box
    // appears.
    f3().ComboBox3->lineEdit()->end(false);
    QTest::keyClick(f3().ComboBox3->lineEdit(), Qt::Key_0);  // "10" passes
    EXPECT_TRUE(dialogs.boxes.empty());

    // Picking items with the arrow keys: "5" for the number while the count is "4".
    ShowText(f3().ComboBox3, QStringLiteral("4"));
    {
        // The blocker keeps this index change silent, so only the arrow key below runs the check.
        const QSignalBlocker block(f3().ComboBox1);
        f3().ComboBox1->setCurrentIndex(3);
    }
    // Down moves from index 3 to index 4, item "5". That is above the count 4, so exactly one box
    // appears.
    QTest::keyClick(f3().ComboBox1, Qt::Key_Down);
    EXPECT_EQ(f3().ComboBox1->currentText(), QStringLiteral("5"));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, QString::fromLatin1(kDiscCountMessage));
}

TEST_F(EditorTest, TypingANumberThatIsAnItemShowsTheMessageOnce) {
    ShowText(f3().ComboBox3, QStringLiteral("4"));
    f3().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f3()));
    // A real box takes the focus from the field while it is shown.
    dialogs.onBox = [this](const platform::FakeDialogs::Box&) { f3().Edit1->setFocus(); };
    // Neither the focus loss nor the typed text matching an item may raise a second box.
    TypeInto(f3().ComboBox1->lineEdit(), QStringLiteral("5"));
    EXPECT_FALSE(f3().ComboBox1->lineEdit()->hasFocus());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, QString::fromLatin1(kDiscCountMessage));
}

TEST_F(EditorTest, APickedBitrateShowsItsStartAndIsSelected) {
    f3().show();
    // Down on the bitrate list picks its first item. The field then shows the item from its start,
    // with all of it selected.
    QTest::keyClick(f3().ComboBox2, Qt::Key_Down);
    QLineEdit* e = f3().ComboBox2->lineEdit();
    EXPECT_EQ(e->text(), QStringLiteral("320 kBit/s, Stereo (39 KB/s)"));
    EXPECT_EQ(e->cursorPosition(), 0);
    EXPECT_EQ(e->selectedText(), e->text());
}

TEST_F(EditorTest, DisableInformationsBoxSetsLineTen) {
    // The tenth saved line holds InfoDisabled, and each click on the box switches it between "0"
    // and "1".
    EXPECT_EQ(LineOf(SaveAs(), 10), "0");
    QTest::mouseClick(f3().CheckBox1, Qt::LeftButton);
    EXPECT_EQ(doc().InfoDisabled, 1);
    EXPECT_EQ(LineOf(SaveAs(), 10), "1");
    QTest::mouseClick(f3().CheckBox1, Qt::LeftButton);
    EXPECT_EQ(LineOf(SaveAs(), 10), "0");
}

TEST_F(EditorTest, MovieInformationWindowShowsHidesAndKeepsItsValues) {
    f1().show();
    f1().BitBtn12->click();
    EXPECT_TRUE(f3().isVisible());
    // Unlike the about window, this window leaves the main window enabled.
    EXPECT_TRUE(f1().isEnabled());
    // It belongs to the main window, which the window manager keeps it above.
    EXPECT_EQ(f3().windowHandle()->transientParent(), f1().windowHandle());
    // Centred over the main window, and not moved by a second click.
    const QPoint placed = f3().pos();
    // The first showing is centred within two pixels. After the window is moved, another click
    // leaves it where it was put.
    EXPECT_NEAR(f3().frameGeometry().center().x(), f1().frameGeometry().center().x(), 2);
    f3().move(placed + QPoint(5, 5));
    f1().BitBtn12->click();
    EXPECT_EQ(f3().pos(), placed + QPoint(5, 5));

    TypeInto(f3().Edit2, QStringLiteral("Deutsch"));
    QTest::keyClick(f3().Edit2, Qt::Key_Return);  // the default button: OK
    EXPECT_FALSE(f3().isVisible());
    f3().show();
    f3().BitBtn2->click();
    EXPECT_FALSE(f3().isVisible());
    f1().BitBtn12->click();
    // Hiding keeps the entered values, so reopening shows "Deutsch" again.
    EXPECT_EQ(f3().Edit2->text(), QStringLiteral("Deutsch"));
    f3().close();  // the close box hides it too
    EXPECT_FALSE(f3().isVisible());
    // Edit2's text is written as the twelfth line of a save.
    EXPECT_EQ(LineOf(SaveAs(), 12), "Deutsch");
}

}  // namespace
}  // namespace rvt::editor::test
