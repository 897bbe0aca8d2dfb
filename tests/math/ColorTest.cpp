/*
 * Pins how the three colour types convert into one another and compare, and the number pairs
 * behind the named blend functions. Bytes become floats by dividing by 255, and floats become
 * bytes by multiplying by 255, clamping and dropping the fraction, so a round trip that starts
 * from a float can lose value. A comparison between types converts the right operand to the left
 * one's type, which is why swapping the operands can change the answer.
 */
#include <gtest/gtest.h>

#include <limits>

#include "math/BlendFunc.h"
#include "math/Color.h"

using fw::BlendFunc;
using fw::Color3B;
using fw::Color4B;
using fw::Color4F;

TEST(Color, NamedConstantsAgreeAcrossTypes)
{
    struct Case {
        const char* name;
        Color3B c3;
        Color4B c4;
        Color4F cf;
        Color3B want;
        float wantF[3];
    } cases[] = {
        {"WHITE", Color3B::WHITE, Color4B::WHITE, Color4F::WHITE, {255, 255, 255}, {1, 1, 1}},
        {"YELLOW", Color3B::YELLOW, Color4B::YELLOW, Color4F::YELLOW, {255, 255, 0}, {1, 1, 0}},
        {"GREEN", Color3B::GREEN, Color4B::GREEN, Color4F::GREEN, {0, 255, 0}, {0, 1, 0}},
        {"BLUE", Color3B::BLUE, Color4B::BLUE, Color4F::BLUE, {0, 0, 255}, {0, 0, 1}},
        {"RED", Color3B::RED, Color4B::RED, Color4F::RED, {255, 0, 0}, {1, 0, 0}},
        {"MAGENTA", Color3B::MAGENTA, Color4B::MAGENTA, Color4F::MAGENTA, {255, 0, 255}, {1, 0, 1}},
        {"BLACK", Color3B::BLACK, Color4B::BLACK, Color4F::BLACK, {0, 0, 0}, {0, 0, 0}},
        {"ORANGE", Color3B::ORANGE, Color4B::ORANGE, Color4F::ORANGE, {255, 127, 0}, {1, 0.5f, 0}},
        {"GRAY", Color3B::GRAY, Color4B::GRAY, Color4F::GRAY, {166, 166, 166}, {0.65f, 0.65f, 0.65f}},
    };
    // GRAY needs its own expected values per type: the byte constant is 166, while converting the
    // float constant gives 0.65 × 255 = 165.75, cut to 165.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.c3, c.want);
        EXPECT_EQ(c.c4, Color4B(c.want, 255));
        EXPECT_EQ(c.cf, Color4F(c.wantF[0], c.wantF[1], c.wantF[2], 1.0f));
    }
}

TEST(Color, FloatToByteTruncates)
{
    struct Case {
        float in;
        uint8_t out;
    } cases[] = {
        {0.999f, 254},
        {1.0f, 255},
        {0.5f, 127},
        {0.0f, 0},
        {0.65f, 165},
        // Out-of-range input is held to the byte's range instead of wrapping.
        {1.5f, 255},
        {-0.2f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 255},
    };
    // For 0.999 the product is 254.745, so 254 is expected where rounding would give 255.
    for (const auto& c : cases) {
        EXPECT_EQ(Color4B(Color4F(c.in, c.in, c.in, c.in)), Color4B(c.out, c.out, c.out, c.out)) << c.in;
        EXPECT_EQ(Color3B(Color4F(c.in, 0, 0, 1)), Color3B(c.out, 0, 0)) << c.in;
    }
}

TEST(Color, ByteToFloatAndDroppedAlpha)
{
    const Color4F f(Color3B(255, 51, 0), 0.25f);
    EXPECT_EQ(f, Color4F(1.0f, 51 / 255.0f, 0.0f, 0.25f));
    // Alpha is scaled like the colour channels: 51 / 255 = 0.2.
    EXPECT_EQ(Color4F(Color4B(0, 255, 0, 51)).a, 51 / 255.0f);
    EXPECT_EQ(Color3B(Color4B(1, 2, 3, 4)), Color3B(1, 2, 3));
    EXPECT_EQ(Color4B(Color3B(1, 2, 3), 9), Color4B(1, 2, 3, 9));
    EXPECT_NE(Color4B(1, 2, 3, 4), Color4B(1, 2, 3, 5));
}

TEST(Color, MixedComparisonsDifferByDirection)
{
    const Color4F half(0.5f, 0.5f, 0.5f, 1.0f);
    const Color4B b127(127, 127, 127, 255);
    EXPECT_TRUE(b127 == half);  // 0.5 × 255 truncates to 127
    EXPECT_FALSE(half == b127); // 127 / 255 is not 0.5
    // Both sides hold 127 / 255 from the same conversion, so exact equality is fair here.
    EXPECT_TRUE(Color4F(b127) == b127);
    EXPECT_TRUE(b127 != Color4F(1, 1, 1, 1));
}

TEST(BlendFunc, NamedPairs)
{
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(BlendFunc::DISABLE, (BlendFunc{1, 0}));
    EXPECT_EQ(BlendFunc::ALPHA_PREMULTIPLIED, (BlendFunc{1, 0x303}));
    EXPECT_EQ(BlendFunc::ALPHA_NON_PREMULTIPLIED, (BlendFunc{0x302, 0x303}));
    EXPECT_EQ(BlendFunc::ADDITIVE, (BlendFunc{0x302, 1}));
    EXPECT_NE(BlendFunc::ADDITIVE, BlendFunc::DISABLE);
}
