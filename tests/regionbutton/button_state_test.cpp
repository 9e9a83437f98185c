// The button's pictures, painting, size and mouse handling.
#include <QKeyEvent>
#include <QTimer>

#include "ButtonFixture.h"

using namespace testpics;

namespace {

TEST_F(ButtonTest, NewButtonIsSmallEnabledUnshapedAndPaintsNothing) {
    // A new button starts at 15 x 15 until a picture gives it a size.
    EXPECT_EQ(btn->size(), QSize(15, 15));
    EXPECT_TRUE(btn->Enabled());
    EXPECT_FALSE(btn->Disabled());
    EXPECT_EQ(btn->PaintMode(), pmNormal);
    EXPECT_FALSE(btn->RegionApplied());
    EXPECT_TRUE(btn->mask().isEmpty());
    EXPECT_FALSE(btn->AutoRepeat());
    EXPECT_EQ(btn->ImageList(), nullptr);
    for (const TPicture* p : {btn->PicIdle(), btn->PicUp(), btn->PicDown(), btn->PicDsbld()}) EXPECT_TRUE(p->Empty());
    EXPECT_EQ(btn->focusPolicy(), Qt::StrongFocus);
    // Auto-repeat is off, and its timer is set up with a 300 ms interval but not running.
    EXPECT_EQ(btn->RepeatTimer()->interval(), 300);
    EXPECT_FALSE(btn->RepeatTimer()->isActive());

    // Drawing, hovering and pressing with only empty pictures must produce no paint events.
    const int before = btn->paints;
    btn->Paint();
    Enter();
    Press();
    EXPECT_EQ(btn->paints, before) << "an empty picture is never drawn";
    EXPECT_EQ(btn->size(), QSize(15, 15));
}

// Which picture each state paints, with the fallbacks to the resting picture.
struct LookCase {
    const char* name;
    // enabled is the button's own state; the other three say which optional pictures are set.
    bool enabled, up, down, dsbld;  // which pictures are set besides PicIdle
    bool hovered, pressed;
    QRgb colour;
    QSize size;
};
// Makes gtest print only the case's name in failure messages.
void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

class ButtonLook : public ButtonTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(ButtonLook, PaintsThePictureOfItsState) {
    const LookCase& c = GetParam();
    btn->SetPicIdle(Pic(Looks::IdleSize(), Looks::idle));
    if (c.up) btn->SetPicUp(Pic(Looks::UpSize(), Looks::up));
    if (c.down) btn->SetPicDown(Pic(Looks::DownSize(), Looks::down));
    if (c.dsbld) btn->SetPicDsbld(Pic(Looks::DsbldSize(), Looks::dsbld));
    // The enabled state is set before any mouse event arrives.
    btn->SetEnabled(c.enabled);
    if (c.hovered) Enter();
    if (c.pressed) Press();
    // Fails early if the synthetic events did not reach the wanted state, so a wrong colour is
    // never blamed on the painting.
    ASSERT_EQ(btn->Hovered(), c.hovered);
    ASSERT_EQ(btn->Pressed(), c.pressed);
    EXPECT_EQ(btn->size(), c.size);
    EXPECT_EQ(Shown(), c.colour);
}

// Rules the rows check: hovering shows PicUp and holding over the button shows PicDown; holding
// outside shows PicIdle; a disabled button shows PicDsbld whatever the mouse does; any missing
// picture falls back to PicIdle, never to another state's picture, e.g. held_without_down shows
// idle rather than up.
INSTANTIATE_TEST_SUITE_P(
    States, ButtonLook,
    ::testing::Values(
        LookCase{"rest", true, true, true, true, false, false, Looks::idle, Looks::IdleSize()},
        LookCase{"hover", true, true, true, true, true, false, Looks::up, Looks::UpSize()},
        LookCase{"held_over", true, true, true, true, true, true, Looks::down, Looks::DownSize()},
        LookCase{"held_outside", true, true, true, true, false, true, Looks::idle, Looks::IdleSize()},
        LookCase{"hover_without_up", true, false, true, true, true, false, Looks::idle, Looks::IdleSize()},
        LookCase{"held_without_down", true, true, false, true, true, true, Looks::idle, Looks::IdleSize()},
        LookCase{"disabled_rest", false, true, true, true, false, false, Looks::dsbld, Looks::DsbldSize()},
        LookCase{"disabled_hover", false, true, true, true, true, false, Looks::dsbld, Looks::DsbldSize()},
        LookCase{"disabled_held", false, true, true, true, true, true, Looks::dsbld, Looks::DsbldSize()},
        LookCase{"disabled_hover_no_dsbld", false, true, true, false, true, false, Looks::idle, Looks::IdleSize()},
        LookCase{"disabled_held_no_dsbld", false, true, true, false, true, true, Looks::idle, Looks::IdleSize()}),
    [](const ::testing::TestParamInfo<LookCase>& p) { return std::string(p.param.name); });

// Every change of look is drawn at once, without waiting for the event loop;
// writes of the current value draw nothing.
struct RepaintCase {
    const char* name;
    std::function<void(ButtonTest&, ProbeBtn&)> act;
    bool repaints;
};
void PrintTo(const RepaintCase& c, std::ostream* os) { *os << c.name; }

class ButtonRepaintTest : public ButtonTest, public ::testing::WithParamInterface<RepaintCase> {};

TEST_P(ButtonRepaintTest, DrawsAtOnceOrNotAtAll) {
    SetAllFour();
    // Taken after SetAllFour, so only the action's own paints count; a count checked synchronously
    // means the drawing happened before the action returned.
    const int before = btn->paints;
    GetParam().act(*this, *btn);
    if (GetParam().repaints)
        EXPECT_GT(btn->paints, before);
    else
        EXPECT_EQ(btn->paints, before);
}

// Builds a lambda taking the fixture and the button; the casts to void stop unused-parameter
// warnings in rows that use only one of them.
#define ACT(body)                      \
    [](ButtonTest& fx, ProbeBtn& bt) { \
        (void)fx;                      \
        (void)bt;                      \
        body;                          \
    }
// Rows that expect no paint either write the current value (enable_again, mode_same), change
// nothing that is drawn (auto_repeat), have no enter to undo (leave), or are dropped altogether
// (double_click_press).
INSTANTIATE_TEST_SUITE_P(
    Changes, ButtonRepaintTest,
    ::testing::Values(RepaintCase{"pic_idle_property", ACT(bt.SetPicIdle(ButtonTest::Pic({40, 30}, 0xff010203))), true},
                      RepaintCase{"pic_idle_object", ACT(bt.PicIdle()->SetGraphic(Solid(40, 30, 0xff010203))), true},
                      RepaintCase{"pic_up", ACT(bt.SetPicUp(ButtonTest::Pic({40, 30}, 0xff010203))), true},
                      RepaintCase{"pic_down", ACT(bt.SetPicDown(ButtonTest::Pic({40, 30}, 0xff010203))), true},
                      RepaintCase{"pic_dsbld", ACT(bt.SetPicDsbld(ButtonTest::Pic({40, 30}, 0xff010203))), true},
                      RepaintCase{"disable", ACT(bt.SetEnabled(false)), true},
                      RepaintCase{"enable_again", ACT(bt.SetEnabled(true)), false},
                      RepaintCase{"mode_change", ACT(bt.SetPaintMode(pmTransparent)), true},
                      RepaintCase{"mode_same", ACT(bt.SetPaintMode(pmNormal)), false},
                      RepaintCase{"auto_repeat", ACT(bt.SetAutoRepeat(true)), false},
                      RepaintCase{"enter", ACT(fx.Enter()), true},
                      RepaintCase{"leave", ACT(fx.Leave()), false},  // no enter came first: no message
                      RepaintCase{"press", ACT(fx.Press()), true}, RepaintCase{"release", ACT(fx.Release()), true},
                      RepaintCase{"double_click_press", ACT(fx.DoubleClickPress()), false}),
    [](const ::testing::TestParamInfo<RepaintCase>& p) { return std::string(p.param.name); });
#undef ACT

TEST_F(ButtonTest, TakesTheSizeOfThePictureItPaints) {
    // Before it is shown too: the size comes with the picture.
    QWidget hiddenForm;
    // The form is never shown, yet the size follows the picture at once.
    auto* hidden = new TEzRgnBtn(&hiddenForm);
    hidden->SetPicIdle(Pic({33, 21}, Looks::idle));
    EXPECT_EQ(hidden->size(), QSize(33, 21));

    btn->SetPicIdle(TPicture(Ellipse(40, 30, Looks::idle)));
    btn->SetPicUp(TPicture(Ellipse(50, 35, Looks::up)));
    // Crop mode cuts away the key-coloured pixels, so the mask must match the per-pixel reference.
    btn->SetPaintMode(pmCrop);
    const QRegion shape = btn->mask();
    // An empty symmetric difference means the two regions are identical.
    ASSERT_TRUE((shape ^ PerPixelShape(Ellipse(40, 30, Looks::idle))).isEmpty());
    Enter();
    // Hovering draws the 50 x 35 PicUp, so the button grows from 40 x 30.
    EXPECT_EQ(btn->size(), Looks::UpSize()) << "grows with a larger PicUp";
    EXPECT_TRUE((btn->mask() ^ shape).isEmpty()) << "the drawing stays clipped to PicIdle's shape";
    Leave();
    EXPECT_EQ(btn->size(), Looks::IdleSize());

    // A size set from outside gives way at the next paint.
    btn->resize(200, 120);
    btn->update();
    // The resize sticks until a paint runs through the event loop, hence polling instead of
    // checking once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return btn->size() == Looks::IdleSize(); }, 2000));
}

TEST_F(ButtonTest, ReleaseOverTheButtonClicksBeforeTheRestOfTheRelease) {
    SetAllFour();
    Record();
    int pressedAtClick = -1, paintsAtClick = -1, paintsAfterPress = -1;
    // Replaces Record's down handler so it can note the paint count right after the press.
    btn->SetOnMouseDown([&](const TWMMouse&) {
        log.push_back("down");
        paintsAfterPress = btn->paints;
    });
    btn->SetOnClick([&](QObject*) {
        log.push_back("click");
        pressedAtClick = btn->Pressed();
        paintsAtClick = btn->paints;
    });
    Enter();
    Press();
    Release();
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "down", "click", "up"}));
    // -1 would mean no click at all; 1 means the button still counted as pressed when the click
    // fired.
    EXPECT_EQ(pressedAtClick, 1);
    EXPECT_EQ(paintsAtClick, paintsAfterPress) << "no repaint between the press and the click";
    EXPECT_FALSE(btn->Pressed());
    // The pointer is still over the button after the release, so PicUp shows.
    EXPECT_EQ(Shown(), Looks::up);
}

