// Start-up: FormCreate's steps and its failure cases, the codec check, and
// the main window as built.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <filesystem>
#include <sys/stat.h>

#include "Support.h"
#include "launcher/Controls.h"
#include "launcher/Form1.h"
#include "launcher/Form2.h"
#include "platform/Pictures.h"
#include "regionbutton/EzRgnBtn.h"

using namespace rvt::launcher;
using namespace rvt::launcher::test;
using namespace rvt::regionbutton;
using rvt::platform::BoxKind;

namespace {

// One expected start-up box, matched by kind and, when text is not empty, by its exact text.
struct ExpectedBox {
    BoxKind kind;
    QString text;  // empty: any text
};

// setup prepares the disc before Start, and boxes lists the expected boxes in order. coversEnabled
// and infoEnabled are the states of EzRgnBtn1 and EzRgnBtn2, thumbnail says whether Image1 ends up
// holding a picture, and codecCheckRan says whether the installer was opened.
struct StartupCase {
    const char* name;
    std::function<void(DiscFixture&)> setup;
    std::vector<ExpectedBox> boxes;
    bool coversEnabled;
    bool infoEnabled;
    QString title;
    bool thumbnail;
    bool codecCheckRan;
};

// A strong red, easy to tell from the green front cover and blue back cover when the centre colour
// of Image1 is checked.
const QColor kThumbColor(200, 30, 30);

// Writes any of the three pictures under the paths the test descriptors name, using forward
// slashes on disk where the descriptor uses backslashes.
void WithPictures(DiscFixture& f, bool thumb, bool front, bool back) {
    if (thumb) f.Write("thumb.jpg", PictureBytes(kThumbColor, "jpg"));
    if (front) f.Write("Covers/front.jpg", PictureBytes(Qt::green, "jpg"));
    if (back) f.Write("Covers/back.gif", PictureBytes(Qt::blue, "gif"));
}

// lineNo counts from 1 as in the descriptor, so With(lines, 10, "yes") replaces lines[9]. The
// lines are taken by value and returned changed.
std::vector<std::string> With(std::vector<std::string> lines, int lineNo, const std::string& text) {
    lines[static_cast<std::size_t>(lineNo - 1)] = text;
    return lines;
}

// The header and colour table of an 8-bit bitmap whose first colour is `c`;
// the pixels are to follow.
std::string BitmapHeader(int w, int h, const QColor& c) {
    // Emits v as n little-endian bytes, lowest first; for example le(40, 4) gives 40, 0, 0, 0.
    auto le = [](std::uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    // A 14-byte file header, a 40-byte info header and one 4-byte palette entry, so the pixels
    // start at byte 58.
    const std::uint32_t off = 14 + 40 + 4;
    // The file size is 58 + w * h at one byte per pixel, 9,000,058 for 3000 x 3000; each 3000-byte
    // row is already a multiple of four, so no row padding is needed. Next come width, height, one
    // plane, 8 bits, no compression, zero image size and resolutions, one colour used, and that
    // colour as blue, green, red, zero.
    return "BM" + le(off + std::uint32_t(w) * std::uint32_t(h), 4) + le(0, 4) + le(off, 4) + le(40, 4) +
           le(std::uint32_t(w), 4) + le(std::uint32_t(h), 4) + le(1, 2) + le(8, 2) + le(0, 4) + le(0, 4) + le(0, 4) +
           le(0, 4) + le(1, 4) + le(0, 4) + std::string{char(c.blue()), char(c.green()), char(c.red()), '\0'};
}

// A small progressive JPEG whose header claims `w` x `h` pixels.
std::string ProgressiveJpegClaiming(int w, int h) {
    // Encodes a real 16 x 16 picture and then rewrites only the frame size in its header, so the
    // file stays small but claims the given dimensions.
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(kThumbColor);
    std::string jpeg = Bytes(rvt::art::EncodeJpeg(img, 90, true));
    // Looks for the progressive start-of-frame marker FF C2. A two-byte length and a precision
    // byte follow it, so the height sits big-endian at offsets 5 and 6 and the width at 7 and 8;
    // 10000 is written as 0x27, 0x10. Starting at 2 skips the start-of-image marker, and i + 9 <
    // size keeps i + 8 inside the data.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && static_cast<unsigned char>(jpeg[i + 1]) == 0xC2) {
            jpeg[i + 5] = char(h >> 8), jpeg[i + 6] = char(h & 0xFF);
            jpeg[i + 7] = char(w >> 8), jpeg[i + 8] = char(w & 0xFF);
        }
    }
    return jpeg;
}

