/*
 * Paints the launcher's pictures: the about picture, the program icon, the disc thumbnail and
 * covers, and the frames of a short video. The covers, thumbnail and video frames share
 * PaintLighthouseScene, which takes a beam angle and a wave phase. DrawVideoFrame turns a frame
 * number into both values, so successive frames sweep the beam and move the sea. Stars come from
 * the Lcg generator with fixed seeds, so repeated runs give identical pictures. Text goes through
 * PaintCentredText with a drop shadow, or is drawn directly where the picture keeps to flat
 * colours.
 */
#include "art/LauncherArtwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

namespace rvt::art {

namespace {

constexpr double kPi = std::numbers::pi;

QFont ComicFont(int pixels, bool bold = true, bool italic = false) {
    QFont f(QStringLiteral("Comic Neue"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

QFont SansFont(int pixels, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Deterministic pseudo-random numbers, so the generated files do not change
// from one run to the next.
struct Lcg {
    // Each Next multiplies and adds, wrapping modulo the width of unsigned, so the seed alone
    // fixes the whole sequence.
    unsigned state;
    explicit Lcg(unsigned seed) : state(seed) {}
    double Next() {
        state = state * 1664525u + 1013904223u;
        // Keeps the upper 24 of 32 state bits and divides by 2^24, so with a 32-bit unsigned the
        // result lies in [0, 1).
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
    }
};

void PaintStars(QPainter& p, const QRectF& r, int count, unsigned seed) {
    // Four Next calls per star, each in its own statement so their order is fixed: x, y, radius,
    // then alpha.
    Lcg rnd(seed);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const double x = r.left() + rnd.Next() * r.width();
        const double y = r.top() + rnd.Next() * r.height();
        // Radius between 0.6 and 2.0; the alpha on the next line runs from 120 up to 254.
        const double s = 0.6 + rnd.Next() * 1.4;
        p.setBrush(QColor(255, 255, 220, 120 + static_cast<int>(rnd.Next() * 135)));
        p.drawEllipse(QPointF(x, y), s, s);
    }
}

// Night sea with a lighthouse on a rock; `beam` is the lamp's angle in
// radians, `phase` moves the waves.
void PaintLighthouseScene(QPainter& p, const QRectF& r, double beam, double phase, bool stars = true) {
    // The horizon sits at 62% of the height, with sky above and sea below.
    const double horizon = r.top() + r.height() * 0.62;
    QLinearGradient sky(r.topLeft(), QPointF(r.left(), horizon));
    sky.setColorAt(0.0, QColor(0x05, 0x06, 0x2A));
    sky.setColorAt(1.0, QColor(0x1E, 0x3A, 0x7A));
    p.fillRect(QRectF(r.left(), r.top(), r.width(), horizon - r.top()), sky);
    // Stars only in the upper 80% of the sky, with seed 7 in every scene.
    if (stars) PaintStars(p, QRectF(r.left(), r.top(), r.width(), (horizon - r.top()) * 0.8), 40, 7);

    // The moon.
    const QPointF moon(r.left() + r.width() * 0.80, r.top() + r.height() * 0.14);
    QRadialGradient glow(moon, r.width() * 0.12);
    glow.setColorAt(0.0, QColor(255, 250, 210, 200));
    glow.setColorAt(1.0, QColor(255, 250, 210, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(moon, r.width() * 0.12, r.width() * 0.12);
    p.setBrush(QColor(250, 245, 215));
    p.drawEllipse(moon, r.width() * 0.045, r.width() * 0.045);

    // Sea.
    QLinearGradient sea(QPointF(r.left(), horizon), r.bottomLeft());
    sea.setColorAt(0.0, QColor(0x10, 0x2C, 0x5C));
    sea.setColorAt(1.0, QColor(0x02, 0x0A, 0x22));
    p.fillRect(QRectF(r.left(), horizon, r.width(), r.bottom() - horizon), sea);
    p.setPen(QPen(QColor(120, 160, 220, 140), std::max(1.0, r.height() / 200.0)));
    p.setBrush(Qt::NoBrush);
    for (int row = 0; row < 7; ++row) {
        // Seven rows spread evenly down the sea, each centred in its slice; the amplitude grows
        // with the row, so nearer rows swing more.
        const double y = horizon + (r.bottom() - horizon) * (row + 0.5) / 7.0;
        const double amp = 1.0 + row * r.height() / 300.0;
        QPainterPath wave;
        for (int i = 0; i <= 40; ++i) {
            const double x = r.left() + r.width() * i / 40.0;
            // Each row has its own offset of 1.7 radians so the rows do not rise and fall
            // together, and `phase` shifts them all.
            const double yy = y + amp * std::sin(i * 0.9 + phase + row * 1.7);
            if (i == 0)
                wave.moveTo(x, yy);
            else
                wave.lineTo(x, yy);
        }
        p.drawPath(wave);
    }

    // Rock and tower.
    const double baseX = r.left() + r.width() * 0.30;
    const double towerW = r.width() * 0.09;
    const double towerTop = r.top() + r.height() * 0.28;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1A, 0x14, 0x10));
    QPainterPath rock;
    rock.moveTo(baseX - towerW * 2.2, horizon + r.height() * 0.06);
    rock.quadTo(baseX - towerW, horizon - r.height() * 0.04, baseX, horizon - r.height() * 0.03);
    rock.quadTo(baseX + towerW * 1.4, horizon - r.height() * 0.02, baseX + towerW * 2.6, horizon + r.height() * 0.06);
    rock.closeSubpath();
    p.drawPath(rock);

    QPolygonF tower;
    tower << QPointF(baseX - towerW * 0.65, horizon - r.height() * 0.03) << QPointF(baseX - towerW * 0.42, towerTop)
          << QPointF(baseX + towerW * 0.42, towerTop) << QPointF(baseX + towerW * 0.65, horizon - r.height() * 0.03);
    p.setBrush(QColor(0xE8, 0xE4, 0xDA));
    p.drawPolygon(tower);
    // Red bands.
    p.setBrush(QColor(0xC0, 0x20, 0x20));
    // Height from the tower top down to where it meets the rock, which is 3% of the height above
    // the horizon.
    const double towerH = horizon - r.height() * 0.03 - towerTop;
    for (int band = 0; band < 3; ++band) {
        const double y0 = towerTop + towerH * (0.15 + band * 0.3);
        const double y1 = y0 + towerH * 0.12;
        // Half width of the tapering tower at height y: 0.42 tower widths at the top and 0.65 at
        // the base, 0.535 halfway, so each band follows the slope.
        auto halfAt = [&](double y) { return towerW * (0.42 + 0.23 * (y - towerTop) / towerH); };
        QPolygonF bandPoly;
        bandPoly << QPointF(baseX - halfAt(y0), y0) << QPointF(baseX + halfAt(y0), y0)
                 << QPointF(baseX + halfAt(y1), y1) << QPointF(baseX - halfAt(y1), y1);
        p.drawPolygon(bandPoly);
    }
    // Lantern room and roof.
    const QPointF lamp(baseX, towerTop - towerW * 0.35);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.drawRect(QRectF(baseX - towerW * 0.5, towerTop - towerW * 0.05, towerW, towerW * 0.1));
    p.setBrush(QColor(0xFF, 0xE0, 0x60));
    p.drawRect(QRectF(baseX - towerW * 0.32, towerTop - towerW * 0.62, towerW * 0.64, towerW * 0.58));
    p.setBrush(QColor(0x30, 0x30, 0x30));
    QPolygonF roof;
    roof << QPointF(baseX - towerW * 0.45, towerTop - towerW * 0.62) << QPointF(baseX, towerTop - towerW * 1.05)
         << QPointF(baseX + towerW * 0.45, towerTop - towerW * 0.62);
    p.drawPolygon(roof);

    // The beam: a soft wedge from the lamp.
    const double length = r.width() * 1.2;
    const double spread = 0.10;
    QPolygonF wedge;
    // The vertical part is squeezed to 35%, so the beam sweeps a flattened ellipse, with its edges
    // 0.10 radians either side of `beam`; negative angles point up because y grows downward.
    wedge << lamp
          << QPointF(lamp.x() + length * std::cos(beam - spread), lamp.y() + length * std::sin(beam - spread) * 0.35)
          << QPointF(lamp.x() + length * std::cos(beam + spread), lamp.y() + length * std::sin(beam + spread) * 0.35);
    QRadialGradient light(lamp, length);
    light.setColorAt(0.0, QColor(255, 240, 170, 210));
    light.setColorAt(1.0, QColor(255, 240, 170, 0));
    p.setBrush(light);
    p.drawPolygon(wedge);
    // A halo drawn last, over the wedge's narrow end.
    QRadialGradient halo(lamp, towerW * 1.2);
    halo.setColorAt(0.0, QColor(255, 245, 190, 230));
    halo.setColorAt(1.0, QColor(255, 245, 190, 0));
    p.setBrush(halo);
    p.drawEllipse(lamp, towerW * 1.2, towerW * 1.2);
}

void PaintCentredText(QPainter& p, const QRectF& r, const QFont& font, const QColor& color, const QString& text,
                      bool shadow = true) {
    p.setFont(font);
    if (shadow) {
        p.setPen(QColor(0, 0, 0, 180));
        // The shadow is offset 2 pixels right and down, in translucent black.
        p.drawText(r.translated(2, 2), Qt::AlignCenter | Qt::TextWordWrap, text);
    }
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, text);
}

void PaintFilmReel(QPainter& p, const QPointF& c, double radius, const QColor& body) {
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawEllipse(c, radius, radius);
    p.setBrush(QColor(0, 0, 0, 150));
    for (int i = 0; i < 5; ++i) {
        // Five holes at 72-degree steps starting straight up, then a hub, all in translucent black
        // over the body.
        const double a = i * 2 * kPi / 5 - kPi / 2;
        p.drawEllipse(QPointF(c.x() + radius * 0.55 * std::cos(a), c.y() + radius * 0.55 * std::sin(a)), radius * 0.22,
                      radius * 0.22);
    }
    p.drawEllipse(c, radius * 0.1, radius * 0.1);
}

}  // namespace

QImage DrawAboutPicture(int scale) {
    // kAboutWidth and kAboutHeight are in logical pixels; the image is `scale` times larger and
    // the painter's scale maps back.
    QImage img(kAboutWidth * scale, kAboutHeight * scale, QImage::Format_RGB32);
    img.fill(Qt::black);  // antialiased edges blend with what is below
    QPainter p(&img);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, kAboutHeight);
    bg.setColorAt(0.0, QColor(0x00, 0x00, 0x7D));
    bg.setColorAt(0.55, QColor(0x00, 0x1E, 0x5A));
    bg.setColorAt(1.0, QColor(0x00, 0x08, 0x22));
    p.fillRect(QRectF(0, 0, kAboutWidth, kAboutHeight), bg);
    PaintStars(p, QRectF(0, 0, kAboutWidth, kAboutHeight), 60, 11);

    // A strip of film across the top.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x10, 0x10, 0x10));
    p.drawRect(QRectF(0, 6, kAboutWidth, 26));
    p.setBrush(QColor(0xD8, 0xD8, 0xD0));
    // Sprocket holes every 14 pixels, above and below the strip's frames.
    for (int x = 4; x < kAboutWidth; x += 14) {
        p.drawRoundedRect(QRectF(x, 8, 7, 4), 1, 1);
        p.drawRoundedRect(QRectF(x, 26, 7, 4), 1, 1);
    }
    // Six frames 48 apart, from x 6 to 288; hues step by 40 degrees from 200 and wrap, so i = 5
    // uses 40 at the top.
    for (int i = 0; i < 6; ++i) {
        QLinearGradient frame(0, 14, 0, 24);
        frame.setColorAt(0.0, QColor::fromHsv((i * 40 + 200) % 360, 140, 210));
        frame.setColorAt(1.0, QColor::fromHsv((i * 40 + 220) % 360, 200, 120));
        p.setBrush(frame);
        p.drawRect(QRectF(6 + i * 48, 14, 42, 10));
    }

    PaintFilmReel(p, QPointF(34, 66), 24, QColor(0xC8, 0xA0, 0x28));
    PaintCentredText(p, QRectF(62, 38, 226, 36), ComicFont(27, true, true), QColor(0xFF, 0xFF, 0x00),
                     QStringLiteral("RVTLauncher"));
    PaintCentredText(p, QRectF(62, 72, 226, 20), SansFont(11, true), QColor(0x00, 0xFF, 0x00),
                     QStringLiteral("Kelpa launching system V1.1"));

    // A soft panel behind the contact lines and the Close button.
    p.setBrush(QColor(255, 255, 255, 28));
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.drawRoundedRect(QRectF(4.5, 98.5, 286, 114), 8, 8);
    // The credit, clear of the labels and the Close button drawn over the picture.
    p.setPen(QColor(0xB0, 0xC8, 0xFF));
    p.setFont(SansFont(9));
    p.drawText(QRectF(196, 186, 90, 24), Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap,
               QStringLiteral("by the RVT team\n2026"));
    return img;
}

QImage DrawProgramIcon(int size) {
    // Premultiplied ARGB with a transparent fill, so everything outside the disc stays clear.
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Every length below is a fraction of `size`, so the icon keeps its proportions at any size.
    const double s = size;
    // A disc...
    QRadialGradient disc(QPointF(s * 0.42, s * 0.38), s * 0.55);
    disc.setColorAt(0.0, QColor(0xF4, 0xF4, 0xFF));
    disc.setColorAt(0.6, QColor(0xA8, 0xB8, 0xE8));
    disc.setColorAt(1.0, QColor(0x50, 0x60, 0xA0));
    p.setPen(QPen(QColor(0x00, 0x00, 0x7D), s / 32.0));
    p.setBrush(disc);
    p.drawEllipse(QPointF(s / 2, s / 2), s * 0.46, s * 0.46);
    p.setBrush(QColor(0x00, 0x00, 0x7D));
    p.drawEllipse(QPointF(s / 2, s / 2), s * 0.10, s * 0.10);
    // ...with a play sign.
    QPolygonF play;
    play << QPointF(s * 0.40, s * 0.26) << QPointF(s * 0.78, s * 0.50) << QPointF(s * 0.40, s * 0.74);
    p.setPen(QPen(QColor(0x80, 0x60, 0x00), s / 40.0));
    p.setBrush(QColor(0xFF, 0xD8, 0x00));
    p.drawPolygon(play);
    return img;
}

QImage DrawThumbnail() {
    QImage img(225, 305, QImage::Format_RGB32);
    img.fill(Qt::black);  // antialiased edges blend with what is below
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A beam at -0.35 radians, slightly above horizontal to the right, with the waves at their
    // starting phase.
    PaintLighthouseScene(p, QRectF(img.rect()), -0.35, 0.0);
    PaintCentredText(p, QRectF(8, 225, 209, 70), ComicFont(26, true), QColor(0xFF, 0xF0, 0xA0),
                     QStringLiteral("The Lighthouse Keeper"));
    return img;
}

QImage DrawFrontCover() {
    QImage img(393, 497, QImage::Format_RGB32);
    img.fill(Qt::black);  // antialiased edges blend with what is below
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A different beam angle and wave phase from the thumbnail, so the two pictures differ.
    PaintLighthouseScene(p, QRectF(img.rect()), -0.25, 1.0);
    PaintCentredText(p, QRectF(10, 340, 373, 90), ComicFont(44, true), QColor(0xFF, 0xF0, 0xA0),
                     QStringLiteral("The Lighthouse Keeper"));
    PaintCentredText(p, QRectF(10, 440, 373, 30), SansFont(15), QColor(0xE0, 0xE8, 0xFF),
                     QStringLiteral("a film by R. V. Teller"));
    return img;
}

QImage DrawBackCover() {
    QImage img(393, 497, QImage::Format_RGB32);
    // No antialiasing render hint is set here, so shape edges stay in the listed colours.
    img.fill(QColor(0x0C, 0x1C, 0x44));
    QPainter p(&img);
    // Flat colours only: the picture is stored with a small palette.
    p.fillRect(QRect(0, 0, 393, 70), QColor(0x00, 0x00, 0x7D));
    p.fillRect(QRect(0, 70, 393, 4), QColor(0xFF, 0xD8, 0x00));
    p.setFont(ComicFont(30, true));
    p.setPen(QColor(0xFF, 0xFF, 0x00));
    p.drawText(QRect(0, 0, 393, 70), Qt::AlignCenter, QStringLiteral("The Lighthouse Keeper"));

    p.setPen(QColor(0xE8, 0xE8, 0xF0));
    p.setFont(SansFont(14));
    p.drawText(QRect(28, 92, 337, 190), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Every night for forty years, Ada has climbed the hundred and twelve steps "
                              "of the tower on Gull Rock to light the lamp. On the last night before the "
                              "lamp is switched to automatic, a small boat is caught in the fog, and the "
                              "keeper has one more watch to keep."));

