#include "platform/pvrtc.h"

#include <algorithm>
#include <vector>

namespace fw {

namespace {
// One 64-bit word, unpacked: the two end-point colours widened to 5-bit
// R, G, B and 4-bit A, the modulation mode and the modulation bits.
struct Word {
    int a[4];
    int b[4];
    bool mode;
    uint32_t modulation;
};

uint32_t readPvrtcLE32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

int widen4to5(int v)
{
    return (v << 1) | (v >> 3);
}
int widen3to5(int v)
{
    return (v << 2) | (v >> 1);
}

// Colour B: 15 bits at 16..30 with its opacity flag at 31.
void unpackB(uint32_t c, int out[4])
{
    if (c & 0x80000000u) {
        out[0] = (c >> 26) & 0x1F;
        out[1] = (c >> 21) & 0x1F;
        out[2] = (c >> 16) & 0x1F;
        out[3] = 0xF;
    } else {
        out[0] = widen4to5((c >> 24) & 0xF);
        out[1] = widen4to5((c >> 20) & 0xF);
        out[2] = widen4to5((c >> 16) & 0xF);
        out[3] = ((c >> 28) & 0x7) << 1;
    }
}

// Colour A: 14 bits at 1..14 (blue one bit shorter) with its opacity flag at 15.
void unpackA(uint32_t c, int out[4])
{
    if (c & 0x8000u) {
        out[0] = (c >> 10) & 0x1F;
        out[1] = (c >> 5) & 0x1F;
        out[2] = widen4to5((c >> 1) & 0xF);
        out[3] = 0xF;
    } else {
        out[0] = widen4to5((c >> 8) & 0xF);
        out[1] = widen4to5((c >> 4) & 0xF);
        out[2] = widen3to5((c >> 1) & 0x7);
        out[3] = ((c >> 12) & 0x7) << 1;
    }
}

// Words are stored in Morton order: block y in the lowest bit, x above it,
// and the high bits of the longer side on top.
uint32_t twiddle(uint32_t x, uint32_t y, uint32_t blocksWide, uint32_t blocksHigh)
{
    uint32_t minSide = std::min(blocksWide, blocksHigh);
    uint32_t result = 0;
    int shift = 0;
    for (uint32_t bit = 1; bit < minSide; bit <<= 1, ++shift) {
        if (y & bit) {
            result |= 1u << (2 * shift);
        }
        if (x & bit) {
            result |= 1u << (2 * shift + 1);
        }
    }
    uint32_t rest = (blocksWide > blocksHigh ? x : y) >> shift;
    return result | (rest << (2 * shift));
}

int floorDiv(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
int wrap(int a, int n)
{
    return ((a % n) + n) % n;
}

// The 4-bit-mode weights (in eighths) of the 2-bit modulation values.
const int kStandardWeights[4] = {0, 3, 5, 8};

class Decoder {
public:
    Decoder(const uint8_t* data, int width, int height, bool twoBit) : _twoBit(twoBit), _blockW(twoBit ? 8 : 4)
    {
        _blocksWide = std::max(width / _blockW, 2);
        _blocksHigh = std::max(height / 4, 2);
        const uint32_t count = static_cast<uint32_t>(_blocksWide) * static_cast<uint32_t>(_blocksHigh);
        _words.resize(count);
        for (int by = 0; by < _blocksHigh; ++by) {
            for (int bx = 0; bx < _blocksWide; ++bx) {
                uint32_t index = twiddle(bx, by, _blocksWide, _blocksHigh);
                Word& w = _words[by * _blocksWide + bx];
                if (index >= count) {
                    // Only reachable for sides that are not powers of two.
                    w = Word{};
                    continue;
                }
                const uint8_t* p = data + static_cast<size_t>(index) * 8;
                w.modulation = readPvrtcLE32(p);
                uint32_t colour = readPvrtcLE32(p + 4);
                w.mode = (colour & 1) != 0;
                unpackA(colour, w.a);
                unpackB(colour, w.b);
            }
        }
    }

    void pixel(int px, int py, uint8_t* out) const
    {
        // End points: bilinear between the four nearest block centres.
        const int gx = px - _blockW / 2;
        const int gy = py - 2;
        const int bx0 = floorDiv(gx, _blockW);
        const int by0 = floorDiv(gy, 4);
        const int fx = gx - bx0 * _blockW;
        const int fy = gy - by0 * 4;
        const Word& w00 = word(bx0, by0);
        const Word& w10 = word(bx0 + 1, by0);
        const Word& w01 = word(bx0, by0 + 1);
        const Word& w11 = word(bx0 + 1, by0 + 1);
        const int k00 = (_blockW - fx) * (4 - fy);
        const int k10 = fx * (4 - fy);
        const int k01 = (_blockW - fx) * fy;
        const int k11 = fx * fy;
        const int total = _blockW * 4;

        int a[4];
        int b[4];
        for (int c = 0; c < 4; ++c) {
            const int max = c == 3 ? 15 : 31;
            const int va = w00.a[c] * k00 + w10.a[c] * k10 + w01.a[c] * k01 + w11.a[c] * k11;
            const int vb = w00.b[c] * k00 + w10.b[c] * k10 + w01.b[c] * k01 + w11.b[c] * k11;
            a[c] = (va * 255 + max * total / 2) / (max * total);
            b[c] = (vb * 255 + max * total / 2) / (max * total);
        }

        bool punchThrough = false;
        const int weight = modulation(px, py, &punchThrough); // in 32nds
        for (int c = 0; c < 4; ++c) {
            out[c] = static_cast<uint8_t>((a[c] * (32 - weight) + b[c] * weight + 16) / 32);
        }
        if (punchThrough) {
            out[3] = 0;
        }
    }

private:
    const Word& word(int bx, int by) const
    {
        return _words[wrap(by, _blocksHigh) * _blocksWide + wrap(bx, _blocksWide)];
    }

    // The weight of colour B at a pixel, in 32nds.
    int modulation(int px, int py, bool* punchThrough) const
    {
        const Word& w = word(floorDiv(px, _blockW), floorDiv(py, 4));
        const int lx = wrap(px, _blockW);
        const int ly = wrap(py, 4);
        if (!_twoBit) {
            const int value = (w.modulation >> (2 * (ly * 4 + lx))) & 3;
            if (!w.mode) {
                return kStandardWeights[value] * 4;
            }
            // Punch-through mode: halfway twice, the second one transparent.
            *punchThrough = value == 2;
            return value == 0 ? 0 : (value == 3 ? 32 : 16);
        }
        if (!w.mode) {
            return ((w.modulation >> (ly * 8 + lx)) & 1) ? 32 : 0;
        }
        if (((lx ^ ly) & 1) == 0) {
            return storedWeight(w, lx, ly) * 4;
        }
        // Pixels off the checkerboard average their stored neighbours: all
        // four, or only the horizontal or only the vertical pair, as the
        // block's two flag bits say.
        const int left = neighbourWeight(px - 1, py);
        const int right = neighbourWeight(px + 1, py);
        const int up = neighbourWeight(px, py - 1);
        const int down = neighbourWeight(px, py + 1);
        if ((w.modulation & 1) == 0) {
            return left + right + up + down;
        }
        if (((w.modulation >> 20) & 1) == 0) {
            return (left + right) * 2;
        }
        return (up + down) * 2;
    }

    // A stored 2-bit value of a 2-bit-mode word. The values at (0,0) and
    // (4,2) give their low bit to the flags and repeat their high bit.
    static int storedWeight(const Word& w, int lx, int ly)
    {
        const int index = (ly * 8 + lx) / 2;
        int value = (w.modulation >> (2 * index)) & 3;
        if (index == 0 || index == 10) {
            value = (value & 2) ? 3 : 0;
        }
        return kStandardWeights[value];
    }

    // A neighbour's weight in eighths, as its own word decodes it.
    int neighbourWeight(int px, int py) const
    {
        const Word& w = word(floorDiv(px, _blockW), floorDiv(py, 4));
        const int lx = wrap(px, _blockW);
        const int ly = wrap(py, 4);
        if (!w.mode) {
            return ((w.modulation >> (ly * 8 + lx)) & 1) ? 8 : 0;
        }
        return storedWeight(w, lx, ly);
    }

    bool _twoBit;
    int _blockW;
    int _blocksWide = 0;
    int _blocksHigh = 0;
    std::vector<Word> _words;
};
} // namespace

int64_t pvrtcLevelSize(int width, int height, bool twoBitMode)
{
    const int64_t blocksWide = std::max(width / (twoBitMode ? 8 : 4), 2);
    const int64_t blocksHigh = std::max(height / 4, 2);
    return blocksWide * blocksHigh * 8;
}

void pvrtcDecompress(const uint8_t* data, int width, int height, uint8_t* output, bool twoBitMode)
{
    if (width <= 0 || height <= 0) {
        return;
    }
    Decoder decoder(data, width, height, twoBitMode);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            decoder.pixel(x, y, output + (static_cast<size_t>(y) * width + x) * 4);
        }
    }
}

} // namespace fw