// The confirmation shown when the codec file is absent. Every StartupCase can reach it, since none
// of their setups installs the codec.
const ExpectedBox kCodecQuestion{BoxKind::Confirmation, QString::fromLatin1(kCodecQuestionText)};

class StartupCases : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupCases, BoxesButtonsTitleAndCodecCheck) {
    const StartupCase& c = GetParam();
    DiscFixture f;
    c.setup(f);
    bool windowVisibleDuringBox = false;
    bool boxWithoutParent = false;
    // Records whether any top-level widget is visible while a box is up, and whether any box was
    // raised without a parent.
    f.fake.dialogs.onBox = [&](const rvt::platform::FakeDialogs::Box& box) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) windowVisibleDuringBox = true;
        if (!box.parent) boxWithoutParent = true;
    };

    auto launcher = f.Start();

    // The box counts must match first, because the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(f.fake.dialogs.boxes.size(), c.boxes.size()) << c.name;
    for (std::size_t i = 0; i < c.boxes.size(); ++i) {
        EXPECT_EQ(f.fake.dialogs.boxes[i].kind, c.boxes[i].kind) << c.name << " box " << i;
        // An empty expected text accepts any message; it is used where the decoder's own wording
        // is not pinned.
        if (!c.boxes[i].text.isEmpty()) {
            EXPECT_EQ(f.fake.dialogs.boxes[i].text, c.boxes[i].text) << c.name;
        }
        // Only Exception and Plain boxes are required to carry the RVTLauncher caption.
        if (c.boxes[i].kind == BoxKind::Exception || c.boxes[i].kind == BoxKind::Plain) {
            EXPECT_EQ(f.fake.dialogs.boxes[i].caption, QStringLiteral("RVTLauncher"));
        }
    }
    // Every box of start-up comes before any window is shown.
    EXPECT_FALSE(windowVisibleDuringBox);
    EXPECT_FALSE(boxWithoutParent);

    TForm1& form = *launcher->Form1;
    EXPECT_EQ(form.EzRgnBtn1->Enabled(), c.coversEnabled) << c.name;
    EXPECT_EQ(form.EzRgnBtn2->Enabled(), c.infoEnabled) << c.name;
    // Buttons 3 to 6 stay enabled whatever the disc holds.
    for (TEzRgnBtn* b : {form.EzRgnBtn3, form.EzRgnBtn4, form.EzRgnBtn5, form.EzRgnBtn6}) EXPECT_TRUE(b->Enabled());
    EXPECT_EQ(form.Label1->text(), c.title) << c.name;
    EXPECT_EQ(!form.Image1->Picture().isNull(), c.thumbnail) << c.name;
    if (c.thumbnail) {
        EXPECT_TRUE(Near(CentreColor(form.Image1->Picture()), kThumbColor)) << c.name;
    }
    // With Yes as the answer, the check shows itself through the installer's shell open.
    EXPECT_EQ(!f.fake.shell.opened.empty(), c.codecCheckRan) << c.name;
    // Start leaves the form hidden and the timer idle; showing the form is the separate ShowMain
    // step.
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Timer1->isActive());
}

// Only seven lines: title, video, two cover paths, thumbnail, an empty line and the codec
// installer. The case using it shows that the number lines after them are not required.
const std::vector<std::string> kOnlyTexts = {
    "Short", "Video\\movie.avi", "Covers\\front.jpg", "Covers\\back.gif", "thumb.jpg", "", "setup.exe"};

