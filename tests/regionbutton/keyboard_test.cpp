// The button from the keyboard and for screen readers: the focus, how it
// shows, the keys that click, and the accessible interface.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "Pictures.h"
#include "regionbutton/EzRgnBtn.h"

using namespace testpics;
using namespace rvt::regionbutton;

namespace {

constexpr QRgb kIdle = 0xff2040a0;
constexpr QRgb kUp = 0xff40a0ff;

// Three shaped buttons side by side on an active form, focus on none.
class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        form.resize(300, 100);
        for (int i = 0; i < 3; ++i) {
            auto* b = new TEzRgnBtn(&form);
            b->move(10 + 90 * i, 10);
            b->SetPicIdle(TPicture(Ellipse(80, 60, kIdle)));
            b->SetPicUp(TPicture(Ellipse(80, 60, kUp)));
            b->SetPaintMode(pmCrop);
            b->setAccessibleName(QStringLiteral("Button %1").arg(i));
            b->SetOnClick([this, i](QObject*) { clicks.push_back(i); });
            buttons[i] = b;
        }
        // The pointer away from the form: a window shown under it is entered.
        QCursor::setPos(QPoint(700, 500));
        form.move(0, 0);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        for (TEzRgnBtn* b : buttons) ASSERT_FALSE(b->Hovered());
        buttons[0]->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(buttons[0]->hasFocus());
    }

    static void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool autoRepeat = false) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, mods, QString(), autoRepeat);
        QKeyEvent release(QEvent::KeyRelease, key, mods, QString(), autoRepeat);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
    static QRgb At(TEzRgnBtn* b, QPoint p) {
        const QImage img = b->grab().toImage();
        return img.pixel(p) | 0xff000000u;
    }
    static QRgb Centre(TEzRgnBtn* b) { return At(b, QPoint(40, 30)); }
    int Focused() const {
        for (int i = 0; i < 3; ++i)
            if (buttons[i]->hasFocus()) return i;
        return -1;
    }

    QWidget form;
    std::array<TEzRgnBtn*, 3> buttons{};
    std::vector<int> clicks;
};

TEST_F(Keyboard, TabAndArrowsMoveAlongTheChainAndTheFocusShowsOnlyThen) {
    // Focus given by the program shows nothing: the window looks as designed.
    EXPECT_FALSE(buttons[0]->FocusShown());
    EXPECT_EQ(Centre(buttons[0]), kIdle);

    Key(Qt::Key_Tab);
    EXPECT_EQ(Focused(), 1);
    EXPECT_TRUE(buttons[1]->FocusShown());
    // The hover picture, with a light outline along the edge of the shape
    // and a dark one just inside it; the corner stays cut away.
    EXPECT_EQ(Centre(buttons[1]), kUp);
    int top = 0;
    while (!buttons[1]->mask().contains(QPoint(40, top))) ++top;
    EXPECT_EQ(At(buttons[1], QPoint(40, top)), 0xffffffffu);
    EXPECT_EQ(At(buttons[1], QPoint(40, top + 1)), 0xffffffffu);
    EXPECT_EQ(At(buttons[1], QPoint(40, top + 2)), 0xff000000u);
    EXPECT_EQ(At(buttons[1], QPoint(40, top + 3)), kUp);
    EXPECT_EQ(Centre(buttons[0]), kIdle);

    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), 0);
    EXPECT_TRUE(buttons[0]->FocusShown());
    EXPECT_EQ(Centre(buttons[1]), kIdle);

    const std::pair<int, int> arrows[] = {{Qt::Key_Right, 1}, {Qt::Key_Down, 2}, {Qt::Key_Right, 0},
                                          {Qt::Key_Left, 2},  {Qt::Key_Up, 1},   {Qt::Key_Up, 0}};
    for (const auto& [key, expected] : arrows) {
        Key(key);
        EXPECT_EQ(Focused(), expected) << "key " << key;
        EXPECT_TRUE(buttons[static_cast<std::size_t>(expected)]->FocusShown());
    }
    EXPECT_TRUE(clicks.empty());
}

