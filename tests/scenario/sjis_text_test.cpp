/*
 * Checks the scenario text helpers on short byte strings. Two searches look for one character
 * without matching the second byte of a two-byte character. The skip and copy helpers cut a line
 * into tokens, where the pointer CopyToken returns is the place to go on reading. TokenEquals
 * compares two tokens in place, and ParseDecimal reads a number and can report where it stopped.
 */
#include "scenario/sjis_text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// "\x83\x56" is a katakana whose trail byte is "V"; "\x83\x41" one whose trail is "A".
TEST(SjisText, SearchesSkipTrailBytes) {
    struct Case {
        const char* text;
        char c;
        int at;  // -1: not found
    };
    // In the first case 0x83 takes 0x56 with it, so the "V" inside the pair is passed over and the
    // match is the one at index 2.
    const Case cases[] = {
        {"\x83\x56V3=1", 'V', 2},
        {"\x83\x56", 'V', -1},
        {"ab\x83\x41" "A", 'A', 4},
        {"x\x83", 'x', 0},
        {"=", '=', 0},
        {"", '=', -1},
        {"\xE0\x41", 'A', 1},  // only 0x80 to 0x9F start a two-byte character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* found = FindCharSjis(c.text, c.c);
        if (c.at < 0) {
            EXPECT_EQ(*found, '\0');
            // A failed search gives the terminator from FindCharSjis but null from StrChrSjis.
            EXPECT_EQ(found, c.text + std::strlen(c.text));
            EXPECT_EQ(StrChrSjis(c.text, c.c), nullptr);
        } else {
            EXPECT_EQ(found - c.text, c.at);
            EXPECT_EQ(StrChrSjis(c.text, c.c), found);
        }
    }
}

TEST(SjisText, LeadByteBeforeTheTerminatorIsOneByte) {
    // The search must stop at the terminator, not step over it.
    const char text[] = {'a', '\x83', '\0', 'V', '\0'};
    EXPECT_EQ(FindCharSjis(text, 'V'), text + 2);
    EXPECT_EQ(StrChrSjis(text, 'V'), nullptr);
}

TEST(SjisText, SkipsAndTokens) {
    EXPECT_STREQ(SkipSeparators(" ,\t\r\nBU_C"), "BU_C");
    EXPECT_STREQ(SkipWhitespace(" \t,BU_C"), ",BU_C");
    EXPECT_STREQ(SkipSeparators(" , "), "");

    char token[8];
    const char* rest = CopyToken("EF_FADE+NOSYNC rest", token, sizeof(token));
    EXPECT_STREQ(token, "EF_FADE");  // bounded by the destination ("+" is no separator)
    // The copy stops after seven characters and a terminator, yet the whole token is consumed,
    // "+NOSYNC" included.
    EXPECT_STREQ(rest, " rest");
    rest = CopyToken("SP_LOOP", token, sizeof(token));
    EXPECT_STREQ(token, "SP_LOOP");
    EXPECT_EQ(*rest, '\0');
    rest = CopyToken(",x", token, sizeof(token));
    EXPECT_STREQ(token, "");
    EXPECT_STREQ(rest, ",x");
}

TEST(SjisText, TokenEquals) {
    EXPECT_TRUE(TokenEquals("BU_C", "BU_C"));
    EXPECT_TRUE(TokenEquals("BU_C", "BU_C rest"));
    // Comma and tab both end a token, so only "EF_FADE" is compared.
    EXPECT_TRUE(TokenEquals("EF_FADE,x", "EF_FADE\t"));
    EXPECT_FALSE(TokenEquals("BU_CC", "BU_C"));
    EXPECT_FALSE(TokenEquals("BU_", "BU_C"));
    EXPECT_FALSE(TokenEquals(" BU_C", "BU_C"));
    EXPECT_FALSE(TokenEquals("bu_c", "BU_C"));
    EXPECT_TRUE(TokenEquals("", ","));
}

TEST(SjisText, ParseDecimalReadsLikeAtoi) {
    const char* end = nullptr;
    EXPECT_EQ(ParseDecimal("  -42x", &end), -42);
    EXPECT_STREQ(end, "x");
    EXPECT_EQ(ParseDecimal("007"), 7);
    EXPECT_EQ(ParseDecimal("+5"), 5);
    const char* text = "abc";
    EXPECT_EQ(ParseDecimal(text, &end), 0);
    EXPECT_EQ(end, text);
    // Values beyond 32 bits stop at the limits and do not wrap.
    EXPECT_EQ(ParseDecimal("99999999999999999999"), INT32_MAX);
    EXPECT_EQ(ParseDecimal("-99999999999999999999"), INT32_MIN);
}

}  // namespace
