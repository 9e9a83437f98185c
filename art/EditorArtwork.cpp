/*
 * Paints the editor's pictures with QPainter: a starry background with film reels and a slanted
 * film strip, an about picture with a clapperboard, three small toolbar icons and a scalable
 * program icon. Each public function creates its own image, draws into it and returns it. The
 * helpers FilmStrip, Reel, Transparent and Page carry the shared shapes. Stars come from a fixed
 * seed, so the background is the same from run to run.
 */
#include "art/EditorArtwork.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

namespace rvt::art {

namespace {

void FilmStrip(QPainter& p, QRectF r) {
    p.fillRect(r, QColor(18, 18, 22));
    // Sprocket holes are 14% of the strip's height, for example 9.8 on a 70-pixel strip.
    const double hole = r.height() * 0.14;
    for (double x = r.left() + 4; x < r.right() - hole; x += hole * 2.2) {
        p.fillRect(QRectF(x, r.top() + hole * 0.6, hole * 1.2, hole), QColor(70, 70, 80));
        p.fillRect(QRectF(x, r.bottom() - hole * 1.6, hole * 1.2, hole), QColor(70, 70, 80));
    }
    // Frames fill the space the two hole rows and their margins leave. On a 70-pixel strip they
    // are 70 - 4.4 * 9.8 = 26.88 tall and start 21.56 down. That puts them between the top holes,
    // which end at 15.68, and the bottom holes, which start at 54.32.
    const double frameH = r.height() - hole * 4.4;
    for (double x = r.left() + 6; x < r.right() - frameH; x += frameH * 1.5) {
        QLinearGradient g(x, 0, x + frameH * 1.3, 0);
        g.setColorAt(0, QColor(40, 50, 110));
        g.setColorAt(1, QColor(90, 40, 90));
        p.fillRect(QRectF(x, r.top() + hole * 2.2, frameH * 1.3, frameH), g);
    }
}

void Reel(QPainter& p, QPointF c, double radius, QColor colour) {
    p.setPen(QPen(colour, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, radius, radius);
    // The hub is drawn with no brush, so it is an outline like the rim.
    p.drawEllipse(c, radius * 0.18, radius * 0.18);
    p.setBrush(colour.darker(180));
    // Five holes at 72-degree steps, each rotated about the centre; save and restore stop the
    // rotations from piling up on the caller's painter.
    for (int i = 0; i < 5; ++i) {
        p.save();
        p.translate(c);
        p.rotate(i * 72.0);
        p.drawEllipse(QPointF(0, -radius * 0.55), radius * 0.22, radius * 0.22);
        p.restore();
    }
}

}  // namespace

QImage DrawEditorBackground() {
    QImage img(442, 457, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, img.height());
    sky.setColorAt(0, QColor(4, 4, 20));
    sky.setColorAt(1, QColor(22, 10, 40));
    p.fillRect(img.rect(), sky);
    // A fixed seed yields the same star values on every run.
    QRandomGenerator stars(7);
    auto* rng = &stars;
    for (int i = 0; i < 180; ++i) {
        const int v = 90 + rng->bounded(120);
        p.setPen(QColor(v, v, v + 20));
        p.drawPoint(rng->bounded(img.width()), rng->bounded(img.height()));
    }
    Reel(p, QPointF(340, 120), 90, QColor(60, 60, 90));
    Reel(p, QPointF(90, 360), 70, QColor(60, 50, 80));
    p.save();
    // The strip is 560 wide, wider than the image, and is turned 18 degrees counter-clockwise
    // about its shifted origin so it crosses the lower part at a slant.
    p.translate(-40, 300);
    p.rotate(-18);
    FilmStrip(p, QRectF(0, 0, 560, 70));
    p.restore();
    return img;
}

QImage DrawEditorAbout() {
    QImage img(295, 218, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(QPointF(148, 50), 180);
    glow.setColorAt(0, QColor(60, 30, 90));
    glow.setColorAt(1, QColor(5, 0, 12));
    p.fillRect(img.rect(), glow);
    // A clapperboard above the text.
    const QRectF board(98, 30, 100, 58);
    p.setPen(QPen(QColor(220, 220, 220), 2));
    p.setBrush(QColor(25, 25, 30));
    p.drawRoundedRect(board, 4, 4);
    p.save();
    // The stick hinges at the board's top-left corner; turning it by -14 degrees raises its right
    // end like an open clapper.
    p.translate(board.left(), board.top());
    p.rotate(-14);
    QPainterPath stick;
    stick.addRect(QRectF(0, -16, 100, 14));
    p.fillPath(stick, QColor(25, 25, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 235, 235));
    // Slanted stripes every 20 pixels, at x = 4, 24, 44, 64 and 84.
    for (int x = 4; x < 96; x += 20) {
        QPolygonF stripe;
        stripe << QPointF(x, -2) << QPointF(x + 10, -2) << QPointF(x + 16, -16) << QPointF(x + 6, -16);
        p.drawPolygon(stripe);
    }
    p.restore();
    p.setPen(QColor(235, 235, 235));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    // The label sits 10 pixels below the board's centre, clear of the stick.
    p.drawText(board.adjusted(0, 10, 0, 0), Qt::AlignCenter, QStringLiteral("rvt.ini"));
    p.setPen(QPen(QColor(120, 80, 160), 1));
    p.drawLine(QPointF(20, 98), QPointF(275, 98));
    return img;
}

namespace {

// Icons start fully transparent so only the drawn shapes show.
QImage Transparent(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

void Page(QPainter& p, QRectF r) {
    // The folded corner is 35% of the page width, 3.5 pixels on a 10-wide page; the outline skips
    // that corner and a grey triangle fills it.
    const double fold = r.width() * 0.35;
    QPolygonF page;
    page << r.topLeft() << QPointF(r.right() - fold, r.top()) << QPointF(r.right(), r.top() + fold) << r.bottomRight()
         << r.bottomLeft();
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(Qt::white);
    p.drawPolygon(page);
    QPolygonF corner;
    corner << QPointF(r.right() - fold, r.top()) << QPointF(r.right() - fold, r.top() + fold)
           << QPointF(r.right(), r.top() + fold);
    p.setBrush(QColor(200, 200, 200));
    p.drawPolygon(corner);
}

}  // namespace

QImage DrawNewDocumentIcon() {
    QImage img = Transparent(16, 16);
    QPainter p(&img);
    // Half-pixel coordinates put the 1-pixel pen on pixel centres, which keeps the lines crisp
    // without antialiasing.
    Page(p, QRectF(2.5, 0.5, 10, 14));
    p.setPen(QPen(QColor(230, 180, 0), 1.5));
    p.drawLine(QPointF(12, 9), QPointF(15, 12));
    p.drawLine(QPointF(15, 9), QPointF(12, 12));
    return img;
}

QImage DrawOpenFolderIcon() {
    QImage img = Transparent(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(110, 80, 0), 1));
    p.setBrush(QColor(200, 160, 40));
    QPolygonF back;
    back << QPointF(0.5, 3.5) << QPointF(5.5, 3.5) << QPointF(7, 5) << QPointF(13.5, 5) << QPointF(13.5, 13.5)
         << QPointF(0.5, 13.5);
    p.drawPolygon(back);
    p.setBrush(QColor(250, 215, 90));
    QPolygonF front;
    front << QPointF(3, 7.5) << QPointF(15.5, 7.5) << QPointF(13.5, 13.5) << QPointF(0.5, 13.5);
    p.drawPolygon(front);
    return img;
}

QImage DrawArrowIntoPageIcon() {
    QImage img = Transparent(20, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Page(p, QRectF(8.5, 0.5, 10, 15));
    p.setPen(QPen(QColor(150, 150, 150), 1));
    // Lines at y 7, 9.5 and 12; the next step, 14.5, fails the test.
    for (double y = 7; y < 14; y += 2.5) p.drawLine(QPointF(10.5, y), QPointF(16.5, y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 140, 0));
    QPolygonF arrow;
    arrow << QPointF(0.5, 6) << QPointF(7, 6) << QPointF(7, 3) << QPointF(12, 8) << QPointF(7, 13) << QPointF(7, 10)
          << QPointF(0.5, 10);
    p.drawPolygon(arrow);
    return img;
}

QImage DrawEditorIcon(int size) {
    QImage img = Transparent(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 48.0, size / 48.0);  // drawn on a 48 x 48 grid
    QRadialGradient disc(QPointF(20, 20), 24);
    disc.setColorAt(0, QColor(230, 230, 245));
    disc.setColorAt(0.6, QColor(150, 170, 220));
    disc.setColorAt(1, QColor(120, 90, 180));
    p.setPen(QPen(QColor(40, 40, 60), 1.5));
    p.setBrush(disc);
    p.drawEllipse(QPointF(22, 24), 20, 20);
    p.setBrush(QColor(20, 20, 30));
    p.drawEllipse(QPointF(22, 24), 4, 4);
    // A pencil across the disc.
    p.save();
    // The pencil is drawn upright about its own origin, then turned 45 degrees around (34, 30),
    // which puts its point on the disc.
    p.translate(34, 30);
    p.rotate(45);
    p.setPen(QPen(QColor(60, 40, 0), 1));
    p.setBrush(QColor(250, 200, 40));
    p.drawRect(QRectF(-4, -18, 8, 24));
    p.setBrush(QColor(240, 210, 170));
    QPolygonF tip;
    tip << QPointF(-4, 6) << QPointF(4, 6) << QPointF(0, 14);
    p.drawPolygon(tip);
    p.restore();
    return img;
}

}  // namespace rvt::art
