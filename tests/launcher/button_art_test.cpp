// The launcher's button pictures: the committed resources, and what the
// generator draws today, follow the same rules.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstdlib>

#include "launcher/core/ButtonArt.h"
#include "regionbutton/PictureShape.h"

using rvt::regionbutton::PictureShape;

namespace rvt::launcher {
// Lets gtest print a TButtonArt parameter by its name in failure messages instead of as raw bytes.
void PrintTo(TButtonArt art, std::ostream* os) { *os << ButtonArtName(art); }
}  // namespace rvt::launcher

using namespace rvt::launcher;

namespace {

// Distance as the sum of the absolute channel differences, from 0 to 765; for example, (0,0,0)
// against (255,0,255) gives 510.
int ColourDistance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Checks one button's idle and hover pictures of `scale` in `dir`
// ("<name>_idle.bmp", "<name>_idle@2x.bmp" ...).
void CheckButton(const QString& dir, TButtonArt art, int scale = 1) {
    // The expected size is the base size times the scale, so a 2x picture has twice the width and
    // twice the height.
    const QSize size = ButtonArtSize(art) * scale;
    QImage pics[2];
    for (int hover = 0; hover < 2; ++hover) {
        // Only the file name is taken from ButtonArtPath, so the same check works for the resource
        // folder and for the generator's output folder.
        const QString path = dir + QLatin1Char('/') + QFileInfo(ButtonArtPath(art, hover != 0, scale)).fileName();
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray b = file.readAll();
        // A BMP needs a 14-byte file header and a 40-byte info header, 54 bytes in all. The width
        // is at offset 18, the height at 22, the bits per pixel at 28 and the compression at 30.
        // The height is compared as an absolute value because a negative height means the rows are
        // stored top first.
        ASSERT_GE(b.size(), 54);
        const auto* d = reinterpret_cast<const uchar*>(b.constData());
        EXPECT_EQ(b.left(2), QByteArray("BM"));
        EXPECT_EQ(qFromLittleEndian<qint32>(d + 18), size.width());
        EXPECT_EQ(std::abs(qFromLittleEndian<qint32>(d + 22)), size.height());
        EXPECT_EQ(qFromLittleEndian<quint16>(d + 28), 24) << "24 bits per pixel";
        EXPECT_EQ(qFromLittleEndian<quint32>(d + 30), 0u) << "uncompressed";
        pics[hover] = QImage(path).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(pics[hover].size(), size);
        // The top-left corner must be the key colour, so the cut-away area always reaches that
        // corner.
        EXPECT_EQ(pics[hover].pixel(0, 0), kButtonKeyColour);
    }
    const QImage& idle = pics[0];
    const QImage& hover = pics[1];

    // The same cut-away area; kept pixels clearly unlike the key; a hover
    // state that shows.
    int kept = 0, changed = 0, nearKey = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb i = idle.pixel(x, y), h = hover.pixel(x, y);
            // Idle and hover must be cut away at exactly the same pixels, or the two states would
            // not share one window shape.
            ASSERT_EQ(i == kButtonKeyColour, h == kButtonKeyColour) << "pixel " << x << "," << y;
            if (i == kButtonKeyColour) continue;
            ++kept;
            // A kept pixel closer than 96 to the key in either state counts as too near, since
            // such pixels are the edge pixels the failure message names.
            if (ColourDistance(i, kButtonKeyColour) < 96 || ColourDistance(h, kButtonKeyColour) < 96) ++nearKey;
            if (ColourDistance(i, h) > 60) ++changed;
        }
    EXPECT_EQ(nearKey, 0) << "edge pixels close to the cut-away colour";
    const int pixels = size.width() * size.height();
    // With integer division, a 100x40 picture (4000 pixels) needs more than 2400 kept pixels, yet
    // fewer than 4000.
    EXPECT_GT(kept, pixels * 6 / 10) << "a button, not a speck";
    EXPECT_LT(kept, pixels) << "a shaped button";
    // Hover must differ by more than 60 in at least a third of the kept pixels.
    EXPECT_GT(changed, kept / 3) << "hover looks different";
    // The XOR of the two shapes is empty only when the idle and hover regions are identical.
    EXPECT_TRUE((*PictureShape(idle) ^ *PictureShape(hover)).isEmpty());
    // Pixel (x, y) of the larger picture maps to (x / scale, y / scale) of the 1x picture. At 2x,
    // for example, columns 0 and 1 both map to column 0, so each 1x pixel covers a scale-by-scale
    // block.
    if (scale == 1) return;

