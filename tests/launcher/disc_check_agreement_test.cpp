// rvt-disc check and the launcher on the same broken discs: what the check
// says the launcher shows at start is what the launcher's core reads and
// what the launcher's windows then show.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "Support.h"
#include "disc/DiscCheck.h"
#include "launcher/Controls.h"
#include "launcher/Form1.h"
#include "launcher/Form2.h"
#include "launcher/Form4.h"
#include "launcher/core/StartupReading.h"
#include "platform/Files.h"
#include "regionbutton/EzRgnBtn.h"

using namespace rvt::launcher;
using namespace rvt::launcher::test;
using rvt::platform::BoxKind;

namespace {

// Small enough for a short file to overflow.
constexpr std::size_t kCapacity = 64;

// Each case starts from MakeGoodDisc and breakIt changes it. problemFile uses the backslash form
// the check reports, such as "Video\\movie.avi".
struct BrokenDisc {
    const char* name;
    std::function<void(DiscFixture&)> breakIt;
    std::string problemFile;  // a file the check names a problem for; empty: no problems
};

// lineNo counts from 1, so With(lines, 9, "full") replaces lines[8]. It must lie between 1 and
// lines.size().
std::vector<std::string> With(std::vector<std::string> lines, int lineNo, const std::string& text) {
    lines[static_cast<std::size_t>(lineNo - 1)] = text;
    return lines;
}

// Keeps the first two thirds of the bytes, rounded down; for example, 300 bytes become 200.
std::string Truncated(const std::string& bytes) { return bytes.substr(0, bytes.size() * 2 / 3); }

// Patterned, so that a cut-off part of it is picture data.
std::string PatternJpeg() {
    // For example, pixel (10, 20) gets (70, 100, 90), because 10 xor 20 is 30 and 30 times 3 is
    // 90.
    QImage img(120, 160, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, (x ^ y) * 3 % 256));
    return Bytes(rvt::art::EncodeJpeg(img, 90));
}

// Writes every file the cases below remove or overwrite. The description ends in CRLF.
void MakeGoodDisc(DiscFixture& f) {
    f.WriteDescriptor(SixteenLines());
    f.Write("Video/movie.avi", "RIFF0000AVI LIST");
    f.Write("Covers/front.jpg", PatternJpeg());
    f.Write("Covers/back.gif", PictureBytes(Qt::blue, "gif"));
    f.Write("thumb.jpg", PatternJpeg());
    f.Write("Codec/setup.exe", "MZ");
    f.Write("info.txt", "A film.\r\n");
}

// Two cases expect no problems: the good disc, and information disabled with no description.
// "description too long" writes 102 bytes, more than kCapacity. "only the back cover" still
// expects the check to name the front cover.
const BrokenDisc kDiscs[] = {
    {"good", [](DiscFixture&) {}, ""},
    {"no descriptor", [](DiscFixture& f) { fs::remove(f.disc / "rvt.ini"); }, "rvt.ini"},
    {"number line not an integer", [](DiscFixture& f) { f.WriteDescriptor(With(SixteenLines(), 9, "full")); },
     "rvt.ini"},
    {"video missing", [](DiscFixture& f) { fs::remove(f.disc / "Video/movie.avi"); }, "Video\\movie.avi"},
    {"other player missing", [](DiscFixture& f) { f.WriteDescriptor(With(SixteenLines(), 8, "3")); }, "player.sh"},
    {"thumbnail of an unknown kind",
     [](DiscFixture& f) {
         f.WriteDescriptor(With(SixteenLines(), 5, "thumb.png"));
         f.Write("thumb.png", "\x89PNG");
     },
     "thumb.png"},
    {"thumbnail undecodable", [](DiscFixture& f) { f.Write("thumb.jpg", "not a picture"); }, "thumb.jpg"},
    {"thumbnail partly decodable", [](DiscFixture& f) { f.Write("thumb.jpg", Truncated(PatternJpeg())); }, "thumb.jpg"},
    {"front cover partly decodable", [](DiscFixture& f) { f.Write("Covers/front.jpg", Truncated(PatternJpeg())); },
     "Covers\\front.jpg"},
    {"front cover undecodable, back cover missing",
     [](DiscFixture& f) {
         f.Write("Covers/front.jpg", "not a picture");
         fs::remove(f.disc / "Covers/back.gif");
     },
     "Covers\\front.jpg"},
    {"back cover undecodable", [](DiscFixture& f) { f.Write("Covers/back.gif", "GIF89a?"); }, "Covers\\back.gif"},
    {"no covers", [](DiscFixture& f) { fs::remove_all(f.disc / "Covers"); }, "Covers\\front.jpg"},
    {"only the back cover", [](DiscFixture& f) { fs::remove(f.disc / "Covers/front.jpg"); }, "Covers\\front.jpg"},
    {"description missing", [](DiscFixture& f) { fs::remove(f.disc / "info.txt"); }, "info.txt"},
    {"description too long", [](DiscFixture& f) { f.Write("info.txt", std::string(100, 'x') + "\r\n"); }, "info.txt"},
    {"information disabled, no description",
     [](DiscFixture& f) {
         f.WriteDescriptor(With(SixteenLines(), 10, "1"));
         fs::remove(f.disc / "info.txt");
     },
     ""},
};

// Keeps the texts of one kind of box in the order they were shown.
std::vector<QString> Texts(const std::vector<rvt::platform::FakeDialogs::Box>& boxes, BoxKind kind) {
    std::vector<QString> texts;
    for (const auto& b : boxes)
        if (b.kind == kind) texts.push_back(b.text);
    return texts;
}

