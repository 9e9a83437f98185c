/*
 * Tests for the launcher reader (LoadMovieDescriptor), the editor reader (ReadEditorDescriptor)
 * and the writer (SaveEditorDescriptor). Input comes from TextReader buffers or temporary files,
 * and the tests compare the TMovieDescriptor fields that come out. Lines builds the text and Load
 * runs the launcher reader over it. kSixteen gives one valid value per line, so each test can
 * change a single line. The tests fix how odd input behaves: LF-only ends, an embedded 0x1A,
 * short, empty or long files, blank integer lines, and parse failures part way through.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "descriptor/MovieDescriptor.h"
#include "Fixtures.h"

using namespace rvt;
using namespace std::string_literals;

namespace {

// Appends the ending after every line, the last one included; {"a","b"} with the default gives
// "a\r\nb\r\n".
std::string Lines(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
    std::string s;
    for (const auto& l : lines) s += l + end;
    return s;
}

// Starts from a default-constructed descriptor, so any field the reader never reaches keeps its
// default.
TMovieDescriptor Load(const std::string& bytes) {
    TMovieDescriptor d;
    auto f = TextReader::FromBuffer(bytes);
    LoadMovieDescriptor(d, f);
    return d;
}

const std::vector<std::string> kSixteen = {
    "Title", "Video\\v.avi", "front.jpg", "back.gif", "thumb.jpg", "player.exe", "setup.exe", "3", "1",
    "0",     "90 min",       "English",   "128",      "Someone",   "3 of 5",     "desc.txt"};

TEST(LoadMovieDescriptor, SixteenLinesInFileOrder) {
    const auto d = Load(Lines(kSixteen));
    EXPECT_EQ(d.Title, "Title");
    EXPECT_EQ(d.VideoFile, "Video\\v.avi");
    EXPECT_EQ(d.FrontCover, "front.jpg");
    EXPECT_EQ(d.BackCover, "back.gif");
    EXPECT_EQ(d.Thumbnail, "thumb.jpg");
    EXPECT_EQ(d.PlayerPath, "player.exe");
    EXPECT_EQ(d.CodecSetup, "setup.exe");
    EXPECT_EQ(d.PlayerKind, 3);
    EXPECT_EQ(d.FullScreen, 1);
    EXPECT_EQ(d.InfoDisabled, 0);
    EXPECT_EQ(d.PlayLength, "90 min");
    EXPECT_EQ(d.Language, "English");
    EXPECT_EQ(d.AudioBitrate, "128");
    EXPECT_EQ(d.Director, "Someone");
    EXPECT_EQ(d.DiscNumber, "3 of 5");
    EXPECT_EQ(d.DescriptionFile, "desc.txt");
}

TEST(LoadMovieDescriptor, ShapesOfFile) {
    // LF-only line ends: everything up to the first CR is the title.
    auto d = Load(Lines(kSixteen, "\n"));
    EXPECT_EQ(d.Title, Lines(kSixteen, "\n"));
    EXPECT_EQ(d.PlayerKind, 0);
    EXPECT_EQ(d.DescriptionFile, "");

    // A 0x1A inside line 5 ends the text there.
    auto withSub = kSixteen;
    withSub[4] = "thu\x1A"
                 "mb.jpg";
    d = Load(Lines(withSub));
    EXPECT_EQ(d.BackCover, "back.gif");
    // Thumbnail keeps only the bytes before 0x1A, and every field after it stays at its default.
    EXPECT_EQ(d.Thumbnail, "thu");
    EXPECT_EQ(d.PlayerPath, "");
    EXPECT_EQ(d.PlayerKind, 0);
    EXPECT_EQ(d.DescriptionFile, "");

    // Seven lines: the texts, then zeros and empties, no error.
    d = Load(Lines({kSixteen.begin(), kSixteen.begin() + 7}));
    EXPECT_EQ(d.CodecSetup, "setup.exe");
    EXPECT_EQ(d.PlayerKind, 0);
    EXPECT_EQ(d.InfoDisabled, 0);
    EXPECT_EQ(d.DescriptionFile, "");

    // Empty file.
    EXPECT_EQ(Load(""), TMovieDescriptor{});

    // A 300-byte line 1 and extra lines after line 16.
    auto longAndExtra = kSixteen;
    // A 300-byte title comes back whole, and lines after the sixteenth are ignored.
    longAndExtra[0] = std::string(300, 'T');
    longAndExtra.push_back("extra");
    longAndExtra.push_back("7");
    d = Load(Lines(longAndExtra));
    EXPECT_EQ(d.Title, std::string(300, 'T'));
    EXPECT_EQ(d.DescriptionFile, "desc.txt");

    // A leading byte-order mark belongs to the title.
    EXPECT_EQ(Load("\xEF\xBB\xBFTitle\r\n").Title, "\xEF\xBB\xBFTitle");
}

TEST(LoadMovieDescriptor, BlankIntegerLineShiftsTheRest) {
    auto lines = kSixteen;
    lines[7] = "";
    lines[8] = "1";
    lines[9] = "0";
    lines[10] = "2 h";
    const auto d = Load(Lines(lines));
    EXPECT_EQ(d.PlayerKind, 1);
    EXPECT_EQ(d.FullScreen, 0);
    EXPECT_EQ(d.InfoDisabled, 2);
    EXPECT_EQ(d.PlayLength, "English");  // line 12's text
    EXPECT_EQ(d.DiscNumber, "desc.txt");
    EXPECT_EQ(d.DescriptionFile, "");
}

TEST(LoadMovieDescriptor, FailurePartWayKeepsEarlierFields) {
    auto lines = kSixteen;
    lines[8] = "yes";  // FullScreen
    TMovieDescriptor d;
    d.FullScreen = 77;  // the failing field keeps what it held
    d.Language = "before";
    const std::string bytes = Lines(lines);
    auto f = TextReader::FromBuffer(bytes);
    try {
        LoadMovieDescriptor(d, f);
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 106);
    }
    EXPECT_EQ(d.CodecSetup, "setup.exe");
    EXPECT_EQ(d.PlayerKind, 3);
    EXPECT_EQ(d.FullScreen, 77);
    EXPECT_EQ(d.InfoDisabled, 0);
    EXPECT_EQ(d.Language, "before");
}

// A missing file throws and leaves the target equal to a default descriptor.
TEST(LoadMovieDescriptor, FromFile) {
    TempDir dir;
    WriteBytes(dir / "rvt.ini", Lines(kSixteen));
    TMovieDescriptor d;
    LoadMovieDescriptor(d, dir / "rvt.ini");
    EXPECT_EQ(d, Load(Lines(kSixteen)));
    TMovieDescriptor missing;
    EXPECT_THROW(LoadMovieDescriptor(missing, dir / "nothing.ini"), EInOutError);
    EXPECT_EQ(missing, TMovieDescriptor{});
}

TEST(ReadEditorDescriptor, LineTenIsTextAndNeverShifts) {
    for (const std::string& line10 : {"1"s, "01"s, " 1"s, ""s, "word"s}) {
        auto lines = kSixteen;
        lines[9] = line10;
        EditorDescriptor e;
        std::vector<int> seen;
        const std::string bytes = Lines(lines);
        auto f = TextReader::FromBuffer(bytes);
        ReadEditorDescriptor(f, e, [&](int n) { seen.push_back(n); });
        EXPECT_EQ(e.InfoDisabledText, line10);
        EXPECT_EQ(e.values.PlayLength, "90 min") << "no shift for line 10 '" << line10 << "'";
        EXPECT_EQ(e.values.DescriptionFile, "desc.txt");
        EXPECT_EQ(seen.size(), 16u);
    }
}

TEST(ReadEditorDescriptor, StopsAtFailingLineAfterReportingEarlierOnes) {
    auto lines = kSixteen;
    lines[7] = "3.0";
    EditorDescriptor e;
    int last = 0;
    const std::string bytes = Lines(lines);
    auto f = TextReader::FromBuffer(bytes);
    EXPECT_THROW(ReadEditorDescriptor(f, e, [&](int n) { last = n; }), EInOutError);
    EXPECT_EQ(last, 7);
    EXPECT_EQ(e.values.CodecSetup, "setup.exe");
    EXPECT_EQ(e.values.PlayerKind, 0);
}

// Unset fields of a fresh editor descriptor are written as empty CRLF lines.
TEST(WriteEditorDescriptor, FreshEditorWritesTheSixteenDesignedLines) {
    TempDir dir;
    SaveEditorDescriptor(dir / "rvt.ini", FreshEditorDescriptor());
    EXPECT_EQ(ReadBytes(dir / "rvt.ini"),
              "Moviename\r\nVideo\\movie.avi\r\n\r\n\r\n\r\n\r\nCodec\\Kelpa311alpha.exe\r\n1\r\n1\r\n0\r\n"
              "\r\n\r\nSelect Bitrate\r\n\r\n1 of 1\r\n\r\n");
}

// Each text field gets a distinct value with a space, tab, high byte and control byte. The
// integers use negative and minimum values and Title is empty. Both readers must recover all of
// them.
TEST(WriteEditorDescriptor, BothReadersGetBackWhatWasWritten) {
    TMovieDescriptor d;
    int i = 0;
    for (const auto& line : kDescriptorLines) {
        // Only members stored as string member pointers in kDescriptorLines receive text.
        if (auto text = std::get_if<std::string TMovieDescriptor::*>(&line.field)) {
            d.** text = "v" + std::to_string(i) + " \t\xe4\x01";
        }
        ++i;
    }
    d.PlayerKind = -5;
    d.FullScreen = INT32_MIN;
    d.InfoDisabled = 1;
    d.Title.clear();  // an empty text line
    TempDir dir;
    SaveEditorDescriptor(dir / "x.ini", d);

    TMovieDescriptor launcher;
    LoadMovieDescriptor(launcher, dir / "x.ini");
    EXPECT_EQ(launcher, d);

    EditorDescriptor editor;
    auto f = TextReader::OpenForReading(dir / "x.ini");
    ReadEditorDescriptor(f, editor);
    EXPECT_EQ(editor.InfoDisabledText, "1");
    editor.values.InfoDisabled = 1;
    EXPECT_EQ(editor.values, d);
}

}  // namespace
