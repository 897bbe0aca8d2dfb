// Pieces shared by the S3TC and ATC block decoders: the alpha blocks, the
// write of one decoded 4×4 block and the walk over a level's blocks. Internal to the platform module.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fw {
namespace blockdecode {

inline uint16_t readLE16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t readLE32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline uint64_t readLE64(const uint8_t* p)
{
    return static_cast<uint64_t>(readLE32(p)) | (static_cast<uint64_t>(readLE32(p + 4)) << 32);
}

// Fills alpha[16] (row by row) from an explicit 4-bit alpha block.
inline void explicitAlpha(const uint8_t* block, uint32_t alpha[16])
{
    uint64_t bits = readLE64(block);
    for (int i = 0; i < 16; ++i) {
        alpha[i] = static_cast<uint32_t>((bits >> (4 * i)) & 0xF) * 17;
    }
}

// Fills alpha[16] from an interpolated alpha block: two end points and a 3-bit
// index per pixel into the eight values they span.
inline void interpolatedAlpha(const uint8_t* block, uint32_t alpha[16])
{
    uint32_t a[8];
    a[0] = block[0];
    a[1] = block[1];
    if (a[0] >= a[1]) {
        for (int i = 1; i <= 6; ++i) {
            a[i + 1] = ((7 - i) * a[0] + i * a[1]) / 7;
        }
    } else {
        for (int i = 1; i <= 4; ++i) {
            a[i + 1] = ((5 - i) * a[0] + i * a[1]) / 5;
        }
        a[6] = 0;
        a[7] = 255;
    }
    uint64_t bits = readLE64(block) >> 16;
    for (int i = 0; i < 16; ++i) {
        alpha[i] = a[(bits >> (3 * i)) & 0x7];
    }
}

// Writes the first columns × rows pixels of one 4×4 block (a block on the
// right or bottom edge of a level whose sides are not multiples of 4 is cut
// there): pixel i takes palette[index i] plus its alpha in the top byte,
// stored as R, G, B, A bytes.
inline void writeBlock(uint8_t* out, int rowStride, const uint32_t palette[4], uint32_t indices,
                       const uint32_t alpha[16], int columns, int rows)
{
    for (int y = 0; y < rows; ++y) {
        uint8_t* row = out + static_cast<long>(y) * rowStride * 4;
        for (int x = 0; x < columns; ++x) {
            int i = y * 4 + x;
            uint32_t word = palette[(indices >> (2 * i)) & 0x3] + (alpha[i] << 24);
            row[x * 4 + 0] = static_cast<uint8_t>(word);
            row[x * 4 + 1] = static_cast<uint8_t>(word >> 8);
            row[x * 4 + 2] = static_cast<uint8_t>(word >> 16);
            row[x * 4 + 3] = static_cast<uint8_t>(word >> 24);
        }
    }
}

// (2 × a + b) / 3 on a packed R_B word and a _G_ word, with × 21 >> 6
// standing for the division, as the hardware decoders do.
inline uint32_t twoThirds(uint32_t a, uint32_t b)
{
    uint32_t rb = (((a & 0x00FF00FF) * 2 + (b & 0x00FF00FF)) * 21 >> 6) & 0x00FF00FF;
    uint32_t g = (((a & 0x0000FF00) * 2 + (b & 0x0000FF00)) * 21 >> 6) & 0x0000FF00;
    return rb | g;
}

// Calls decode(block, out, columns, rows) for every block of a level, in
// rows of (width + 3) / 4 blocks; columns and rows are how much of the block's
// 4×4 area lies inside the level (less than 4 on the right and bottom edges of
// a level whose sides are not multiples of 4).
template <class DecodeBlock>
void forEachBlock(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight, int blockSize,
                  DecodeBlock decode)
{
    if (pixelsWidth <= 0 || pixelsHeight <= 0) {
        return;
    }
    const int blocksPerRow = (pixelsWidth + 3) / 4;
    const int blockRows = (pixelsHeight + 3) / 4;
    for (int by = 0; by < blockRows; ++by) {
        const int rows = pixelsHeight - by * 4 < 4 ? pixelsHeight - by * 4 : 4;
        for (int bx = 0; bx < blocksPerRow; ++bx) {
            const int columns = pixelsWidth - bx * 4 < 4 ? pixelsWidth - bx * 4 : 4;
            const uint8_t* block = encodeData + (static_cast<long>(by) * blocksPerRow + bx) * blockSize;
            uint8_t* out = decodeData + (static_cast<long>(by) * 4 * pixelsWidth + bx * 4) * 4;
            decode(block, out, columns, rows);
        }
    }
}

// The alpha block a kind of block leads with, if any.
enum class AlphaBlock {
    NONE,
    EXPLICIT,
    INTERPOLATED,
};

// One kind of a family's blocks, by the flag that names it.
template <class Flag>
struct BlockKind {
    Flag flag;
    AlphaBlock alpha;
};

// Decodes a level of the family whose kinds are listed. Each block is the
// kind's 8-byte alpha block, if it has one, and an 8-byte colour block: two
// 16-bit colours and 2-bit palette indices. makePalette(colour 0, colour 1,
// flag, paletteAlpha, palette) fills the four colours, paletteAlpha being
// opaque for a kind without alpha block and 0 otherwise. A flag the family
// does not list writes nothing.
template <class Flag, size_t N, class MakePalette>
void decodeLevel(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                 const BlockKind<Flag> (&kinds)[N], Flag flag, MakePalette makePalette)
{
    const BlockKind<Flag>* kind = nullptr;
    for (const BlockKind<Flag>& candidate : kinds) {
        if (candidate.flag == flag) {
            kind = &candidate;
        }
    }
    if (kind == nullptr) {
        return;
    }
    const AlphaBlock alphaBlock = kind->alpha;
    const int blockSize = alphaBlock == AlphaBlock::NONE ? 8 : 16;
    const uint32_t paletteAlpha = alphaBlock == AlphaBlock::NONE ? 0xFF000000u : 0u;
    forEachBlock(encodeData, decodeData, pixelsWidth, pixelsHeight, blockSize,
                 [&](const uint8_t* block, uint8_t* out, int columns, int rows) {
                     uint32_t alpha[16] = {};
                     if (alphaBlock == AlphaBlock::EXPLICIT) {
                         explicitAlpha(block, alpha);
                         block += 8;
                     } else if (alphaBlock == AlphaBlock::INTERPOLATED) {
                         interpolatedAlpha(block, alpha);
                         block += 8;
                     }
                     uint32_t palette[4];
                     makePalette(readLE16(block), readLE16(block + 2), flag, paletteAlpha, palette);
                     writeBlock(out, pixelsWidth, palette, readLE32(block + 4), alpha, columns, rows);
                 });
}

} // namespace blockdecode
} // namespace fw
