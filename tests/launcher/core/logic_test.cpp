// The launcher's logic without windows: reading a description, Play, the
// hand-off sequence, and our encoders for artwork and the sample disc.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "CoreSupport.h"
#include "descriptor/InOutError.h"
#include "launcher/core/DescriptionText.h"
#include "launcher/core/Play.h"
#include "launcher/core/Resources.h"
#include "art/LauncherArtwork.h"
#include "art/MediaWriters.h"
#include "platform/Files.h"
#include "platform/Pictures.h"
#include "descriptor/MovieDescriptor.h"

using namespace rvt::launcher;
using namespace rvt::launcher::test;

namespace {

// Each line costs its own bytes, and every line after the first costs one more for its break: 5,
// then 5+1, then 3+1, for running totals of 5, 11 and 15. A capacity of 14 therefore keeps two
// lines, and 4 keeps none. Whenever a line is dropped, the text read so far is kept and the error
// is EDescriptionTooLong.
TEST(ReadDescription, KeepsTheLinesBeforeAFailure) {
    TempDir dir;
    WriteBytes(dir / "d.txt", "12345\r\n67890\r\nabc");
    struct Case {
        std::size_t capacity;
        QString text;
        int lines;
    };
    // Each line costs its bytes, and every line after the first one more for
    // its break: the three lines take 5, 11 and 15 bytes.
    const std::vector<Case> cases = {{100, QStringLiteral("12345\n67890\nabc"), 3},
                                     {15, QStringLiteral("12345\n67890\nabc"), 3},
                                     {14, QStringLiteral("12345\n67890"), 2},
                                     {11, QStringLiteral("12345\n67890"), 2},
                                     {10, QStringLiteral("12345"), 1},
                                     {4, QString(), 0}};
    for (const Case& c : cases) {
        const DescriptionText d = ReadDescription(dir / "d.txt", c.capacity);
        EXPECT_EQ(PlainText(d.text), c.text) << c.capacity;
        EXPECT_EQ(d.lines, c.lines) << c.capacity;
        if (c.lines == 3) {
            EXPECT_FALSE(d.error) << c.capacity;
        } else {
            ASSERT_TRUE(d.error) << c.capacity;
            EXPECT_THROW(std::rethrow_exception(d.error), EDescriptionTooLong);
        }
    }
}

// A missing file gives an EInOutError with code 2 and no lines. An exception of any other type
// escapes the try and fails the test.
TEST(ReadDescription, MissingFileIsAnInputOutputError) {
    TempDir dir;
    const DescriptionText d = ReadDescription(dir / "none.txt");
    ASSERT_TRUE(d.error);
    try {
        std::rethrow_exception(d.error);
    } catch (const rvt::EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 2);
    }
    EXPECT_EQ(d.lines, 0);
}

// The file is stored as Text/Info.TXT but looked up as text\info.txt. It is still found, relative
// to the current folder, even though the separator and the letter case both differ.
TEST(ReadDescription, StoredPathsResolveLikeTheDisc) {
    TempDir dir;
    WriteBytes(dir / "Text/Info.TXT", "found");
    ScopedCwd cwd(dir.path);
    EXPECT_EQ(ReadDescription("text\\info.txt").text, QStringLiteral("found"));
}

// Kind 1 opens the video as a document, and kind 3 opens the player as a program; kinds 0 and 2
// open nothing and report nothing. In these cases, shell results 32 and 0 count as failures with a
// message, while 42 and 33 count as success.
TEST(PlayMovie, OpensByKindAndNamesTheFailure) {
    struct Case {
        int kind;
        int result;
        std::vector<std::string> opened;
        std::optional<QString> message;
        std::vector<rvt::platform::OpenAs> as;
    };
    // The video is a document and never run; only the other player is a program.
    using rvt::platform::OpenAs;
    const std::vector<Case> cases = {{1, 42, {"v.avi"}, std::nullopt, {OpenAs::Document}},
                                     {1, 32, {"v.avi"}, QStringLiteral("Video not found !"), {OpenAs::Document}},
                                     {3, 33, {"p.sh"}, std::nullopt, {OpenAs::Program}},
                                     {3, 0, {"p.sh"}, QStringLiteral("Player not found !"), {OpenAs::Program}},
                                     {2, 2, {}, std::nullopt, {}},
                                     {0, 2, {}, std::nullopt, {}}};
    for (const Case& c : cases) {
        rvt::TMovieDescriptor d;
        d.PlayerKind = c.kind;
        d.VideoFile = "v.avi";
        d.PlayerPath = "p.sh";
        rvt::platform::FakeShell shell;
        shell.defaultResult = c.result;
        EXPECT_EQ(PlayMovie(d, shell), c.message) << c.kind << "/" << c.result;
        EXPECT_EQ(shell.opened, c.opened);
        EXPECT_EQ(shell.openedAs, c.as);
    }
}

