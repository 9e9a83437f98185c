// Draws the launcher's artwork and the sample disc's media. The results are
// kept in the tree; run this again only to change them:
//     rvt-launcher-art launcher/resources sample-disc
#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <exception>

#include "art/Artwork.h"
#include "art/MediaWriters.h"

// Here the argument count is checked before QGuiApplication runs, so it counts every argument
// given.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s RESOURCE_DIR SAMPLE_DISC_DIR\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    using namespace rvt::art;
    const QString resources = QString::fromLocal8Bit(argv[1]);
    const QString disc = QString::fromLocal8Bit(argv[2]);
    try {
        // The Covers and Video subfolders must exist before the files below are written into them.
        QDir().mkpath(resources);
        QDir().mkpath(disc + "/Covers");
        QDir().mkpath(disc + "/Video");
        WriteFileBytes((resources + "/about.jpg").toStdString(), EncodeJpeg(DrawAboutPicture(), 90));
        // QImage::save reports failure by returning false, so it is turned into an exception to
        // share the catch below.
        if (!DrawProgramIcon(64).save(resources + "/icon.png", "PNG"))
            throw std::runtime_error("cannot write icon.png");

        WriteFileBytes((disc + "/thumb.jpg").toStdString(), EncodeJpeg(DrawThumbnail(), 85));
        WriteFileBytes((disc + "/Covers/front.jpg").toStdString(), EncodeJpeg(DrawFrontCover(), 85));
        WriteFileBytes((disc + "/Covers/back.gif").toStdString(), EncodeGif(DrawBackCover()));

        // 6 frames a second for 6 seconds makes 36 frames; each DrawVideoFrame call gets its index
        // and the total, i from 0 to 35 of 36.
        constexpr int kFps = 6;
        constexpr int kSeconds = 6;
        MjpegAviWriter avi(160, 120, kFps);
        for (int i = 0; i < kFps * kSeconds; ++i) avi.AddFrame(EncodeJpeg(DrawVideoFrame(i, kFps * kSeconds), 50));
        WriteFileBytes((disc + "/Video/lighthouse.avi").toStdString(), avi.Finish());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rvt-launcher-art: %s\n", e.what());
        return 1;
    }
    return 0;
}
