#pragma once
// The launcher's six button pictures, an idle and a hover picture each: 24-bit
// BMPs cut away in red 50, green 204, blue 2, compiled into rvt::launcher_core.
//
// Resource paths (usable with QImage, TPicture::LoadFromFile, QFile ...):
//     :/buttons/covers_idle.bmp   :/buttons/covers_hover.bmp    111 x 70
//     :/buttons/info_idle.bmp     :/buttons/info_hover.bmp      111 x 70
//     :/buttons/codec_idle.bmp    :/buttons/codec_hover.bmp     111 x 40
//     :/buttons/about_idle.bmp    :/buttons/about_hover.bmp     111 x 40
//     :/buttons/exit_idle.bmp     :/buttons/exit_hover.bmp      111 x 40
//     :/buttons/play_idle.bmp     :/buttons/play_hover.bmp      110 x 169
// and each at twice the size for HiDPI screens (":/buttons/play_idle@2x.bmp"),
// cut away exactly where the 1x picture is, pixel for 2 x 2 pixels.
// The library is static, so call InitButtonArt() once before reaching them by
// path; ButtonArtPath() and LoadButtonArt() do it themselves.
// The pictures are drawn by art/ButtonArtwork.cpp (rvt-art buttons).
#include <QImage>
#include <QRgb>
#include <QSize>
#include <QString>

namespace rvt::launcher {

enum class TButtonArt { Covers, MovieInfo, InstallCodec, About, Exit, Play };

inline constexpr TButtonArt kAllButtonArt[] = {TButtonArt::Covers, TButtonArt::MovieInfo, TButtonArt::InstallCodec,
                                               TButtonArt::About,  TButtonArt::Exit,      TButtonArt::Play};

// The cut-away colour of every button picture.
inline constexpr QRgb kButtonKeyColour = 0xff32cc02;  // red 50, green 204, blue 2

// Registers the compiled-in pictures; safe to call more than once.
void InitButtonArt();

// "covers", "info", "codec", "about", "exit", "play".
constexpr const char* ButtonArtName(TButtonArt art) {
    switch (art) {
    case TButtonArt::Covers: return "covers";
    case TButtonArt::MovieInfo: return "info";
    case TButtonArt::InstallCodec: return "codec";
    case TButtonArt::About: return "about";
    case TButtonArt::Exit: return "exit";
    case TButtonArt::Play: return "play";
    }
    return "";
}

// The sizes of the launcher's buttons.
constexpr QSize ButtonArtSize(TButtonArt art) {
    switch (art) {
    case TButtonArt::Covers:
    case TButtonArt::MovieInfo: return {111, 70};
    case TButtonArt::InstallCodec:
    case TButtonArt::About:
    case TButtonArt::Exit: return {111, 40};
    case TButtonArt::Play: return {110, 169};
    }
    return {};
}

// The scales the pictures are drawn at.
inline constexpr int kButtonArtScales[] = {1, 2};

// ":/buttons/<name>_idle.bmp" or ":/buttons/<name>_hover.bmp"; "@2x" before
// the extension for scale 2.
QString ButtonArtPath(TButtonArt art, bool hover, int scale = 1);
// Its devicePixelRatio() is `scale`. Null for a scale that is not drawn.
QImage LoadButtonArt(TButtonArt art, bool hover, int scale = 1);

// Reads all the pictures of `scale` once (LoadButtonArt then hands out
// copies). Safe to call from a worker thread, even before the application
// object exists.
void PreloadButtonArt(int scale = 1);

// Decodes one of the button bitmaps (any BMP; the generator's own kind is
// read without Qt's plugin-based reader).
QImage DecodeButtonBitmap(const QByteArray& bytes);

}  // namespace rvt::launcher
