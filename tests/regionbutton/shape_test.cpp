// The window shape of a picture against the per-pixel method.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Pictures.h"
#include "regionbutton/PictureShape.h"

using namespace rvt::regionbutton;
using namespace testpics;

namespace {

// One picture for the parameterised test: the name labels the case, and make builds the picture
// afresh each time the test runs.
struct ShapeCase {
    std::string name;
    std::function<QImage()> make;
};

// GoogleTest finds this by argument-dependent lookup, because it shares ShapeCase's namespace. A
// failing case then prints as its name.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class PictureShapeEquality : public ::testing::TestWithParam<ShapeCase> {};

// Checks each picture's shape three ways: as a set against PerPixelShape, by the form of its
// rectangles, and pixel by pixel against the key colour.
TEST_P(PictureShapeEquality, EqualsThePerPixelShape) {
    const QImage picture = GetParam().make();
    // Called without a limit, so every picture in this suite must give a value.
    const std::optional<QRegion> shape = PictureShape(picture);
    ASSERT_TRUE(shape.has_value());
    const QRegion reference = PerPixelShape(picture);

    // The symmetric difference of two regions is empty only when they cover the same pixels.
    EXPECT_TRUE((*shape ^ reference).isEmpty()) << "regions differ";
    // Same canonical form as Qt's own region arithmetic gives: the bands
    // handed to QRegion were merged and ordered as it expects.
    EXPECT_EQ(shape->rectCount(), reference.rectCount());
    EXPECT_EQ(shape->boundingRect(), reference.boundingRect());

    // The key is the RGB of the top-left pixel with the alpha byte masked off, matching the rule
    // tested in ComparesTwentyFourBitColoursExactly.
    const QRgb key = picture.pixel(0, 0) & 0xffffffu;
    // This check does not rely on PerPixelShape. A pixel is inside the shape exactly when its
    // 24-bit colour differs from the key.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ASSERT_EQ(shape->contains(QPoint(x, y)), (picture.pixel(x, y) & 0xffffffu) != key)
                << "pixel " << x << "," << y;
    // Pixel (0,0) defines the key, so it can never be kept. For all_key the whole region is empty.
    EXPECT_FALSE(shape->contains(QPoint(0, 0)));
}

// The name lambda turns each case's name into the test's suffix, such as
// EqualsThePerPixelShape/ellipse. GoogleTest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Pictures, PictureShapeEquality,
                         ::testing::Values(ShapeCase{"ellipse", [] { return Ellipse(61, 43, 0xffff0000); }},
                                           ShapeCase{"thin_ellipse", [] { return Ellipse(90, 7, 0xff0000ff); }},
                                           ShapeCase{"checker1", [] { return Checker(33, 29, 1, 0xffffffff); }},
                                           ShapeCase{"checker4", [] { return Checker(50, 41, 4, 0xff000000); }},
                                           ShapeCase{"noise_sparse_key", [] { return Noise(47, 38, 1, 0.1); }},
                                           ShapeCase{"noise_half_key", [] { return Noise(47, 38, 2, 0.5); }},
                                           ShapeCase{"noise_mostly_key", [] { return Noise(47, 38, 3, 0.9); }},
                                           ShapeCase{"all_key", [] { return Solid(20, 10, kKey); }},
                                           ShapeCase{"one_kept_pixel",
                                                     [] {
                                                         // Only the bottom-right corner differs from the key,
                                                         // so the shape is the single 1x1 rectangle at (8,8).
                                                         QImage i = Solid(9, 9, kKey);
                                                         i.setPixel(8, 8, 0xff000000);
                                                         return i;
                                                     }},
                                           ShapeCase{"one_key_pixel",
                                                     [] {
                                                         // Here the key is 0xff123456, not kKey, and only
                                                         // (7,3) survives.
                                                         QImage i = Solid(12, 5, 0xff123456);
                                                         i.setPixel(7, 3, 0xff000000);
                                                         return i;  // the key is the colour of (0,0) whatever it is
                                                     }},
                                           ShapeCase{"single_row", [] { return Noise(64, 1, 4, 0.5); }},
                                           ShapeCase{"single_column", [] { return Noise(1, 64, 5, 0.5); }},
                                           ShapeCase{"noise_smooth_noise",
                                                     [] {
                                                         // Dense and sparse rows take different scanning loops.
                                                         QImage i = Noise(70, 30, 6, 0.5);
                                                         QPainter p(&i);
                                                         // Rows 10 to 19 become kKey across the full width.
                                                         // Then the white block gives rows 12 to 17 one run,
                                                         // from x 20 to 49.
                                                         p.fillRect(0, 10, 70, 10, QColor::fromRgb(kKey));
                                                         p.fillRect(20, 12, 30, 6, Qt::white);
                                                         return i;
                                                     }},
                                           ShapeCase{"repeated_rows_then_change",
                                                     [] {
                                                         // Equal rows merge into one band; a change starts another.
                                                         QImage i = Solid(16, 12, kKey);
                                                         // Rows 2 to 6 keep x 3 to 8, which merge into one
                                                         // band (3,2,6,5). Rows 7 to 11 keep x 3 to 9, a
                                                         // second band (3,7,7,5), so two rectangles in all.
                                                         for (int y = 2; y < 7; ++y)
                                                             for (int x = 3; x < 9; ++x) i.setPixel(x, y, 0xffff00ff);
                                                         for (int y = 7; y < 12; ++y)
                                                             for (int x = 3; x < 10; ++x) i.setPixel(x, y, 0xffff00ff);
                                                         return i;
                                                     }}),
                         [](const ::testing::TestParamInfo<ShapeCase>& p) { return p.param.name; });

