#include <gtest/gtest.h>

#include <string>

#include "plat/TextCodec.h"

using plat::Base64Reading;

namespace {

TEST(TextCodec, HexDigitsOfEitherCaseHaveTheirValueAndNothingElseHasOne)
{
    const std::string digits = "0123456789abcdefABCDEF";
    for (char c : digits) {
        const int expected = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        EXPECT_EQ(plat::hexDigitValue(c), expected) << c;
    }
    for (int c = 0; c < 256; ++c) {
        if (digits.find(static_cast<char>(c)) == std::string::npos) {
            EXPECT_EQ(plat::hexDigitValue(static_cast<char>(c)), -1) << c;
        }
    }
}

TEST(TextCodec, HexTextWritesTwoDigitsAByteInTheCaseAskedFor)
{
    const std::string bytes("\x00\x0f\xa5\xff", 4);
    EXPECT_EQ(plat::hexText(bytes), "000fa5ff");
    EXPECT_EQ(plat::hexText(bytes, plat::HexCase::Upper), "000FA5FF");
    EXPECT_EQ(plat::hexText(bytes.data(), 2), "000f");
    EXPECT_EQ(plat::hexText(""), "");
    std::string out = "<";
    plat::appendHex(&out, 0xbe, plat::HexCase::Upper);
    plat::appendHex(&out, 0x07);
    EXPECT_EQ(out, "<BE07");
}

TEST(TextCodec, PercentDecodingTurnsEscapesIntoBytesAndLeavesBrokenOnesAlone)
{
    struct Case {
        const char* in;
        std::string kept;  // "+" stays "+"
        std::string blank; // "+" is a blank, as in a form
    };
    const Case cases[] = {
        {"promo_code", "promo_code", "promo_code"},
        {"a+b", "a+b", "a b"},
        {"%41%62", "Ab", "Ab"},
        {"%e4%B8%ad", "\xe4\xb8\xad", "\xe4\xb8\xad"},
        {"%2B+%20", "++ ", "+  "},
        {"%00x", std::string("\0x", 2), std::string("\0x", 2)},
        {"100%", "100%", "100%"},
        {"%4", "%4", "%4"},
        {"a%41", "aA", "aA"},
        {"%zz%4g%g4", "%zz%4g%g4", "%zz%4g%g4"},
        {"%%41", "%A", "%A"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::percentDecode(c.in), c.kept) << c.in;
        EXPECT_EQ(plat::percentDecode(c.in, plat::PlusSign::Blank), c.blank) << c.in;
    }
}

TEST(TextCodec, PercentEncodingKeepsLettersDigitsAndTheListedBytes)
{
    struct Case {
        std::string in;
        std::string kept;
        const char* out;
    };
    const Case cases[] = {
        {"Az09-._~", "-._~", "Az09-._~"},
        {"a b+c/d", "-._~", "a%20b%2Bc%2Fd"},
        {"a b+c/d", "+/", "a%20b+c/d"},
        {"\xe4\xb8\xad", "-._~", "%E4%B8%AD"},
        {std::string("a\0b", 3), std::string("\0", 1), "a%00b"}, // a zero byte is never kept
        {"%", "", "%25"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::percentEncode(c.in, c.kept), c.out) << c.in;
    }
    EXPECT_EQ(plat::percentEncode("a~b c"), "a~b%20c"); // the unreserved punctuation by default
    std::string every;
    for (int c = 0; c < 256; ++c) {
        every += static_cast<char>(c);
    }
    EXPECT_EQ(plat::percentDecode(plat::percentEncode(every, "")), every);
}

TEST(TextCodec, Base64RoundTripsEveryLengthAndByte)
{
    std::string all;
    for (int i = 0; i < 256; ++i) {
        all += static_cast<char>(i);
    }
    for (size_t n = 0; n <= all.size(); n += (n < 10 ? 1 : 37)) {
        const std::string bytes = all.substr(all.size() - n);
        for (Base64Reading reading :
             {Base64Reading::Standard, Base64Reading::DropUnpadded, Base64Reading::Groups, Base64Reading::Strict}) {
            std::string back = "stale";
            EXPECT_TRUE(plat::base64Decode(plat::base64Encode(bytes), &back, reading)) << n;
            EXPECT_EQ(back, bytes) << n;
            back = "stale";
            EXPECT_TRUE(plat::base64Decode(plat::base64Encode(bytes, 8), &back, reading) ||
                        reading == Base64Reading::Strict)
                << n;
            if (reading != Base64Reading::Strict) {
                EXPECT_EQ(back, bytes) << n;
            }
        }
    }
}

TEST(TextCodec, Base64EncodingPadsAndBreaksLinesAfterWholeGroups)
{
    struct Case {
        std::string bytes;
        size_t lineLength;
        const char* text;
    };
    const Case cases[] = {
        {"", 0, ""},
        {"M", 0, "TQ=="},
        {"Ma", 0, "TWE="},
        {"Man", 0, "TWFu"},
        {"\xff\xef", 0, "/+8="},
        {"ManMan", 4, "TWFu\r\nTWFu\r\n"}, // a line that ends the text still ends with its break
        {"ManMa", 4, "TWFu\r\nTWE="},      // a short last group never does
        {"ManManMan", 8, "TWFuTWFu\r\nTWFu"},
        {"ManMan", 2, "TWFuTWFu"}, // shorter than a group: no lines
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::base64Encode(c.bytes, c.lineLength), c.text) << c.bytes << " / " << c.lineLength;
    }
}

