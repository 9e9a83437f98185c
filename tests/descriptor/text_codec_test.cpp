/*
 * Tests that DecodeForDisplay keeps valid UTF-8 and reads other bytes as code page 1252, that the
 * 1252 mapping takes all 256 bytes there and back, and that Utf8ToCp1252 gives no value for text
 * 1252 cannot hold.
 */
#include <gtest/gtest.h>

#include "descriptor/TextCodec.h"

using namespace rvt;

TEST(TextCodec, DisplayDecoding) {
    EXPECT_EQ(DecodeForDisplay("plain"), "plain");
    EXPECT_EQ(DecodeForDisplay("K\xC3\xA4se"), "K\xC3\xA4se");                    // valid UTF-8 stays
    EXPECT_EQ(DecodeForDisplay("K\xE4se"), "K\xC3\xA4se");                        // 1252 a-umlaut
    EXPECT_EQ(DecodeForDisplay("\x80\x9F"), "\xE2\x82\xAC\xC5\xB8");              // euro, Y-diaeresis
    EXPECT_EQ(DecodeForDisplay("\x81"), "\xC2\x81");                              // undefined byte kept as C1
    EXPECT_EQ(DecodeForDisplay("\xED\xA0\x80"), "\xC3\xAD\xC2\xA0\xE2\x82\xAC");  // surrogate: not UTF-8
    EXPECT_EQ(DecodeForDisplay("\xC0\x80"), "\xC3\x80\xE2\x82\xAC");              // overlong: not UTF-8
}

TEST(TextCodec, Cp1252RoundTripOfEveryByte) {
    // The round trip holds only if every byte, undefined ones included, maps to its own code point
    // and back.
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const auto back = Utf8ToCp1252(Cp1252ToUtf8(all));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, all);
}

TEST(TextCodec, EncodingRefusesWhatCp1252CannotHold) {
    EXPECT_FALSE(Utf8ToCp1252("\xE2\x98\x83").has_value());  // snowman
    EXPECT_FALSE(Utf8ToCp1252("\xFF").has_value());          // not UTF-8 at all
    EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC 5"), "\x80 5");
}
