// When the window shape is set, from which picture, and the painting modes.
#include <QElapsedTimer>
#include <QPalette>

#include "ButtonFixture.h"
#include "regionbutton/PictureShape.h"

using namespace rvt::regionbutton;
using namespace testpics;

namespace {

// Background for the form, so that pixels showing through the button can be told apart from the
// key colour.
constexpr QRgb kFormBlue = 0xff00007d;

// Regions are compared by their symmetric difference, since two equal shapes can be built from
// different rectangles.
bool SameRegion(const QRegion& a, const QRegion& b) { return (a ^ b).isEmpty(); }

class ShapeTest : public ButtonTest {
public:
    void SetUp() override {
        ButtonTest::SetUp();
        // Kept so the mask can be compared with the shape computed from the same image.
        idle = Ellipse(60, 40, 0xff0000ff);
        btn->SetPicIdle(TPicture(idle));
        btn->SetPicUp(TPicture(Ellipse(60, 40, 0xffff0000)));
    }
    QImage idle;
};

TEST_F(ShapeTest, CropShapesFromPicIdleAndLeavingKeepsItsRectangle) {
    // A button gets a mask only once pmCrop is chosen.
    EXPECT_TRUE(btn->mask().isEmpty()) << "no shape before pmCrop";
    btn->SetPaintMode(pmCrop);
    EXPECT_TRUE(btn->RegionApplied());
    EXPECT_TRUE(SameRegion(btn->mask(), PerPixelShape(idle)));
    EXPECT_FALSE(btn->mask().contains(QPoint(0, 0)));

    // Leaving pmCrop does not clear the mask: it becomes PicIdle's 60x40 rectangle, and
    // RegionApplied turns false.
    btn->SetPaintMode(pmNormal);
    EXPECT_FALSE(btn->RegionApplied());
    EXPECT_TRUE(SameRegion(btn->mask(), QRegion(0, 0, 60, 40)));
    // A larger picture painted later is cut off at that rectangle.
    btn->SetPicUp(TPicture(Solid(90, 70, 0xffff0000)));
    // Entering paints the 90x70 hover picture and the button grows to it, but the mask stays
    // 60x40, so the rest is clipped.
    Enter();
    EXPECT_EQ(btn->size(), QSize(90, 70));
    EXPECT_TRUE(SameRegion(btn->mask(), QRegion(0, 0, 60, 40)));
}

TEST_F(ShapeTest, ModesBesideCropNeverShape) {
    btn->SetPaintMode(pmTransparent);
    EXPECT_TRUE(btn->mask().isEmpty());
    EXPECT_FALSE(btn->RegionApplied());
    btn->SetPaintMode(pmCrop);
    // Coming back from pmCrop, pmTransparent leaves the same rectangle that pmNormal does.
    btn->SetPaintMode(pmTransparent);
    EXPECT_TRUE(SameRegion(btn->mask(), QRegion(0, 0, 60, 40)));
}

TEST_F(ShapeTest, WritingPicIdleThroughThePropertyShapesAnew) {
    btn->SetPaintMode(pmCrop);
    const QImage next = Checker(30, 20, 3, 0xff00ff00);
    // Setting PicIdle through its setter under pmCrop computes the shape again from the new
    // picture.
    btn->SetPicIdle(TPicture(next));
    EXPECT_TRUE(btn->RegionApplied());
    EXPECT_TRUE(SameRegion(btn->mask(), PerPixelShape(next)));
}

// Changes that repaint but leave the shape as it is.
struct KeepCase {
    // One change applied to the cropped button, with a name for the test.
    const char* name;
    std::function<void(ProbeBtn&)> change;
};
void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }

class ShapeKept : public ShapeTest, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(ShapeKept, LeavesTheShape) {
    btn->SetPaintMode(pmCrop);
    const QRegion before = btn->mask();
    // After the change, both the mask and RegionApplied must be as they were.
    GetParam().change(*btn);
    EXPECT_TRUE(SameRegion(btn->mask(), before));
    EXPECT_TRUE(btn->RegionApplied());
}

// The list is created as a child of owner and holds two 60x40 checkers of different cell sizes.
TImageList* TwoImageList(QObject* owner) {
    auto* list = new TImageList(60, 40, owner);
    list->Add(Checker(60, 40, 5, 0xffffffff));
    list->Add(Checker(60, 40, 7, 0xffffffff));
    return list;
}

