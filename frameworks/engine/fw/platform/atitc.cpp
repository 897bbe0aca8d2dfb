#include "platform/atitc.h"

#include "platform/BlockDecode.h"

namespace fw {

using namespace blockdecode;

namespace {
uint32_t widenG6(uint32_t g6)
{
    return (g6 << 2) | (g6 >> 4);
}

// Colour 0 is RGB555 under the mode bit; its green is read as the six bits
// 4 to 9, so the low bit overlaps the first field.
uint32_t widenColor0(uint16_t c)
{
    uint32_t r = (c & 0x1F) << 3;
    uint32_t g = widenG6((c >> 4) & 0x3F);
    uint32_t b = ((c >> 10) & 0x1F) << 3;
    return r | (g << 8) | (b << 16);
}

uint32_t widenColor1(uint16_t c)
{
    uint32_t r = (c & 0x1F) << 3;
    uint32_t g = widenG6((c >> 5) & 0x3F);
    uint32_t b = ((c >> 11) & 0x1F) << 3;
    return r | (g << 8) | (b << 16);
}

void decodeAtitcBlock(const uint8_t* block, uint8_t* out, int rowStride, ATITCDecodeFlag flag)
{
    uint32_t alpha[16] = {};
    if (flag == ATITCDecodeFlag::ATC_EXPLICIT_ALPHA) {
        explicitAlpha(block, alpha);
        block += 8;
    } else if (flag == ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA) {
        interpolatedAlpha(block, alpha);
        block += 8;
    }

    uint16_t c0 = readLE16(block);
    uint16_t c1 = readLE16(block + 2);
    uint32_t indices = readLE32(block + 4);
    uint32_t paletteAlpha = flag == ATITCDecodeFlag::ATC_RGB ? 0xFF000000u : 0u;
    uint32_t w0 = widenColor0(c0);
    uint32_t w1 = widenColor1(c1);

    uint32_t palette[4];
    if (c0 & 0x8000) {
        // Mode bit set: transparent black, colour 0 minus a quarter of
        // colour 1, then the two colours.
        uint32_t rb = ((w0 & 0x00FF00FF) - ((w1 & 0x00FF00FF) >> 2)) & 0x00FF00FF;
        uint32_t g = ((w0 & 0x0000FF00) - ((w1 & 0x0000FF00) >> 2)) & 0x0000FF00;
        palette[0] = 0;
        palette[1] = rb | g | paletteAlpha;
        palette[2] = w0 | paletteAlpha;
        palette[3] = w1 | paletteAlpha;
    } else {
        palette[0] = w0 | paletteAlpha;
        palette[1] = twoThirds(w0, w1) | paletteAlpha;
        palette[2] = twoThirds(w1, w0) | paletteAlpha;
        palette[3] = w1 | paletteAlpha;
    }
    writeBlock(out, rowStride, palette, indices, alpha);
}
} // namespace

void atitc_decode(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                  ATITCDecodeFlag decodeFlag)
{
    if (decodeFlag != ATITCDecodeFlag::ATC_RGB && decodeFlag != ATITCDecodeFlag::ATC_EXPLICIT_ALPHA &&
        decodeFlag != ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA) {
        return;
    }
    const int blockSize = decodeFlag == ATITCDecodeFlag::ATC_RGB ? 8 : 16;
    blockdecode::forEachBlock(
        encodeData, decodeData, pixelsWidth, pixelsHeight, blockSize,
        [&](const uint8_t* block, uint8_t* out) { decodeAtitcBlock(block, out, pixelsWidth, decodeFlag); });
}

} // namespace fw
