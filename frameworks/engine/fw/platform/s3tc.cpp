#include "platform/s3tc.h"

#include "platform/BlockDecode.h"

namespace fw {

using namespace blockdecode;

namespace {
// The family's kinds and the alpha block each leads with.
constexpr BlockKind<S3TCDecodeFlag> kS3tcKinds[] = {
    {S3TCDecodeFlag::DXT1, AlphaBlock::NONE},
    {S3TCDecodeFlag::DXT3, AlphaBlock::EXPLICIT},
    {S3TCDecodeFlag::DXT5, AlphaBlock::INTERPOLATED},
};

// RGB565 widened to R in byte 0, G in byte 1, B in byte 2.
uint32_t widen565(uint16_t c)
{
    uint32_t r = (c >> 11) & 0x1F;
    uint32_t g = (c >> 5) & 0x3F;
    uint32_t b = c & 0x1F;
    return (r << 3) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) << 16);
}

// An S3TC colour block's four colours; in DXT1 the colours carry the
// (opaque) alpha, DXT3 and DXT5 add theirs per pixel.
void s3tcPalette(uint16_t c0, uint16_t c1, S3TCDecodeFlag flag, uint32_t paletteAlpha, uint32_t palette[4])
{
    palette[0] = widen565(c0) | paletteAlpha;
    palette[1] = widen565(c1) | paletteAlpha;
    if (flag == S3TCDecodeFlag::DXT1 && c0 <= c1) {
        // Three-colour mode: a midpoint and transparent black.
        uint32_t w0 = widen565(c0);
        uint32_t w1 = widen565(c1);
        uint32_t rb = (((w0 & 0x00FF00FF) + (w1 & 0x00FF00FF)) >> 1) & 0x00FF00FF;
        uint32_t g = (((w0 & 0x0000FF00) + (w1 & 0x0000FF00)) >> 1) & 0x0000FF00;
        palette[2] = rb | g | paletteAlpha;
        palette[3] = 0;
    } else {
        palette[2] = twoThirds(palette[0], palette[1]) | paletteAlpha;
        palette[3] = twoThirds(palette[1], palette[0]) | paletteAlpha;
    }
}
} // namespace

void s3tc_decode(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                 S3TCDecodeFlag decodeFlag)
{
    decodeLevel(encodeData, decodeData, pixelsWidth, pixelsHeight, kS3tcKinds, decodeFlag, s3tcPalette);
}

} // namespace fw
