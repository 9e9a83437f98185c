// The picture object: copies, emptiness and its change notification.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Pictures.h"
#include "regionbutton/Picture.h"

using namespace rvt::regionbutton;
using namespace testpics;

namespace {

TEST(Picture, AssignCopiesOrEmptiesAndNotifiesEachTime) {
    TPicture target;
    int changes = 0;
    target.SetOnChange([&](TPicture* sender) {
        EXPECT_EQ(sender, &target);
        ++changes;
    });
    TPicture source(Solid(8, 6, 0xff102030));
    target.Assign(&source);
    EXPECT_EQ(target.Width(), 8);
    EXPECT_EQ(target.Bitmap().pixel(3, 3), 0xff102030u);
    source.SetGraphic(Solid(4, 4, 0xff000000));
    EXPECT_EQ(target.Width(), 8) << "a copy, not a reference";
    target.Assign(&target);
    EXPECT_EQ(target.Width(), 8);
    target.Assign(nullptr);
    EXPECT_TRUE(target.Empty());
    target.SetGraphic(Solid(2, 2, 0xff000000));
    const TPicture empty;
    target.Assign(&empty);
    EXPECT_TRUE(target.Empty());
    EXPECT_EQ(changes, 5);
}

TEST(Picture, HoldsEveryGraphicAsAnRgbBitmap) {
    QImage argb(3, 3, QImage::Format_ARGB32);
    argb.fill(0x8032cc02);
    TPicture p(argb);
    EXPECT_EQ(p.Bitmap().format(), QImage::Format_RGB32);
    EXPECT_EQ(p.Bitmap().pixel(1, 1) & 0xffffffu, 0x32cc02u);
}

TEST(Picture, FailedLoadKeepsThePictureAndSaysSo) {
    TPicture p(Solid(5, 5, 0xff0000ff));
    int changes = 0;
    p.SetOnChange([&](TPicture*) { ++changes; });
    EXPECT_FALSE(p.LoadFromFile(QStringLiteral("/nonexistent/none.bmp")));
    EXPECT_EQ(p.Width(), 5);
    EXPECT_EQ(changes, 0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.bmp"));
    ASSERT_TRUE(Solid(7, 3, 0xff00ff00).save(path));
    EXPECT_TRUE(p.LoadFromFile(path));
    EXPECT_EQ(p.Width(), 7);
    EXPECT_EQ(changes, 1);
}

}  // namespace