INSTANTIATE_TEST_SUITE_P(
    Launcher, StartupCases,
    ::testing::Values(
        StartupCase{"NoDescriptor",
                    [](DiscFixture&) {},
                    {{BoxKind::Error, QStringLiteral("RvT.INI not found!")}, kCodecQuestion},
                    false,
                    true,
                    QString(),
                    false,
                    true},
        StartupCase{"DescriptorIsAFolder",
                    [](DiscFixture& f) {
                        // A folder with the descriptor's name counts as no descriptor, even with
                        // all three pictures present.
                        fs::create_directory(f.disc.path / "rvt.ini");
                        WithPictures(f, true, true, true);
                    },
                    {{BoxKind::Error, QStringLiteral("RvT.INI not found!")}, kCodecQuestion},
                    false,
                    true,
                    QString(),
                    false,
                    true},
        StartupCase{"NameInOtherLetterCase",
                    [](DiscFixture& f) {
                        // The upper-case name is still found. Only the thumbnail is written, so
                        // the covers button stays disabled.
                        f.Write("RVT.INI", DescriptorBytes(SixteenLines()));
                        WithPictures(f, true, false, false);
                    },
                    {kCodecQuestion},
                    false,
                    true,
                    QStringLiteral("Test Movie"),
                    true,
                    true},
        StartupCase{"FullDescriptor",
                    [](DiscFixture& f) {
                        // With both covers present the covers button is enabled.
                        f.WriteDescriptor(SixteenLines());
                        WithPictures(f, true, true, true);
                    },
                    {kCodecQuestion},
                    true,
                    true,
                    QStringLiteral("Test Movie"),
                    true,
                    true},
        StartupCase{"SevenLinesOnly",
                    [](DiscFixture& f) {
                        f.WriteDescriptor(kOnlyTexts);
                        WithPictures(f, true, true, false);
                    },
                    {kCodecQuestion},
                    true,
                    true,
                    QStringLiteral("Short"),
                    true,
                    true},
        StartupCase{"OnlyBackCover",
                    [](DiscFixture& f) {
                        // The back cover alone also enables the covers button. Without a thumbnail
                        // file, Image1 stays empty without any box.
                        f.WriteDescriptor(SixteenLines());
                        WithPictures(f, false, false, true);
                    },
                    {kCodecQuestion},
                    true,
                    true,
                    QStringLiteral("Test Movie"),
                    false,
                    true},
        StartupCase{"EmptyTitleEmptiesTheLabel",
                    [](DiscFixture& f) { f.WriteDescriptor(With(SixteenLines(), 1, "")); },
                    {kCodecQuestion},
                    false,
                    true,
                    QString(),
                    false,
                    true},
        StartupCase{"BlankNumberLineShiftsTheFields",
                    [](DiscFixture& f) {
                        // Line 8 blank: PlayerKind 3, FullScreen 1 and InfoDisabled 1 come from lines 9 to 11.
                        auto lines = SixteenLines();
                        lines[7] = "";
                        lines[8] = "3";
                        lines[9] = "1";
                        lines[10] = "1";
                        f.WriteDescriptor(lines);
                    },
                    {kCodecQuestion},
                    false,
                    false,
                    QStringLiteral("Test Movie"),
                    false,
                    true},
        StartupCase{"NumberLineNotAnInteger",
                    [](DiscFixture& f) {
                        f.WriteDescriptor(With(SixteenLines(), 8, "3.0"));
                        WithPictures(f, true, false, false);
                    },
                    {{BoxKind::Exception, QStringLiteral("Invalid numeric input.")}},
                    true,
                    true,
                    QStringLiteral("Movie title"),
                    false,
                    false},
        StartupCase{"InfoDisabledNotAnInteger",
                    [](DiscFixture& f) { f.WriteDescriptor(With(SixteenLines(), 10, "yes")); },
                    {{BoxKind::Exception, QStringLiteral("Invalid numeric input.")}},
                    true,
                    true,
                    QStringLiteral("Movie title"),
                    false,
                    false},
        StartupCase{"ThumbnailWithUnregisteredExtension",
                    [](DiscFixture& f) {
                        // A .tif thumbnail is refused by extension, and the message names that
                        // extension.
                        f.WriteDescriptor(With(SixteenLines(), 5, "thumb.tif"));
                        f.Write("thumb.tif", "II*\0");
                    },
                    {{BoxKind::Exception, QStringLiteral("Unknown picture file extension (.tif)")}},
                    true,
                    true,
                    QStringLiteral("Movie title"),
                    false,
                    false},
        StartupCase{"ThumbnailPng",
                    [](DiscFixture& f) {
                        // A .png thumbnail is refused by extension as well, even though its first
                        // bytes form a PNG signature.
                        f.WriteDescriptor(With(SixteenLines(), 5, "thumb.png"));
                        f.Write("thumb.png", "\x89PNG");
                    },
                    {{BoxKind::Exception, QStringLiteral("Unknown picture file extension (.png)")}},
                    true,
                    true,
                    QStringLiteral("Movie title"),
                    false,
                    false},
        StartupCase{"ThumbnailThatDoesNotDecode",
                    [](DiscFixture& f) {
                        f.WriteDescriptor(SixteenLines());
                        // Text in a .jpg file fails to decode, and the decoder's own wording is
                        // left unpinned.
                        f.Write("thumb.jpg", "this is not a JPEG picture");
                    },
                    {{BoxKind::Exception, QString()}},
                    true,
                    true,
                    QStringLiteral("Movie title"),
                    false,
                    false},
        // Hostile discs: each ends in the window or a clear box, at once.
        StartupCase{"DescriptorIsAFifo",
                    [](DiscFixture& f) { ASSERT_EQ(::mkfifo((f.disc / "rvt.ini").c_str(), 0644), 0); },
                    {{BoxKind::Error, QStringLiteral("RvT.INI not found!")}, kCodecQuestion},
                    false,
                    true,
                    QString(),
                    false,
                    true},
        StartupCase{"DescriptorIsAnEndlessDevice",
                    [](DiscFixture& f) { fs::create_symlink("/dev/zero", f.disc.path / "rvt.ini"); },
                    {{BoxKind::Error, QStringLiteral("RvT.INI not found!")}, kCodecQuestion},
                    false,
                    true,
                    QString(),
                    false,
                    true},
        StartupCase{"EnormousTitleShowsItsMiddle",
                    [](DiscFixture& f) {
                        // The title is 300,000 'a', kShownTextBytes 'M' and 300,000 'b'. The label
                        // expects only the Ms, so what is shown is the middle slice of
                        // kShownTextBytes bytes.
                        const std::string title =
                            std::string(300'000, 'a') + std::string(kShownTextBytes, 'M') + std::string(300'000, 'b');
                        f.WriteDescriptor(With(SixteenLines(), 1, title));
                        WithPictures(f, true, true, true);
                    },
                    {kCodecQuestion},
                    true,
                    true,
                    QString(kShownTextBytes, QLatin1Char('M')),
                    true,
                    true},
        StartupCase{"ShortTitleInAHugeSparseFile",
                    [](DiscFixture& f) {
                        f.WriteDescriptor(With(SixteenLines(), 1, "Sparse"));
                        fs::resize_file(f.disc / "rvt.ini", std::uintmax_t{64} << 30);
                    },
                    {kCodecQuestion},
                    false,
                    true,
                    QStringLiteral("Sparse"),
                    false,
                    true},
        StartupCase{"EmptyGifThumbnail",
                    [](DiscFixture& f) {
                        f.WriteDescriptor(With(SixteenLines(), 5, "thumb.gif"));
                        // An empty GIF turns the decoder's read failure into an Exception box.
                        f.Write("thumb.gif", "");
                    },
                    {{BoxKind::Exception, QStringLiteral("Invalid GIF image: Failed to read from given file.")}},
                    true,
                    true,
                    QStringLiteral("Movie title"),
                    false,
                    false},
        StartupCase{"HugeBitmapThumbnail",
                    [](DiscFixture& f) {
                        // 3000 x 3000 pixels of 8 bits, all of colour index 0; sparse.
                        f.WriteDescriptor(With(SixteenLines(), 5, "thumb.bmp"));
                        // Only the header is written; the resize then adds 3000 * 3000 zero bytes,
                        // which are all palette index 0 and so all red. The thumbnail decodes and
                        // its centre shows kThumbColor.
                        f.Write("thumb.bmp", BitmapHeader(3000, 3000, kThumbColor));
                        fs::resize_file(f.disc / "thumb.bmp", fs::file_size(f.disc / "thumb.bmp") + 3000 * 3000);
                    },
                    {kCodecQuestion},
                    false,
                    true,
                    QStringLiteral("Test Movie"),
                    true,
                    true},
        StartupCase{"ProgressiveJpegTooLargeToDecode",
                    [](DiscFixture& f) {
                        f.WriteDescriptor(SixteenLines());
                        // The header claims 10000 x 10000, so decoding is refused with both
                        // dimensions in the message, although the real pixels are 16 x 16.
                        f.Write("thumb.jpg", ProgressiveJpegClaiming(10000, 10000));
                    },
                    {{BoxKind::Exception,
                      QStringLiteral("Progressive JPEG picture is too large to decode (10000 x 10000 pixels)")}},
                    true,
                    true,
                    QStringLiteral("Movie title"),
                    false,
                    false},
        StartupCase{"ThumbnailExtensionInCapitals",
                    [](DiscFixture& f) {
                        f.WriteDescriptor(With(SixteenLines(), 5, "thumb.JPG"));
                        // An upper-case .JPG extension is accepted like the lower-case one.
                        f.Write("thumb.JPG", PictureBytes(kThumbColor, "jpg"));
                    },
                    {kCodecQuestion},
                    false,
                    true,
                    QStringLiteral("Test Movie"),
                    true,
                    true}),
    CaseName());

