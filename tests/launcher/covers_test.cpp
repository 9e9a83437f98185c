// The covers window.
#include <gtest/gtest.h>

#include <QPushButton>

#include "Support.h"
#include "launcher/Controls.h"
#include "launcher/Form1.h"
#include "launcher/Form2.h"
#include "regionbutton/EzRgnBtn.h"

using namespace rvt::launcher;
using namespace rvt::launcher::test;

namespace {

// Far-apart reds and blues, so that the centre colour of the shown picture tells the front cover
// from the back.
const QColor kFront(220, 40, 40);
const QColor kBack(40, 40, 220);

// Each test gets a fresh DiscFixture, and SetUp installs the codec before the test writes its disc
// or starts the launcher.
class Covers : public ::testing::Test {
protected:
    DiscFixture f;
    void SetUp() override { f.InstallCodec(); }

    // The descriptor's third and fourth lines (indices 2 and 3) name the covers with backslashes,
    // as the launcher reads them. Only the covers asked for are written, so a named cover can be
    // missing from the disc.
    void Disc(bool front, bool back, const std::string& frontName = "Covers\\front.jpg",
              const std::string& backName = "Covers\\back.gif") {
        auto lines = SixteenLines();
        lines[2] = frontName;
        lines[3] = backName;
        f.WriteDescriptor(lines);
        // Turns the stored name into the fixture's path, for example "Covers\\front.jpg" into
        // "Covers/front.jpg".
        auto file = [](std::string n) {
            std::replace(n.begin(), n.end(), '\\', '/');
            return n;
        };
        // Picks the encoding from the last three characters, and the size guard keeps substr in
        // range. "front.GIF" gets gif bytes, while "back.JPEG" ends in "PEG" and so gets jpg
        // bytes.
        auto kind = [](const std::string& n) {
            return n.size() > 3 && (n.substr(n.size() - 3) == "gif" || n.substr(n.size() - 3) == "GIF") ? "gif" : "jpg";
        };
        if (front) f.Write(file(frontName), PictureBytes(kFront, kind(frontName)));
        if (back) f.Write(file(backName), PictureBytes(kBack, kind(backName)));
    }

    // The centre pixel of the picture Image1 holds, which is what Near compares with kFront or
    // kBack.
    static QColor Shown(TForm2& form) { return CentreColor(form.Image1->Picture()); }
};

TEST_F(Covers, BothCoversOpensOnTheFrontAndButtonsSwitch) {
    Disc(true, true);
    auto launcher = f.Start();
    TForm2& form = *launcher->Form2;
    EXPECT_TRUE(launcher->Form1->EzRgnBtn1->Enabled());
    // Loaded in the covers window's FormCreate, which reads the record filled by
    // the main window's FormCreate before it.
    EXPECT_TRUE(Near(Shown(form), kFront));
    EXPECT_TRUE(form.BitBtn1->isEnabled());
    EXPECT_TRUE(form.BitBtn2->isEnabled());

    // Calls the click handler directly, so no button press is simulated.
    launcher->Form1->EzRgnBtn1Click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(launcher->Form1->isEnabled());  // not modal

    form.BitBtn2->click();
    EXPECT_TRUE(Near(Shown(form), kBack));
    form.BitBtn1->click();
    EXPECT_TRUE(Near(Shown(form), kFront));
    // Neither loading at start nor switching covers shows any box.
    EXPECT_TRUE(f.fake.dialogs.boxes.empty());
}

TEST_F(Covers, OnlyTheBackCover) {
    Disc(false, true);
    auto launcher = f.Start();
    TForm2& form = *launcher->Form2;
    EXPECT_TRUE(launcher->Form1->EzRgnBtn1->Enabled());
    EXPECT_TRUE(form.Image1->Picture().isNull());
    EXPECT_FALSE(form.BitBtn1->isEnabled());
    EXPECT_TRUE(form.BitBtn2->isEnabled());
    form.BitBtn2->click();
    EXPECT_TRUE(Near(Shown(form), kBack));
}

TEST_F(Covers, NoCoverButStartupSkippedTheCoversTest) {
    // The thumbnail fails to load, so the main window's covers button stays
    // enabled although neither cover exists.
    auto lines = SixteenLines();
    // The fifth line (index 4) names the thumbnail. The covers lines stay as SixteenLines gives
    // them, and no cover file is written.
    lines[4] = "thumb.tif";
    f.WriteDescriptor(lines);
    f.Write("thumb.tif", "II*");
    auto launcher = f.Start();
    ASSERT_TRUE(launcher->Form1->EzRgnBtn1->Enabled());
    // Goes through the region button's own Click rather than the handler used elsewhere.
    launcher->Form1->EzRgnBtn1->Click();
    TForm2& form = *launcher->Form2;
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.Image1->Picture().isNull());
    EXPECT_FALSE(form.BitBtn1->isEnabled());
    EXPECT_FALSE(form.BitBtn2->isEnabled());
}

// Closing hides the window without resetting it, so the back cover chosen before is still shown
// when it opens again.
TEST_F(Covers, ReopeningShowsTheLastCoverShown) {
    Disc(true, true);
    auto launcher = f.Start();
    TForm2& form = *launcher->Form2;
    launcher->Form1->EzRgnBtn1Click();
    form.BitBtn2->click();
    form.BitBtn3->click();  // close: hides
    EXPECT_FALSE(form.isVisible());
    launcher->Form1->EzRgnBtn1Click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(Near(Shown(form), kBack));
    // The title bar's close box hides it too.
    form.close();
    EXPECT_FALSE(form.isVisible());
    // Closing the covers window leaves the main window open.
    EXPECT_FALSE(launcher->Form1->Closed());
}