TEST_F(ButtonTest, ReleaseOutsideTheRectangleMakesNoClick) {
    SetAllFour();
    Record();
    Enter();
    Press({5, 5});
    Move({200, 5});  // off the button while held: the capture reports a leave
    EXPECT_FALSE(btn->Hovered());
    EXPECT_TRUE(btn->Pressed());
    // Held but outside draws the resting picture, not PicDown.
    EXPECT_EQ(Shown(), Looks::idle);
    Move({6, 6});  // back in while still held
    EXPECT_TRUE(btn->Hovered());
    EXPECT_EQ(Shown(), Looks::down);
    // Just past the left edge, so the release below lands outside the rectangle.
    Move({-3, 6});
    Release({-3, 6});
    // Qt's own belated leave after a release outside must not count twice.
    Leave();
    // The belated leave adds nothing: only one leave follows the second enter.
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "down", "leave", "enter", "leave", "up"}));
    EXPECT_FALSE(btn->Pressed());
}

TEST_F(ButtonTest, ReleaseOnACutAwayPixelInsideTheRectangleClicks) {
    btn->SetPicIdle(TPicture(Ellipse(60, 40, 0xff0000ff)));
    btn->SetPicUp(TPicture(Ellipse(60, 40, 0xffff0000)));
    btn->SetPaintMode(pmCrop);
    Record();
    Enter();
    Press({30, 20});
    // The ellipse is drawn one pixel in from the border, so the corner pixel keeps the key colour
    // and is cut away.
    Move({1, 1});  // cut away, yet inside the rectangle
    EXPECT_FALSE(btn->Hovered());
    Release({1, 1});
    // The leave is reported, yet the click still comes because the release lies inside the
    // rectangle.
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "down", "leave", "click", "up"}));
}

