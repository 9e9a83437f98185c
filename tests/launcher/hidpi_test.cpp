// The launcher on a screen with two device pixels per pixel (the test runs
// again under QT_SCALE_FACTOR=2; at 1x it has nothing to check).
#include <gtest/gtest.h>

#include "Support.h"
#include "launcher/core/ButtonArt.h"
#include "launcher/Controls.h"
#include "launcher/Form1.h"
#include "launcher/Form3.h"
#include "regionbutton/EzRgnBtn.h"
#include "regionbutton/PictureShape.h"

using namespace rvt::launcher;
using namespace rvt::launcher::test;
using rvt::regionbutton::PictureShape;
using rvt::regionbutton::TEzRgnBtn;

namespace {

// Device pixels of `shot` inside `area` (logical) that differ from `drawing`.
int Differences(const QImage& shot, const QImage& drawing, const QRect& area, int scale, const QRegion& keep = {}) {
    int bad = 0;
    for (int y = area.top() * scale; y < (area.bottom() + 1) * scale; ++y)
        for (int x = area.left() * scale; x < (area.right() + 1) * scale; ++x) {
            if (!keep.isEmpty() && !keep.contains(QPoint(x / scale, y / scale))) continue;
            bad += (shot.pixel(x, y) | 0xff000000u) != (drawing.pixel(x, y) | 0xff000000u);
        }
    return bad;
}

TEST(HiDpi, ButtonsAndTheAboutPictureAreDrawnAtTheScreensScale) {
    DiscFixture f;
    f.InstallCodec();
    f.WriteDescriptor(SixteenLines());
    auto launcher = f.Start();
    TForm1& main = *launcher->Form1;
    main.ShowMain();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    if (main.devicePixelRatioF() != 2) GTEST_SKIP() << "runs under QT_SCALE_FACTOR=2";

    // Play: its 2x drawing inside its 1x shape, unchanged.
    TEzRgnBtn* play = main.EzRgnBtn6;
    EXPECT_EQ(play->size(), QSize(110, 169));
    EXPECT_EQ(play->mask(), *PictureShape(LoadButtonArt(TButtonArt::Play, false)));
    const QImage shot = play->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(220, 338));
    EXPECT_EQ(Differences(shot, LoadButtonArt(TButtonArt::Play, false, 2), play->rect(), 2, play->mask()), 0);

    main.EzRgnBtn4Click();
    TForm3& about = *launcher->Form3;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    const QImage& sharper = about.Image1->SharperPicture();
    ASSERT_EQ(sharper.size(), QSize(590, 436));
    // Above the labels, the picture as drawn at 2x, not the 1x one enlarged.
    EXPECT_EQ(Differences(about.grab().toImage(), sharper, QRect(0, 0, 293, 100), 2), 0);
    about.SpeedButton2->click();
    main.close();
}

}  // namespace