TEST(Startup, OnlyExactlyOneDisablesTheMovieInformation) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"1", false},          {"01", false}, {"+1", false}, {"$1", false}, {" 1", false},
        {"1 and more", false}, {"0", true},   {"2", true},   {"-1", true},  {"$10", true}};
    for (const auto& [line, enabled] : cases) {
        DiscFixture f;
        f.InstallCodec();
        f.WriteDescriptor(With(SixteenLines(), 10, line));
        auto launcher = f.Start();
        EXPECT_EQ(launcher->Form1->EzRgnBtn2->Enabled(), enabled) << "line 10: " << line;
        EXPECT_TRUE(f.fake.dialogs.boxes.empty());
    }
}

// HTML tags are shown literally because the label uses PlainText. The single byte E9 and the
// two-byte UTF-8 sequence C3 A9 both show as the same accented letter.
TEST(Startup, TitleIsShownAsPlainDecodedText) {
    const std::vector<std::pair<std::string, QString>> cases = {
        {"<b>Bold</b> & co", QStringLiteral("<b>Bold</b> & co")},
        {"Caf\xE9", QStringLiteral("Caf\u00E9")},       // Windows-1252
        {"Caf\xC3\xA9", QStringLiteral("Caf\u00E9")}};  // UTF-8
    for (const auto& [title, shown] : cases) {
        DiscFixture f;
        f.InstallCodec();
        f.WriteDescriptor(With(SixteenLines(), 1, title));
        auto launcher = f.Start();
        EXPECT_EQ(launcher->Form1->Label1->text(), shown);
        EXPECT_EQ(launcher->Form1->Label1->textFormat(), Qt::PlainText);
    }
}

