// The editor's windows ask the window manager for their designed frames (run
// under Xvfb with openbox by the X11 test main).
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <filesystem>
#include <functional>

#include "editor/EditorProgram.h"
#include "platform/Services.h"
#include "testsupport/Fakes.h"
#include "testsupport/TempFiles.h"
#include "testsupport/X11TestMain.h"

namespace {

using namespace rvt::platform::mwm;
using rvt::platform::MotifHints;

constexpr unsigned long kBoth = kHintsFunctions | kHintsDecorations;

bool Exposed(QWidget* w) {
    for (int i = 0; i < 1000; ++i) {
        if (w->windowHandle() && w->windowHandle()->isExposed()) return true;
        QTest::qWait(10);
    }
    return false;
}

TEST(EditorFrames, EachWindowAsksForItsDesignedFrame) {
    rvt::test::TempDir dir;
    rvt::test::ScopedCwd cwd(dir.path);
    rvt::platform::FakeDialogs dialogs;
    const rvt::platform::Services saved = rvt::platform::Platform();
    rvt::platform::Platform().dialogs = &dialogs;
    {
        rvt::editor::EditorProgram program;
        struct Case {
            const char* name;
            QWidget* window;
            std::function<void()> show;
            MotifHints expected;
        } cases[] = {
            // A fixed border with system menu and minimise, no maximise.
            {"main",
             &program.form1,
             [&] { program.form1.show(); },
             {kBoth, kFuncMove | kFuncMinimize | kFuncClose, kDecorBorder | kDecorTitle | kDecorMenu | kDecorMinimize}},
            // A fixed border with a close box only.
            {"movie information",
             &program.form3,
             [&] { program.form1.BitBtn12->click(); },
             {kBoth, kFuncMove | kFuncClose, kDecorBorder | kDecorTitle}},
            // No border and no title bar.
            {"about", &program.form2, [&] { program.form1.BitBtn6->click(); }, {kBoth, 0, 0}},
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
        }
    }
    rvt::platform::Platform() = saved;
}

}  // namespace
