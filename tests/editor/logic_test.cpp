// The editor's rules that need no window: path picking, the integer
// conversion, lines 10 and 15, text encoding, player settings.
#include <gtest/gtest.h>

#include "descriptor/TextCodec.h"
#include "editor/DescriptorText.h"
#include "editor/EditorDocument.h"
#include "editor/EditorRules.h"
#include "editor/FileDialogs.h"
#include "editor/IntConversion.h"
#include "editor/PathRule.h"
#include "editor/PlayerSettings.h"

namespace rvt::editor {
namespace {

// ------------------------------------------------------------------ paths

struct PathCase {
    // Directory the file dialog started in; a picked path that lies inside it is stored relative
    // to it, with backslashes.
    const char* startDir;
    const char* picked;
    // Decides how a path outside startDir is stored: the cases expect BelowRoot to drop the
    // leading slash and turn every separator into a backslash, and KeepWhole to leave the path
    // exactly as picked.
    OutsideRule rule;
    const char* stored;
};

class PickedPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PickedPathTest, StoresTheDesignedForm) {
    const PathCase& c = GetParam();
    // The cases show that startDir must be followed by a separator to count as a prefix, and that
    // the comparison is by bytes: "/media/disc2" lies outside "/media/disc", and "/media/Disc"
    // does not match "/media/disc".
    EXPECT_EQ(PickedPath(c.startDir, c.picked, c.rule), c.stored);
}

constexpr auto Below = OutsideRule::BelowRoot;
constexpr auto Whole = OutsideRule::KeepWhole;

INSTANTIATE_TEST_SUITE_P(
    Rules, PickedPathTest,
    ::testing::Values(
        // Inside the start directory: relative, with backslashes, for every button.
        PathCase{"/media/disc", "/media/disc/Video/movie.avi", Below, "Video\\movie.avi"},
        PathCase{"/media/disc", "/media/disc/movie.avi", Below, "movie.avi"},
        PathCase{"/media/disc", "/media/disc/Codec/setup.exe", Whole, "Codec\\setup.exe"},
        // Outside: below the root for the video, covers, thumbnail, description...
        PathCase{"/media/disc", "/srv/Video/movie.avi", Below, "srv\\Video\\movie.avi"},
        // ...and whole, as the system spells it, for the player and the codec.
        PathCase{"/media/disc", "/srv/Codec/setup.exe", Whole, "/srv/Codec/setup.exe"},
        // A name that only begins with the characters of the start directory.
        PathCase{"/media/disc", "/media/disc2/cover.jpg", Below, "media\\disc2\\cover.jpg"},
        PathCase{"/media/disc", "/media/disc2/player.exe", Whole, "/media/disc2/player.exe"},
        // Byte by byte: another letter case is outside.
        PathCase{"/media/Disc", "/media/disc/cover.jpg", Below, "media\\disc\\cover.jpg"},
        // The start directory itself is no file inside it.
        PathCase{"/media/disc", "/media/disc", Below, "media\\disc"},
        // Started in the root: every file lies inside.
        PathCase{"/", "/Video/movie.avi", Below, "Video\\movie.avi"},
        PathCase{"/", "/Codec/setup.exe", Whole, "Codec\\setup.exe"}, PathCase{"/", "/movie.avi", Below, "movie.avi"},
        // Non-ASCII names compare as bytes.
        PathCase{"/home/ren\xC3\xA9", "/home/ren\xC3\xA9/f\xC3\xBCr.txt", Below, "f\xC3\xBCr.txt"}));

// A trailing slash is dropped, so "/media/disc/" becomes "/media/disc". The root stays "/", and
// the root cases of PickedPath rely on that.
TEST(StartDir, KeepsNoTrailingSlashButTheRoot) {
    EXPECT_EQ(StartDirFrom("/"), "/");
    EXPECT_EQ(StartDirFrom("/media/disc/"), "/media/disc");
    EXPECT_EQ(StartDirFrom("/media/disc"), "/media/disc");
}

// ------------------------------------------------------ integer conversion

TEST(StrToInt, AcceptsTheDesignedForms) {
    // Each pair is an accepted text and the int32 it yields. Leading blanks and one sign are
    // allowed, and "$", "x", "X", "0x" or "0X" introduce hexadecimal digits of either case.
    const std::pair<const char*, std::int32_t> good[] = {
        {"3", 3},
        {"  3", 3},
        {"+3", 3},
        {"-3", -3},
        {"007", 7},
        {"$A", 10},
        {"x10", 16},
        {"X1f", 31},
        {"0x10", 16},
        {"0XfF", 255},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$FFFFFFFF", -1},
    };
    // Hexadecimal may use all 32 bits, so "$FFFFFFFF" (4294967295) comes back as -1. Decimal must
    // stay in the int32 range: 2147483647 passes and 2147483648 fails.
    for (const auto& [text, value] : good) {
        EXPECT_EQ(TryStrToInt(text), value) << text;
    }
}

TEST(StrToInt, RejectsEverythingElseWithTheConversionMessage) {
    // Trailing blanks or characters, a bare sign or prefix, values past 32 bits in either
    // notation, two signs and non-ASCII input all fail.
    const char* bad[] = {"",  " ",  "3 ",         "3x",          "1.0",        "abc", "-",       "$",
                         "x", "0x", "2147483648", "-2147483649", "$100000000", "+-3", "\xC2\xB3"};
    for (const char* text : bad) {
        EXPECT_FALSE(TryStrToInt(text).has_value()) << text;
    }
    // StrToInt throws EConvertError where TryStrToInt returns empty. The message quotes the text
    // and has no full stop at the end.
    try {
        StrToInt("1a");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'1a' is not a valid integer value");
    }
}

// ------------------------------------------------------------- line rules

TEST(InfoDisabledLine, CheckedExactlyWhenTheLauncherReadsOne) {
    // Unlike TryStrToInt, text after a blank still counts ("1 x" is on), while "11", "1.0" and
    // "-1" are off.
    for (const char* on : {"1", "01", "+1", " 1", "$1", "1 x", "x1", "0x1", "\t1"}) {
        EXPECT_TRUE(InfoDisabledFromLine(on)) << on;
    }
    for (const char* off : {"0", "", " ", "2", "-1", "abc", "1.0", "11", "$", "one"}) {
        EXPECT_FALSE(InfoDisabledFromLine(off)) << off;
    }
}

// When the line holds " of ", the number is the text before its first occurrence and the count is
// everything after it, so "a of b of c" gives "a" and "b of c". Otherwise byte one is the number
// and byte six is the count: "3 xx 5" gives "3" and "5". "3of5" is four bytes long, has no byte
// six, and gives an empty count.
TEST(DiscLine, SplitsAroundTheFirstOfOrTakesBytesOneAndSix) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"3 of 5", "3", "5"}, {"10 of 12", "10", "12"}, {"a of b of c", "a", "b of c"},
        {" of ", "", ""},     {"3of5", "3", ""},        {"", "", ""},
        {"3 xx 5", "3", "5"}, {"9 of 2", "9", "2"},     {"1 of ", "1", ""},
    };
    for (const auto& [line, number, count] : cases) {
        const auto [n, c] = SplitDiscLine(line);
        EXPECT_EQ(n, number) << line;
        EXPECT_EQ(c, count) << line;
    }
    // Joining always puts " of " between the parts, even when the count is empty.
    EXPECT_EQ(JoinDiscLine("10", "12"), "10 of 12");
    EXPECT_EQ(JoinDiscLine("3", ""), "3 of ");
}