// StartupPictures names only the thumbnail and the front cover, each with the box size its window
// draws it in. A descriptor that is too short or absent yields none.
TEST(Startup, PicturesToDecodeAheadAreTheOnesTheWindowsLoad) {
    struct Case {
        const char* name;
        std::function<void(DiscFixture&)> setup;
        std::vector<std::string> paths;
    } cases[] = {
        {"Both", [](DiscFixture& f) { WithPictures(f, true, true, true); }, {"thumb.jpg", "Covers\\front.jpg"}},
        {"NoThumbnail", [](DiscFixture& f) { WithPictures(f, false, true, false); }, {"Covers\\front.jpg"}},
        {"ShortDescriptor",
         [](DiscFixture& f) {
             WithPictures(f, true, true, true);
             f.Write("rvt.ini", "Only a title\r\n");
         },
         {}},
        {"NoDescriptor",
         [](DiscFixture& f) {
             WithPictures(f, true, true, true);
             std::filesystem::remove(f.disc / "rvt.ini");
         },
         {}},
    };
    // The full descriptor is written first, so each setup only overwrites or removes it.
    for (const Case& c : cases) {
        DiscFixture f;
        f.InstallCodec();
        f.WriteDescriptor(SixteenLines());
        c.setup(f);
        std::vector<std::string> paths;
        for (const auto& r : StartupPictures()) {
            paths.push_back(r.storedPath);
            // thumb.jpg gets the thumbnail bounds and any other path the cover bounds.
            EXPECT_EQ(r.box, r.storedPath == "thumb.jpg" ? kThumbnailBounds.size() : kCoverBounds.size()) << c.name;
        }
        EXPECT_EQ(paths, c.paths) << c.name;
    }

    // With the prefetch running, the windows show the pictures it decoded.
    DiscFixture f;
    f.InstallCodec();
    f.WriteDescriptor(SixteenLines());
    WithPictures(f, true, true, true);
    // TakenCount is a running total, so only its growth across Start is counted.
    const std::size_t before = rvt::platform::PicturePrefetch::TakenCount();
    const rvt::platform::PicturePrefetch prefetch(StartupPictures);
    auto launcher = f.Start();
    // A growth of 2 means the windows took both prefetched pictures: the red thumbnail in Form1
    // and the green front cover in Form2.
    EXPECT_EQ(rvt::platform::PicturePrefetch::TakenCount() - before, 2u);
    EXPECT_TRUE(Near(CentreColor(launcher->Form1->Image1->Picture()), kThumbColor));
    EXPECT_TRUE(Near(CentreColor(launcher->Form2->Image1->Picture()), Qt::green));
    EXPECT_TRUE(f.fake.dialogs.boxes.empty());
}

