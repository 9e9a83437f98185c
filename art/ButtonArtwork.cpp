/*
 * Draws the launcher's button pictures in two looks, idle and hover, and cuts each one to its
 * outline against a key colour. DrawButtonArt looks up the button's size and renders the 1x
 * coverage of its outline once. It then calls DrawFace for each Style and passes both results
 * through Cut with that same coverage. DrawFace stacks the rim, face, glow, gloss and
 * DrawContent's symbol and label, all placed from Silhouette shapes and fixed positions. Covered
 * pixels too close to the key colour are shifted away from it by AwayFromKey, and uncovered pixels
 * become the key colour itself.
 */
#include "art/ButtonArtwork.h"

#include <QFile>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtEndian>
#include <cmath>
#include <cstdlib>

namespace rvt::art {

using namespace rvt::launcher;

namespace {

// One look of a button, which IdleStyle and HoverStyle fill in field order; a glow with zero
// alpha, as in the idle look, makes DrawFace skip the glow pass.
struct Style {
    QColor rimLight, rimDark;    // the gold rim
    QColor faceTop, faceBottom;  // the blue face
    QColor glow;                 // centre glow (transparent for none)
    QColor ink, inkShadow;       // label and symbol
    int gloss;                   // alpha of the highlight on the upper half
};

Style IdleStyle() {
    return {QColor(255, 226, 110), QColor(176, 116, 10), QColor(52, 88, 220),   QColor(10, 22, 118),
            QColor(0, 0, 0, 0),    QColor(255, 225, 64), QColor(0, 0, 40, 200), 70};
}

// Brighter than IdleStyle, with a visible glow and a stronger gloss alpha of 110 against 70.
Style HoverStyle() {
    return {QColor(255, 250, 190),      QColor(232, 170, 24),  QColor(96, 160, 255),   QColor(24, 64, 200),
            QColor(150, 220, 255, 150), QColor(255, 255, 255), QColor(0, 10, 80, 220), 110};
}

// Width of the gold rim: the face is the outline inset by this much, so the Covers corner radius
// of 17 becomes 14 on the face.
constexpr int kRim = 3;

// The outline of a button, shrunk by `inset` pixels for the inner face.
QPainterPath Silhouette(TButtonArt art, QSize size, double inset) {
    const double w = size.width(), h = size.height();
    QPainterPath path;
    switch (art) {
    case TButtonArt::Covers:
    case TButtonArt::MovieInfo: {
        // Both rects keep a 1-pixel margin from the image edge; the radius is clamped at 2 so a
        // large inset can never make it zero or negative.
        const QRectF r(1 + inset, 1 + inset, w - 2 - 2 * inset, h - 2 - 2 * inset);
        const double radius = std::max(2.0, 17 - inset);
        path.addRoundedRect(r, radius, radius);
        break;
    }
    case TButtonArt::InstallCodec:
    case TButtonArt::About:
    case TButtonArt::Exit: {
        const QRectF r(1 + inset, 1 + inset, w - 2 - 2 * inset, h - 2 - 2 * inset);
        // A radius of half the height turns the rect into a pill with semicircular ends, whatever
        // the inset.
        path.addRoundedRect(r, r.height() / 2, r.height() / 2);
        break;
    }
    case TButtonArt::Play: {
        // A round play face on a stem over a label plate.
        QPainterPath disc;
        disc.addEllipse(QPointF(w / 2, 56), 53 - inset, 53 - inset);
        QPainterPath stem;
        // The stem is inset only sideways and runs from y 96 to 124, bridging the disc's bottom at
        // 56 + 53 = 109 and the plate's top at 118, so the union stays one piece.
        stem.addRect(QRectF(w / 2 - 16 + inset, 96, 32 - 2 * inset, 28));
        QPainterPath plate;
        const QRectF pr(6 + inset, 118 + inset, w - 12 - 2 * inset, 48 - 2 * inset);
        plate.addRoundedRect(pr, std::max(2.0, 15 - inset), std::max(2.0, 15 - inset));
        path = disc.united(stem).united(plate);
        break;
    }
    }
    return path;
}

QFont LabelFont(int pixelSize) {
    QFont f(QStringLiteral("Comic Neue"));
    f.setPixelSize(pixelSize);
    f.setBold(true);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Draws a centred label twice: the shadow colour 1.2 pixels down and right first, then the ink on
// top.
void DrawText(QPainter& p, const QRectF& box, const QString& text, int pixelSize, const Style& s) {
    p.setFont(LabelFont(pixelSize));
    p.setPen(s.inkShadow);
    p.drawText(box.translated(1.2, 1.2), Qt::AlignCenter, text);
    p.setPen(s.ink);
    p.drawText(box, Qt::AlignCenter, text);
}

// Fills `path` with the ink colour over a soft shadow.
void InkPath(QPainter& p, const QPainterPath& path, const Style& s) {
    p.fillPath(path.translated(1.2, 1.4), s.inkShadow);
    p.fillPath(path, s.ink);
}

// Like InkPath, but outlines the path; round caps and joins soften the ends of the thin symbol
// strokes.
void InkStroke(QPainter& p, const QPainterPath& path, double width, const Style& s) {
    QPen shadow(s.inkShadow, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.strokePath(path.translated(1.2, 1.4), shadow);
    QPen pen(s.ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.strokePath(path, pen);
}

// Two overlapping disc covers.
void SymbolCovers(QPainter& p, QPointF c, const Style& s) {
    QPainterPath back;
    back.addRoundedRect(QRectF(c.x() - 14, c.y() - 15, 20, 26), 2, 2);
    InkStroke(p, back, 2.2, s);
    QPainterPath front;
    front.addRoundedRect(QRectF(c.x() - 6, c.y() - 9, 20, 26), 2, 2);
    // Filled here rather than through InkPath because the picture below is then punched into it.
    p.fillPath(front.translated(1.2, 1.4), s.inkShadow);
    p.fillPath(front, s.ink);
    // A little picture on the front cover: a sun over a hill, cut out.
    QPainterPath hole;
    hole.addEllipse(QPointF(c.x() + 7, c.y() - 2), 3, 3);
    hole.moveTo(c.x() - 3, c.y() + 13);
    hole.quadTo(c.x() + 4, c.y() + 2, c.x() + 11, c.y() + 13);
    hole.closeSubpath();
    // Painting the hole in the face's bottom colour makes the sun and hill read as cut out of the
    // cover.
    p.fillPath(hole, s.faceBottom);
}

void SymbolInfo(QPainter& p, QPointF c, const Style& s) {
    QPainterPath ring;
    ring.addEllipse(c, 14, 14);
    InkStroke(p, ring, 2.6, s);
    QPainterPath i;
    i.addEllipse(QPointF(c.x(), c.y() - 7), 2.4, 2.4);
    // The dot and the stem of an i inside the ring.
    i.addRoundedRect(QRectF(c.x() - 2.2, c.y() - 2.5, 4.4, 12), 1.5, 1.5);
    InkPath(p, i, s);
}

// An arrow into a tray: install.
void SymbolCodec(QPainter& p, QPointF c, const Style& s) {
    QPainterPath arrow;
    arrow.moveTo(c.x(), c.y() - 9);
    arrow.lineTo(c.x(), c.y() + 3);
    arrow.moveTo(c.x() - 5, c.y() - 2);
    arrow.lineTo(c.x(), c.y() + 3);
    arrow.lineTo(c.x() + 5, c.y() - 2);
    arrow.moveTo(c.x() - 8, c.y() + 2);
    arrow.lineTo(c.x() - 8, c.y() + 8);
    arrow.lineTo(c.x() + 8, c.y() + 8);
    arrow.lineTo(c.x() + 8, c.y() + 2);
    InkStroke(p, arrow, 2.4, s);
}

void SymbolAbout(QPainter& p, QPointF c, const Style& s) {
    QPainterPath star;
    // Ten points alternate between outer radius 10 and inner radius 4.2, 36 degrees apart,
    // starting straight up. k = 0 is the top tip and k = 1 is an inner corner at -54 degrees,
    // which gives a five-pointed star.
    for (int k = 0; k < 10; ++k) {
        const double r = (k % 2 == 0) ? 10.0 : 4.2;
        const double a = -M_PI / 2 + k * M_PI / 5;
        const QPointF q(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (k == 0)
            star.moveTo(q);
        else
            star.lineTo(q);
    }
    star.closeSubpath();
    InkPath(p, star, s);
}

// The power sign.
void SymbolExit(QPainter& p, QPointF c, const Style& s) {
    QPainterPath sign;
    // The ring's centre is (c.x, c.y + 1), one pixel below c.
    const QRectF ring(c.x() - 8, c.y() - 7, 16, 16);
    sign.arcMoveTo(ring, 120);  // the gap at the top
    // Qt measures angles counter-clockwise from three o'clock, so a 300-degree sweep from 120 ends
    // at 60 and leaves a 60-degree gap centred on the top, where the stem passes.
    sign.arcTo(ring, 120, 300);
    sign.moveTo(c.x(), c.y() - 10);
    sign.lineTo(c.x(), c.y() + 0.5);
    InkStroke(p, sign, 2.4, s);
}

void SymbolPlay(QPainter& p, QPointF c, const Style& s) {
    QPainterPath ring;
    ring.addEllipse(c, 34, 34);
    InkStroke(p, ring, 3.0, s);
    QPainterPath tri;
    tri.moveTo(c.x() - 11, c.y() - 20);
    tri.lineTo(c.x() + 22, c.y());
    tri.lineTo(c.x() - 11, c.y() + 20);
    tri.closeSubpath();
    InkPath(p, tri, s);
}

// Places each button's symbol and label; Play's symbol centre and label box match Silhouette's
// disc at (w/2, 56) and its plate at (6, 118, w - 12, 48).
void DrawContent(QPainter& p, TButtonArt art, QSize size, const Style& s) {
    const double w = size.width(), h = size.height();
    switch (art) {
    case TButtonArt::Covers:
        SymbolCovers(p, QPointF(28, h / 2 - 1), s);
        DrawText(p, QRectF(46, 0, w - 54, h), QStringLiteral("Covers"), 17, s);
        break;
    case TButtonArt::MovieInfo:
        SymbolInfo(p, QPointF(27, h / 2), s);
        DrawText(p, QRectF(44, 0, w - 52, h), QStringLiteral("Movie\ninfo"), 17, s);
        break;
    case TButtonArt::InstallCodec:
        SymbolCodec(p, QPointF(21, h / 2), s);
        DrawText(p, QRectF(33, 0, w - 42, h), QStringLiteral("Install\ncodec"), 13, s);
        break;
    case TButtonArt::About:
        SymbolAbout(p, QPointF(21, h / 2), s);
        DrawText(p, QRectF(33, 0, w - 42, h), QStringLiteral("About"), 16, s);
        break;
    case TButtonArt::Exit:
        SymbolExit(p, QPointF(21, h / 2 + 1), s);
        DrawText(p, QRectF(33, 0, w - 42, h), QStringLiteral("Exit"), 16, s);
        break;
    case TButtonArt::Play:
        SymbolPlay(p, QPointF(w / 2, 56), s);
        DrawText(p, QRectF(6, 118, w - 12, 48), QStringLiteral("Play"), 24, s);
        break;
    }
}

// The face of one button drawn over the window colour, edges smoothed against
// it, at `scale` device pixels per pixel.
QImage DrawFace(TButtonArt art, QSize size, const Style& s, int scale) {
    // RGB32 has no alpha, so antialiased edges blend into the window colour beneath; transparency
    // is decided later by Cut.
    QImage img(size * scale, QImage::Format_RGB32);
    img.fill(kWindowBlue);
    QPainter p(&img);
    // After scaling, all drawing below uses 1x coordinates.
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QPainterPath outer = Silhouette(art, size, 0);
    const QPainterPath inner = Silhouette(art, size, kRim);
    const QRectF box = outer.boundingRect();

    QLinearGradient rim(box.topLeft(), box.bottomLeft());
    rim.setColorAt(0, s.rimLight);
    rim.setColorAt(0.5, s.rimDark);
    rim.setColorAt(1, s.rimLight.darker(130));
    // The whole outline is filled first and the inset face over it, so only a kRim-wide ring of
    // the rim gradient shows.
    p.fillPath(outer, rim);

    QLinearGradient face(box.topLeft(), box.bottomLeft());
    face.setColorAt(0, s.faceTop);
    face.setColorAt(1, s.faceBottom);
    p.fillPath(inner, face);

    p.save();
    // Glow, gloss, symbol and label are all clipped to the face so none spills onto the rim.
    p.setClipPath(inner);
    if (s.glow.alpha() > 0) {
        QRadialGradient glow(box.center(), std::max(box.width(), box.height()) * 0.6);
        glow.setColorAt(0, s.glow);
        glow.setColorAt(1, QColor(s.glow.red(), s.glow.green(), s.glow.blue(), 0));
        p.fillRect(box, glow);
    }
    // A glossy highlight over the upper part.
    const QRectF ib = inner.boundingRect();
    QLinearGradient gloss(ib.topLeft(), QPointF(ib.left(), ib.top() + ib.height() * 0.5));
    gloss.setColorAt(0, QColor(255, 255, 255, s.gloss));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    QPainterPath shine;
    // The highlight covers the top 48% of the face, 4 pixels in from each side.
    shine.addRoundedRect(QRectF(ib.left() + 4, ib.top() + 1, ib.width() - 8, ib.height() * 0.48), 10, 10);
    p.fillPath(shine, gloss);
    DrawContent(p, art, size, s);
    p.restore();
    return img;
}

// Which pixels stay: those the outline covers at least half.
QImage Coverage(TButtonArt art, QSize size) {
    // Drawn at 1x rather than the device scale, so each logical pixel gets one coverage value.
    QImage cov(size, QImage::Format_ARGB32_Premultiplied);
    cov.fill(Qt::transparent);
    QPainter p(&cov);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(Silhouette(art, size, 0), Qt::black);
    return cov;
}

// A kept pixel must be clearly unlike the cut-away colour.
QRgb AwayFromKey(QRgb c) {
    const int dr = std::abs(qRed(c) - qRed(kButtonKeyColour));
    const int dg = std::abs(qGreen(c) - qGreen(kButtonKeyColour));
    const int db = std::abs(qBlue(c) - qBlue(kButtonKeyColour));
    // Sum of channel distances: differences of 30, 20 and 10 give 60, below 96, so that pixel is
    // shifted.
    if (dr + dg + db >= 96) return c;
    // Pulls green down by 110 and pushes blue up by 60, clamped to 0..255.
    return qRgb(qRed(c), std::max(0, qGreen(c) - 110), std::min(255, qBlue(c) + 60));
}

// Cuts `face` (a whole multiple of `coverage`'s size) along the 1x coverage:
// each 1x pixel decides the block of device pixels it covers.
QImage Cut(const QImage& face, const QImage& coverage) {
    QImage out = face.convertToFormat(QImage::Format_RGB32);
    // A face drawn at scale 2 is twice as wide as the coverage, so device pixels 0 and 1 both read
    // coverage pixel 0.
    const int scale = out.width() / coverage.width();
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* cov = reinterpret_cast<const QRgb*>(coverage.constScanLine(y / scale));
        // An alpha of 128 or more means at least half covered; kept pixels get full alpha, and the
        // rest take the key colour so they are cut away.
        for (int x = 0; x < out.width(); ++x)
            row[x] = qAlpha(cov[x / scale]) >= 128 ? (AwayFromKey(row[x]) | 0xff000000u) : kButtonKeyColour;
    }
    return out;
}

}  // namespace

// One coverage cuts both looks, so the idle and hover outlines match pixel for pixel.
TButtonPictures DrawButtonArt(TButtonArt art, int scale) {
    const QSize size = ButtonArtSize(art);
    const QImage coverage = Coverage(art, size);
    return {Cut(DrawFace(art, size, IdleStyle(), scale), coverage),
            Cut(DrawFace(art, size, HoverStyle(), scale), coverage)};
}

}  // namespace rvt::art