// The arguments are the number, then the count. The result is false only when the count is below
// the number. "$A" converts to 10, so 10 of 10 passes.
TEST(DiscCount, ComparesCountWithNumber) {
    EXPECT_FALSE(DiscCountPlausible("3", "2"));
    EXPECT_TRUE(DiscCountPlausible("3", "3"));
    EXPECT_TRUE(DiscCountPlausible("3", "10"));
    EXPECT_TRUE(DiscCountPlausible("$A", "10"));
    // The count is converted first, so its error is the one reported.
    try {
        DiscCountPlausible("a", "b");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'b' is not a valid integer value");
    }
    // An empty number fails the conversion as well; it is not taken as zero.
    EXPECT_THROW(DiscCountPlausible("", "1"), EConvertError);
}

// -------------------------------------------------------------- encoding

TEST(DescriptorTextEncoding, ShowsUtf8OrWindows1252) {
    // Bytes that form valid UTF-8 are shown as UTF-8. Otherwise each byte is read as Windows-1252,
    // as the second text shows.
    EXPECT_EQ(DescriptorText("Caf\xC3\xA9").Shown(), QString::fromUtf8("Café"));
    EXPECT_EQ(DescriptorText("Caf\xE9 \x80").Shown(), QString::fromUtf8("Café €"));
}

