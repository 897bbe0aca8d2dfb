// The command-line numbers the farrowind program and the sprite benchmark
// read: counts within a range and "WxH" sizes.
#include <gtest/gtest.h>

#include "CommandLineValues.h"

namespace {

TEST(CommandLineValuesTest, CountsAreWholeNumbersWithinTheRange)
{
    struct Case {
        const char* text;
        bool accepted;
        long long value;
    };
    // A leading space is accepted but trailing characters are not, so "1e2" is refused and not
    // read as 100. The last text has twenty digits and does not fit in a long long, whose largest
    // value has nineteen.
    const Case cases[] = {
        {"0", true, 0}, {"10", true, 10}, {"100", true, 100}, {"-1", false, 0},  {"101", false, 0},
        {"", false, 0}, {"7x", false, 0}, {" 7", true, 7},    {"1e2", false, 0}, {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        // The start value lies outside 0 to 100, so finding it afterwards proves that a refused
        // text leaves the output untouched.
        long long value = -42;
        EXPECT_EQ(CommandLineValues::parseCount(c.text, 0, 100, &value), c.accepted) << '"' << c.text << '"';
        EXPECT_EQ(value, c.accepted ? c.value : -42) << '"' << c.text << '"';
    }
}

TEST(CommandLineValuesTest, SizesAreTwoCountsFromOneTo16384)
{
    struct Case {
        const char* text;
        bool accepted;
        int width;
        int height;
    };
    // Both ends of the range are inclusive: 1 and 16384 pass, 0 and 16385 fail. The separator must
    // be a lower-case x and may appear once.
    const Case cases[] = {
        {"800x600", true, 800, 600}, {"1x1", true, 1, 1},      {"16384x16384", true, 16384, 16384},
        {"0x600", false, 0, 0},      {"800x0", false, 0, 0},   {"16385x2", false, 0, 0},
        {"800", false, 0, 0},        {"800x", false, 0, 0},    {"x600", false, 0, 0},
        {"800x600x2", false, 0, 0},  {"800X600", false, 0, 0}, {"-8x6", false, 0, 0},
    };
    for (const Case& c : cases) {
        int width = -1;
        int height = -1;
        EXPECT_EQ(CommandLineValues::parseSize(c.text, &width, &height), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(width, c.width) << c.text;
            EXPECT_EQ(height, c.height) << c.text;
        } else {
            // A valid half must not leak out: "800x0" leaves the width at -1 although 800 alone
            // would be fine.
            EXPECT_EQ(width, -1) << c.text;
            EXPECT_EQ(height, -1) << c.text;
        }
    }
}

TEST(CommandLineValuesTest, TapsAreAPixelAndAFrame)
{
    struct Case {
        const char* text;
        bool accepted;
        int x;
        int y;
        long long frame;
    };
    // Pixels run from 0 to 16383, one less than the largest size, because they are positions and
    // not counts. The comma must come before the at sign, and all three numbers are required.
    const Case cases[] = {
        {"392,286@20", true, 392, 286, 20}, {"0,0@0", true, 0, 0, 0},   {"16383,1@5", true, 16383, 1, 5},
        {"16384,1@5", false, 0, 0, 0},      {"-1,2@3", false, 0, 0, 0}, {"1,2", false, 0, 0, 0},
        {"1@2,3", false, 0, 0, 0},          {"1,2@", false, 0, 0, 0},   {"1,,2@3", false, 0, 0, 0},
        {"1,2@3@4", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CommandLineValues::Tap tap{-1, -1, -1};
        EXPECT_EQ(CommandLineValues::parseTap(c.text, &tap), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(tap.x, c.x) << c.text;
            EXPECT_EQ(tap.y, c.y) << c.text;
            EXPECT_EQ(tap.frame, c.frame) << c.text;
        } else {
            EXPECT_EQ(tap.x, -1) << c.text;
        }
    }
}

} // namespace
