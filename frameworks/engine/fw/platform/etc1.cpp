/*
 * Decodes ETC1 textures in software and reads the big-endian PKM header that can precede them. The
 * header functions look only at the header, while decodeEtc1Image expects its input to start at
 * the first block. It walks the blocks left to right and top to bottom, has decodeEtc1Block expand
 * each into a 4×4 tile, and copies the part inside the image as RGB888 or RGB565.
 */
#include "platform/etc1.h"

#include <algorithm>
#include <cstring>

namespace fw {

namespace {
const uint8_t kMagic[6] = {'P', 'K', 'M', ' ', '1', '0'};

unsigned int readBE16(const uint8_t* p)
{
    return (static_cast<unsigned int>(p[0]) << 8) | p[1];
}

// The intensity modifiers of the eight table codewords, ordered by the
// pixel index value (high bit << 1 | low bit).
const int kModifiers[8][4] = {
    {2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},     {13, 42, -13, -42},
    {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183},
};

int clampByte(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}
int widen4(int v)
{
    return v * 17;
}
int widen5(int v)
{
    // The top three bits refill the low ones, so 31 becomes 248 | 7 = 255 and full intensity is
    // reached.
    return (v << 3) | (v >> 2);
}

// Decodes one 8-byte block into 4×4 R,G,B triples, row by row.
void decodeEtc1Block(const uint8_t* block, uint8_t tile[16][3])
{
    int base[2][3];
    // Differential mode: the second base colour is a signed offset from the first, at five bits a
    // channel. Otherwise both are independent four-bit colours.
    if (block[3] & 2) {
        for (int c = 0; c < 3; ++c) {
            int v = block[c] >> 3;
            int delta = block[c] & 7;
            // Three-bit two's complement: 4 to 7 mean -4 to -1, so 6 becomes -2.
            if (delta >= 4) {
                delta -= 8;
            }
            base[0][c] = widen5(v);
            base[1][c] = widen5((v + delta) & 0x1F);
        }
    } else {
        for (int c = 0; c < 3; ++c) {
            base[0][c] = widen4(block[c] >> 4);
            base[1][c] = widen4(block[c] & 0xF);
        }
    }
    const int table[2] = {(block[3] >> 5) & 7, (block[3] >> 2) & 7};
    const bool flip = (block[3] & 1) != 0;
    const uint32_t bits = (static_cast<uint32_t>(block[4]) << 24) | (static_cast<uint32_t>(block[5]) << 16) |
                          (static_cast<uint32_t>(block[6]) << 8) | block[7];

    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Pixels are numbered down the columns: x = 2, y = 1 takes its low index bit from bit
            // 9 and its high one from bit 25.
            int bit = x * 4 + y;
            int index = (((bits >> (bit + 16)) & 1) << 1) | ((bits >> bit) & 1);
            // With flip the halves lie one above the other, without it side by side.
            int sub = flip ? (y >= 2) : (x >= 2);
            int modifier = kModifiers[table[sub]][index];
            for (int c = 0; c < 3; ++c) {
                tile[y * 4 + x][c] = static_cast<uint8_t>(clampByte(base[sub][c] + modifier));
            }
        }
    }
}
} // namespace

// The caller must supply at least 16 bytes.
bool isValidPkmHeader(const uint8_t* header)
{
    if (std::memcmp(header, kMagic, sizeof(kMagic)) != 0) {
        return false;
    }
    unsigned int format = readBE16(header + 6);
    unsigned int encodedWidth = readBE16(header + 8);
    unsigned int encodedHeight = readBE16(header + 10);
    unsigned int width = readBE16(header + 12);
    unsigned int height = readBE16(header + 14);
    // Padding to whole blocks adds at most 3 pixels: width 30 passes with 32, not with 36. The >=
    // tests come first because the unsigned subtraction would wrap.
    return format == 0 && encodedWidth >= width && encodedWidth - width < 4 && encodedHeight >= height &&
           encodedHeight - height < 4;
}

unsigned int pkmWidth(const uint8_t* header)
{
    return readBE16(header + 12);
}

unsigned int pkmHeight(const uint8_t* header)
{
    return readBE16(header + 14);
}

// The input needs 8 bytes per block, partial ones included: 5×5 pixels take 4 blocks, 32 bytes.
// The stride is in bytes.
int decodeEtc1Image(const uint8_t* in, uint8_t* out, unsigned int width, unsigned int height, unsigned int pixelSize,
                    unsigned int stride)
{
    if (pixelSize != 2 && pixelSize != 3) {
        return -1;
    }
    const unsigned int encodedWidth = (width + 3) & ~3u;
    const unsigned int encodedHeight = (height + 3) & ~3u;
    uint8_t tile[16][3];
    for (unsigned int y = 0; y < encodedHeight; y += 4) {
        // Rows past the picture are decoded but not written: height 6 leaves 2 at y = 4.
        const unsigned int rows = std::min(4u, height - y);
        for (unsigned int x = 0; x < encodedWidth; x += 4) {
            decodeEtc1Block(in, tile);
            in += 8;
            const unsigned int cols = std::min(4u, width - x);
            for (unsigned int ty = 0; ty < rows; ++ty) {
                uint8_t* q = out + static_cast<size_t>(y + ty) * stride + static_cast<size_t>(x) * pixelSize;
                for (unsigned int tx = 0; tx < cols; ++tx) {
                    const uint8_t* p = tile[ty * 4 + tx];
                    if (pixelSize == 3) {
                        q[0] = p[0];
                        q[1] = p[1];
                        q[2] = p[2];
                        q += 3;
                    } else {
                        // Stored low byte first on any host: pure red, 0xF800, becomes 00 F8.
                        uint16_t v = static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
                        q[0] = static_cast<uint8_t>(v);
                        q[1] = static_cast<uint8_t>(v >> 8);
                        q += 2;
                    }
                }
            }
        }
    }
    return 0;
}

} // namespace fw
