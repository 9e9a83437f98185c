// The launcher's windows ask the window manager for their designed frames
// (run under Xvfb with openbox by the X11 test main).
#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>

#include "Support.h"
#include "launcher/Form1.h"
#include "launcher/Form2.h"
#include "launcher/Form3.h"
#include "launcher/Form4.h"
#include "testsupport/X11TestMain.h"

namespace rvt::launcher::test {
namespace {

using namespace platform::mwm;
using platform::MotifHints;

constexpr unsigned long kBoth = kHintsFunctions | kHintsDecorations;

bool Exposed(QWidget* w) {
    return WaitFor([w] { return w->windowHandle() && w->windowHandle()->isExposed(); }, 10000);
}

TEST(LauncherFrames, EachWindowAsksForItsDesignedFrame) {
    DiscFixture f;
    f.InstallCodec();
    f.WriteDescriptor(SixteenLines());
    auto launcher = f.Start();
    struct Case {
        const char* name;
        QWidget* window;
        std::function<void()> show;
        MotifHints expected;
    } cases[] = {
        // A title bar and a fixed border; no menu, minimise, maximise or close.
        {"main", launcher->Form1, [&] { launcher->Form1->ShowMain(); }, {kBoth, kFuncMove, kDecorBorder | kDecorTitle}},
        // A dialog border: a title bar with a close button only.
        {"covers",
         launcher->Form2,
         [&] { launcher->ShowCovers(); },
         {kBoth, kFuncMove | kFuncClose, kDecorBorder | kDecorTitle}},
        // A sizeable frame with every title-bar button.
        {"movie information",
         launcher->Form4,
         [&] { launcher->ShowMovieInformation(); },
         {kBoth, kFuncResize | kFuncMove | kFuncMinimize | kFuncMaximize | kFuncClose,
          kDecorBorder | kDecorResizeH | kDecorTitle | kDecorMenu | kDecorMinimize | kDecorMaximize}},
        // No border and no title bar, and it cannot be moved.
        {"about", launcher->Form3, [&] { launcher->ShowAbout(); }, {kBoth, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        ASSERT_TRUE(Exposed(c.window));
        const std::optional<MotifHints> hints = rvt::test::MotifHintsOf(c.window->winId());
        ASSERT_TRUE(hints.has_value());
        EXPECT_EQ(hints->flags, c.expected.flags);
        EXPECT_EQ(hints->functions, c.expected.functions);
        EXPECT_EQ(hints->decorations, c.expected.decorations);
        if (c.window != launcher->Form1) c.window->close();
    }
    // Shown again, a window asks for the same.
    launcher->ShowCovers();
    ASSERT_TRUE(Exposed(launcher->Form2));
    EXPECT_EQ(rvt::test::MotifHintsOf(launcher->Form2->winId()),
              (MotifHints{kBoth, kFuncMove | kFuncClose, kDecorBorder | kDecorTitle}));
    launcher->Form1->close();
}

}  // namespace
}  // namespace rvt::launcher::test
