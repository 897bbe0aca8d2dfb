/*
 * Tests conversion between UTF-8, UTF-16 and UTF-32, character counting, editing by character,
 * Unicode classes and format. The string-level converters are held to an all-or-nothing rule: on
 * malformed input they return false and leave the output as it was. The pointer-level ones advance
 * the caller's source and target pointers, so a stopped conversion shows how far it got. Most
 * expected values sit on the edge of a range or just outside it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fwConvertUTF.h"
#include "base/fwUTF8.h"

using namespace fw;
using namespace fw::StringUtils;

namespace {

// Characters of one, two and three bytes: six bytes in all, but a length of 3.
const std::string kAEacuteZhong = "a\xC3\xA9\xE4\xB8\xAD"; // a, U+00E9, U+4E2D
const std::string kGrin = "\xF0\x9F\x98\x80";              // U+1F600

} // namespace

TEST(Utf8Test, ConvertsAcrossTheEncodings)
{
    std::u16string u16;
    ASSERT_TRUE(UTF8ToUTF16(kAEacuteZhong + kGrin, u16));
    // U+1F600 needs a surrogate pair: less 0x10000 it is 0xF600, whose upper ten bits 0x3D give
    // 0xD83D and lower ten bits 0x200 give 0xDE00.
    EXPECT_EQ(u16, (std::u16string{u'a', 0x00E9, 0x4E2D, 0xD83D, 0xDE00}));

    std::u32string u32;
    ASSERT_TRUE(UTF8ToUTF32(kAEacuteZhong + kGrin, u32));
    EXPECT_EQ(u32, (std::u32string{U'a', 0x00E9, 0x4E2D, 0x1F600}));

    std::string back;
    ASSERT_TRUE(UTF32ToUTF8(u32, back));
    EXPECT_EQ(back, kAEacuteZhong + kGrin);

    // Starts with old text, because empty input is a success and has to clear the output, unlike a
    // failure.
    std::u16string emptyOut = u"old";
    EXPECT_TRUE(UTF8ToUTF16("", emptyOut));
    EXPECT_TRUE(emptyOut.empty());
}

TEST(Utf8Test, ConversionsInARowEachGiveOnlyTheirOwnText)
{
    // Long, short, failing, very long (past what the converter keeps for
    // the next call) and short again, into one output: nothing of an
    // earlier conversion shows through.
    const std::string longText(300, 'x');
    // 5004 bytes that become 5002 units, with the surrogate pair at the very end.
    const std::string veryLong = std::string(5000, 'y') + kGrin;
    struct Case {
        std::string in;
        bool ok;
        std::u16string expected;
    };
    // The order of the rows matters: the failing one expects "ab", which is what the row before it
    // left in the output.
    const Case cases[] = {
        {longText, true, std::u16string(300, u'x')},
        {"ab", true, u"ab"},
        {"\xE4\xB8", false, u"ab"},
        {veryLong, true, std::u16string(5000, u'y') + u"\xD83D\xDE00"},
        {kAEacuteZhong, true, u"a\u00E9\u4E2D"},
    };
    std::u16string out;
    for (const Case& c : cases) {
        EXPECT_EQ(UTF8ToUTF16(c.in, out), c.ok);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(Utf8Test, MalformedInputFailsAndLeavesOutputUnchanged)
{
    // The last two have a second byte below the upper limit their lead sets (0x9F after 0xED, 0x8F
    // after 0xF4), so a check of that limit alone would let 0x20 and 0x73 through.
    const std::string bad[] = {
        "\xED\xA0\x80",     // a surrogate
        "\xE4\xB8",         // cut short
        "\xC0\x80",         // overlong
        "\xF4\x90\x80\x80", // above U+10FFFF
        "\xF8\x88\x80\x80\x80",
        "a\x80",
        "\xE0\x80\x80",
        "\xED\x20\x80", // the lead's own bound is not enough: continuation bytes too
        "\xF4\x73\xBF\xBF",
    };
    for (const std::string& s : bad) {
        std::u16string u16 = u"keep";
        EXPECT_FALSE(UTF8ToUTF16(s, u16));
        EXPECT_EQ(u16, u"keep");
        std::u32string u32 = U"keep";
        EXPECT_FALSE(UTF8ToUTF32(s, u32));
        EXPECT_EQ(u32, U"keep");
        EXPECT_EQ(getCharacterCountInUTF8String(s), 0);
    }
    std::string out = "keep";
    // The valid 'a' is converted before the surrogate is met, and even so must not reach the
    // output.
    EXPECT_FALSE(UTF32ToUTF8(std::u32string{U'a', char32_t(0xD800)}, out));
    EXPECT_FALSE(UTF32ToUTF8(std::u32string{char32_t(0x110000)}, out));
    EXPECT_EQ(out, "keep");
}

TEST(Utf8Test, CoreStopsBeforeWhatDoesNotFit)
{
    const std::string src = "a" + kGrin;
    const uint8_t* s = reinterpret_cast<const uint8_t*>(src.data());
    char16_t target[2];
    char16_t* t = target;
    // Both s and t are moved by the call; the 'a' is written and consumed, then the four-byte
    // character is left whole in the source.
    EXPECT_EQ(convertUtf8ToUtf16(s, s + src.size(), t, target + 2, ConversionFlags::STRICT),
              ConversionResult::TARGET_EXHAUSTED);
    EXPECT_EQ(t - target, 1); // the pair needs two units, one was left
    EXPECT_EQ(s - reinterpret_cast<const uint8_t*>(src.data()), 1);

    const char32_t wide[] = {0x4E2D, 0x41};
    const char32_t* ws = wide;
    uint8_t bytes[2];
    uint8_t* bt = bytes;
    // U+4E2D takes three bytes and there are two. The 'A' behind it would fit, but conversion
    // stops at the first character that does not, so neither pointer moves.
    EXPECT_EQ(convertUtf32ToUtf8(ws, wide + 2, bt, bytes + 2, ConversionFlags::STRICT),
              ConversionResult::TARGET_EXHAUSTED);
    EXPECT_EQ(ws, wide);
    EXPECT_EQ(bt, bytes);
}

TEST(Utf8Test, OutOfRangeUtf32BecomesReplacementAndGoesOn)
{
    const char32_t src[] = {0x110000, 0x41};
    const char32_t* s = src;
    uint8_t out[8];
    uint8_t* t = out;
    // Lenient mode writes U+FFFD for the bad value and carries on, yet the result still reports
    // the illegal source.
    EXPECT_EQ(convertUtf32ToUtf8(s, src + 2, t, out + 8, ConversionFlags::LENIENT), ConversionResult::SOURCE_ILLEGAL);
    // The literal is split because a hex escape takes every hex digit that follows: "\xBDA" would
    // be read as a single escape.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(t - out)), "\xEF\xBF\xBD"
                                                                                       "A");
}

TEST(Utf8Test, SequenceLengthsAndLegality)
{
    // The length comes from the lead byte alone and says nothing about legality: a stray 0xBF
    // counts as 1, and 0xF8 gives 5 although such a sequence is rejected below.
    const std::pair<uint8_t, int> lengths[] = {{0x00, 1}, {0x7F, 1}, {0xBF, 1}, {0xC0, 2}, {0xDF, 2},
                                               {0xE0, 3}, {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, 5},
                                               {0xFB, 5}, {0xFC, 6}, {0xFF, 6}};
    for (auto [lead, n] : lengths) {
        EXPECT_EQ(utf8SequenceLength(lead), n) << int(lead);
    }
    const uint8_t ok[] = {0xE4, 0xB8, 0xAD};
    EXPECT_TRUE(isLegalUtf8Sequence(ok, 3));
    // These two bytes would encode U+007F, which fits in one byte, so the form is overlong.
    const uint8_t c1[] = {0xC1, 0xBF};
    EXPECT_FALSE(isLegalUtf8Sequence(c1, 2));
    const uint8_t five[] = {0xF8, 0x88, 0x80, 0x80, 0x80};
    EXPECT_FALSE(isLegalUtf8Sequence(five, 5));
}

TEST(Utf8Test, CharacterCount)
{
    EXPECT_EQ(getCharacterCountInUTF8String(""), 0);
    EXPECT_EQ(getCharacterCountInUTF8String(kAEacuteZhong), 3);
    EXPECT_EQ(getCharacterCountInUTF8String(kGrin + "b"), 2);
    // A text ending inside a sequence: counted as malformed without reading
    // past its terminator (the sanitizer watches this heap copy).
    std::vector<uint8_t> cut = {0xF0, 0x9F, 0x00};
    EXPECT_EQ(utf8CharacterCount(cut.data()), 0);
    EXPECT_EQ(utf8CharacterCount(nullptr), 0);
}

TEST(Utf8Test, StringUTF8EditsByCharacter)
{
    StringUTF8 s(kAEacuteZhong);
    EXPECT_EQ(s.length(), 3u);
    // Three characters have the indices 0 to 2, so 3 is refused.
    EXPECT_FALSE(s.deleteChar(3));
    EXPECT_TRUE(s.deleteChar(1));
    EXPECT_EQ(s.getAsCharSequence(), "a\xE4\xB8\xAD");
    // Inserting at the length itself appends, and the text may hold several characters; one past
    // the length is refused further down.
    EXPECT_TRUE(s.insert(2, kGrin + "z"));
    EXPECT_EQ(s.getAsCharSequence(), "a\xE4\xB8\xAD" + kGrin + "z");
    EXPECT_TRUE(s.insert(0, "\xC3\xA9"));
    EXPECT_EQ(s.length(), 5u);
    EXPECT_FALSE(s.insert(6, "x"));
    EXPECT_TRUE(s.getString()[0]._char == "\xC3\xA9" && !s.getString()[0].isAnsi());

    // Unlike the converters, replace does not keep the old content when the text is malformed: the
    // string ends up empty.
    s.replace("\xE4\xB8"); // malformed
    EXPECT_EQ(s.length(), 0u);
    // The explicit length of 3 keeps the bytes after the NUL; without it the string would end at
    // "a" and be valid.
    s.replace(std::string("a\0\xFF", 3)); // malformed after an embedded NUL
    EXPECT_EQ(s.length(), 0u);
    s.replace(std::string("a\0b", 3));
    EXPECT_EQ(s.length(), 3u);
    EXPECT_TRUE(StringUTF8().getAsCharSequence().empty());
}

TEST(Utf8Test, UnicodeClasses)
{
    // U+3000 belongs to both classes, so neither test can stand for the negation of the other.
    EXPECT_TRUE(isCJKUnicode(0x3000));
    EXPECT_TRUE(isUnicodeSpace(0x3000));
    for (char32_t c :
         {0x09u, 0x0Du, 0x20u, 0x85u, 0xA0u, 0x1680u, 0x2000u, 0x200Au, 0x2028u, 0x2029u, 0x202Fu, 0x205Fu}) {
        EXPECT_TRUE(isUnicodeSpace(c)) << std::hex << unsigned(c);
    }
    // 0x08 and 0x0E lie on either side of the run from 0x09 to 0x0D, and 0x200B comes right after
    // 0x200A.
    for (char32_t c : {0x08u, 0x0Eu, 0x41u, 0x200Bu, 0xFEFFu}) {
        EXPECT_FALSE(isUnicodeSpace(c)) << std::hex << unsigned(c);
    }
    for (char16_t c :
         {0x4E00, 0x9FBF, 0x2E80, 0x30A2, 0x3105, 0x31C0, 0x4DFF, 0xAC00, 0xD7AF, 0xF900, 0xFE30, 0xFE4F}) {
        EXPECT_TRUE(isCJKUnicode(c)) << std::hex << unsigned(c);
    }
    // 0x9FC0, 0xD7B0 and 0xFE50 each follow directly on a value accepted above.
    for (char16_t c : {0x41, 0x9FC0, 0x2FE0, 0xD7B0, 0xFE50, 0xFF21}) {
        EXPECT_FALSE(isCJKUnicode(c)) << std::hex << unsigned(c);
    }
}

TEST(Utf8Test, FormatCutsVeryLongOutput)
{
    EXPECT_EQ(format("%d-%s-%.2f", 7, "x", 1.5), "7-x-1.50");
    const std::string huge(200000, 'q');
    // Output that is too long is cut and not refused: 200000 characters come back as 102399, one
    // less than 100 * 1024.
    EXPECT_EQ(format("%s", huge.c_str()).size(), 102399u);
}
