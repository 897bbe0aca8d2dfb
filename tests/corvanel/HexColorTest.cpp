#include <gtest/gtest.h>

#include "Categories/BQHexColor.h"

using cv::BQHexColor;
using plat::ui::Color;

namespace {

const Color kOrange = Color::rgb255(255, 136, 0);

TEST(HexColor, SixDigitsAfterTheirPrefixesMakeTheColour)
{
    const struct {
        const char* text;
        Color expected;
    } cases[] = {
        {"#FF8800", kOrange},
        {"0xff8800", kOrange},
        {" ff8800\n", kOrange},
        {"0X#FF8800", kOrange},               // both prefixes go
        {"GG8800", Color::rgb255(0, 136, 0)}, // a pair that does not read is 0
        {"F G800", Color::rgb255(15, 0, 0)},  // a pair reads as far as its digits go
        {"#FFF", Color::clear()},
        {"FF88", Color::clear()},
        {"#FF88001", Color::clear()},
        {"##FF8800", Color::clear()},
        {"\xc3\x84\xc3\x84\xc3\x84", Color::clear()}, // three characters, not six bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BQHexColor::colorWithHexString(c.text), c.expected) << c.text;
    }
}

TEST(HexColor, TheAlphaGivenIsKeptAndEmptyTextsAreClear)
{
    EXPECT_EQ(BQHexColor::colorWithHexStringAlpha("#FF8800", 0.5), (Color{1.0, 136 / 255.0, 0.0, 0.5}));
    EXPECT_EQ(BQHexColor::cvStringTOColor(std::string("ff8800")), kOrange);
    EXPECT_EQ(BQHexColor::cvStringTOColor(std::string("")), Color::clear());
    EXPECT_EQ(BQHexColor::cvStringTOColor(std::nullopt), Color::clear());
}

} // namespace
