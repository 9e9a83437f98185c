/*
 * Exercises picture loading from files and from memory. LoadPicture picks a decoder by the stored
 * name's extension, resolves the path as other stored paths are resolved, and may shrink the
 * result toward a box; on any failure it throws EInvalidGraphic or EInOutError and leaves the
 * caller's picture as it was. PicturePrefetch decodes requested path and box pairs on a worker
 * ahead of time, and LoadPicture takes each prefetched result at most once, counted by the global
 * TakenCount. The later tests call DecodeJpeg, DecodeGif and DecodePicture on bytes in memory to
 * check scaling, colour spaces, truncation, GIF frames and the BMP variants. Each fixture test
 * runs with a fresh temporary directory as its working directory, so plain file names land there.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include <QColor>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <thread>

#include "PictureMakers.h"
#include "TestSupport.h"
#include "descriptor/InOutError.h"
#include "platform/Pictures.h"

using namespace rvt::platform;
using namespace rvt::test;

namespace {

// Colours survive lossy coding only approximately.
bool Near(QRgb a, QColor b, int tolerance = 24) {
    // Each of red, green and blue must be within `tolerance` of the expected channel, and alpha is
    // ignored. For example, a decoded red of 240 against 255 passes (15 ≤ 24), while 230 fails (25
    // > 24).
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// A small magenta picture used as a sentinel: a target filled with it is compared afterwards, and
// QImage equality compares pixels, so any write by a refused load shows up.
QImage Marker() {
    QImage m(3, 3, QImage::Format_RGB32);
    m.fill(Qt::magenta);
    return m;
}

// Each test gets its own TempDir and runs with it as the working directory; TearDown restores the
// previous working directory before the directory itself is destroyed.
struct PictureFiles : ::testing::Test {
    TempDir dir;
    std::unique_ptr<ScopedCwd> cwd;
    void SetUp() override { cwd = std::make_unique<ScopedCwd>(dir.path); }
    void TearDown() override { cwd.reset(); }
    // Names are joined to the temporary directory, so a name with a folder part such as
    // "Covers/Front.jpg" needs that folder to exist or be created by WriteBytes.
    void Write(const std::string& name, const std::string& bytes) { WriteBytes(dir / name, bytes); }

    // Loading must fail with `fragment` in the message and leave the picture alone.
    template <class E = EInvalidGraphic>
    void ExpectRefused(const std::string& stored, const std::string& fragment) {
        // The target starts as the marker. An error of another std::exception type counts as a
        // failure instead of passing, and the marker check runs whatever happened.
        QImage target = Marker();
        try {
            LoadPicture(stored, target);
            ADD_FAILURE() << stored << " loaded";
        } catch (const E& e) {
            EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << stored << ": " << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << stored << ": wrong error kind: " << e.what();
        }
        EXPECT_EQ(target, Marker()) << stored << ": the picture shown before must stay";
    }
};

TEST_F(PictureFiles, TheExtensionChoosesTheDecoderWithoutRegardToCase) {
    const QImage pic = TwoColourPicture(16, 8);
    // 128 indices are 16 x 8, one per pixel and all index 1, so the single frame fills the screen.
    // The last field, -1, gives the frame no transparent index, unlike the 3 in the interlaced
    // frame further down.
    const std::string gif = MakeGif(16, 8, {qRgb(255, 0, 0), qRgb(0, 0, 255)},
                                    {GifFrame{0, 0, 16, 8, std::vector<uint8_t>(128, 1), {}, false, -1}});
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"thumb.JPG", MakeJpeg(pic)},
        {"a.jpeg", MakeJpeg(pic)},
        {"b.JpG", MakeJpeg(pic)},
        {"c.bmp", QtEncoded(pic, "BMP")},
        {"d.BMP", QtEncoded(pic, "BMP")},
        {"e.ico", QtEncoded(pic, "ICO")},
        {"f.GIF", gif},
        {"g.gif", gif},
    };
    for (const Case& c : cases) {
        Write(c.name, c.bytes);
        // A fresh, empty target for each case, so the size check can only pass if this load wrote
        // it.
        QImage target;
        ASSERT_NO_THROW(LoadPicture(c.name, target)) << c.name;
        EXPECT_EQ(target.size(), QSize(16, 8)) << c.name;
    }
    // Stored paths resolve as everywhere else: backslashes, any case.
    Write("Covers/Front.jpg", MakeJpeg(pic));
    QImage target;
    // The file on disk is "Covers/Front.jpg", so the load succeeds only if backslashes become
    // separators and each part is matched without regard to case.
    LoadPicture("COVERS\\FRONT.JPG", target);
    EXPECT_EQ(target.size(), QSize(16, 8));
}

TEST_F(PictureFiles, UnregisteredExtensionsRaiseTheDesignedError) {
    // thumb.png exists and holds a valid PNG, so its refusal must come from the extension and not
    // from a missing or broken file.
    Write("thumb.png", QtEncoded(TwoColourPicture(4, 4), "PNG"));
    struct Case {
        const char* stored;
        const char* message;
    } cases[] = {
        {"thumb.png", "Unknown picture file extension (.png)"},
        {"scan.TIF", "Unknown picture file extension (.TIF)"},  // as the path spells it
        {"noextension", "Unknown picture file extension (.)"},
        {"archive.tar.Gz", "Unknown picture file extension (.Gz)"},
        {"folder.jpg\\file", "Unknown picture file extension (.)"},  // the dot is in a folder
        {"", "Unknown picture file extension (.)"},
    };
    for (const Case& c : cases) {
        // Only EInvalidGraphic is caught here; any other exception escapes and fails the test. The
        // expected text quotes whatever follows the last dot of the final path part, or nothing
        // when that part has no dot.
        QImage target = Marker();
        try {
            LoadPicture(c.stored, target);
            ADD_FAILURE() << c.stored;
        } catch (const EInvalidGraphic& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(target, Marker());
    }
}

// The extension alone chooses the decoder: a GIF named .jpg gets the JPEG decoder's error, and a
// PNG named .bmp gets the bitmap decoder's error, because the bytes are never used to guess the
// format.
TEST_F(PictureFiles, UndecodableFilesRaiseTheDecodersErrorAndKeepThePicture) {
    const QImage pic = TwoColourPicture(8, 8);
    const std::string jpeg = MakeJpeg(pic);
    const std::string gif = MakeGif(8, 8, {qRgb(0, 0, 0), qRgb(255, 255, 255)},
                                    {GifFrame{0, 0, 8, 8, std::vector<uint8_t>(64, 1), {}, false, -1}});
    struct Case {
        const char* name;
        std::string bytes;
        const char* fragment;
    } cases[] = {
        {"garbage.jpg", "this is no picture at all", "Invalid JPEG image"},
        {"empty.jpg", "", "Invalid JPEG image"},
        {"header-only.jpg", jpeg.substr(0, 20), "Invalid JPEG image"},
        {"gif-as.jpg", gif, "Invalid JPEG image"},
        {"garbage.gif", "GIF89a\x01", "Invalid GIF image"},
        {"not-a.gif", "PK\x03\x04 a zip file", "Invalid GIF image"},
        {"cut.gif", gif.substr(0, gif.size() / 2), "Invalid GIF image"},
        {"no-frame.gif", gif.substr(0, 13 + 6) + ";", "Invalid GIF image"},
        {"jpeg-as.gif", jpeg, "Invalid GIF image"},
        {"garbage.bmp", "BM not really", "Invalid bitmap image"},
        {"png-as.bmp", QtEncoded(pic, "PNG"), "Invalid bitmap image"},  // only the bmp reader
        {"garbage.ico", std::string("\0\0\1\0\1\0garbage", 13), "Invalid icon image"},
        {"vector.wmf", "\xD7\xCD\xC6\x9A", "Metafile pictures (.wmf)"},
        {"vector.EMF", "\1\0\0\0", "Metafile pictures (.emf)"},
    };
    for (const Case& c : cases) {
        Write(c.name, c.bytes);
        ExpectRefused(c.name, c.fragment);
    }
}

// Errors from reaching the file are EInOutError, not decoder errors. Each refused file has a
// picture extension, so the refusal comes from opening or checking the file.
TEST_F(PictureFiles, UnreadableFilesRaiseTheInputOutputError) {
    ExpectRefused<rvt::EInOutError>("missing.jpg", "File not found");
    // A directory whose name ends in .gif passes the extension check and must then be refused as
    // access denied.
    std::filesystem::create_directories(dir / "folder.gif");
    ExpectRefused<rvt::EInOutError>("folder.gif", "File access denied");
    // Refused at once: a FIFO would wait for a writer, a device never end.
    ASSERT_EQ(::mkfifo((dir / "fifo.jpg").c_str(), 0644), 0);
    ExpectRefused<rvt::EInOutError>("fifo.jpg", "File access denied");
    // /dev/zero never ends, so loading it through this link would never finish unless it is
    // refused before reading.
    std::filesystem::create_symlink("/dev/zero", dir.path / "zero.bmp");
    ExpectRefused<rvt::EInOutError>("zero.bmp", "File access denied");
}

// A zero-length file reaches its decoder and gets that decoder's "Invalid ..." error rather than
// an I/O error.
TEST_F(PictureFiles, AnEmptyFileIsRefusedByEveryDecoder) {
    for (const char* name : {"empty.gif", "empty.jpg", "empty.bmp", "empty.ico"}) {
        Write(name, "");
        ExpectRefused(name, "Invalid");
    }
}

TEST_F(PictureFiles, HugePicturesAreDecodedNearTheSizeOfTheirBox) {
    // 4000 x 3000 pixels of 8 bits, all index 0 but for a red right half of
    // the top row (the file's last); sparse, so it takes no disk.
    const int w = 4000, h = 3000;
    // Only the BMP header and its two-colour palette are written here; the pixel rows come from
    // extending the file.
    const std::string bmp = Bmp(w, h, 8, 0, {qRgb(0, 0, 200), qRgb(200, 0, 0)}, "");
    Write("huge.bmp", bmp);
    // 4000 x 3000 one-byte indices, with 4000 a multiple of 4 so rows need no padding, add
    // 12,000,000 zero bytes (index 0, blue).
    std::filesystem::resize_file(dir / "huge.bmp", bmp.size() + std::uintmax_t(w) * h);
    {
        std::fstream out(dir / "huge.bmp", std::ios::binary | std::ios::in | std::ios::out);
        // Rows are stored bottom-up, so the last row in the file, at w x (h - 1) bytes past the
        // header, is the top row. Starting 2000 bytes in and writing 2000 bytes of index 1 makes
        // its right half red.
        out.seekp(std::streamoff(bmp.size()) + std::streamoff(w) * (h - 1) + w / 2);
        out << std::string(w / 2, '\1');
    }
    // 3000 x 2000 indices: the left 1500 columns are index 0 (blue) and the rest index 1 (red).
    std::vector<uint8_t> indices(3000 * 2000);
    for (int y = 0; y < 2000; ++y)
        for (int x = 0; x < 3000; ++x) indices[size_t(y) * 3000 + size_t(x)] = x < 1500 ? 0 : 1;
    Write("big.gif",
          MakeGif(3000, 2000, {qRgb(0, 0, 200), qRgb(200, 0, 0)}, {GifFrame{0, 0, 3000, 2000, indices, {}, true, -1}}));
    // Each axis gets the largest whole block that still covers the box. For 4000 x 3000: 4000 / 17
    // rounds up to 236 ≥ 225 but 4000 / 18 gives 223; 3000 / 9 rounds up to 334 ≥ 305 but 3000 /
    // 10 gives 300. For 3000 x 2000 the blocks are 13 x 6, giving 231 x 334.
    const QSize box(225, 305);
    struct Case {
        const char* name;
        QSize size;
    } cases[] = {{"huge.bmp", QSize(236, 334)}, {"big.gif", QSize(231, 334)}};  // blocks of 17 x 9, 13 x 6
    for (const Case& c : cases) {
        QImage img;
        LoadPicture(c.name, img, box);
        EXPECT_EQ(img.size(), c.size) << c.name;
        // The result may be larger than the box but never smaller, on either axis.
        EXPECT_GE(img.width(), box.width()) << c.name;
        EXPECT_GE(img.height(), box.height()) << c.name;
    }
    QImage img;
    LoadPicture("huge.bmp", img, box);
    EXPECT_EQ(img.pixel(0, img.height() - 1), qRgb(0, 0, 200));
    // The top output row averages 9 source rows, one red and eight blue, and the averages are
    // truncated: red 200 / 9 = 22, blue 200 x 8 / 9 = 177.
    EXPECT_EQ(img.pixel(img.width() - 1, 0), qRgb(22, 0, 177)) << "the red top row among 8 blue ones";
    LoadPicture("big.gif", img, box);
    EXPECT_EQ(img.pixel(10, 100), qRgb(0, 0, 200));
    EXPECT_EQ(img.pixel(img.width() - 10, 100), qRgb(200, 0, 0));
    // Output column 115 covers source columns 1495 to 1507: five blue ones below 1500 and eight
    // red ones from 1500 on, giving red 200 x 8 / 13 = 123 and blue 200 x 5 / 13 = 76.
    EXPECT_EQ(img.pixel(1500 / 13, 100), qRgb(200 * 8 / 13, 0, 200 * 5 / 13)) << "5 blue and 8 red pixels";
}

TEST_F(PictureFiles, AProgressiveJpegTooLargeToDecodeIsRefused) {
    const std::string small = MakeJpeg(TwoColourPicture(16, 16), JpegKind::Progressive);
    // A small valid progressive JPEG whose header is changed to claim 10000 x 10000, so it is
    // refused from the declared size and the message reports that size.
    Write("progressive.jpg", PatchJpegSize(small, 10000, 10000));
    ExpectRefused("progressive.jpg", "Progressive JPEG picture is too large to decode (10000 x 10000 pixels)");
}

// Each file declares a size far larger than its data. It must be refused with "too large" before
// its pixels are decoded, since otherwise a bad or short file would give a different error.
TEST_F(PictureFiles, PicturesAboveTheSanePixelCountAreRefused) {
    const std::string small = MakeJpeg(TwoColourPicture(16, 16));
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"huge.jpg", PatchJpegSize(small, 20000, 20000)},
        {"wide.jpg", PatchJpegSize(small, 65500, 1600)},
        {"screen.gif",
         MakeGif(60000, 60000, {qRgb(0, 0, 0), qRgb(1, 1, 1)}, {GifFrame{0, 0, 1, 1, {0}, {}, false, -1}})},
        // A frame far outside a small screen would grow the canvas.
        {"frame.gif",
         MakeGif(2, 2, {qRgb(0, 0, 0), qRgb(1, 1, 1)}, {GifFrame{60000, 60000, 1, 1, {0}, {}, false, -1}})},
        {"huge.bmp", Bmp(30000, 30000, 24, 0, {}, std::string(64, '\0'))},
    };
    for (const Case& c : cases) {
        Write(c.name, c.bytes);
        ExpectRefused(c.name, "too large");
    }
}

// A prefetch over `requests`; Wait() returns once the worker has done them all.
struct FinishedPrefetch {
    // Declared before `prefetch`, so the promise exists before the worker can call the done
    // callback, and it is destroyed only after `prefetch`.
    std::promise<void> finished;
    std::shared_future<void> done = finished.get_future().share();
    PicturePrefetch prefetch;
    explicit FinishedPrefetch(std::vector<PictureRequest> requests)
        : prefetch([requests] { return requests; }, [this] { finished.set_value(); }) {}
    void Wait() const { done.wait(); }
};

TEST_F(PictureFiles, PrefetchedPicturesAreTakenOnceForTheSamePathAndBox) {
    const QImage pic = TwoColourPicture(64, 32);
    Write("a.jpg", MakeJpeg(pic));
    Write("b.gif", MakeGif(8, 8, {qRgb(255, 0, 0), qRgb(0, 0, 255)},
                           {GifFrame{0, 0, 8, 8, std::vector<uint8_t>(64, 1), {}, false, -1}}));
    QImage plainSmall, plainFull, plainGif;
    LoadPicture("a.jpg", plainSmall, QSize(16, 8));
    LoadPicture("a.jpg", plainFull);
    LoadPicture("b.gif", plainGif);

    // TakenCount is global and grows across tests, so only its growth since this point is
    // compared.
    const std::size_t before = PicturePrefetch::TakenCount();
    // These three plain loads happen before the prefetch exists, so they decode directly and give
    // the reference pictures.
    FinishedPrefetch ahead({{"a.jpg", QSize(16, 8)}, {"b.gif", {}}});
    ahead.Wait();
    struct Step {
        const char* path;
        QSize box;
        const QImage& expected;
        std::size_t taken;  // prefetched pictures taken so far
    } steps[] = {
        {"a.jpg", {}, plainFull, 0},        // another box: decoded here
        {"a.jpg", {16, 8}, plainSmall, 1},  // the prefetched one
        {"a.jpg", {16, 8}, plainSmall, 1},  // taken once only
        {"b.gif", {}, plainGif, 2},
    };
    for (const Step& s : steps) {
        // The marker target must be overwritten whether the picture comes from the prefetch or
        // from a fresh decode.
        QImage target = Marker();
        LoadPicture(s.path, target, s.box);
        EXPECT_EQ(target, s.expected) << s.path;
        EXPECT_EQ(PicturePrefetch::TakenCount() - before, s.taken) << s.path;
    }
}

TEST_F(PictureFiles, APictureChangedOrRemovedAfterThePrefetchIsReadAgain) {
    // The red picture is 8 x 8 and the blue one 9 x 9, so the size alone tells which content was
    // loaded.
    const std::string red =
        MakeGif(8, 8, {qRgb(255, 0, 0)}, {GifFrame{0, 0, 8, 8, std::vector<uint8_t>(64, 0), {}, false, -1}});
    const std::string blue =
        MakeGif(9, 9, {qRgb(0, 0, 255)}, {GifFrame{0, 0, 9, 9, std::vector<uint8_t>(81, 0), {}, false, -1}});
    Write("rewritten.gif", red);
    Write("replaced.gif", red);
    Write("removed.gif", red);
    const std::size_t before = PicturePrefetch::TakenCount();
    FinishedPrefetch ahead({{"rewritten.gif", {}}, {"replaced.gif", {}}, {"removed.gif", {}}});
    ahead.Wait();

    Write("rewritten.gif", blue);  // the same file, new content
    Write("replaced.gif.new", blue);
    // A rename puts a different file at the same path, which the loader must notice as well as a
    // change in place.
    std::filesystem::rename(dir / "replaced.gif.new", dir / "replaced.gif");
    std::filesystem::remove(dir / "removed.gif");
    for (const char* name : {"rewritten.gif", "replaced.gif"}) {
        QImage target;
        LoadPicture(name, target);
        EXPECT_EQ(target.size(), QSize(9, 9)) << name;
        EXPECT_EQ(QColor(target.pixel(4, 4)), QColor(0, 0, 255)) << name;
    }
    ExpectRefused<rvt::EInOutError>("removed.gif", "File not found");
    // None of the three prefetched results may be taken once their files have changed or gone.
    EXPECT_EQ(PicturePrefetch::TakenCount(), before);
}

// Files the prefetch could not decode or open still give the same errors, and leave the target
// unchanged, as they would without a prefetch.
TEST_F(PictureFiles, PrefetchFailuresAreMetAgainByTheLoaderItself) {
    Write("garbage.jpg", "this is no picture at all");
    Write("cover.tif", "II*\0");
    FinishedPrefetch ahead({{"garbage.jpg", {}}, {"cover.tif", {}}, {"missing.gif", {}}});
    ahead.Wait();
    ExpectRefused("garbage.jpg", "Invalid JPEG image");
    ExpectRefused("cover.tif", "Unknown picture file extension (.tif)");
    ExpectRefused<rvt::EInOutError>("missing.gif", "File not found");
}

TEST_F(PictureFiles, TheLoaderWaitsForAPrefetchStillAtWork) {
    const QImage pic = TwoColourPicture(32, 32);
    Write("slow.jpg", MakeJpeg(pic));
    QImage plain;
    LoadPicture("slow.jpg", plain);
    const std::size_t before = PicturePrefetch::TakenCount();
    // The worker is still deciding what to decode when the loader asks.
    PicturePrefetch prefetch([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return std::vector<PictureRequest>{{"slow.jpg", {}}};
    });
    QImage target;
    LoadPicture("slow.jpg", target);
    EXPECT_EQ(target, plain);
    EXPECT_EQ(PicturePrefetch::TakenCount() - before, 1u);
}

// The decoder can shrink by 1/1, 1/2, 1/4 or 1/8 and picks the smallest that covers the box on
// both axes. For 800 x 1200 at 1/8 this is 100 x 150; a box 101 wide fails that, so 1/4 gives 200
// x 300. For 801 x 1201, 1/8 rounds up to 101 x 151.
TEST(JpegDecoding, DctScalingPicksTheSmallestSizeStillCoveringTheBox) {
    const std::string even = MakeJpeg(TwoColourPicture(800, 1200));
    const std::string odd = MakeJpeg(TwoColourPicture(801, 1201));
    struct Case {
        const std::string* jpeg;
        QSize box;
        QSize expected;
    } cases[] = {
        {&even, QSize(), QSize(800, 1200)},
        {&even, QSize(100, 150), QSize(100, 150)},  // 1/8 covers exactly
        {&even, QSize(101, 150), QSize(200, 300)},  // 1/8 is a pixel short: 1/4
        {&even, QSize(100, 151), QSize(200, 300)},
        {&even, QSize(225, 305), QSize(400, 600)},  // the launcher's thumbnail box: 1/2
        {&even, QSize(401, 10), QSize(800, 1200)},
        {&even, QSize(2000, 2000), QSize(800, 1200)},  // never upscaled
        {&odd, QSize(101, 151), QSize(101, 151)},      // sizes round up
        {&odd, QSize(0, 50), QSize(801, 1201)},        // an empty box means full size
    };
    for (const Case& c : cases) {
        const QImage img = DecodeJpeg(reinterpret_cast<const unsigned char*>(c.jpeg->data()), c.jpeg->size(), c.box);
        EXPECT_EQ(img.size(), c.expected) << c.box.width() << "x" << c.box.height();
        // The left quarter should stay red and the right quarter blue at every scale, within
        // Near's tolerance.
        EXPECT_TRUE(Near(img.pixel(img.width() / 4, img.height() / 2), Qt::red));
        EXPECT_TRUE(Near(img.pixel(3 * img.width() / 4, img.height() / 2), Qt::blue));
    }
}

TEST(JpegDecoding, ColourSpacesComeOutAsRgb) {
    const QImage pic = TwoColourPicture(32, 16, QColor(200, 40, 40), QColor(40, 200, 40));
    struct Case {
        JpegKind kind;
        QColor left, right;
    } cases[] = {
        {JpegKind::Rgb, QColor(200, 40, 40), QColor(40, 200, 40)},
        {JpegKind::Progressive, QColor(200, 40, 40), QColor(40, 200, 40)},
        {JpegKind::AdobeCmyk, QColor(200, 40, 40), QColor(40, 200, 40)},
        {JpegKind::Gray, QColor(87, 87, 87), QColor(133, 133, 133)},
    };
    for (const Case& c : cases) {
        const std::string bytes = MakeJpeg(pic, c.kind, 95);
        const QImage img = DecodePicture("jpg", bytes.data(), bytes.size());
        ASSERT_EQ(img.size(), QSize(32, 16));
        // Every colour space must come out fully opaque.
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 255);
        EXPECT_TRUE(Near(img.pixel(4, 8), c.left))
            << int(c.kind) << " " << QColor(img.pixel(4, 8)).name().toStdString();
        EXPECT_TRUE(Near(img.pixel(28, 8), c.right))
            << int(c.kind) << " " << QColor(img.pixel(28, 8)).name().toStdString();
    }
}

TEST(JpegDecoding, AFileCutShortShowsWhatItHas) {
    // As libjpeg does everywhere: missing data after the image header is a
    // warning and the rest of the picture is filled in.
    QImage noisy(256, 256, QImage::Format_RGB32);
    // The top 16 rows are plain red and the rest noisy, so the file is large and its first rows
    // are coded early in the data.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            noisy.setPixel(x, y,
                           y < 16 ? qRgb(255, 0, 0) : qRgb((x * 37 + y * 11) & 255, (x * y) & 255, (x ^ y) & 255));
    const std::string full = MakeJpeg(noisy);
    // Keeping only the first two thirds of the bytes leaves the red top rows in the data, so they
    // must still decode.
    const std::string cut = full.substr(0, full.size() * 2 / 3);
    DecodeWarnings warnings;
    const QImage img = DecodePicture("jpg", cut.data(), cut.size(), {}, &warnings);
    EXPECT_EQ(img.size(), QSize(256, 256));
    EXPECT_TRUE(Near(img.pixel(4, 4), Qt::red));
    // The caller that asks learns that the picture is only partly there.
    ASSERT_FALSE(warnings.empty());
    // The match leaves out the first letter, so the warning can start with either a capital or a
    // small letter.
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& w) {
        return w.find("remature end") != std::string::npos;
    })) << warnings[0];
    // The list is cleared first so the complete file is checked on its own; it must give no
    // warnings.
    warnings.clear();
    DecodePicture("jpg", full.data(), full.size(), {}, &warnings);
    EXPECT_TRUE(warnings.empty());
}

// Only the first frame is drawn. The second frame covers the whole screen with opaque index 3
// (white), yet (0,0) must stay transparent, which shows the second frame is ignored.
TEST(GifDecoding, FirstFrameOnTheLogicalScreen) {
    const std::vector<QRgb> global{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    // Interlaced 2x10 frame at (1,2) on a 4x12 screen: row y has colour y % 3.
    GifFrame first{1, 2, 2, 10, {}, {}, true, 3};
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 2; ++x) first.pixels.push_back(uint8_t(x == 1 && y == 0 ? 3 : y % 3));
    GifFrame second{0, 0, 4, 12, std::vector<uint8_t>(48, 3), {}, false, -1};
    const std::string bytes = MakeGif(4, 12, global, {first, second});
    const QImage img = DecodeGif(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    ASSERT_EQ(img.size(), QSize(4, 12));
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << "outside the frame is transparent";
    EXPECT_EQ(qAlpha(img.pixel(2, 2)), 0) << "the transparent index";
    for (int y = 0; y < 10; ++y) EXPECT_EQ(img.pixel(1, 2 + y), global[size_t(y % 3)]) << "row " << y;
}

TEST(GifDecoding, LocalTablesAndIndicesBeyondTheTable) {
    // A local table overrides the global one.
    GifFrame frame{0, 0, 2, 1, {0, 1}, {qRgb(10, 20, 30), qRgb(40, 50, 60)}, false, -1};
    std::string bytes = MakeGif(2, 1, {qRgb(255, 0, 0), qRgb(0, 255, 0)}, {frame});
    QImage img = DecodeGif(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    ASSERT_EQ(img.size(), QSize(2, 1));
    EXPECT_EQ(img.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(img.pixel(1, 0), qRgb(40, 50, 60));

    // Index 3 coded against a 4-colour table, which is then cut to 2 colours
    // in the header: the index lies beyond the table and shows black.
    bytes = MakeGif(4, 1, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(1, 2, 3), qRgb(4, 5, 6)},
                    {GifFrame{0, 0, 4, 1, {0, 1, 2, 3}, {}, false, -1}});
    // The low three bits of the screen descriptor's packed byte give the global table as 2^(n+1)
    // colours: 1 means 4 and 0 means 2. Erasing 6 bytes right after the 13-byte header drops
    // entries 2 and 3, while the image data still uses indices up to 3.
    ASSERT_EQ(bytes[10] & 7, 1);
    bytes[10] = char(bytes[10] & ~7);
    bytes.erase(13 + 6, 6);
    img = DecodeGif(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    ASSERT_EQ(img.size(), QSize(4, 1));
    EXPECT_EQ(img.pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(2, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(3, 0), qRgb(0, 0, 0));
}

// Qt writes each of these six formats as BMP, and both readers must give the same pixels. The odd
// width of 37 makes the rows need padding.
TEST(BitmapDecoding, AgreesWithQtsReaderOnWhatQtWrites) {
    QImage pic(37, 11, QImage::Format_ARGB32);
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x) pic.setPixel(x, y, qRgba(x * 7, y * 23, (x * y) & 255, 255));
    for (QImage::Format f : {QImage::Format_Mono, QImage::Format_Indexed8, QImage::Format_RGB888, QImage::Format_RGB32,
                             QImage::Format_RGB16, QImage::Format_ARGB32}) {
        const std::string bytes = QtEncoded(pic.convertToFormat(f), "BMP");
        const QImage ours = DecodePicture("bmp", bytes.data(), bytes.size());
        const QImage qts = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), "BMP");
        ASSERT_EQ(ours.size(), qts.size()) << f;
        for (int y = 0; y < qts.height(); ++y)
            for (int x = 0; x < qts.width(); ++x)
                ASSERT_EQ(ours.pixel(x, y), qts.pixel(x, y)) << f << " at " << x << "," << y;
    }
}

TEST(BitmapDecoding, BitFieldsTopDownAndFourBitRuns) {
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    // 16 bits, 5-6-5 fields after the header, rows from the top: red, green.
    std::string fields = Le(0xF800, 4) + Le(0x07E0, 4) + Le(0x001F, 4);
    std::string rows = Le(0xF800, 2) + Le(0xF800, 2) + Le(0x07E0, 2) + Le(0x07E0, 2);
    // A negative height stores rows from the top, and compression 3 is bit fields; the 12 bytes of
    // masks sit between the 40-byte info header and the pixels.
    std::string bmp = Bmp(2, -2, 16, 3, {}, fields + rows);
    // The 4-byte pixel offset at byte 10 becomes 14 + 40 + 12 = 66, past the masks.
    bmp.replace(10, 4, Le(14 + 40 + 12, 4));  // the pixels start after the fields
    QImage img = DecodePicture("bmp", bmp.data(), bmp.size());
    ASSERT_EQ(img.size(), QSize(2, 2));
    EXPECT_EQ(img.pixel(1, 0), red);
    EXPECT_EQ(img.pixel(0, 1), green);

    // RLE4, bottom row first: a run of 3 alternating 1,2; a delta of one
    // pixel; end of line; a literal run 2,1,0; end of bitmap.
    const std::string rle("\x03\x12\x00\x02\x01\x00\x00\x00\x00\x03\x21\x00\x00\x01", 14);
    // With the palette {blue, red, green}, index 0 is blue, so pixels that the run-length data
    // skips or never reaches show blue, as the expected rows below spell out.
    bmp = Bmp(5, 2, 4, 2, {blue, red, green}, rle);
    img = DecodePicture("bmp", bmp.data(), bmp.size());
    ASSERT_EQ(img.size(), QSize(5, 2));
    const QRgb bottom[] = {red, green, red, blue, blue};  // skipped pixels show the first colour
    const QRgb top[] = {green, red, blue, blue, blue};
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(img.pixel(x, 1), bottom[x]) << "bottom " << x;
        EXPECT_EQ(img.pixel(x, 0), top[x]) << "top " << x;
    }
}

TEST(BitmapDecoding, DepthsAndRunLengthCoding) {
    // Black on the left half and white on the right, so each probe's colour depends on which side
    // it falls.
    const QImage pic = TwoColourPicture(8, 4, Qt::black, Qt::white);
    // RLE8, bottom row first: row 0 = 4 x index 0; row 1 = 2 x index 1, 2 x index 0.
    const std::string rleData = std::string("\x04\x00\x00\x00\x02\x01\x02\x00\x00\x00\x00\x01", 12);
    struct Case {
        const char* what;
        std::string bytes;
        QSize size;
        QPoint probe;
        QRgb expected;
    } cases[] = {
        {"1-bit", QtEncoded(pic.convertToFormat(QImage::Format_Mono), "BMP"), {8, 4}, {7, 0}, qRgb(255, 255, 255)},
        {"8-bit", QtEncoded(pic.convertToFormat(QImage::Format_Indexed8), "BMP"), {8, 4}, {0, 3}, qRgb(0, 0, 0)},
        {"24-bit", QtEncoded(pic.convertToFormat(QImage::Format_RGB888), "BMP"), {8, 4}, {6, 1}, qRgb(255, 255, 255)},
        {"32-bit", QtEncoded(pic.convertToFormat(QImage::Format_ARGB32), "BMP"), {8, 4}, {1, 1}, qRgb(0, 0, 0)},
        {"rle8 top", Bmp(4, 2, 8, 1, {qRgb(255, 0, 0), qRgb(0, 255, 0)}, rleData), {4, 2}, {1, 0}, qRgb(0, 255, 0)},
        {"rle8 bottom", Bmp(4, 2, 8, 1, {qRgb(255, 0, 0), qRgb(0, 255, 0)}, rleData), {4, 2}, {1, 1}, qRgb(255, 0, 0)},
    };
    for (const Case& c : cases) {
        const QImage img = DecodePicture("bmp", c.bytes.data(), c.bytes.size());
        EXPECT_EQ(img.size(), c.size) << c.what;
        // The OR forces alpha to 255, so formats with and without an alpha channel compare against
        // the same opaque colour.
        EXPECT_EQ(img.pixel(c.probe) | 0xFF000000u, c.expected) << c.what;
    }
}

}  // namespace