TEST_F(Keyboard, ReturnAndSpaceClickOncePerStrokeAndADisabledButtonNotAtAll) {
    Key(Qt::Key_Return);
    Key(Qt::Key_Space);
    Key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicks, (std::vector<int>{0, 0, 0}));
    // A held key repeats; it still makes one click. Other combinations none.
    Key(Qt::Key_Space, Qt::NoModifier, true);
    Key(Qt::Key_Return, Qt::ControlModifier);
    Key(Qt::Key_A);
    EXPECT_EQ(clicks.size(), 3u);
    EXPECT_TRUE(buttons[0]->FocusShown()) << "keys show where the focus is";

    // A disabled button keeps its place in the chain and does nothing.
    buttons[1]->SetEnabled(false);
    Key(Qt::Key_Tab);
    ASSERT_EQ(Focused(), 1);
    EXPECT_EQ(Centre(buttons[1]), kIdle) << "disabled: the resting picture";
    Key(Qt::Key_Return);
    Key(Qt::Key_Space);
    EXPECT_EQ(clicks.size(), 3u);
    EXPECT_FALSE(buttons[1]->Pressed());
}

TEST_F(Keyboard, AHeldKeyClicksOnceThoughItsRepeatsCameUnmarked) {
    // The X server repeats a held key as a release and a press of the same
    // moment; the toolkit does not always see the pair in time to mark it.
    const auto send = [](QEvent::Type type, int key, quint64 at) {
        QKeyEvent e(type, key, Qt::NoModifier, QString(), false);
        e.setTimestamp(at);
        QApplication::sendEvent(QApplication::focusWidget(), &e);
    };
    buttons[0]->SetAutoRepeat(true);  // repeats clicks of the mouse only
    quint64 t = 1000;
    for (const int key : {Qt::Key_Return, Qt::Key_Space}) {
        clicks.clear();
        send(QEvent::KeyPress, key, t);
        for (int i = 0; i < 10; ++i) {
            t += 40;
            send(QEvent::KeyRelease, key, t);
            send(QEvent::KeyPress, key, t);
        }
        send(QEvent::KeyRelease, key, t + 12);
        EXPECT_EQ(clicks.size(), 1u) << "key " << key;
        EXPECT_FALSE(buttons[0]->RepeatTimer()->isActive());
        // Struck again, however soon: another click.
        send(QEvent::KeyPress, key, t + 60);
        send(QEvent::KeyRelease, key, t + 100);
        EXPECT_EQ(clicks.size(), 2u) << "key " << key;
        t += 1000;
    }
}

TEST_F(Keyboard, AMouseClickNeverLeavesAFocusMark) {
    Key(Qt::Key_Tab);
    ASSERT_TRUE(buttons[1]->FocusShown());
    // Clicking the focused button takes the mark away.
    QTest::mouseClick(buttons[1], Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(clicks, (std::vector<int>{1}));
    EXPECT_FALSE(buttons[1]->FocusShown());

    // Clicking another one gives it the focus, without a mark.
    Key(Qt::Key_Tab);
    ASSERT_TRUE(buttons[2]->FocusShown());
    QTest::mouseClick(buttons[0], Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(clicks, (std::vector<int>{1, 0}));
    EXPECT_EQ(Focused(), 0);
    for (TEzRgnBtn* b : buttons) EXPECT_FALSE(b->FocusShown());
    QTest::mouseMove(&form, QPoint(295, 95));
    for (TEzRgnBtn* b : buttons) EXPECT_EQ(Centre(b), kIdle);
}

TEST_F(Keyboard, AnotherWindowTakesTheMarkAwayUntilTheFormIsBack) {
    Key(Qt::Key_Tab);
    ASSERT_TRUE(buttons[1]->FocusShown());
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(buttons[1]->FocusShown());
    EXPECT_EQ(Centre(buttons[1]), kIdle);
    other.hide();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_TRUE(buttons[1]->FocusShown());
    EXPECT_EQ(Centre(buttons[1]), kUp);
}

TEST_F(Keyboard, ScreenReadersSeeANamedPushButtonThatTheyCanPress) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(buttons[2]);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Button 2"));
    EXPECT_FALSE(a->state().disabled);
    EXPECT_TRUE(a->state().focusable);
    QAccessibleActionInterface* act = a->actionInterface();
    ASSERT_NE(act, nullptr);
    ASSERT_TRUE(act->actionNames().contains(QAccessibleActionInterface::pressAction()));
    act->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !clicks.empty(); }, 2000));
    EXPECT_EQ(clicks, (std::vector<int>{2}));

    buttons[2]->SetEnabled(false);
    EXPECT_TRUE(a->state().disabled);
    EXPECT_FALSE(act->actionNames().contains(QAccessibleActionInterface::pressAction()));
    act->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks.size(), 1u);
    buttons[2]->SetEnabled(true);
    EXPECT_FALSE(a->state().disabled);

    // The focus moves for readers too.
    Key(Qt::Key_Tab);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(buttons[1])->state().focused);
}

}  // namespace
