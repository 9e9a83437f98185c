// Auto-repeat: the 300 ms timer runs exactly while held with the pointer over.
#include <QElapsedTimer>
#include <QTimer>

#include "ButtonFixture.h"

namespace {

// One case: the repeat switch at the start, the steps replayed in order, and whether the timer
// should be running after the last one.
struct RepeatCase {
    const char* name;
    bool autoRepeat;
    std::vector<const char*> steps;  // enter, leave, press, release, on, off
    bool running;
};
// Lets gtest print a failing case by its name.
void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }

class RepeatTimerState : public ButtonTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatTimerState, RunsOnlyWhileHeldOverAndSwitchedOn) {
    SetAllFour();
    btn->SetAutoRepeat(GetParam().autoRepeat);
    // Each step is copied into a std::string so that == compares text, not pointers; a step that
    // matches no name is skipped.
    for (std::string step : GetParam().steps) {
        if (step == "enter") Enter();
        if (step == "leave") Leave();
        if (step == "press") Press();
        if (step == "release") Release();
        if (step == "on") btn->SetAutoRepeat(true);
        if (step == "off") btn->SetAutoRepeat(false);
        if (step == "disable") btn->SetEnabled(false);
    }
    // Only the state after the last step is checked, not the states in between.
    EXPECT_EQ(btn->RepeatTimer()->isActive(), GetParam().running);
}

// The name field becomes each instance's test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Steps, RepeatTimerState,
    ::testing::Values(RepeatCase{"held_over", true, {"enter", "press"}, true},
                      RepeatCase{"held_not_over", true, {"press"}, false},
                      RepeatCase{"over_not_held", true, {"enter"}, false},
                      RepeatCase{"switched_off", false, {"enter", "press"}, false},
                      RepeatCase{"left_while_held", true, {"enter", "press", "leave"}, false},
                      RepeatCase{"back_while_held", true, {"enter", "press", "leave", "enter"}, true},
                      RepeatCase{"released", true, {"enter", "press", "release"}, false},
                      RepeatCase{"disabled_still_runs", true, {"disable", "enter", "press"}, true},
                      // A switch takes effect at the next enter, leave, press or release.
                      RepeatCase{"on_while_held", false, {"enter", "press", "on"}, false},
                      RepeatCase{"on_then_leave_and_back", false, {"enter", "press", "on", "leave", "enter"}, true},
                      RepeatCase{"off_while_repeating", true, {"enter", "press", "off"}, true},
                      RepeatCase{"off_then_release", true, {"enter", "press", "off", "release"}, false}),
    [](const ::testing::TestParamInfo<RepeatCase>& p) { return std::string(p.param.name); });

TEST_F(ButtonTest, RepeatTimerIsPreciseAndComingBackStartsAFreshPeriod) {
    SetAllFour();
    btn->SetAutoRepeat(true);
    EXPECT_EQ(btn->RepeatTimer()->timerType(), Qt::PreciseTimer);
    Enter();
    Press();
    QTest::qWait(120);
    Leave();
    Enter();
    // After 120 ms held, leaving and entering again restarts the 300 ms period, so more than 250
    // ms remain.
    EXPECT_GT(btn->RepeatTimer()->remainingTime(), 250);
    // A message that keeps it running does not restart it.
    QTest::qWait(120);
    Press();
    // A press while the timer already runs leaves it alone: another 120 ms on, about 180 ms
    // remain.
    EXPECT_LT(btn->RepeatTimer()->remainingTime(), 250);
}

TEST_F(ButtonTest, HoldingRepeatsTheClickEvery300Ms) {
    SetAllFour();
    Record();
    btn->SetAutoRepeat(true);
    QElapsedTimer held;
    Enter();
    Press();
    held.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Count("click") == 2; }, 3000));
    // The two clicks come from the timer at 300 and 600 ms; 590 allows 10 ms of slack.
    EXPECT_GE(held.elapsed(), 590);
    Release();
    // Release adds a third click after the two repeats.
    EXPECT_EQ(Count("click"), 3) << "two repeats and the release";
}

class ClickCounter : public TEzRgnBtn {
public:
    using TEzRgnBtn::TEzRgnBtn;
    int clicks = 0;
    // Counts every call, then lets the base decide whether OnClick fires.
    void Click() override {
        ++clicks;
        TEzRgnBtn::Click();
    }
};

TEST(AutoRepeatTick, CallsTheOverriddenClickWhichDoesNothingWhileDisabled) {
    ClickCounter b;
    int fired = 0;
    b.SetOnClick([&](QObject*) { ++fired; });
    // The tick is called directly with a null sender; enabled it reaches OnClick, disabled the
    // override still counts but the base does nothing, hence 2 calls and 1 click.
    b.AutoRepeatTick(nullptr);
    b.SetEnabled(false);
    b.AutoRepeatTick(nullptr);
    EXPECT_EQ(b.clicks, 2);
    EXPECT_EQ(fired, 1);
}

}  // namespace
