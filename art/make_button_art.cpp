// rvt-artgen OUTDIR [PREVIEW.png]: draws the launcher's button pictures into
// OUTDIR (<name>_idle.bmp, <name>_hover.bmp) and, if asked, a preview of all
// of them, cut away, on the main window's background.
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <cstdio>

#include "art/ButtonArtwork.h"

namespace {

// Where the launcher's form places each button.
QPoint FormPlace(TButtonArt art) {
    // Positions are in the form's client-area pixels; the preview below draws each button at its
    // place, so Play at x 374 stands apart from the left-hand column at x 14.
    switch (art) {
    case TButtonArt::Covers: return {14, 56};
    case TButtonArt::MovieInfo: return {14, 128};
    case TButtonArt::InstallCodec: return {14, 210};
    case TButtonArt::About: return {14, 256};
    case TButtonArt::Exit: return {14, 302};
    case TButtonArt::Play: return {374, 112};
    }
    // Reached only for a value outside the listed cases, which would then be drawn at the
    // preview's top-left corner.
    return {};
}

// Makes every key-coloured pixel fully transparent, so drawImage lets the blue background show
// through where the button is cut away.
QImage Keyed(const QImage& picture) {
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((row[x] | 0xff000000u) == kButtonKeyColour) row[x] = 0;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // This must happen before QGuiApplication is built, because that is when Qt picks its platform
    // plugin; offscreen runs without a display, and a platform the caller already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The count is checked after QGuiApplication, which removes its own options from argc and
    // argv.
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: rvt-artgen OUTDIR [PREVIEW.png]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "rvt-artgen: cannot create %s\n", argv[1]);
        return 1;
    }
    // The preview: the form's client area, idle pictures above, hover below.
    QImage preview(497 * 2 + 10, 370, QImage::Format_RGB32);
    preview.fill(kWindowBlue);
    QPainter pp(&preview);
    for (TButtonArt art : kAllButtonArt) {
        const TButtonPictures pics = DrawButtonArt(art);
        for (bool hover : {false, true}) {
            const QString name = QStringLiteral("%1_%2.bmp").arg(QLatin1String(ButtonArtName(art)),
                                                                 hover ? QStringLiteral("hover") : QStringLiteral("idle"));
            // A failed write returns 1 at once, and the files already written stay on disk.
            if (!WriteBmp24(hover ? pics.Hover : pics.Idle, out.filePath(name))) {
                std::fprintf(stderr, "rvt-artgen: cannot write %s\n", qPrintable(out.filePath(name)));
                return 1;
            }
            // The hover copy is shifted 507 pixels, which is one 497-wide half plus the 10-pixel
            // gap in the preview's width.
            pp.drawImage(FormPlace(art) + QPoint(hover ? 507 : 0, 0), Keyed(hover ? pics.Hover : pics.Idle));
        }
    }
    // Painting must end before the image is saved.
    pp.end();
    // The preview is always drawn but is written only when a third argument is given.
    if (argc == 3 && !preview.save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "rvt-artgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