// The descriptor exists but cannot be read. Root reads anything, so this
// runs unprivileged (see the CMake file).
TEST(StartupPermission, UnreadableDescriptorSkipsTheRestOfStartup) {
    if (::geteuid() == 0) GTEST_SKIP() << "root can read any file";
    DiscFixture f;
    f.WriteDescriptor(SixteenLines());
    WithPictures(f, true, false, false);
    ::chmod((f.disc / "rvt.ini").c_str(), 0);
    auto launcher = f.Start();
    // The only box is the access-denied Exception. The codec was never installed, yet no question
    // and no shell open follow, so the codec check was skipped and the descriptor stays
    // default-constructed.
    ASSERT_EQ(f.fake.BoxTexts(), std::vector<QString>{QStringLiteral("File access denied.")});
    EXPECT_EQ(f.fake.dialogs.boxes[0].kind, BoxKind::Exception);
    EXPECT_TRUE(launcher->Form1->EzRgnBtn1->Enabled());
    EXPECT_EQ(launcher->Form1->Label1->text(), QStringLiteral("Movie title"));
    EXPECT_TRUE(launcher->Form1->Image1->Picture().isNull());
    EXPECT_TRUE(launcher->MovieDescriptor == rvt::TMovieDescriptor{});
    EXPECT_TRUE(f.fake.shell.opened.empty());
}

// codecFile is relative to the prefix directory f.wine. answers are the replies given to the boxes
// in order, shellResult is returned for every open, and boxes and opened are the expected texts
// and paths.
struct CodecCase {
    const char* name;
    const char* codecFile;  // under the Wine prefix; nullptr: none
    std::vector<rvt::platform::BoxResult> answers;
    int shellResult;
    std::vector<QString> boxes;
    std::vector<std::string> opened;
};

class CodecCheck : public ::testing::TestWithParam<CodecCase> {};

TEST_P(CodecCheck, OffersTheInstallerOnce) {
    const CodecCase& c = GetParam();
    DiscFixture f;
    f.WriteDescriptor(SixteenLines());
    if (c.codecFile) WriteBytes(f.wine / c.codecFile, "codec");
    f.fake.dialogs.boxAnswers = c.answers;
    f.fake.shell.defaultResult = c.shellResult;
    auto launcher = f.Start();
    EXPECT_EQ(f.fake.BoxTexts(), c.boxes);
    EXPECT_EQ(f.fake.shell.opened, c.opened);
    // A second box, when there is one, is the "not found" message, a Plain box with the program
    // caption.
    if (c.boxes.size() > 1) {
        EXPECT_EQ(f.fake.dialogs.boxes[1].kind, BoxKind::Plain);
        EXPECT_EQ(f.fake.dialogs.boxes[1].caption, QStringLiteral("RVTLauncher"));
    }
    // The install codec button stays available either way.
    EXPECT_TRUE(launcher->Form1->EzRgnBtn3->Enabled());
}

