// rvt-art: draws the pictures we keep in the tree. Run it only to change them:
//     rvt-art all SOURCE_ROOT      every set, each into its folder below the root
//     rvt-art SET FOLDER           one set: launcher, buttons, editor, disc or icons
//     rvt-art preview FILE.png     the buttons, cut away, on the main window's blue
// (cmake --build build --target regenerate-art runs the first on this tree.)
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "art/ButtonArtwork.h"
#include "art/EditorArtwork.h"
#include "art/LauncherArtwork.h"
#include "art/MediaWriters.h"

namespace {

using namespace rvt::art;
using rvt::launcher::ButtonArtName;
using rvt::launcher::kAllButtonArt;
using rvt::launcher::kButtonKeyColour;

std::string In(const QString& folder, const char* name) { return (folder + QLatin1Char('/') + name).toStdString(); }

void SavePng(const QImage& image, const std::string& path) {
    if (!image.save(QString::fromStdString(path), "PNG")) throw std::runtime_error("cannot write " + path);
}

void WriteLauncher(const QString& dir) {
    WriteFileBytes(In(dir, "about.jpg"), EncodeJpeg(DrawAboutPicture(), 90));
    WriteFileBytes(In(dir, "about@2x.jpg"), EncodeJpeg(DrawAboutPicture(2), 90));
    SavePng(DrawProgramIcon(64), In(dir, "icon.png"));
}

// Each button at 1x and, for HiDPI screens, at 2x ("<name>_idle@2x.bmp").
void WriteButtons(const QString& dir) {
    for (TButtonArt art : kAllButtonArt)
        for (int scale : rvt::launcher::kButtonArtScales) {
            const TButtonPictures pics = DrawButtonArt(art, scale);
            const std::string name = ButtonArtName(art);
            const std::string suffix = scale == 1 ? ".bmp" : "@" + std::to_string(scale) + "x.bmp";
            WriteFileBytes(In(dir, (name + "_idle" + suffix).c_str()), EncodeBmp24(pics.Idle));
            WriteFileBytes(In(dir, (name + "_hover" + suffix).c_str()), EncodeBmp24(pics.Hover));
        }
}

void WriteEditor(const QString& dir) {
    WriteFileBytes(In(dir, "background.jpg"), EncodeJpeg(DrawEditorBackground(), 85));
    WriteFileBytes(In(dir, "about.jpg"), EncodeJpeg(DrawEditorAbout(), 88));
    SavePng(DrawNewDocumentIcon(), In(dir, "new.png"));
    SavePng(DrawOpenFolderIcon(), In(dir, "open.png"));
    SavePng(DrawArrowIntoPageIcon(), In(dir, "arrowpage.png"));
    SavePng(DrawEditorIcon(), In(dir, "IniCreator.png"));
}

// The programs' icons for the desktop's icon theme: FOLDER/<size>/<program>.png.
void WriteDesktopIcons(const QString& dir) {
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const QString sized = QStringLiteral("%1/%2").arg(dir).arg(size);
        if (!QDir().mkpath(sized)) throw std::runtime_error("cannot create " + sized.toStdString());
        SavePng(DrawProgramIcon(size), In(sized, "RVTLauncher.png"));
        SavePng(DrawEditorIcon(size), In(sized, "IniCreator.png"));
    }
}

void WriteDisc(const QString& dir) {
    QDir().mkpath(dir + "/Covers");
    QDir().mkpath(dir + "/Video");
    WriteFileBytes(In(dir, "thumb.jpg"), EncodeJpeg(DrawThumbnail(), 85));
    WriteFileBytes(In(dir, "Covers/front.jpg"), EncodeJpeg(DrawFrontCover(), 85));
    WriteFileBytes(In(dir, "Covers/back.gif"), EncodeGif(DrawBackCover()));
    // Long enough that a player still shows it when the launcher hands it
    // over (eight seconds after Play), small enough for the tree: a slow beam
    // at two frames a second.
    constexpr int kFps = 2;
    constexpr int kSeconds = 32;
    MjpegAviWriter avi(160, 120, kFps);
    for (int i = 0; i < kFps * kSeconds; ++i) avi.AddFrame(EncodeJpeg(DrawVideoFrame(i, kFps * kSeconds), 40));
    WriteFileBytes(In(dir, "Video/lighthouse.avi"), avi.Finish());
}

// Where the launcher's form places each button.
QPoint FormPlace(TButtonArt art) {
    switch (art) {
    case TButtonArt::Covers: return {14, 56};
    case TButtonArt::MovieInfo: return {14, 128};
    case TButtonArt::InstallCodec: return {14, 210};
    case TButtonArt::About: return {14, 256};
    case TButtonArt::Exit: return {14, 302};
    case TButtonArt::Play: return {374, 112};
    }
    return {};
}

QImage Keyed(const QImage& picture) {
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((row[x] | 0xff000000u) == kButtonKeyColour) row[x] = 0;
    }
    return out;
}

// The form's client area, idle pictures on the left, hover on the right.
void WritePreview(const QString& file) {
    QImage preview(497 * 2 + 10, 370, QImage::Format_RGB32);
    preview.fill(kWindowBlue);
    QPainter p(&preview);
    for (TButtonArt art : kAllButtonArt) {
        const TButtonPictures pics = DrawButtonArt(art);
        p.drawImage(FormPlace(art), Keyed(pics.Idle));
        p.drawImage(FormPlace(art) + QPoint(507, 0), Keyed(pics.Hover));
    }
    p.end();
    SavePng(preview, file.toStdString());
}

struct Set {
    const char* name;
    const char* folder;  // below the source root
    void (*write)(const QString& dir);
};

constexpr Set kSets[] = {
    {"launcher", "launcher/core/resources", WriteLauncher},
    {"buttons", "launcher/core/resources/buttons", WriteButtons},
    {"editor", "editor/resources", WriteEditor},
    {"disc", "sample-disc", WriteDisc},
    {"icons", "desktop/icons", WriteDesktopIcons},
};

int Usage() {
    std::fprintf(stderr, "usage: rvt-art all SOURCE_ROOT\n"
                         "       rvt-art launcher|buttons|editor|disc|icons FOLDER\n"
                         "       rvt-art preview FILE.png\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Usage();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString target = QString::fromLocal8Bit(argv[2]);
    try {
        if (std::strcmp(argv[1], "preview") == 0) {
            WritePreview(target);
            return 0;
        }
        const bool all = std::strcmp(argv[1], "all") == 0;
        bool known = all;
        for (const Set& set : kSets) {
            if (!all && std::strcmp(argv[1], set.name) != 0) continue;
            known = true;
            const QString dir = all ? target + QLatin1Char('/') + QLatin1String(set.folder) : target;
            if (!QDir().mkpath(dir)) throw std::runtime_error("cannot create " + dir.toStdString());
            set.write(dir);
        }
        if (!known) return Usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rvt-art: %s\n", e.what());
        return 1;
    }
    return 0;
}