    // Three stills.
    for (int i = 0; i < 3; ++i) {
        // Three stills 115 apart. Each 107 by 80 frame shows sky in the top 38 pixels inside a
        // 4-pixel border, then a 4-pixel dark gap, then sea below.
        const QRect frame(28 + i * 115, 300, 107, 80);
        p.fillRect(frame, QColor(0x10, 0x10, 0x10));
        p.fillRect(frame.adjusted(4, 4, -4, -4 - 34), QColor(0x1E, 0x3A, 0x7A));
        p.fillRect(frame.adjusted(4, 46, -4, -4), QColor(0x10, 0x2C, 0x5C));
        // The tower and its lamp move 18 pixels right from one still to the next.
        p.fillRect(QRect(frame.left() + 26 + i * 18, frame.top() + 18, 10, 30), QColor(0xE8, 0xE4, 0xDA));
        p.fillRect(QRect(frame.left() + 24 + i * 18, frame.top() + 12, 14, 7), QColor(0xFF, 0xE0, 0x60));
    }

    p.setPen(QColor(0x00, 0xFF, 0x00));
    p.setFont(SansFont(12, true));
    p.drawText(QRect(28, 400, 337, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Running time 0:00:32  \u2022  English  \u2022  128 kbit/s"));
    p.setPen(QColor(0xB0, 0xB8, 0xD0));
    p.setFont(SansFont(11));
    p.drawText(QRect(28, 430, 337, 40), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("A sample disc for RVTLauncher. Story, pictures and film made for this project."));
    return img;
}

QImage DrawVideoFrame(int frame, int frames) {
    QImage img(160, 120, QImage::Format_RGB32);
    img.fill(Qt::black);  // antialiased edges blend with what is below
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // t runs from 0 towards 1 over the clip; a zero or negative `frames` gives t = 0 instead of
    // dividing by it.
    const double t = frames > 0 ? static_cast<double>(frame) / frames : 0.0;
    // Over the clip the beam turns one full circle, starting at -pi (pointing left), and the waves
    // advance two full cycles; stars are left out.
    PaintLighthouseScene(p, QRectF(img.rect()), -kPi + 2 * kPi * t, 2 * kPi * t * 2, false);
    return img;
}

}  // namespace rvt::art