TEST_F(Covers, ExtensionsInCapitalsLoad) {
    Disc(true, true, "Covers\\front.GIF", "Covers\\back.JPEG");
    auto launcher = f.Start();
    EXPECT_TRUE(f.fake.dialogs.boxes.empty());
    EXPECT_TRUE(Near(Shown(*launcher->Form2), kFront));
    launcher->Form2->BitBtn2->click();
    EXPECT_TRUE(Near(Shown(*launcher->Form2), kBack));
}

// Button states are fixed at start. A cover deleted afterwards leaves its button enabled, and
// clicking it keeps the front cover with no box.
TEST_F(Covers, ACoverRemovedLaterDoesNothingWhenClicked) {
    Disc(true, true);
    auto launcher = f.Start();
    TForm2& form = *launcher->Form2;
    fs::remove(f.disc.path / "Covers/back.gif");
    EXPECT_TRUE(form.BitBtn2->isEnabled());
    form.BitBtn2->click();
    EXPECT_TRUE(Near(Shown(form), kFront));
    EXPECT_TRUE(f.fake.dialogs.boxes.empty());
}

// The front cover is overwritten after start. The click shows yellow, so the picture is not cached
// from startup.
TEST_F(Covers, EveryClickReadsTheFileAgain) {
    Disc(true, true);
    auto launcher = f.Start();
    TForm2& form = *launcher->Form2;
    f.Write("Covers/front.jpg", PictureBytes(Qt::yellow, "jpg"));
    form.BitBtn1->click();
    EXPECT_TRUE(Near(Shown(form), Qt::yellow));
}

TEST_F(Covers, FrontCoverThatFailsSkipsTheBackCoverTest) {
    // No back cover at all, yet "Back cover" stays enabled: the test was skipped.
    Disc(false, false, "Covers\\front.tif", "Covers\\back.gif");
    f.Write("Covers/front.tif", "II*");
    auto launcher = f.Start();
    // Exactly one box is shown, and it belongs to the covers window. Both buttons stay enabled
    // even though neither file loaded.
    ASSERT_EQ(f.fake.BoxTexts(), std::vector<QString>{QStringLiteral("Unknown picture file extension (.tif)")});
    EXPECT_EQ(f.fake.dialogs.boxes[0].kind, rvt::platform::BoxKind::Exception);
    EXPECT_EQ(f.fake.dialogs.boxes[0].parent, launcher->Form2);
    EXPECT_TRUE(launcher->Form2->BitBtn1->isEnabled());
    EXPECT_TRUE(launcher->Form2->BitBtn2->isEnabled());
}

// The back cover is named but its file holds bytes that do not decode. The click raises one
// Exception box and leaves the front cover in place.
TEST_F(Covers, CoverThatFailsOnClickKeepsThePictureShown) {
    Disc(true, false, "Covers\\front.jpg", "Covers\\back.gif");
    f.Write("Covers/back.gif", "GIF89a but not really");
    auto launcher = f.Start();
    TForm2& form = *launcher->Form2;
    form.BitBtn2->click();
    ASSERT_EQ(f.fake.dialogs.boxes.size(), 1u);
    EXPECT_EQ(f.fake.dialogs.boxes[0].kind, rvt::platform::BoxKind::Exception);
    EXPECT_TRUE(Near(Shown(form), kFront));
}

// ShowMain makes the main window visible so the covers window can be exposed. A second click after
// the window was moved by (31, 17) must neither move nor hide it.
TEST_F(Covers, ClickingTheCoversButtonAgainChangesNothing) {
    Disc(true, true);
    auto launcher = f.Start();
    launcher->Form1->ShowMain();
    launcher->Form1->EzRgnBtn1Click();
    TForm2& form = *launcher->Form2;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.move(form.pos() + QPoint(31, 17));
    const QPoint moved = form.pos();
    launcher->Form1->EzRgnBtn1Click();
    EXPECT_EQ(form.pos(), moved);
    EXPECT_TRUE(form.isVisible());
    launcher->Form1->close();
}

// Equal minimum and maximum sizes mean the window cannot be resized. Only the close box is allowed
// in the title bar.
TEST_F(Covers, WindowAsDesigned) {
    Disc(true, true);
    auto launcher = f.Start();
    TForm2& form = *launcher->Form2;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Covers"));
    EXPECT_EQ(form.size(), QSize(430, 574));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0x40, 0x40, 0x40));
    EXPECT_EQ(form.Image1->geometry(), QRect(20, 40, 393, 497));
    EXPECT_TRUE(form.Image1->Stretch());
    EXPECT_EQ(form.Bevel1->geometry(), QRect(8, 32, 417, 513));
    const std::vector<std::tuple<QPushButton*, QRect, QString>> buttons = {
        {form.BitBtn1, {8, 0, 209, 33}, QStringLiteral("Front cover")},
        {form.BitBtn2, {216, 0, 209, 33}, QStringLiteral("Back cover")},
        {form.BitBtn3, {8, 544, 417, 33}, QStringLiteral("&Close")}};
    for (const auto& [b, bounds, caption] : buttons) {
        EXPECT_EQ(b->geometry(), bounds);
        EXPECT_EQ(b->text(), caption);
        EXPECT_EQ(b->font().pixelSize(), 15);
        EXPECT_TRUE(b->font().bold());
    }
    // Tab order runs Front cover, then Back cover, then Close.
    EXPECT_EQ(form.BitBtn1->nextInFocusChain(), form.BitBtn2);
    EXPECT_EQ(form.BitBtn2->nextInFocusChain(), form.BitBtn3);
}

}  // namespace