TEST_F(ButtonTest, DoubleClickMakesOneClickOneDownAndTwoUps) {
    SetAllFour();
    Record();
    Enter();
    Press();
    Release();
    const int paints = btn->paints;
    // A double-click press is ignored: it neither presses nor repaints, so the following release
    // still reports up but cannot click.
    DoubleClickPress();
    EXPECT_FALSE(btn->Pressed());
    EXPECT_EQ(btn->paints, paints) << "the second press is dropped whole";
    Release();
    EXPECT_EQ(Count("click"), 1);
    EXPECT_EQ(Count("down"), 1);
    EXPECT_EQ(Count("up"), 2);
}

TEST_F(ButtonTest, DisabledButtonTracksTheMouseButNeverClicks) {
    btn->SetPicIdle(Pic(Looks::IdleSize(), Looks::idle));
    btn->SetPicUp(Pic(Looks::UpSize(), Looks::up));
    btn->SetPicDown(Pic(Looks::DownSize(), Looks::down));
    btn->SetEnabled(false);
    Record();
    Enter();
    EXPECT_TRUE(btn->Hovered());
    // Disabled with no PicDsbld, every state falls back to PicIdle.
    EXPECT_EQ(Shown(), Looks::idle);
    Press();
    EXPECT_TRUE(btn->Pressed());
    EXPECT_EQ(Shown(), Looks::idle);
    Release();
    // Click from code does nothing while disabled, so the log holds no click.
    btn->Click();
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "down", "up"}));

    btn->SetEnabled(true);
    btn->Click();
    EXPECT_EQ(Count("click"), 1) << "Click from code clicks when enabled";
}