    // Cut away exactly where the 1x picture is: the window's shape, taken
    // from the 1x picture, fits the larger drawing pixel for pixel.
    const QImage one(dir + QLatin1Char('/') + QFileInfo(ButtonArtPath(art, false, 1)).fileName());
    ASSERT_EQ(one.size() * scale, size);
    int wrong = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            wrong += (idle.pixel(x, y) == kButtonKeyColour) != (one.pixel(x / scale, y / scale) == kButtonKeyColour);
    EXPECT_EQ(wrong, 0) << "pixels cut away differently from the 1x picture";
    EXPECT_EQ(PictureShape(idle)->boundingRect(), QRect(PictureShape(one)->boundingRect().topLeft() * scale,
                                                        PictureShape(one)->boundingRect().size() * scale));
}

class ButtonArtwork : public ::testing::TestWithParam<TButtonArt> {};

// For each scale, the committed resources pass the rules, and LoadButtonArt matches Qt's own BMP
// reader, with the device pixel ratio set to the scale. A scale that was never drawn, such as 3,
// gives a null image.
TEST_P(ButtonArtwork, CommittedPicturesFollowTheRules) {
    InitButtonArt();
    for (int scale : kButtonArtScales) {
        SCOPED_TRACE(scale);
        CheckButton(QStringLiteral(":/buttons"), GetParam(), scale);
        for (bool hover : {false, true}) {
            // Our own reading gives exactly what Qt's reader gives, marked
            // with the scale it is drawn at.
            const QImage ours = LoadButtonArt(GetParam(), hover, scale);
            QImage qt(ButtonArtPath(GetParam(), hover, scale), "BMP");
            qt.setDevicePixelRatio(scale);
            ASSERT_FALSE(ours.isNull());
            EXPECT_EQ(ours.format(), qt.format());
            EXPECT_EQ(ours, qt);
            EXPECT_EQ(ours.devicePixelRatio(), scale);
        }
    }
    EXPECT_EQ(ButtonArtPath(GetParam(), false),
              QStringLiteral(":/buttons/%1_idle.bmp").arg(QLatin1String(ButtonArtName(GetParam()))));
    EXPECT_EQ(ButtonArtPath(GetParam(), true, 2),
              QStringLiteral(":/buttons/%1_hover@2x.bmp").arg(QLatin1String(ButtonArtName(GetParam()))));
    EXPECT_TRUE(LoadButtonArt(GetParam(), false, 3).isNull()) << "not drawn at 3x";
}

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonArtwork, ::testing::ValuesIn(kAllButtonArt),
                         [](const ::testing::TestParamInfo<TButtonArt>& p) {
                             return std::string(ButtonArtName(p.param));
                         });

// Runs the generator named by RVT_ART with "buttons" and a fresh folder, waiting up to 60 seconds.
// On failure, its standard error is shown. Exactly 24 files must appear, so a stray or missing
// file fails even when every checked picture passes.
TEST(ButtonArtGenerator, DrawsPicturesThatFollowTheRules) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess gen;
    gen.start(QStringLiteral(RVT_ART), {QStringLiteral("buttons"), out.path()});
    ASSERT_TRUE(gen.waitForFinished(60000));
    ASSERT_EQ(gen.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 24);
    for (TButtonArt art : kAllButtonArt) {
        SCOPED_TRACE(ButtonArtName(art));
        for (int scale : kButtonArtScales) CheckButton(out.path(), art, scale);
    }
}

}  // namespace