// Pixel 0 sets the key 0x32cc02. Pixel 1 matches it in RGB, so it is cut. Pixels 2 and 3 stay,
// giving the rectangle x 2..3, y 0.
TEST(PictureShape, ComparesTwentyFourBitColoursExactly) {
    // The alpha byte plays no part; a difference of one in any channel keeps a pixel.
    QImage picture(4, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, 0xff32cc02);
    picture.setPixel(1, 0, 0x1032cc02);  // key colour, other alpha: cut
    picture.setPixel(2, 0, 0xff33cc02);  // red + 1: kept
    picture.setPixel(3, 0, 0xff32cc03);  // blue + 1: kept
    const QRegion shape = *PictureShape(picture);
    EXPECT_TRUE((shape ^ QRegion(2, 0, 2, 1)).isEmpty());
}

// Converting the same pixels to packed 24-bit RGB must not change the shape.
TEST(PictureShape, ReadsOtherFormatsAsRgbBitmaps) {
    const QImage rgb = Noise(30, 20, 9, 0.5);
    const QImage packed = rgb.convertToFormat(QImage::Format_RGB888);
    EXPECT_TRUE((*PictureShape(packed) ^ *PictureShape(rgb)).isEmpty());
}

// A null picture gives an engaged optional holding an empty region, not nullopt.
TEST(PictureShape, EmptyPictureHasEmptyShape) { EXPECT_TRUE(PictureShape(QImage())->isEmpty()); }

TEST(PictureShape, RefusesShapesAboveTheRectangleLimit) {
    // A 1-pixel checkerboard of 40 x 30 needs 20 rectangles on each row.
    const QImage picture = Checker(40, 30, 1, 0xffffffff);
    // The corner (0,0) is key, so even rows keep odd x and odd rows keep even x. That is 20
    // isolated pixels per row. No two neighbouring rows are equal, so no bands merge: 20 * 30 =
    // 600.
    const std::size_t needed = 20 * 30;
    // The limit is inclusive: exactly 600 is accepted and 599 is refused.
    ASSERT_TRUE(PictureShape(picture, needed).has_value());
    EXPECT_EQ(static_cast<std::size_t>(PictureShape(picture, needed)->rectCount()), needed);
    EXPECT_FALSE(PictureShape(picture, needed - 1).has_value());
}

}  // namespace