TEST_F(ButtonTest, HandlersReceiveTheMouseMessage) {
    SetAllFour();
    Record();
    Enter();
    Press({7, 9}, Qt::ShiftModifier);
    // Release while the right button is still down.
    Mouse(QEvent::MouseButtonRelease, {8, 10}, Qt::LeftButton, Qt::RightButton, Qt::ControlModifier);
    Leave();
    ASSERT_EQ(msgs.size(), 4u);
    struct Expect {
        std::uint32_t msg, keys;
        int x, y;
    };
    // Enter and leave messages carry zero keys and zero coordinates.
    const Expect expected[] = {{CM_MOUSEENTER, 0, 0, 0},
                               {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 7, 9},
                               {WM_LBUTTONUP, MK_RBUTTON | MK_CONTROL, 8, 10},
                               {CM_MOUSELEAVE, 0, 0, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(msgs[i].Msg, expected[i].msg);
        EXPECT_EQ(msgs[i].Keys, expected[i].keys);
        EXPECT_EQ(msgs[i].XPos, expected[i].x);
        EXPECT_EQ(msgs[i].YPos, expected[i].y);
        EXPECT_EQ(msgs[i].Result, 0);
    }
}

TEST_F(ButtonTest, OnlyTheLeftButtonPressesAndKeysClickWithoutMouseEvents) {
    SetAllFour();
    Record();
    Enter();
    // A right-button press and release produce neither down nor up nor a click.
    Mouse(QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton);
    Mouse(QEvent::MouseButtonRelease, {5, 5}, Qt::RightButton, Qt::NoButton);
    // Space and Return each click once through the keyboard, with no down or up reported.
    for (int key : {Qt::Key_Space, Qt::Key_Return}) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        Send(down);
        Send(up);
    }
    EXPECT_FALSE(btn->Pressed());
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "click", "click"}));
}

// A second enter before a leave, or a second leave after one, is swallowed.
TEST_F(ButtonTest, EnterAndLeaveComeInPairs) {
    SetAllFour();
    Record();
    Enter();
    Enter();
    Leave();
    Leave();
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "leave"}));
}

TEST_F(ButtonTest, ShapedButtonIsEnteredOnlyOverItsShape) {
    // Qt's own hit test, through real pointer moves on the form.
    btn->SetPicIdle(TPicture(Ellipse(60, 40, 0xff0000ff)));
    btn->SetPaintMode(pmCrop);
    // Real pointer moves go through Qt's hit test against the mask; the pixel at (1, 1) is cut
    // away.
    QTest::mouseMove(&form, btn->geometry().topLeft() + QPoint(1, 1));
    EXPECT_FALSE(btn->Hovered());
    QTest::mouseMove(&form, btn->geometry().center());
    EXPECT_TRUE(btn->Hovered());

    // A picture all of the key colour leaves nothing to enter.
    btn->SetPicIdle(TPicture(Solid(60, 40, kKey)));
    // Moving far off first clears the hover left over from the centre.
    QTest::mouseMove(&form, QPoint(1300, 1300));
    ASSERT_FALSE(btn->Hovered());
    // Near the top-left corner, the centre, and near the bottom-right corner of the 60 x 40
    // picture.
    for (QPoint p : {QPoint(1, 1), QPoint(30, 20), QPoint(58, 38)}) {
        QTest::mouseMove(&form, btn->geometry().topLeft() + p);
        EXPECT_FALSE(btn->Hovered());
    }
}

}  // namespace