// Two windows share the start of their titles. The foreground call must pick id 9, whose title
// matches in full, and every key must go to that window alone. The callback records how many calls
// were made before it ran: 2, that is, after find and foreground.
TEST(HandOffToMediaPlayer, HandlesMessagesOnceBetweenForegroundAndKeys) {
    rvt::platform::FakeDesktopWindows windows;
    windows.windows = {{"Windows Media Player - song", 1}, {"Windows Media Player", 9}};
    std::vector<std::size_t> callsWhenProcessed;
    HandOffToMediaPlayer(windows, [&] { callsWhenProcessed.push_back(windows.calls.size()); });
    // Once, after find and foreground and before the keys.
    EXPECT_EQ(callsWhenProcessed, std::vector<std::size_t>{2});
    ASSERT_EQ(windows.calls.size(), 6u);
    EXPECT_EQ(windows.calls[1].window, 9u);                            // the whole title must match
    for (const auto& key : windows.Keys()) EXPECT_EQ(key.window, 9u);  // meant for that window alone
}

// The left half is yellow and the right half green. The sample points (8, 8) and (56, 40) sit well
// away from the boundary at x = 32, where JPEG blurs, and JPEG's loss is allowed a tolerance of
// 12. The GIF must reproduce both colours exactly.
TEST(Encoders, JpegAndGifDecodeBackThroughThePictureLoader) {
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(QColor(10, 200, 90));
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 48; ++y) img.setPixel(x, y, qRgb(250, 250, 0));

    const auto jpeg = rvt::art::EncodeJpeg(img, 95);
    const QImage j = rvt::platform::DecodeJpeg(jpeg.data(), jpeg.size());
    ASSERT_EQ(j.size(), img.size());
    EXPECT_TRUE(Near(QColor(j.pixel(8, 8)), QColor(250, 250, 0), 12));
    EXPECT_TRUE(Near(QColor(j.pixel(56, 40)), QColor(10, 200, 90), 12));

    const auto gif = rvt::art::EncodeGif(img);
    const QImage g = rvt::platform::DecodeGif(gif.data(), gif.size());
    ASSERT_EQ(g.size(), img.size());
    // Two colours survive the palette exactly.
    EXPECT_EQ(QColor(g.pixel(8, 8)), QColor(250, 250, 0));
    EXPECT_EQ(QColor(g.pixel(56, 40)), QColor(10, 200, 90));
}

// Reads four bytes little-endian, as RIFF stores them; for example, bytes 10 00 00 00 give 16.
std::uint32_t U32(const std::vector<unsigned char>& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
// Compares a four-character chunk code. It gives false instead of reading past the end of the
// data.
bool Id(const std::vector<unsigned char>& b, std::size_t at, const char* id) {
    return at + 4 <= b.size() && std::memcmp(b.data() + at, id, 4) == 0;
}

// Writes three 32x24 frames at 5 frames per second, with the second frame made one byte longer so
// that its size is odd. The RIFF size must equal the file size minus 8, the bytes taken by the id
// and the size field. The frame time is 1,000,000 / 5 = 200,000 microseconds.
TEST(Encoders, AviHoldsEveryFrameWithAConsistentIndex) {
    rvt::art::MjpegAviWriter writer(32, 24, 5);
    std::vector<rvt::art::Bytes> frames;
    for (int i = 0; i < 3; ++i) {
        QImage img(32, 24, QImage::Format_RGB32);
        img.fill(QColor(i * 80, 50, 200));
        frames.push_back(rvt::art::EncodeJpeg(img, 70));
        if (i == 1) frames.back().push_back(0xD9);  // an odd size, to exercise the padding
        writer.AddFrame(frames.back());
    }
    const auto avi = writer.Finish();
    ASSERT_TRUE(Id(avi, 0, "RIFF"));
    EXPECT_EQ(U32(avi, 4), avi.size() - 8);
    EXPECT_TRUE(Id(avi, 8, "AVI "));
    EXPECT_TRUE(Id(avi, 12, "LIST"));
    EXPECT_TRUE(Id(avi, 20, "hdrl"));
    EXPECT_TRUE(Id(avi, 24, "avih"));
    EXPECT_EQ(U32(avi, 32), 200000u);  // microseconds per frame at 5 fps
    EXPECT_EQ(U32(avi, 48), 3u);       // frames
    EXPECT_EQ(U32(avi, 64), 32u);
    EXPECT_EQ(U32(avi, 68), 24u);

    // Find movi and idx1 by walking the top-level chunks.
    std::size_t at = 12, movi = 0, idx1 = 0;
    while (at + 8 <= avi.size()) {
        if (Id(avi, at, "LIST") && Id(avi, at + 8, "movi")) movi = at + 8;
        if (Id(avi, at, "idx1")) idx1 = at;
        at += 8 + U32(avi, at + 4) + (U32(avi, at + 4) & 1);
    }
    EXPECT_EQ(at, avi.size());
    ASSERT_NE(movi, 0u);
    ASSERT_NE(idx1, 0u);
    // Each index entry is 16 bytes: the id at +0, the offset at +8 and the size at +12. Adding an
    // entry's offset to the movi position must land on a 00dc chunk with the same size, whose data
    // starts with the JPEG start-of-image bytes FF D8.
    ASSERT_EQ(U32(avi, idx1 + 4), 3u * 16u);
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t entry = idx1 + 8 + i * 16;
        EXPECT_TRUE(Id(avi, entry, "00dc"));
        const std::size_t chunk = movi + U32(avi, entry + 8);
        ASSERT_TRUE(Id(avi, chunk, "00dc")) << i;
        EXPECT_EQ(U32(avi, chunk + 4), frames[i].size());
        EXPECT_EQ(U32(avi, entry + 12), frames[i].size());
        EXPECT_EQ(avi[chunk + 8], 0xFF);  // JPEG start of image
        EXPECT_EQ(avi[chunk + 9], 0xD8);
    }
}