// Writing a graphic straight into PicIdle repaints but, unlike calling SetPicIdle, does not shape
// again.
INSTANTIATE_TEST_SUITE_P(
    Changes, ShapeKept,
    ::testing::Values(KeepCase{"picture_loaded_into_pic_idle",
                               [](ProbeBtn& b) { b.PicIdle()->SetGraphic(Checker(60, 40, 2, 0xffffffff)); }},
                      KeepCase{"pic_up", [](ProbeBtn& b) { b.SetPicUp(TPicture(Checker(60, 40, 2, 0xffffffff))); }},
                      KeepCase{"pic_down", [](ProbeBtn& b) { b.SetPicDown(TPicture(Checker(60, 40, 2, 0xffffffff))); }},
                      KeepCase{"pic_dsbld",
                               [](ProbeBtn& b) { b.SetPicDsbld(TPicture(Checker(60, 40, 2, 0xffffffff))); }},
                      KeepCase{"image_list", [](ProbeBtn& b) { b.SetImageList(TwoImageList(&b)); }},
                      KeepCase{"resize", [](ProbeBtn& b) { b.resize(80, 80); }},
                      KeepCase{"disable", [](ProbeBtn& b) { b.SetEnabled(false); }},
                      KeepCase{"crop_again", [](ProbeBtn& b) { b.SetPaintMode(pmCrop); }}),
    [](const ::testing::TestParamInfo<KeepCase>& p) { return std::string(p.param.name); });

TEST_F(ShapeTest, PictureOfOnlyTheKeyColourShowsNothing) {
    btn->SetPicIdle(TPicture(Solid(60, 40, kKey)));
    btn->SetPaintMode(pmCrop);
    EXPECT_TRUE(btn->RegionApplied());
    // A picture of only the key colour still needs a non-empty mask, because an empty region means
    // no mask at all, yet nothing of it may lie inside the button.
    EXPECT_FALSE(btn->mask().isEmpty()) << "an empty mask would mean no mask at all";
    EXPECT_TRUE(btn->mask().intersected(btn->rect()).isEmpty());
}

TEST_F(ShapeTest, ShapeTooComplexFallsBackToTheRectangleWithOneWarning) {
    // A one-pixel checkerboard this large needs just over a million rectangles.
    const int side = 1416;
    // A QtMessageHandler is a plain function pointer, so the lambda cannot capture and records
    // into a static list, which is cleared first.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler old =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
            if (type == QtWarningMsg) warnings << m;
        });
    btn->SetPicIdle(TPicture(Checker(side, side, 1, 0xffffffff)));
    btn->SetPaintMode(pmCrop);
    // The previous handler is restored right after shaping, so only warnings from shaping are
    // collected.
    qInstallMessageHandler(old);

    EXPECT_TRUE(btn->RegionApplied());
    // With too many rectangles, shaping falls back to the whole side x side rectangle, is still
    // marked applied, and warns exactly once.
    EXPECT_TRUE(SameRegion(btn->mask(), QRegion(0, 0, side, side)));
    EXPECT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
}

TEST_F(ButtonTest, EmptyPicIdleGivesAnEmptyShapeUntilAPictureIsWritten) {
    // An empty PicIdle under pmCrop gives a mask with nothing inside the button's rectangle.
    btn->SetPaintMode(pmCrop);
    EXPECT_TRUE(btn->RegionApplied());
    EXPECT_TRUE(btn->mask().intersected(btn->rect()).isEmpty());
    const QImage idle = Ellipse(60, 40, 0xff0000ff);
    btn->SetPicIdle(TPicture(idle));
    EXPECT_TRUE(SameRegion(btn->mask(), PerPixelShape(idle)));
    // After clearing, pmNormal takes the rectangle of the empty picture, which covers nothing.
    btn->PicIdle()->Clear();
    btn->SetPaintMode(pmNormal);  // the rectangle of an empty picture
    EXPECT_TRUE(btn->mask().intersected(btn->rect()).isEmpty());
}

TEST_F(ButtonTest, TransparentModeLeavesKeyPixelsToWhatLiesBeneath) {
    QPalette pal = form.palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(kFormBlue));
    form.setPalette(pal);
    form.setAutoFillBackground(true);
    // All key colour except a yellow 10x10 square in the middle.
    QImage pic = Solid(30, 30, kKey);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x) pic.setPixel(x, y, 0xffffff00);
    btn->SetPicIdle(TPicture(pic));

    // Reads the form, not the button, so that what lies beneath shows; alpha is forced opaque
    // before comparing.
    auto shownAt = [&](QPoint p) { return form.grab().toImage().pixel(btn->pos() + p) | 0xff000000u; };
    EXPECT_EQ(shownAt({2, 2}), kKey) << "pmNormal copies every pixel";
    btn->SetPaintMode(pmTransparent);
    // In pmTransparent a key pixel shows the form's blue, while the yellow square is still drawn.
    EXPECT_EQ(shownAt({2, 2}), kFormBlue);
    EXPECT_EQ(shownAt({15, 15}), 0xffffff00u);
}

// --- import from an image list ----------------------------------------------

