// Reading the launcher's button pictures: from the resources, on a worker,
// and bitmaps of other kinds.
#include <QBuffer>
#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

#include <thread>

#include "launcher/core/ButtonArt.h"

using namespace rvt::launcher;

namespace {

// Reading them on a worker while the pictures are asked for gives the same
// pictures, whichever thread gets there first.
TEST(ButtonArtPreload, AWorkerAndTheWindowsGetTheSamePictures) {
    std::thread worker([] { PreloadButtonArt(); });
    const QImage play = LoadButtonArt(TButtonArt::Play, false);
    worker.join();
    EXPECT_EQ(play, QImage(ButtonArtPath(TButtonArt::Play, false), "BMP"));
    for (TButtonArt art : kAllButtonArt)
        EXPECT_EQ(LoadButtonArt(art, true), QImage(ButtonArtPath(art, true), "BMP")) << ButtonArtName(art);
}

// Bitmaps of other kinds than the generator writes go to Qt's reader, and so
// do cut-short ones (never read past their end).
TEST(ButtonBitmapReading, OtherKindsAndBrokenFiles) {
    QImage picture(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) picture.setPixel(x, y, qRgb(40 * x, 80 * y, 7));
    QByteArray bmp;
    {
        QBuffer b(&bmp);
        b.open(QIODevice::WriteOnly);
        picture.save(&b, "BMP");  // 24-bit, bottom-up: our own kind
    }
    EXPECT_EQ(DecodeButtonBitmap(bmp), picture);

    QByteArray topDown = bmp;
    qToLittleEndian<qint32>(-3, topDown.data() + 22);
    // Rows stored top first: the same picture upside down in the file.
    QByteArray rows = bmp.mid(54);
    const int stride = 16;
    for (int y = 0; y < 3; ++y) topDown.replace(54 + y * stride, stride, rows.mid((2 - y) * stride, stride));
    EXPECT_EQ(DecodeButtonBitmap(topDown), picture);

    QByteArray gray;
    {
        QBuffer b(&gray);
        b.open(QIODevice::WriteOnly);
        picture.convertToFormat(QImage::Format_Indexed8).save(&b, "BMP");
    }
    EXPECT_EQ(DecodeButtonBitmap(gray), QImage::fromData(gray, "BMP"));

    for (const QByteArray& broken : {bmp.left(60), bmp.left(54), QByteArray("BM"), QByteArray()})
        EXPECT_EQ(DecodeButtonBitmap(broken).size(), QImage::fromData(broken, "BMP").size()) << broken.size();
}

}  // namespace