TEST(Artwork, AboutPictureAndIconAreCompiledIn) {
    // The resources are registered first so that the about picture and the icon paths can be
    // opened.
    InitLauncherResources();
    QFile about(AboutPicturePath());
    ASSERT_TRUE(about.open(QIODevice::ReadOnly));
    const QByteArray bytes = about.readAll();
    const QImage picture = rvt::platform::DecodePicture("jpg", bytes.constData(), std::size_t(bytes.size()));
    EXPECT_EQ(picture.size(), QSize(295, 218));
    EXPECT_FALSE(QImage(ProgramIconPath()).isNull());
    EXPECT_EQ(rvt::art::DrawAboutPicture().size(), QSize(295, 218));
}

}  // namespace

namespace {

// The bundled sample disc is complete and reads as the launcher reads it.
TEST(SampleDisc, DescriptorAndEveryFileItNames) {
    // If rvt.ini cannot be opened, readAll gives an empty string, which the ASSERT_FALSE below
    // reports.
    const std::string root = RVT_SAMPLE_DISC_DIR;
    const std::string ini = [&] {
        QFile f(QString::fromStdString(root + "/rvt.ini"));
        f.open(QIODevice::ReadOnly);
        return f.readAll().toStdString();
    }();
    ASSERT_FALSE(ini.empty());
    // CR LF after every line, the last one included; no LF alone.
    std::size_t lines = 0;
    // Every LF must follow a CR, there must be sixteen of them, and the file must end with CR LF.
    for (std::size_t i = 0; i < ini.size(); ++i)
        if (ini[i] == '\n') {
            ++lines;
            EXPECT_TRUE(i > 0 && ini[i - 1] == '\r') << "line " << lines;
        }
    EXPECT_EQ(lines, 16u);
    EXPECT_EQ(ini.substr(ini.size() - 2), "\r\n");

    // The working folder becomes the disc root, so the descriptor's relative paths resolve as they
    // do for the launcher.
    ScopedCwd cwd(root);
    rvt::TMovieDescriptor d;
    rvt::LoadMovieDescriptor(d, rvt::platform::ResolvePath("rvt.ini"));
    EXPECT_EQ(d.PlayerKind, 1);
    EXPECT_EQ(d.InfoDisabled, 0);
    for (const std::string* path :
         {&d.VideoFile, &d.FrontCover, &d.BackCover, &d.Thumbnail, &d.CodecSetup, &d.DescriptionFile})
        EXPECT_TRUE(rvt::platform::FileExists(*path)) << *path;

    QImage picture;
    rvt::platform::LoadPicture(d.Thumbnail, picture);
    EXPECT_EQ(picture.size(), QSize(225, 305));
    rvt::platform::LoadPicture(d.FrontCover, picture);
    EXPECT_EQ(picture.size(), QSize(393, 497));
    // The back cover must be a GIF, so that the GIF decoder is exercised on real disc content.
    ASSERT_EQ(d.BackCover.substr(d.BackCover.size() - 4), ".gif");
    rvt::platform::LoadPicture(d.BackCover, picture);
    EXPECT_EQ(picture.size(), QSize(393, 497));

    const DescriptionText description = ReadDescription(d.DescriptionFile);
    EXPECT_FALSE(description.error);
    // Counts non-overlapping blank-line gaps in the text; three or more gaps separate at least
    // four paragraphs.
    EXPECT_GE(PlainText(description.text).count(QStringLiteral("\n\n")), 3);  // several paragraphs

    QFile video(QString::fromStdString(rvt::platform::ResolvePath(d.VideoFile)));
    ASSERT_TRUE(video.open(QIODevice::ReadOnly));
    const QByteArray head = video.read(12);
    EXPECT_EQ(head.mid(0, 4), QByteArray("RIFF"));
    EXPECT_EQ(head.mid(8, 4), QByteArray("AVI "));
    // The video must start with a RIFF header of type AVI, and must be under 200 KiB, that is
    // 204,800 bytes.
    EXPECT_LT(video.size(), 200 * 1024);

    // The script paths are relative to the disc root set by cwd above.
    for (const char* script : {"autorun.sh", "Codec/install_kelpa.sh"}) {
        const QFileInfo info(QString::fromLatin1(script));
        EXPECT_TRUE(info.isExecutable()) << script;
    }
}

}  // namespace