TEST(TextCodec, Base64ReadingsDifferOnlyWhereTheTextIsIrregular)
{
    const char* const kFails = "<fails>";
    struct Case {
        std::string text;
        const char* standard;
        const char* dropUnpadded;
        const char* groups;
        const char* strict;
    };
    const Case cases[] = {
        {"TWFu", "Man", "Man", "Man", "Man"},
        {"TWE=", "Ma", "Ma", "Ma", "Ma"},
        {"TQ==", "M", "M", "M", "M"},
        {"", "", "", "", ""},
        {"TW\r\nFu", "Man", "Man", "Man", kFails},      // breaks are skipped
        {"T W F u!", "Man", "Man", "Man", kFails},      // blanks and strays too
        {"TWFuTQ", "ManM", "Man", "Man", kFails},       // a short last group without "="
        {"TWFuT", kFails, "Man", "Man", kFails},        // a lone last character without "="
        {"T===", kFails, kFails, "O", kFails},          // a lone character before "="
        {"TWFuT=", kFails, kFails, "Man", kFails},      // the same after a whole group
        {"TWE=TWFu", "Ma", "Ma", "MaMan", kFails},      // "=" ends the text, or just its group
        {"TQ==TQ==", "M", "M", "MM", kFails},           // likewise
        {"T=Fu", kFails, kFails, "O\xd1n", kFails},     // "=" inside a group is 61 to the scripts
        {"TWFu==", "Man", "Man", "Man", kFails},        // padding after a whole group
        {"====", "", "", "\xf7", kFails},               // more padding than a group can have
        {"TQ=", "M", "M", "", kFails},                  // padding short of the group's end
        {"QUE9", "AA=", "AA=", "AA=", "AA="},           // "9" at the end is data
        {"TWFu\nTQ==", "ManM", "ManM", "ManM", kFails}, // a break inside is no group's member
        {"TWF=", "Ma", "Ma", "Ma", "Ma"},               // padding bits that are not zero
    };
    for (const Case& c : cases) {
        const std::pair<Base64Reading, const char*> readings[] = {
            {Base64Reading::Standard, c.standard},
            {Base64Reading::DropUnpadded, c.dropUnpadded},
            {Base64Reading::Groups, c.groups},
            {Base64Reading::Strict, c.strict},
        };
        for (const auto& [reading, expected] : readings) {
            std::string bytes = "untouched";
            const bool ok = plat::base64Decode(c.text, &bytes, reading);
            if (expected == kFails) {
                EXPECT_FALSE(ok) << c.text << " reading " << static_cast<int>(reading);
                EXPECT_EQ(bytes, "untouched") << c.text;
            } else {
                EXPECT_TRUE(ok) << c.text << " reading " << static_cast<int>(reading);
                EXPECT_EQ(bytes, expected) << c.text << " reading " << static_cast<int>(reading);
            }
        }
    }
}

TEST(TextCodec, Base64DecodingNeverTakesMoreRoomThanTheTextCanFill)
{
    // A long run of what is skipped gives nothing and reserves no more than
    // its own size.
    const std::string blanks(1 << 20, ' ');
    std::string bytes;
    ASSERT_TRUE(plat::base64Decode(blanks, &bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_LE(bytes.capacity(), blanks.size());
}

} // namespace
