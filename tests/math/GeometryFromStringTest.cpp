/*
 * Checks the parsing of points, sizes and rectangles from braced text, and the splitter that cuts
 * a braced pair in two. Malformed text yields a zero value and no error, so a caller cannot tell
 * it from a real zero.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "math/GeometryFromString.h"

using namespace fw;

TEST(GeometryFromStringTest, ParsesWellFormedText)
{
    Rect r = RectFromString("{{1,2},{3,4}}");
    EXPECT_EQ(r, Rect(1, 2, 3, 4));
    // Blanks around braces and numbers are skipped, and exponents are read: 3e1 is 30.
    EXPECT_EQ(RectFromString(" { {-1.5, 2} , {3e1,4.25} } "), Rect(-1.5f, 2, 30, 4.25f));
    EXPECT_EQ(PointFromString("{1,2}"), Vec2(1, 2));
    EXPECT_EQ(SizeFromString("{ 3.5 , 4 }"), Size(3.5f, 4));
}

TEST(GeometryFromStringTest, MalformedTextGivesZero)
{
    const char* points[] = {"", "{1,2,3}", "{1,}", "{,2}", "{}", "{1 2}", "1,2", "}1,2{", "{{1,2}", "{1,2"};
    for (const char* t : points) {
        EXPECT_EQ(PointFromString(t), Vec2()) << t;
        EXPECT_EQ(SizeFromString(t), Size()) << t;
    }
    const char* rects[] = {"", "{{1,2},{3,4}", "{{1,2},{3,4,5}}", "{{1,2}{3,4}}", "{1,2,3,4}", "}}}{", "{{1},{3,4}}"};
    for (const char* t : rects) {
        EXPECT_EQ(RectFromString(t), Rect()) << t;
    }
}

TEST(GeometryFromStringTest, SplitsBracedPair)
{
    std::vector<std::string> pieces;
    ASSERT_TRUE(splitBracedPair("x{a,b}y", pieces));
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "b"}));
    // The vector still holds "a" and "b" from the call above, so finding it empty proves that a
    // failed split clears old results.
    EXPECT_FALSE(splitBracedPair("{a,b,}", pieces));
    EXPECT_TRUE(pieces.empty());
}