const QString kQuestion = QString::fromLatin1(kCodecQuestionText);
const QString kSetupMissing = QStringLiteral("Codec Package not found !");

// The file in the system directory counts as installed in any letter case, with no question; a
// copy only in system32 does not. Yes opens Codec\setup.exe. Shell results 2 and 32 fail and add
// "Codec Package not found !", while 33 and 42 succeed, so 32 is the highest failing value
// covered.
INSTANTIATE_TEST_SUITE_P(
    Launcher, CodecCheck,
    ::testing::Values(
        CodecCase{"Installed", "drive_c/windows/system/Kelpac32.dll", {}, 42, {}, {}},
        CodecCase{"InstalledInOtherLetterCase", "drive_c/windows/SYSTEM/KELPAC32.DLL", {}, 42, {}, {}},
        CodecCase{
            "OnlyInSystem32", "drive_c/windows/system32/Kelpac32.dll", {rvt::platform::mrNo}, 42, {kQuestion}, {}},
        CodecCase{"MissingAnsweredNo", nullptr, {rvt::platform::mrNo}, 42, {kQuestion}, {}},
        CodecCase{"MissingAnsweredYes", nullptr, {rvt::platform::mrYes}, 42, {kQuestion}, {"Codec\\setup.exe"}},
        CodecCase{
            "InstallerMissing", nullptr, {rvt::platform::mrYes}, 2, {kQuestion, kSetupMissing}, {"Codec\\setup.exe"}},
        CodecCase{"ShellResult32IsAFailure",
                  nullptr,
                  {rvt::platform::mrYes},
                  32,
                  {kQuestion, kSetupMissing},
                  {"Codec\\setup.exe"}},
        CodecCase{"ShellResult33IsSuccess", nullptr, {rvt::platform::mrYes}, 33, {kQuestion}, {"Codec\\setup.exe"}}),
    CaseName());

// The question joins its two sentences with a lone carriage return. The DLL path is the prefix, a
// slash, then a backslash-separated path. CodecInstalled turns true only once InstallCodec has
// written the file.
TEST(CodecCheck, QuestionIsOneCarriageReturnBetweenTheTwoSentences) {
    EXPECT_STREQ(kCodecQuestionText, "I think Kelpa is not installed!\rDo you want to install the Kelpa codec?");
    DiscFixture f;
    EXPECT_EQ(CodecDllPath(), f.wine.path.string() + "/drive_c/windows\\System\\Kelpac32.dll");
    EXPECT_FALSE(CodecInstalled());
    f.InstallCodec();
    EXPECT_TRUE(CodecInstalled());
}

TEST(InstallCodecButton, StartsTheInstallerEvenWhenTheCodecIsThere) {
    DiscFixture f;
    f.InstallCodec();
    f.WriteDescriptor(With(SixteenLines(), 7, ""));
    auto launcher = f.Start();
    ASSERT_TRUE(f.fake.dialogs.boxes.empty());

    launcher->Form1->EzRgnBtn3Click();
    EXPECT_EQ(f.fake.shell.opened, std::vector<std::string>{""});  // an empty path is passed too
    EXPECT_EQ(f.fake.shell.openedAs, std::vector<rvt::platform::OpenAs>{rvt::platform::OpenAs::Program});
    EXPECT_TRUE(f.fake.dialogs.boxes.empty());

    f.fake.shell.results = {2};
    launcher->Form1->EzRgnBtn3->Click();  // through the button, as a click
    EXPECT_EQ(f.fake.shell.opened.size(), 2u);
    EXPECT_EQ(f.fake.BoxTexts(), std::vector<QString>{kSetupMissing});
}

