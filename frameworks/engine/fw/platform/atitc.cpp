#include "platform/atitc.h"

#include "platform/BlockDecode.h"

namespace fw {

using namespace blockdecode;

namespace {
// The family's kinds and the alpha block each leads with.
constexpr BlockKind<ATITCDecodeFlag> kAtitcKinds[] = {
    {ATITCDecodeFlag::ATC_RGB, AlphaBlock::NONE},
    {ATITCDecodeFlag::ATC_EXPLICIT_ALPHA, AlphaBlock::EXPLICIT},
    {ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA, AlphaBlock::INTERPOLATED},
};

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

// An ATC colour block's four colours.
void atitcPalette(uint16_t c0, uint16_t c1, ATITCDecodeFlag, uint32_t paletteAlpha, uint32_t palette[4])
{
    uint32_t w0 = widenColor0(c0);
    uint32_t w1 = widenColor1(c1);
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
}
} // namespace

void atitc_decode(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                  ATITCDecodeFlag decodeFlag)
{
    decodeLevel(encodeData, decodeData, pixelsWidth, pixelsHeight, kAtitcKinds, decodeFlag, atitcPalette);
}

} // namespace fw
