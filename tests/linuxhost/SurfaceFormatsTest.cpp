/*
 * Checks how context attributes and colour names turn into surface formats, without needing a GL
 * context. Attributes are matched against known combinations, and the colour or depth half that
 * finds no match keeps its previous value. A colour name by itself has no previous value to keep,
 * so names other than the RGB565 one give the RGBA8 format.
 */
#include <gtest/gtest.h>

#include "platform/linux-host/SurfaceFormats.h"

using namespace fw::host;

namespace {

struct AttrsCase {
    ContextAttrs attrs;
    const char* expectedColor;
    unsigned expectedDepth;
};

TEST(SurfaceFormats, ConvertAttrsMapsKnownCombinationsAndKeepsTheRest)
{
    // The previous formats are deliberately unlike any result, so a kept half shows.
    SurfaceFormats previous;
    previous.pixelFormat = "previous colour";
    previous.depthFormat = 0x1234;

    // Colour and depth are decided apart. 5/6/5/0 with depth 16 sets the new colour but keeps
    // 0x1234, and 8/8/8/0 with 24/8 does the reverse. Zero depth and stencil bits are a known pair
    // that sets 0, whereas 24 without stencil is not known.
    const AttrsCase cases[] = {
        {{8, 8, 8, 8, 24, 8}, kColorFormatRGBA8, kGLDepth24Stencil8},
        {{5, 6, 5, 0, 0, 0}, kColorFormatRGB565, 0},
        {{5, 6, 5, 0, 16, 0}, kColorFormatRGB565, 0x1234}, // 16-bit depth is no named combination
        {{8, 8, 8, 0, 24, 8}, "previous colour", kGLDepth24Stencil8},
        {{8, 8, 8, 8, 24, 0}, kColorFormatRGBA8, 0x1234},
        {{8, 8, 8, 8, 0, 8}, kColorFormatRGBA8, 0x1234},
        {{4, 4, 4, 4, 8, 8}, "previous colour", 0x1234},
    };
    for (const AttrsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attrs.redBits << "/" << c.attrs.greenBits << "/" << c.attrs.blueBits << "/"
                                        << c.attrs.alphaBits << " depth " << c.attrs.depthBits << " stencil "
                                        << c.attrs.stencilBits);
        SurfaceFormats got = convertAttrs(c.attrs, previous);
        EXPECT_EQ(got.pixelFormat, c.expectedColor);
        EXPECT_EQ(got.depthFormat, c.expectedDepth);
    }
}

TEST(SurfaceFormats, StartsAsRGB565WithSixteenBitDepth)
{
    SurfaceFormats start;
    EXPECT_EQ(start.pixelFormat, kColorFormatRGB565);
    EXPECT_EQ(start.depthFormat, 0x81A5u);
}

TEST(SurfaceFormats, ConvertPixelFormatGivesRGB565OnlyForItsOwnName)
{
    // The literal pins the spelling of the name, which comparing against the constant alone would
    // not do.
    EXPECT_EQ(convertPixelFormat("EAGLColorFormat565"), 0x8D62u);
    EXPECT_EQ(convertPixelFormat(kColorFormatRGBA8), 0x8058u);
    EXPECT_EQ(convertPixelFormat("anything else"), 0x8058u);
    EXPECT_EQ(convertPixelFormat(""), 0x8058u);
}

} // namespace