TEST(DescriptorTextEncoding, UneditedTextsKeepTheirBytes) {
    // The five bytes Windows-1252 leaves undefined, and a UTF-8 text.
    const DescriptorText odd("\x81\x8D\x8F\x90\x9D"), utf("\xE6\x97\xA5");
    // Each pair is the text shown now and the DescriptorText it was loaded from. A shown text
    // equal to its source's Shown() counts as unedited and keeps the loaded bytes unchanged.
    const auto out = BytesForSave({{odd.Shown(), &odd}, {utf.Shown(), &utf}});
    EXPECT_EQ(out[0], "\x81\x8D\x8F\x90\x9D");
    EXPECT_EQ(out[1], "\xE6\x97\xA5");
}

TEST(DescriptorTextEncoding, EditedTextsUse1252WhenEveryTextFits) {
    const DescriptorText a("x"), b("y");
    // Both texts differ from their sources, so both count as edited and are encoded together.
    auto out = BytesForSave({{QString::fromUtf8("Zoë €"), &a}, {QStringLiteral("plain"), &b}});
    EXPECT_EQ(out[0], "Zo\xEB \x80");
    EXPECT_EQ(out[1], "plain");

    // One text outside Windows-1252 makes every edited text UTF-8.
    out = BytesForSave({{QString::fromUtf8("Zoë"), &a}, {QString::fromUtf8("日本"), &b}});
    EXPECT_EQ(out[0], "Zo\xC3\xAB");
    EXPECT_EQ(out[1], "\xE6\x97\xA5\xE6\x9C\xAC");
}

TEST(DescriptorTextEncoding, A1252FormThatReadsAsOtherUtf8IsNoFit) {
    // "Ã©" in Windows-1252 is C3 A9, which a reader would take for UTF-8 "é".
    EXPECT_FALSE(FitsCp1252(QString::fromUtf8("Ã©")));
    EXPECT_TRUE(FitsCp1252(QString::fromUtf8("Ã")));
    // A null source counts as edited. Since the text does not fit Windows-1252, it is written as
    // UTF-8 and decodes back to the same characters.
    const auto out = BytesForSave({{QString::fromUtf8("Ã©"), nullptr}});
    EXPECT_EQ(DecodeForDisplay(out[0]), "Ã©");
}

// -------------------------------------------------------- player settings

TEST(PlayerSettingsRules, SelectingMediaplayerTwiceChangesNothing) {
    EditorDocument fresh;
    PlayerSettings& p = fresh.Player;
    // The fresh document already has Mediaplayer selected, so selecting it again returns false and
    // leaves FullScreen and the box state as they were.
    EXPECT_FALSE(p.SelectMediaplayer());
    EXPECT_EQ(p.FullScreen, 1);
    EXPECT_EQ(p.CheckBox2, (BoxState{false, true}));
}

TEST(PlayerSettingsRules, BoxClicksFlipFullScreenAndCodeChangesDoNot) {
    PlayerSettings p;
    p.PlayerKind = 3;
    p.ShowOpened();
    // Coming from kind 3, the selection does change, and it resets FullScreen to 0.
    ASSERT_TRUE(p.SelectMediaplayer());
    EXPECT_EQ(p.FullScreen, 0);
    // A value written by code stays until the box is clicked. The click then sets 1 or 0 from the
    // box's new checked state, whatever value was held before.
    p.FullScreen = 5;
    p.FullScreenBoxClicked(p.CheckBox2, true);
    EXPECT_EQ(p.FullScreen, 1);
    p.FullScreenBoxClicked(p.CheckBox2, false);
    EXPECT_EQ(p.FullScreen, 0);
    EXPECT_FALSE(p.CheckBox2.checked);
}

// ------------------------------------------------------------------ title

TEST(ApplicationTitle, IsTheFileNameUpToItsFirstDot) {
    // The title is the text before the first dot, with every letter after the first in lower case:
    // "IniCreator.exe" gives "Inicreator" and "my.Tool.bin" gives "my".
    EXPECT_EQ(DefaultApplicationTitle(QStringLiteral("IniCreator")), QStringLiteral("Inicreator"));
    EXPECT_EQ(DefaultApplicationTitle(QStringLiteral("IniCreator.exe")), QStringLiteral("Inicreator"));
    EXPECT_EQ(DefaultApplicationTitle(QStringLiteral("my.Tool.bin")), QStringLiteral("my"));
    EXPECT_EQ(DefaultApplicationTitle(QStringLiteral("x")), QStringLiteral("x"));
}

}  // namespace
}  // namespace rvt::editor