// Each case builds its own disc. SCOPED_TRACE labels every failure with the case's name.
TEST(DiscCheckAgreement, CheckSaysWhatTheLauncherShowsAtStart) {
    for (const BrokenDisc& c : kDiscs) {
        SCOPED_TRACE(c.name);
        DiscFixture f;
        MakeGoodDisc(f);
        c.breakIt(f);

        // The check gets the same kCapacity the launcher is started with below.
        const rvt::disc::CheckReport report = rvt::disc::CheckDisc(f.disc.path.string(), 0, kCapacity);
        const rvt::disc::LauncherStart& said = report.launcher;
        // An empty problemFile demands no problems at all. Otherwise at least one problem must
        // name that file, and other problems may appear too.
        if (c.problemFile.empty()) {
            EXPECT_TRUE(report.problems.empty()) << rvt::disc::ReportText(report);
        } else {
            EXPECT_TRUE(std::any_of(report.problems.begin(), report.problems.end(), [&](const rvt::disc::Problem& p) {
                return p.file == c.problemFile;
            })) << rvt::disc::ReportText(report);
        }

        // The core's reading in the same folder.
        rvt::TMovieDescriptor d;
        // The main window's reading goes first, because the covers reading uses the record it
        // fills in d.
        const MainWindowStartup main = ReadMainWindowStartup(d);
        const CoversWindowStartup covers = ReadCoversWindowStartup(d);
        EXPECT_EQ(said.descriptorFound, main.descriptorFound);
        EXPECT_EQ(said.startError.empty(), !main.error);
        EXPECT_EQ(said.movieInfoButton, main.infoEnabled);
        EXPECT_EQ(said.thumbnail, !main.thumbnail.isNull());
        EXPECT_EQ(said.coversButton, main.coversEnabled);
        EXPECT_EQ(said.title, main.titleSet);
        EXPECT_EQ(said.codecCheck, main.codecCheckRuns);
        EXPECT_EQ(said.frontCover, !covers.front.isNull());
        EXPECT_EQ(said.frontCoverButton, covers.frontEnabled);
        EXPECT_EQ(said.backCoverButton, covers.backEnabled);
        EXPECT_EQ(said.coversError.empty(), !covers.error);
        // Play's message comes from the shell; the check names the file Play
        // would not find.
        if (const auto play = WhatPlayOpens(d); play && !rvt::platform::FileExists(play->storedPath)) {
            // When Play's file is absent, the check must list exactly its stored path among the
            // problems.
            EXPECT_TRUE(std::any_of(report.problems.begin(), report.problems.end(),
                                    [&](const rvt::disc::Problem& p) { return p.file == play->storedPath; }));
        }

        // The launcher itself, with the fake services (no codec installed).
        auto launcher = f.Start(8000, kCapacity);
        const auto& boxes = f.fake.dialogs.boxes;
        TForm1& form = *launcher->Form1;
        // The descriptor counts as found exactly when no Error box appeared.
        EXPECT_EQ(said.descriptorFound, Texts(boxes, BoxKind::Error).empty());
        EXPECT_EQ(said.movieInfoButton, form.EzRgnBtn2->Enabled());
        EXPECT_EQ(said.thumbnail, !form.Image1->Picture().isNull());
        EXPECT_EQ(said.coversButton, form.EzRgnBtn1->Enabled());
        // The title counts as set when the label no longer shows its default "Movie title".
        EXPECT_EQ(said.title, form.Label1->text() != QStringLiteral("Movie title"));
        // The fixture installs no codec here, so a running codec check is seen as a Confirmation
        // box.
        EXPECT_EQ(said.codecCheck, !Texts(boxes, BoxKind::Confirmation).empty());
        EXPECT_EQ(said.frontCover, !launcher->Form2->Image1->Picture().isNull());
        EXPECT_EQ(said.frontCoverButton, launcher->Form2->BitBtn1->isEnabled());
        EXPECT_EQ(said.backCoverButton, launcher->Form2->BitBtn2->isEnabled());
        // The errors of start-up, the main window's first.
        std::vector<std::string> errors;
        // The main window's error comes before the covers window's error, which is the order the
        // boxes appear.
        for (const std::string& e : {said.startError, said.coversError})
            if (!e.empty()) errors.push_back(e);
        const std::vector<QString> shown = Texts(boxes, BoxKind::Exception);
        // Box texts need only start with the check's message, since a shown box may carry more
        // after it.
        ASSERT_EQ(shown.size(), errors.size());
        for (std::size_t i = 0; i < errors.size(); ++i)
            EXPECT_TRUE(shown[i].startsWith(QString::fromStdString(errors[i]))) << shown[i].toStdString();

        // The movie information window, when its button lets it open.
        if (!form.EzRgnBtn2->Enabled()) {
            // A disabled information button means the check must report no description.
            EXPECT_FALSE(said.description);
            continue;
        }
        // The start-up boxes are cleared, so only boxes raised while filling the information
        // window are counted.
        f.fake.dialogs.boxes.clear();
        launcher->ShowMovieInformation();
        QPlainTextEdit* box = launcher->Form4->RichEdit1;
        // RichEdit1 may be null, so the box counts as empty then.
        EXPECT_EQ(said.description, box && !box->toPlainText().isEmpty());
        const std::vector<QString> fillErrors = Texts(f.fake.dialogs.boxes, BoxKind::Exception);
        // An error from filling the window must match the check's description error, compared as a
        // prefix.
        EXPECT_EQ(said.descriptionError.empty(), fillErrors.empty());
        if (!fillErrors.empty()) {
            EXPECT_TRUE(fillErrors[0].startsWith(QString::fromStdString(said.descriptionError)))
                << fillErrors[0].toStdString();
        }
    }
}

}  // namespace
