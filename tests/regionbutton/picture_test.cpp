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
    // The handler gets the picture that changed, and each Assign below is expected to call it,
    // including the ones that leave the picture as it was or empty it.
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
    // Assigning a picture to itself keeps its content and still counts as a change.
    target.Assign(&target);
    EXPECT_EQ(target.Width(), 8);
    target.Assign(nullptr);
    EXPECT_TRUE(target.Empty());
    target.SetGraphic(Solid(2, 2, 0xff000000));
    const TPicture empty;
    target.Assign(&empty);
    EXPECT_TRUE(target.Empty());
    // Five changes: from source, from itself, from null, from the SetGraphic and from the empty
    // picture; giving source a new graphic never reaches target.
    EXPECT_EQ(changes, 5);
}

TEST(Picture, HoldsEveryGraphicAsAnRgbBitmap) {
    QImage argb(3, 3, QImage::Format_ARGB32);
    argb.fill(0x8032cc02);
    TPicture p(argb);
    // The half-transparent ARGB fill comes back as RGB32, so only the low 24 bits are compared and
    // the alpha byte of the source is gone.
    EXPECT_EQ(p.Bitmap().format(), QImage::Format_RGB32);
    EXPECT_EQ(p.Bitmap().pixel(1, 1) & 0xffffffu, 0x32cc02u);
}

TEST(Picture, FailedLoadKeepsThePictureAndSaysSo) {
    TPicture p(Solid(5, 5, 0xff0000ff));
    int changes = 0;
    p.SetOnChange([&](TPicture*) { ++changes; });
    // A missing file returns false, keeps the 5-pixel width and sends no change; only the
    // successful load below notifies.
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

TEST(Picture, SharperDrawingsAreWholeMultiplesThatFollowTheBitmap) {
    TPicture p(Solid(10, 6, 0xff000001));
    int changes = 0;
    p.SetOnChange([&](TPicture*) { ++changes; });
    // Refused: not a whole multiple of the bitmap, or no larger than it.
    for (const QSize s : {QSize(10, 6), QSize(15, 9), QSize(20, 13), QSize(20, 6), QSize(5, 3)})
        EXPECT_FALSE(p.AddSharper(Solid(s.width(), s.height(), 0xff000009))) << s.width() << "x" << s.height();
    // 10x6 is no larger, 15x9 is a scale of 1.5, 20x13 and 20x6 scale the two sides differently,
    // and 5x3 is smaller; none of these refusals notifies.
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(p.AddSharper(Solid(30, 18, 0xff000003)));
    EXPECT_TRUE(p.AddSharper(Solid(20, 12, 0xff000002)));
    // Scales come back ascending, whatever order they were added in.
    EXPECT_EQ(p.SharperScales(), (std::vector<int>{2, 3}));
    EXPECT_EQ(changes, 2);
    // Size, shape and every pixel read stay the bitmap's.
    EXPECT_EQ(p.Width(), 10);
    EXPECT_EQ(p.Bitmap().pixel(0, 0), 0xff000001u);

    // The rows expect the plain bitmap at ratio 1, otherwise the smallest sharper scale at or
    // above the ratio (1.25 gives 2, 2.5 gives 3), and the largest, 3, once the ratio passes them
    // all, as at 4.
    const struct {
        qreal ratio;
        QRgb colour;
        qreal scale;
    } picks[] = {
        {1, 0xff000001, 1}, {1.25, 0xff000002, 2}, {2, 0xff000002, 2}, {2.5, 0xff000003, 3}, {4, 0xff000003, 3}};
    for (const auto& pick : picks) {
        const QImage& drawn = p.BitmapFor(pick.ratio);
        EXPECT_EQ(drawn.pixel(0, 0), pick.colour) << pick.ratio;
        EXPECT_EQ(drawn.devicePixelRatio(), pick.scale) << pick.ratio;
        // Whichever bitmap is picked, its device pixel ratio keeps it at the picture's 10x6 size.
        EXPECT_EQ(drawn.deviceIndependentSize(), QSizeF(10, 6)) << pick.ratio;
    }

    // Copies carry them; a new graphic drops them.
    TPicture copy(p);
    EXPECT_EQ(copy.SharperScales(), (std::vector<int>{2, 3}));
    TPicture assigned;
    assigned.Assign(&p);
    EXPECT_EQ(assigned.BitmapFor(2).pixel(0, 0), 0xff000002u);
    // A new graphic clears the scales, so ratio 2 falls back to the plain bitmap.
    p.SetGraphic(Solid(10, 6, 0xff000004));
    EXPECT_TRUE(p.SharperScales().empty());
    EXPECT_EQ(p.BitmapFor(2).pixel(0, 0), 0xff000004u);
    // A source that claims another pixel ratio is still the picture at its size.
    QImage claimed = Solid(8, 8, 0xff000005);
    claimed.setDevicePixelRatio(2);
    EXPECT_EQ(TPicture(claimed).BitmapFor(1).deviceIndependentSize(), QSizeF(8, 8));
}

}  // namespace