// Checks a fixed size (minimum equals maximum), a title bar without close, minimise, maximise or
// system menu, the dark blue background, the title label's font and place, six shaped crop-mode
// buttons, an 8000 ms timer left idle, and the stacking order of the children.
TEST(MainWindow, BuiltAsDesigned) {
    DiscFixture f;
    f.InstallCodec();
    f.WriteDescriptor(SixteenLines());
    auto launcher = f.Start();
    TForm1& form = *launcher->Form1;

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kelpa launching system V1.1"));
    EXPECT_EQ(form.size(), QSize(497, 370));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0, 0, 0x7D));

    const QFont title = form.Label1->font();
    EXPECT_EQ(title.pixelSize(), 21);
    EXPECT_TRUE(title.bold());
    EXPECT_TRUE(title.italic());
    EXPECT_EQ(title.family(), QStringLiteral("Comic Sans MS"));
    EXPECT_EQ(form.Label1->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(form.Label1->alignment(), Qt::AlignCenter);
    EXPECT_EQ(form.Label1->geometry(), QRect(32, 10, 401, 28));
    EXPECT_EQ(form.Image1->geometry(), QRect(136, 48, 225, 305));
    EXPECT_TRUE(form.Image1->Stretch());

    const std::vector<std::pair<TEzRgnBtn*, QRect>> buttons = {
        {form.EzRgnBtn1, {14, 56, 111, 70}},  {form.EzRgnBtn2, {14, 128, 111, 70}},
        {form.EzRgnBtn3, {14, 210, 111, 40}}, {form.EzRgnBtn4, {14, 256, 111, 40}},
        {form.EzRgnBtn5, {14, 302, 111, 40}}, {form.EzRgnBtn6, {374, 112, 110, 169}}};
    for (const auto& [b, bounds] : buttons) {
        EXPECT_EQ(b->geometry(), bounds);
        EXPECT_EQ(b->PaintMode(), pmCrop);
        // The idle and up pictures exactly fill the button's bounds, and no down picture is set.
        EXPECT_EQ(QSize(b->PicIdle()->Width(), b->PicIdle()->Height()), bounds.size());
        EXPECT_EQ(QSize(b->PicUp()->Width(), b->PicUp()->Height()), bounds.size());
        EXPECT_TRUE(b->PicDown()->Empty());
        EXPECT_FALSE(b->mask().isEmpty());  // shaped after its resting picture
        EXPECT_FALSE(b->AutoRepeat());
    }

    EXPECT_EQ(form.Timer1->interval(), 8000);
    EXPECT_FALSE(form.Timer1->isActive());

    // The controls in painting order: later ones are drawn over earlier ones.
    const QList<QWidget*> order = form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    auto at = [&](QWidget* w) { return order.indexOf(w); };
    EXPECT_LT(at(form.Bevel3), at(form.Bevel1));
    EXPECT_LT(at(form.Bevel2), at(form.Image1));
    EXPECT_LT(at(form.Image1), at(form.Bevel4));
    EXPECT_LT(at(form.Bevel4), at(form.Label1));
    EXPECT_LT(at(form.Bevel6), at(form.EzRgnBtn1));
    EXPECT_EQ(form.Bevel4->style(), TBevel::Lowered);
    EXPECT_EQ(form.Bevel1->style(), TBevel::Raised);
}

TEST(MainWindow, ShownCentredOnTheDesktopAndRendersItsBackground) {
    DiscFixture f;
    f.InstallCodec();
    f.WriteDescriptor(SixteenLines());
    auto launcher = f.Start();
    launcher->Form1->ShowMain();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(launcher->Form1));
    const QRect screen = launcher->Form1->screen()->availableGeometry();
    const QRect frame = launcher->Form1->frameGeometry();
    // A tolerance of 2 pixels allows for rounding when the frame is centred in the available area.
    EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 2);
    EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 2);
    const QImage shot = launcher->Form1->grab().toImage();
    // The pixel at (3, 3) must show the window's dark blue background in the rendered grab.
    EXPECT_EQ(QColor(shot.pixel(3, 3)), QColor(0, 0, 0x7D));
    // Closes the shown window before the fixture goes away.
    launcher->Form1->close();
}

}  // namespace