class ImportTest : public ButtonTest {
public:
    // Five distinct colours, one per image, so each imported picture can be traced back to its
    // place in the list.
    static constexpr QRgb colours[] = {0xff110000, 0xff002200, 0xff000033, 0xff444400, 0xff005555};
    TImageList* List(int count) {
        // Created as a child of the form, so each list built here goes with it.
        auto* list = new TImageList(20, 10, &form);
        for (int i = 0; i < count; ++i) list->Add(Solid(20, 10, colours[i]));
        return list;
    }
    // An empty picture reads as 0, which none of the colours here equals.
    static QRgb Colour(const TPicture* p) { return p->Empty() ? 0 : p->Bitmap().pixel(5, 5); }
};

TEST_F(ImportTest, CopiesImagesInOrderIdleUpDownDisabled) {
    const QRgb before = 0xff777777;
    for (int count = 0; count <= 5; ++count) {
        SCOPED_TRACE(count);
        // Each round first paints all four pictures grey, so the ones the import leaves untouched
        // can be seen.
        for (TPicture* p : {btn->PicIdle(), btn->PicUp(), btn->PicDown(), btn->PicDsbld()})
            p->SetGraphic(Solid(20, 10, before));
        btn->SetImageList(List(count));
        const TPicture* targets[] = {btn->PicIdle(), btn->PicUp(), btn->PicDown(), btn->PicDsbld()};
        // Image i goes to idle, up, down and disabled in that order; a list of n images fills the
        // first min(n, 4), and with five images the fifth is not used.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Colour(targets[i]), i < count ? colours[i] : before) << "picture " << i;
    }
}

TEST_F(ImportTest, SameListOrNoneLeavesThePictures) {
    TImageList* list = List(2);
    btn->SetImageList(list);
    EXPECT_EQ(btn->ImageList(), list);
    btn->PicIdle()->SetGraphic(Solid(20, 10, 0xff777777));
    list->Clear();
    list->Add(Solid(20, 10, 0xff999999));
    // The same list a second time imports nothing, even though its content has changed.
    btn->SetImageList(list);  // the same list: nothing happens
    EXPECT_EQ(Colour(btn->PicIdle()), 0xff777777u);
    // Dropping the list keeps the imported pictures: PicUp still holds the second colour from the
    // first import.
    btn->SetImageList(nullptr);
    EXPECT_EQ(btn->ImageList(), nullptr);
    EXPECT_EQ(Colour(btn->PicIdle()), 0xff777777u);
    EXPECT_EQ(Colour(btn->PicUp()), colours[1]);
}

TEST_F(ImportTest, TransparentPartsDoNotShowTheImageBefore) {
    auto* list = new TImageList(20, 10, &form);
    list->Add(Solid(20, 10, 0xffff0000));
    QImage holey(20, 10, QImage::Format_ARGB32);
    holey.fill(Qt::transparent);
    holey.setPixel(15, 5, 0xff0000ff);
    list->Add(holey);
    btn->SetImageList(list);
    // The second image is transparent except for one blue pixel, and the first image's red must
    // not show through its transparent parts.
    EXPECT_NE(btn->PicUp()->Bitmap().pixel(2, 2), 0xffff0000u);
    EXPECT_EQ(btn->PicUp()->Bitmap().pixel(15, 5), 0xff0000ffu);
}

TEST_F(ImportTest, ForgetsAListThatIsGone) {
    TImageList* list = List(1);
    btn->SetImageList(list);
    // Deleting the list sets the button's pointer back to null, and a new list then imports as
    // usual.
    delete list;
    EXPECT_EQ(btn->ImageList(), nullptr);
    btn->SetImageList(List(3));
    EXPECT_EQ(Colour(btn->PicDown()), colours[2]);
}

// --- the paint lock -----------------------------------------------------------

TEST(PaintLock, IsNotRecursive) {
    TPaintLock lock;
    {
        // A guard tests true only if it took the lock; a second guard on a lock that is held fails
        // instead of nesting, and leaving the scope frees the lock.
        TPaintLock::Guard outer(lock);
        ASSERT_TRUE(outer);
        TPaintLock::Guard inner(lock);
        EXPECT_FALSE(inner);
        EXPECT_TRUE(lock.Held());
    }
    EXPECT_FALSE(lock.Held());
    // Once free, the lock can be taken by hand and must then be given back with Release.
    EXPECT_TRUE(lock.TryAcquire());
    lock.Release();
}

TEST_F(ShapeTest, PaintingAndShapingLeaveTheLockFree) {
    btn->SetPaintMode(pmCrop);
    // Shaping, painting in the pressed state and changing the mode must each leave the lock free.
    EXPECT_FALSE(btn->PaintLock().Held());
    Enter();
    Press();
    btn->grab();
    EXPECT_FALSE(btn->PaintLock().Held());
    btn->SetPaintMode(pmNormal);
    EXPECT_FALSE(btn->PaintLock().Held());
}

}  // namespace
