/*
 * Tests TextReader, built over a buffer or opened on a regular file, and TextWriter. Lines end at
 * CR, which absorbs one following LF; a lone LF stays in the text, and byte 0x1A (SUB) ends the
 * text. ReadNumberLine skips blank lines and parses one 32-bit integer from the first token in
 * decimal or several hex forms, throwing EInOutError 106 on bad input. Open failures map to codes
 * 2, 3 and 5 with their texts, and file and buffer readers must agree across block boundaries.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "descriptor/TextFile.h"
#include "Fixtures.h"

using namespace rvt;
using namespace std::string_literals;

namespace {

// Uses each case's name as the gtest suffix, so names must be valid identifiers.
template <class P>
std::string ParamName(const ::testing::TestParamInfo<P>& p) {
    return p.param.name;
}

// Reads text lines the way the description window does: read, then test the end.
std::vector<std::string> AllLines(std::string_view bytes) {
    auto f = TextReader::FromBuffer(bytes);
    std::vector<std::string> lines;
    do {
        lines.push_back(f.ReadTextLine());
    } while (!f.AtEndOfText());
    return lines;
}

struct LineCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

class TextLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(TextLines, SplitAsDesigned) { EXPECT_EQ(AllLines(GetParam().bytes), GetParam().lines); }

// A CR always ends a line, so "a\r\rb" has an empty middle line, and "a\n\r\nb" keeps its LF
// inside the first line. After a final line end there is no extra empty line unless another CR LF
// follows. SUB anywhere, even between CR and LF, ends the text at once.
INSTANTIATE_TEST_SUITE_P(LineEnds, TextLines,
                         ::testing::Values(LineCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
                                           LineCase{"NoFinalEnd", "a\r\nb", {"a", "b"}},
                                           LineCase{"FinalEmptyLine", "a\r\nb\r\n\r\n", {"a", "b", ""}},
                                           LineCase{"CrAlone", "a\r\rb", {"a", "", "b"}},
                                           LineCase{"LfOnlyIsOneLine", "a\nb\nc\n", {"a\nb\nc\n"}},
                                           LineCase{"LfCrIsLfThenEnd", "a\n\r\nb", {"a\n", "b"}},
                                           LineCase{"CrCrLf", "a\r\r\nb", {"a", "", "b"}},
                                           LineCase{"EmptyFile", "", {""}},
                                           LineCase{"SubEndsText",
                                                    "a\r\nb\x1A"
                                                    "c\r\nd\r\n",
                                                    {"a", "b"}},
                                           LineCase{"SubAtLineStart",
                                                    "a\r\n\x1A"
                                                    "b",
                                                    {"a"}},
                                           LineCase{"SubAfterCrBeforeLf", "a\r\x1A\nb", {"a"}},
                                           LineCase{"NulTabAndHighBytes", "x\0\t\xff\x80y\r\n"s, {"x\0\t\xff\x80y"s}},
                                           LineCase{"BlanksKept", "  a  \r\n\t\r\n", {"  a  ", "\t"}}),
                         ParamName<LineCase>);

// Past the end, reads return an empty text or 0 and never throw.
TEST(TextReader, EndOfFileReadsEmptyTextsWithoutError) {
    auto f = TextReader::FromBuffer("only\r\n");
    EXPECT_EQ(f.ReadTextLine(), "only");
    EXPECT_TRUE(f.AtEndOfText());
    EXPECT_EQ(f.ReadTextLine(), "");
    EXPECT_EQ(f.ReadTextLine(), "");
    EXPECT_EQ(f.ReadNumberLine(), 0);
    EXPECT_TRUE(f.AtEndOfText());
}

// Testing for the end only looks ahead, so repeated calls do not lose "ab".
TEST(TextReader, AtEndOfTextConsumesNothing) {
    auto f = TextReader::FromBuffer("ab\r\n");
    EXPECT_FALSE(f.AtEndOfText());
    EXPECT_FALSE(f.AtEndOfText());
    EXPECT_EQ(f.ReadTextLine(), "ab");
}

struct NumberCase {
    const char* name;
    std::string line;
    bool ok;
    std::int32_t value;
};

class NumberLines : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberLines, ConvertOrFail106) {
    const auto& c = GetParam();
    // The number line, then a text line that must be read from the next line in both cases.
    const std::string bytes = c.line + "\r\nnext\r\n";
    auto f = TextReader::FromBuffer(bytes);
    if (c.ok) {
        EXPECT_EQ(f.ReadNumberLine(), c.value);
    } else {
        try {
            f.ReadNumberLine();
            ADD_FAILURE() << "no error for " << c.line;
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), 106);
            EXPECT_STREQ(e.what(), "Invalid numeric input");
        }
    }
    EXPECT_EQ(f.ReadTextLine(), "next") << "the rest of the number line is consumed";
}

// The token ends at a blank, so "3 h and more" gives 3, while a letter joined to digits ("12a")
// fails. $, x, X, 0x and 0X mark hex of up to 8 significant digits taken as a 32-bit pattern, so
// $FFFFFFFF is -1. Only the first 32 bytes of a token count: 31 zeros + "7" gives 7, 32 zeros +
// "7" gives 0, and "7x" after 31 zeros loses its x and gives 7.
INSTANTIATE_TEST_SUITE_P(
    Forms, NumberLines,
    ::testing::Values(
        NumberCase{"Plain", "3", true, 3}, NumberCase{"BlanksAround", " \t3 \t", true, 3},
        NumberCase{"TrailingText", "3 h and more", true, 3}, NumberCase{"Plus", "+3", true, 3},
        NumberCase{"Minus", "-3", true, -3}, NumberCase{"LeadingZeros", "0003", true, 3},
        NumberCase{"Hex0x", "0x3", true, 3}, NumberCase{"Hex0X", "0X1f", true, 31}, NumberCase{"HexX", "x10", true, 16},
        NumberCase{"HexBigX", "X10", true, 16}, NumberCase{"HexDollar", "$1", true, 1},
        NumberCase{"HexAllOnes", "$FFFFFFFF", true, -1}, NumberCase{"HexLowerDigits", "$7fffffff", true, INT32_MAX},
        NumberCase{"HexLeadingZerosDropped", "$000000000001", true, 1},
        NumberCase{"Min", "-2147483648", true, INT32_MIN}, NumberCase{"Max", "2147483647", true, INT32_MAX},
        NumberCase{"AboveMax", "2147483648", false, 0}, NumberCase{"BelowMin", "-2147483649", false, 0},
        NumberCase{"HexNineDigits", "$100000000", false, 0}, NumberCase{"Point", "3.0", false, 0},
        NumberCase{"Word", "three", false, 0}, NumberCase{"LoneMinus", "-", false, 0},
        NumberCase{"LonePlus", "+", false, 0}, NumberCase{"LoneDollar", "$", false, 0},
        NumberCase{"Lone0x", "0x", false, 0}, NumberCase{"SignBeforeHex", "-$1", false, 0},
        NumberCase{"BadHexDigit", "$1G", false, 0}, NumberCase{"DigitThenLetter", "12a", false, 0},
        NumberCase{"TwoSigns", "+-1", false, 0}, NumberCase{"Token32BytesKept", std::string(31, '0') + "7", true, 7},
        NumberCase{"TokenCutAt32", std::string(32, '0') + "7", true, 0},
        NumberCase{"TokenCutAt32Invalid", std::string(31, '0') + "7x", true, 7},
        NumberCase{"LongInvalid", std::string(40, 'z'), false, 0}),
    ParamName<NumberCase>);

// Blank and whitespace-only lines before the number are skipped; afterwards reading goes on at the
// line after the number.
TEST(ReadNumberLine, BlankLinesAreSkippedAcrossLineEnds) {
    auto f = TextReader::FromBuffer("\r\n \r\n\t\r\n  42  \r\nafter\r\n");
    EXPECT_EQ(f.ReadNumberLine(), 42);
    EXPECT_EQ(f.ReadTextLine(), "after");
}

// Empty text, only blanks and line ends, or SUB before any digit all give 0 without an error.
TEST(ReadNumberLine, EndOfTextGivesZero) {
    for (const std::string& bytes : {""s, "   \r\n\r\n"s,
                                     " \x1A"
                                     "5\r\n"s}) {
        auto f = TextReader::FromBuffer(bytes);
        EXPECT_EQ(f.ReadNumberLine(), 0) << bytes;
    }
}

// SUB ends the token and the text, so "34" is never read.
TEST(ReadNumberLine, SubEndsTheToken) {
    auto f = TextReader::FromBuffer("12\x1A"
                                    "34\r\n");
    EXPECT_EQ(f.ReadNumberLine(), 12);
    EXPECT_TRUE(f.AtEndOfText());
    EXPECT_EQ(f.ReadTextLine(), "");
}

// Empty text counts as valid and gives 0; for invalid text v is not checked.
TEST(NumberLineValue, ReadsTextAsTheLauncherWould) {
    struct C {
        std::string text;
        bool ok;
        std::int32_t v;
    };
    for (const auto& c : {C{"1", true, 1}, C{"01", true, 1}, C{"+1", true, 1}, C{" 1", true, 1}, C{"$1", true, 1},
                          C{"1 x", true, 1}, C{"", true, 0}, C{"0", true, 0}, C{"one", false, 0}, C{"1.0", false, 0}}) {
        std::int32_t v = -99;
        EXPECT_EQ(NumberLineValue(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.v) << c.text;
        }
    }
}

TEST(TextReader, FileAndBufferAgreeAcrossBlockBoundaries) {
    // Lines that straddle the reader's block size, CR LF split between blocks.
    std::string bytes;
    // Line i holds 9000 * i + 7 bytes, so lines grow past any block size and fall across
    // boundaries at many offsets.
    for (int i = 0; i < 40; ++i) bytes += std::string(static_cast<std::size_t>(9000 * i + 7), 'a' + i % 26) + "\r\n";
    // The padding leaves the total at one less than a multiple of 256 KiB, so the CR of the final
    // CR LF is the last byte of a 256 KiB span and the LF is the first byte of the next.
    bytes += std::string(256 * 1024 - (bytes.size() % (256 * 1024)) - 1, 'q') + "\r\nlast";
    TempDir dir;
    WriteBytes(dir / "f", bytes);
    auto fromFile = TextReader::OpenForReading(dir / "f");
    auto fromBuf = TextReader::FromBuffer(bytes);
    int n = 0;
    do {
        ASSERT_EQ(fromFile.ReadTextLine(), fromBuf.ReadTextLine()) << "line " << n;
        ++n;
    } while (!fromBuf.AtEndOfText());
    EXPECT_TRUE(fromFile.AtEndOfText());
    // 40 lines, the padding line and "last" make 42.
    EXPECT_EQ(n, 42);
}

TEST(TextReader, OpenFailuresCarryCodes) {
    TempDir dir;
    WriteBytes(dir / "file", "x");
    std::filesystem::create_directory(dir.path / "folder");
    // Only regular files are read: these are refused at once, without waiting
    // for a writer or reading without end.
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", dir.path / "zero.ini");
    std::filesystem::create_symlink("/dev/null", dir.path / "null.ini");
    struct C {
        std::string path;
        int code;
        const char* text;
    };
    // A missing file gives 2. A missing folder, or an ordinary file used as a folder, gives 3. A
    // folder, a FIFO and devices give 5.
    for (const auto& c : {C{dir / "missing.ini", 2, "File not found"}, C{dir / "nofolder/rvt.ini", 3, "Path not found"},
                          C{dir / "file/rvt.ini", 3, "Path not found"}, C{dir / "folder", 5, "File access denied"},
                          C{dir / "fifo.ini", 5, "File access denied"}, C{dir / "zero.ini", 5, "File access denied"},
                          C{dir / "null.ini", 5, "File access denied"}}) {
        try {
            TextReader::OpenForReading(c.path);
            ADD_FAILURE() << c.path;
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << c.path;
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

TEST(TextReader, ShortLineInAHugeSparseFileGetsRoomForTheLineOnly) {
    TempDir dir;
    const std::string title(300 * 1024, 'T');
    WriteBytes(dir / "rvt.ini", title + "\r\nnext\r\n");
    // std::uintmax_t{64} << 30 is 64 GiB, almost all of it a hole of NUL bytes after the first two
    // lines.
    std::filesystem::resize_file(dir / "rvt.ini", std::uintmax_t{64} << 30);  // a hole of NUL bytes
    auto f = TextReader::OpenForReading(dir / "rvt.ini");
    std::string line;
    f.ReadTextLine(line);
    EXPECT_EQ(line, title);
    // The line buffer is sized to the line found, not to the file, so its capacity stays under
    // twice the line's 300 KiB.
    EXPECT_LT(line.capacity(), 2 * line.size());
    EXPECT_EQ(f.ReadTextLine(), "next");
}

TEST(TextReader, CappedReadStopsInsideTheLine) {
    // Lines longer than the reader's block come from a file; short ones from a buffer.
    TempDir dir;
    const std::string longLine(600 * 1024, 'L');
    WriteBytes(dir / "long.txt", longLine + "\r\nb\r\n");
    auto file = TextReader::OpenForReading(dir / "long.txt");
    std::string out;
    // A 600 KiB line capped at 500 KiB returns false and yields only its first 500 KiB.
    EXPECT_FALSE(file.ReadTextLine(out, 500 * 1024));
    EXPECT_EQ(out, longLine.substr(0, 500 * 1024));

    struct C {
        std::size_t max;
        bool whole;
        std::string out;
    };
    // true means the whole line fit: a cap of 5 or 6 takes "abcde", while 4 or 0 cut it and return
    // false; the next line is checked only when the whole line fit.
    for (const C& c : {C{5, true, "abcde"}, C{6, true, "abcde"}, C{4, false, "abcd"}, C{0, false, ""}}) {
        auto f = TextReader::FromBuffer("abcde\r\nnext\r\n");
        EXPECT_EQ(f.ReadTextLine(out, c.max), c.whole) << c.max;
        EXPECT_EQ(out, c.out) << c.max;
        if (c.whole) {
            EXPECT_EQ(f.ReadTextLine(), "next");
        }
    }
}

TEST(TextReader, SkippedLinesCountAsRead) {
    auto f = TextReader::FromBuffer("one\r\ntwo\rthree\r\n");
    // A lone CR ends "two" for skipping just as it does for reading.
    f.SkipTextLine();
    f.SkipTextLine();
    EXPECT_EQ(f.ReadTextLine(), "three");
}

TEST(TextReaderPermission, UnreadableFileIsAccessDenied) {
    if (IsRoot()) GTEST_SKIP() << "root reads any file; this runs again as an unprivileged user";
    TempDir dir;
    WriteBytes(dir / "secret.ini", "x\r\n");
    // With no permission bits at all the open must fail, though root could still read the file,
    // hence the skip above.
    std::filesystem::permissions(dir / "secret.ini", std::filesystem::perms::none);
    try {
        TextReader::OpenForReading(dir / "secret.ini");
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 5);
    }
}

TEST(InOutError, TextsOfCodes) {
    EXPECT_EQ(InOutErrorText(4), "Too many open files");
    EXPECT_EQ(InOutErrorText(32), "Sharing violation");
    EXPECT_EQ(InOutErrorText(112), "Disk full");
    // A code without its own text falls back to "I/O error" and the number.
    EXPECT_EQ(InOutErrorText(40), "I/O error 40");
}

TEST(TextWriter, WritesCrLfAndShortestDecimal) {
    TempDir dir;
    auto w = TextWriter::CreateForWriting(dir / "out.ini");
    w.WriteTextLine("a\tb\xff");
    w.WriteTextLine("");
    for (std::int32_t v : {0, 7, -7, INT32_MIN, INT32_MAX}) w.WriteNumberLine(v);
    w.Close();
    // Text bytes, tab and 0xFF included, are written unchanged with CR LF added; numbers are
    // written with no padding or plus sign, and INT32_MIN is written in full.
    EXPECT_EQ(ReadBytes(dir / "out.ini"), "a\tb\xff\r\n\r\n0\r\n7\r\n-7\r\n-2147483648\r\n2147483647\r\n");
}

}  // namespace
