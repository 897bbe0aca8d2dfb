// The software block decoders: S3TC, ATC, ETC1 and PVRTC.
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "ImageFixtures.h"
#include "platform/atitc.h"
#include "platform/etc1.h"
#include "platform/pvrtc.h"
#include "platform/s3tc.h"

namespace fw::test {
namespace {

using Rgba = std::array<int, 4>;

// Channels widen to int, so expected values can be computed as plain ints and a failure prints
// numbers rather than characters. Rows are taken as packed at width * 4 bytes, so width must be
// the one given to the decoder.
Rgba pixelAt(const Bytes& out, int width, int x, int y)
{
    const uint8_t* p = &out[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// (2a + b) / 3 the way the decoders must compute it.
int twoThirds(int a, int b)
{
    // 21/64 stands in for 1/3 and lies a little below it, so results fall short of the exact ones:
    // twoThirds(248, 0) is 496 * 21 >> 6 = 162, not 165, and twoThirds(255, 255) is 251. A
    // division by 3 here would break the palette expectations.
    return (2 * a + b) * 21 >> 6;
}

// A colour block: two RGB565 colours and one 2-bit index per pixel.
Bytes colourBlock(uint16_t c0, uint16_t c1, const std::array<int, 16>& indices)
{
    Bytes b(8, 0);
    putLE16(b, 0, c0);
    putLE16(b, 2, c1);
    // Pixel 0 takes the lowest two bits and pixel 15 the highest, row by row. A row of 0, 1, 2, 3
    // packs to the byte 0xE4. An index above 3 would spill into the next pixel's bits.
    uint32_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        bits |= uint32_t(indices[i]) << (2 * i);
    }
    putLE32(b, 4, bits);
    return b;
}

// An interpolated alpha block: two end points and a 3-bit index per pixel.
Bytes alphaBlock(uint8_t a0, uint8_t a1, const std::array<int, 16>& indices)
{
    Bytes b(8, 0);
    b[0] = a0;
    b[1] = a1;
    // Sixteen 3-bit indices need 48 bits, so a 32-bit word would lose the last ones. Indices may
    // straddle bytes: pixel 5 uses bits 15 to 17, the top bit of one byte and the low two of the
    // next.
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        bits |= uint64_t(indices[i]) << (3 * i);
    }
    // The index bits go out lowest byte first and fill the six bytes after the two end points.
    for (int i = 0; i < 6; ++i) {
        b[2 + i] = uint8_t(bits >> (8 * i));
    }
    return b;
}

// Every row runs through the four palette entries, so with this ramp a pixel's x is also its
// index, whichever row is sampled.
const std::array<int, 16> kIndexRamp = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};

// ------------------------------------------------------------- S3TC

TEST(S3tcDecode, Dxt1PaletteRules)
{
    // The order of the two colours picks the mode. With c0 above c1 there are four opaque colours;
    // otherwise index 2 is the midpoint, (0 + 248) / 2 = 124, and index 3 is transparent black.
    // The equal pair checks which side of that rule equality falls on.
    struct Case {
        const char* name;
        uint16_t c0, c1;
        Rgba expected[4];
    } cases[] = {
        {"equal colours: three-colour mode, index 3 transparent black",
         0xF800,
         0xF800,
         {{248, 0, 0, 255}, {248, 0, 0, 255}, {248, 0, 0, 255}, {0, 0, 0, 0}}},
        {"c0 < c1: midpoint", 0x001F, 0xF800, {{0, 0, 248, 255}, {248, 0, 0, 255}, {124, 0, 124, 255}, {0, 0, 0, 0}}},
        {"c0 > c1: thirds by x21>>6",
         0xF800,
         0x07E0,
         {{248, 0, 0, 255},
          {0, 255, 0, 255},
          {twoThirds(248, 0), twoThirds(0, 255), 0, 255},
          {twoThirds(0, 248), twoThirds(255, 0), 0, 255}}},
    };
    for (const Case& c : cases) {
        Bytes out(4 * 4 * 4);
        // The temporary block lives until the end of the full expression, so its data pointer
        // stays valid for the whole call.
        s3tc_decode(colourBlock(c.c0, c.c1, kIndexRamp).data(), out.data(), 4, 4, S3TCDecodeFlag::DXT1);
        for (int i = 0; i < 4; ++i) {
            // The first and last rows read their indices from the first and last index bytes,
            // which shows that unpacking keeps in step over the whole block.
            EXPECT_EQ(pixelAt(out, 4, i, 0), c.expected[i]) << c.name << " index " << i;
            EXPECT_EQ(pixelAt(out, 4, i, 3), c.expected[i]) << c.name << " index " << i;
        }
    }
}

TEST(S3tcDecode, Dxt3TakesFourBitAlphaTimesSeventeen)
{
    // Pixel i gets the alpha nibble i, so all sixteen values occur once. The low nibble belongs to
    // the earlier pixel: the first bytes are 0x10 and 0x32.
    Bytes block(8, 0);
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        bits |= uint64_t(i) << (4 * i);
    }
    for (int i = 0; i < 8; ++i) {
        block[i] = uint8_t(bits >> (8 * i));
    }
    // The alpha half comes first and the colour half after it. Both colours are equal and every
    // index is 0, so the result is pure green and only alpha varies between pixels.
    append(block, colourBlock(0x07E0, 0x07E0, {}));
    Bytes out(64);
    s3tc_decode(block.data(), out.data(), 4, 4, S3TCDecodeFlag::DXT3);
    for (int i = 0; i < 16; ++i) {
        // Multiplying by 17 repeats the nibble in both halves of the byte, so 0 stays 0 and 15
        // becomes exactly 255.
        EXPECT_EQ(pixelAt(out, 4, i % 4, i / 4), (Rgba{0, 255, 0, i * 17})) << i;
    }
}

TEST(S3tcDecode, Dxt5AlphaTables)
{
    // The first two rows hold each of the eight indices once. The remaining pixels take index 0
    // and are not looked at.
    const std::array<int, 16> indices = {0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* name;
        uint8_t a0, a1;
        // Entries are listed by index, and the divisions truncate as the decoder's must: index 2
        // of the first case is 1210 / 7 = 172. For equal end points the five-step table would give
        // 0 and 255 at indices 6 and 7, so the 90s there pin down the seven-step choice.
        int expected[8];
    } cases[] = {
        {"a0 > a1: seven steps",
         200,
         10,
         {200, 10, (6 * 200 + 10) / 7, (5 * 200 + 20) / 7, (4 * 200 + 30) / 7, (3 * 200 + 40) / 7, (2 * 200 + 50) / 7,
          (200 + 60) / 7}},
        {"a0 == a1: seven steps too", 90, 90, {90, 90, 90, 90, 90, 90, 90, 90}},
        {"a0 < a1: five steps, 0 and 255",
         10,
         200,
         {10, 200, (40 + 200) / 5, (30 + 400) / 5, (20 + 600) / 5, (10 + 800) / 5, 0, 255}},
    };
    for (const Case& c : cases) {
        Bytes block = alphaBlock(c.a0, c.a1, indices);
        append(block, colourBlock(0xFFFF, 0xFFFF, {}));
        Bytes out(64);
        s3tc_decode(block.data(), out.data(), 4, 4, S3TCDecodeFlag::DXT5);
        for (int i = 0; i < 8; ++i) {
            // Red and blue widen by << 3 alone; green repeats its top bits.
            EXPECT_EQ(pixelAt(out, 4, i % 4, i / 4), (Rgba{248, 255, 248, c.expected[i]})) << c.name << " " << i;
        }
    }
}

// Levels whose sides are not multiples of 4 end in blocks cut at the edge:
// each gives the pixels it covers, and nothing is written past the level.
TEST(S3tcDecode, EdgeBlocksGiveThePixelsTheyCover)
{
    const uint16_t red = 0xF800, blue = 0x001F, green = 0x07E0, white = 0xFFFF;
    const Rgba redPixel{248, 0, 0, 255}, bluePixel{0, 0, 248, 255}, greenPixel{0, 255, 0, 255},
        whitePixel{248, 255, 248, 255};
    struct Case {
        int width, height;
        // A level needs its width and height each divided by 4 and rounded up, multiplied
        // together: 6x6 takes 2 * 2 = 4 blocks and 5x3 takes 2 * 1 = 2.
        std::vector<uint16_t> blocks; // colour 0 of each block, row by row
        // Pixels and the block colour they must show.
        std::vector<std::pair<std::array<int, 2>, Rgba>> expected;
    } cases[] = {
        {8, 2, {red, blue}, {{{0, 0}, redPixel}, {{3, 1}, redPixel}, {{4, 0}, bluePixel}, {{7, 1}, bluePixel}}},
        {6,
         6,
         {red, blue, green, white},
         {{{3, 3}, redPixel}, {{5, 0}, bluePixel}, {{0, 5}, greenPixel}, {{5, 5}, whitePixel}}},
        {1, 1, {green}, {{{0, 0}, greenPixel}}},
        {5, 3, {blue, red}, {{{3, 2}, bluePixel}, {{4, 0}, redPixel}, {{4, 2}, redPixel}}},
    };
    for (const Case& c : cases) {
        Bytes blocks;
        for (uint16_t colour : c.blocks) {
            // With the second colour 0 and all indices 0, a block is one flat colour. Colour 0 is
            // above colour 1 in each case, so every pixel is opaque.
            append(blocks, colourBlock(colour, 0, {}));
        }
        // Exactly the level's size: a write past it is caught.
        Bytes out(size_t(c.width) * c.height * 4, 0xCD);
        s3tc_decode(blocks.data(), out.data(), c.width, c.height, S3TCDecodeFlag::DXT1);
        for (const auto& [at, colour] : c.expected) {
            EXPECT_EQ(pixelAt(out, c.width, at[0], at[1]), colour) << c.width << "x" << c.height;
        }
        // The fill byte 0xCD is 205, so a pixel the decoder skipped fails this alpha check even
        // when it is not among the listed ones.
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                EXPECT_EQ(pixelAt(out, c.width, x, y)[3], 255) << c.width << "x" << c.height << " " << x << "," << y;
            }
        }
    }

    const Bytes block = colourBlock(red, blue, {});
    Bytes untouched(64, 0xCD);
    // For this flag value the decoder is expected to write nothing at all, so the 0xCD fill must
    // survive.
    s3tc_decode(block.data(), untouched.data(), 4, 4, static_cast<S3TCDecodeFlag>(2));
    EXPECT_EQ(untouched, Bytes(64, 0xCD));
}

// ------------------------------------------------------------- ATC

TEST(AtitcDecode, ColourWideningAndPaletteWithModeBitClear)
{
    // Colour 0's green is read from bits 4 to 9, so R's top bit shows in G.
    struct Case {
        // With the mode bit clear the palette is a ramp: index 0 is c0, 1 and 2 are the thirds
        // between, and 3 is c1. That differs from S3TC, where index 1 is already c1. In 0x0010 the
        // set bit 4 counts both as R5 = 16, giving 128, and as the lowest green bit, giving 4.
        uint16_t c0, c1;
        Rgba expected[4];
    } cases[] = {
        {0x7C00,
         0x07E0,
         {{0, 0, 248, 255},
          {0, twoThirds(0, 255), twoThirds(248, 0), 255},
          {0, twoThirds(255, 0), twoThirds(0, 248), 255},
          {0, 255, 0, 255}}},
        {0x0010,
         0xF81F,
         {{128, 4, 0, 255},
          {twoThirds(128, 248), twoThirds(4, 0), twoThirds(0, 248), 255},
          {twoThirds(248, 128), twoThirds(0, 4), twoThirds(248, 0), 255},
          {248, 0, 248, 255}}},
    };
    for (const Case& c : cases) {
        Bytes out(64);
        atitc_decode(colourBlock(c.c0, c.c1, kIndexRamp).data(), out.data(), 4, 4, ATITCDecodeFlag::ATC_RGB);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(pixelAt(out, 4, i, 1), c.expected[i]) << std::hex << c.c0 << " index " << i;
        }
    }
}

TEST(AtitcDecode, ModeBitSetGivesTransparentBlackAndPackedDifference)
{
    // c0: mode bit, B5 = 16, R5 = 2 -> (16, 0, 128); c1: R5 = 31 -> (248, 0, 0).
    // Entry 1 is c0 - c1/4 on R and B packed in one word: R wraps to 210 and
    // its borrow takes one from B (127, not 128).
    Bytes out(64);
    atitc_decode(colourBlock(0xC002, 0x001F, kIndexRamp).data(), out.data(), 4, 4, ATITCDecodeFlag::ATC_RGB);
    EXPECT_EQ(pixelAt(out, 4, 0, 0), (Rgba{0, 0, 0, 0}));
    // A quarter of 248 is 62, and 16 - 62 = -46 wraps to 210. Subtracting channel by channel with
    // a clamp would give 0 and 128 instead.
    EXPECT_EQ(pixelAt(out, 4, 1, 0), (Rgba{210, 0, 127, 255}));
    EXPECT_EQ(pixelAt(out, 4, 2, 0), (Rgba{16, 0, 128, 255}));
    EXPECT_EQ(pixelAt(out, 4, 3, 0), (Rgba{248, 0, 0, 255}));
}

TEST(AtitcDecode, AlphaModesAddTheBlockAlpha)
{
    Bytes explicitBlock(8, 0xFF); // every pixel alpha 15 × 17
    // 0x8000 sets the mode bit over a black colour 0, and all indices are 0. In ATC_RGB that entry
    // has alpha 0, so the 255 expected below can only come from the alpha half.
    append(explicitBlock, colourBlock(0x8000, 0x0000, {}));
    Bytes out(64);
    atitc_decode(explicitBlock.data(), out.data(), 4, 4, ATITCDecodeFlag::ATC_EXPLICIT_ALPHA);
    // Index 0 under the mode bit: black with the block's alpha.
    EXPECT_EQ(pixelAt(out, 4, 2, 2), (Rgba{0, 0, 0, 255}));

    // Since 10 is below 200 the five-step table applies, in which indices 6 and 7 mean alpha 0 and
    // 255. Pixels not listed take index 0.
    Bytes interpolated = alphaBlock(10, 200, {6, 7});
    // The same 16 bits read differently by position: as colour 0, bit 4 also lands in green and
    // gives 4, while as colour 1 green would be 0. Index 0 selects colour 0, hence the 4 in both
    // expected pixels.
    append(interpolated, colourBlock(0x001F, 0x001F, {}));
    atitc_decode(interpolated.data(), out.data(), 4, 4, ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA);
    EXPECT_EQ(pixelAt(out, 4, 0, 0), (Rgba{248, 4, 0, 0}));
    EXPECT_EQ(pixelAt(out, 4, 1, 0), (Rgba{248, 4, 0, 255}));
}

// ------------------------------------------------------------- ETC1

TEST(Etc1, PkmHeaderRules)
{
    // The first two arguments are the encoded size and the next two the picture's own. The encoded
    // side may exceed the real one by 0 to 3 pixels, the padding of a last block: 19 for 16
    // passes, 20 is too much and 15 too little.
    struct Case {
        Bytes header;
        bool valid;
    } cases[] = {
        {pkmHeader(16, 16, 16, 16), true},
        {pkmHeader(19, 16, 16, 16), true},
        {pkmHeader(20, 16, 16, 16), false},
        {pkmHeader(16, 19, 16, 16), true},
        {pkmHeader(16, 20, 16, 16), false},
        {pkmHeader(15, 16, 16, 16), false},
        {pkmHeader(16, 16, 16, 16, 1), false},
        {[] {
             Bytes b = pkmHeader(16, 16, 16, 16);
             // Byte 4 belongs to the "PKM 10" mark at the start of the header, so the altered
             // digit must make the whole header invalid.
             b[4] = '2';
             return b;
         }(),
         false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(isValidPkmHeader(cases[i].header.data()), cases[i].valid) << i;
    }
    const Bytes h = pkmHeader(20, 12, 17, 9);
    // The accessors give the picture's size, 17 by 9, not the padded 20 by 12.
    EXPECT_EQ(pkmWidth(h.data()), 17u);
    EXPECT_EQ(pkmHeight(h.data()), 9u);
}

// One ETC1 block: the colour bytes, the control byte and per-pixel 2-bit
// modifier indices given row by row.
Bytes etcBlock(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t control, const std::array<int, 16>& rowMajor = {})
{
    uint32_t bits = 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const int index = rowMajor[y * 4 + x];
            // ETC1 numbers its pixels down the columns, so pixel (1, 0) is bit 4, not bit 1. The
            // low bit of each index goes into the lower 16 bits and the high bit into the upper
            // 16.
            const int j = x * 4 + y;
            bits |= uint32_t(index & 1) << j;
            bits |= uint32_t(index >> 1) << (j + 16);
        }
    }
    // The index word is stored highest byte first, opposite to the S3TC and ATC colour blocks
    // built above.
    return Bytes{b0, b1, b2, control, uint8_t(bits >> 24), uint8_t(bits >> 16), uint8_t(bits >> 8), uint8_t(bits)};
}

// The stride is in bytes, unlike the pixel width that pixelAt takes, because the ETC1 tests also
// decode into rows with padding at the end.
std::array<int, 3> rgbAt(const Bytes& out, unsigned stride, int x, int y)
{
    const uint8_t* p = &out[size_t(y) * stride + size_t(x) * 3];
    return {p[0], p[1], p[2]};
}

TEST(Etc1, IndividualModeSubBlocksAndFlip)
{
    // Nibbles: R 15|0, G 0|15, B 8|8; codewords 0 (+2 for index 0).
    for (bool flip : {false, true}) {
        // A clear bit 1 in the control byte selects two separate 4-bit colours; bit 0 is the flip.
        // Nibbles widen by repetition, so 15 gives 255 and 8 gives 136. Adding 2 then yields (255,
        // 2, 138), with red clamped, and (2, 255, 138).
        const Bytes block = etcBlock(0xF0, 0x0F, 0x88, flip ? 0x01 : 0x00);
        Bytes out(4 * 4 * 3);
        ASSERT_EQ(decodeEtc1Image(block.data(), out.data(), 4, 4, 3, 12), 0);
        const std::array<int, 3> first{255, 2, 138};
        const std::array<int, 3> second{2, 255, 138};
        EXPECT_EQ(rgbAt(out, 12, 0, 0), first) << flip;
        // Unflipped halves lie side by side and flipped ones lie one above the other. The top
        // right and bottom left corners therefore swap colours, while the other two corners keep
        // theirs.
        EXPECT_EQ(rgbAt(out, 12, 3, 0), flip ? first : second) << flip;
        EXPECT_EQ(rgbAt(out, 12, 0, 3), flip ? second : first) << flip;
        EXPECT_EQ(rgbAt(out, 12, 3, 3), second) << flip;
    }
}

TEST(Etc1, DifferentialModeAndModifiers)
{
    // R: 10 with delta -1; G: 0; B: 31 with delta +3, kept to 5 bits (2).
    // Codeword 7 for the left half, 0 for the right; pixel (0,0) takes -183.
    std::array<int, 16> indices{};
    indices[0] = 3;
    indices[1] = 1;
    // 0x57 is R5 = 10 with delta -1, so the halves have 10 and 9, widened to 82 and 74. For blue,
    // 31 + 3 = 34 wraps to 2, widened to 16. Control 0xE2 holds codewords 7 and 0, the
    // differential bit and no flip.
    const Bytes block = etcBlock(0x57, 0x00, 0xFB, 0xE2, indices);
    Bytes out(48);
    ASSERT_EQ(decodeEtc1Image(block.data(), out.data(), 4, 4, 3, 12), 0);
    EXPECT_EQ(rgbAt(out, 12, 0, 0), (std::array<int, 3>{0, 0, 255 - 183}));
    // Index 1 under codeword 7 adds 183: red 82 + 183 clamps to 255, green becomes 183 and blue
    // stays at 255.
    EXPECT_EQ(rgbAt(out, 12, 1, 0), (std::array<int, 3>{255, 183, 255}));
    EXPECT_EQ(rgbAt(out, 12, 3, 3), (std::array<int, 3>{74 + 2, 2, 16 + 2}));
}

TEST(Etc1, SixBySixReadsFourBlocksAndWritesOnlyItsPixels)
{
    Bytes blocks;
    // Both nibbles of each value are equal, so the two halves of a block share one red and each
    // block is flat. That makes the corner pixels enough to tell which block was drawn where.
    const uint8_t reds[4] = {0x00, 0x55, 0xAA, 0xFF};
    for (uint8_t r : reds) {
        append(blocks, etcBlock(r, 0, 0, 0));
    }
    // The buffer is 8 by 8 pixels for a 6 by 6 picture, so writes from the unused parts of the
    // edge blocks land in filled bytes and are noticed.
    const unsigned stride = 8 * 3;
    Bytes out(stride * 8, 0xCD);
    ASSERT_EQ(decodeEtc1Image(blocks.data(), out.data(), 6, 6, 3, stride), 0);
    EXPECT_EQ(rgbAt(out, stride, 0, 0)[0], 0 + 2);
    EXPECT_EQ(rgbAt(out, stride, 5, 0)[0], 0x55 + 2);
    EXPECT_EQ(rgbAt(out, stride, 0, 5)[0], 0xAA + 2);
    EXPECT_EQ(rgbAt(out, stride, 5, 5)[0], 255);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            if (x >= 6 || y >= 6) {
                EXPECT_EQ(rgbAt(out, stride, x, y), (std::array<int, 3>{0xCD, 0xCD, 0xCD})) << x << "," << y;
            }
        }
    }
}

TEST(Etc1, PixelSizes)
{
    const Bytes block = etcBlock(0xF0, 0x0F, 0x88, 0);
    Bytes rgb565(4 * 4 * 2);
    ASSERT_EQ(decodeEtc1Image(block.data(), rgb565.data(), 4, 4, 2, 8), 0);
    // The first pixel is (255, 2, 138), which packs to 31 << 11 | 0 << 5 | 17 = 0xF811. The next
    // line reads it back low byte first.
    const uint16_t expected = uint16_t((255 >> 3) << 11 | (2 >> 2) << 5 | (138 >> 3));
    EXPECT_EQ(rgb565[0] | (rgb565[1] << 8), expected);

    Bytes untouched(64, 0xCD);
    // A pixel size of 4 must be refused before anything is written, whereas a height of 0 is a
    // success that simply has nothing to draw.
    EXPECT_EQ(decodeEtc1Image(block.data(), untouched.data(), 4, 4, 4, 16), -1);
    EXPECT_EQ(untouched, Bytes(64, 0xCD));
    EXPECT_EQ(decodeEtc1Image(block.data(), untouched.data(), 4, 0, 3, 12), 0);
    EXPECT_EQ(untouched, Bytes(64, 0xCD));
}

// ------------------------------------------------------------- PVRTC

// One PVRTC word: modulation bits, then the colour word.
Bytes pvrtcWord(uint32_t modulation, uint32_t colour)
{
    Bytes b(8);
    putLE32(b, 0, modulation);
    putLE32(b, 4, colour);
    return b;
}

// When all words are equal, blending between neighbouring words changes nothing, so a pixel
// depends only on its modulation value and the two colours.
Bytes repeatWord(const Bytes& word, int count)
{
    Bytes b;
    for (int i = 0; i < count; ++i) {
        append(b, word);
    }
    return b;
}

// Opaque colours: B = R5 G5 B5 at bits 16..30 with bit 31; A = R5 G5 B4 at 1..14 with bit 15.
constexpr uint32_t kOpaqueWhiteB = 0x80000000u | (31u << 26) | (31u << 21) | (31u << 16);
constexpr uint32_t kOpaqueBlackA = 0x00008000u;

TEST(Pvrtc, FourBitModulationWeights)
{
    // Black and white as end colours make the weight readable in the result: 255 * 3 / 8 rounds to
    // 96 and 255 * 5 / 8 to 159. With the punch-through bit set, values 1 and 2 both mean one
    // half, which gives 128, and value 2 also clears alpha.
    struct Case {
        const char* name;
        uint32_t modulation;
        bool punchThrough;
        Rgba expected;
    } cases[] = {
        {"all colour A", 0x00000000, false, {0, 0, 0, 255}},
        {"all colour B", 0xFFFFFFFF, false, {255, 255, 255, 255}},
        {"3/8 of B", 0x55555555, false, {96, 96, 96, 255}},
        {"5/8 of B", 0xAAAAAAAA, false, {159, 159, 159, 255}},
        {"punch-through half", 0x55555555, true, {128, 128, 128, 255}},
        {"punch-through transparent", 0xAAAAAAAA, true, {128, 128, 128, 0}},
    };
    for (const Case& c : cases) {
        // An 8x8 level at 4 bits per pixel has 2 x 2 words. The flag converts to 0 or 1 and so
        // lands in bit 0 of the colour word.
        const Bytes data = repeatWord(pvrtcWord(c.modulation, kOpaqueWhiteB | kOpaqueBlackA | c.punchThrough), 4);
        Bytes out(8 * 8 * 4);
        pvrtcDecompress(data.data(), 8, 8, out.data(), false);
        EXPECT_EQ(pixelAt(out, 8, 0, 0), c.expected) << c.name;
        EXPECT_EQ(pixelAt(out, 8, 5, 6), c.expected) << c.name;
    }
}

TEST(Pvrtc, TranslucentColoursCarryThreeBitAlpha)
{
    // B translucent: A3 = 7, R4 = 15, G4 = 0, B4 = 0 -> alpha 14 of 15.
    const uint32_t b = (7u << 28) | (15u << 24);
    const uint32_t a = (7u << 12) | (15u << 8);
    const Bytes data = repeatWord(pvrtcWord(0xFFFFFFFF, b | a), 4);
    Bytes out(8 * 8 * 4);
    pvrtcDecompress(data.data(), 8, 8, out.data(), false);
    EXPECT_EQ(pixelAt(out, 8, 3, 3), (Rgba{255, 0, 0, 238}));
}

TEST(Pvrtc, WordsAreReadInMortonOrder)
{
    // 16 × 8 pixels: 4 × 2 words. Word k is a uniform colour with R5 = 4k.
    Bytes data;
    for (uint32_t k = 0; k < 8; ++k) {
        const uint32_t r = 4 * k;
        // Colours A and B carry the same red and green, so the modulation of 0 has no influence on
        // either. The largest red is 28, which fits its 5 bits.
        const uint32_t colour = 0x80008000u | (r << 26) | (31u << 21) | (r << 10) | (31u << 5);
        append(data, pvrtcWord(0, colour));
    }
    Bytes out(16 * 8 * 4);
    pvrtcDecompress(data.data(), 16, 8, out.data(), false);
    // Block (x, y) -> word index: y in bit 0, x's low bit in bit 1, its high bit in bit 2.
    const int wordOf[2][4] = {{0, 2, 4, 6}, {1, 3, 5, 7}};
    for (int by = 0; by < 2; ++by) {
        for (int bx = 0; bx < 4; ++bx) {
            // At offset (2, 2) a word's colour has full weight, so no neighbour is mixed in. Word
            // 3 has R5 = 12, which gives 12 * 255 / 31 = 98; the tolerance of 1 allows for how 5
            // bits are widened.
            const Rgba centre = pixelAt(out, 16, bx * 4 + 2, by * 4 + 2);
            EXPECT_NEAR(centre[0], 4 * wordOf[by][bx] * 255 / 31, 1) << bx << "," << by;
            EXPECT_EQ(centre[1], 255);
        }
    }
}

TEST(Pvrtc, TwoBitModes)
{
    Bytes out(16 * 8 * 4);
    // At 2 bits per pixel a word covers 8x4 pixels, so four words fill 16x8. With bit 0 of the
    // colour word clear, each modulation bit serves one pixel and a 1 selects colour B.
    const Bytes direct = repeatWord(pvrtcWord(0xFFFFFFFF, kOpaqueWhiteB | kOpaqueBlackA), 4);
    pvrtcDecompress(direct.data(), 16, 8, out.data(), true);
    EXPECT_EQ(pixelAt(out, 16, 9, 5), (Rgba{255, 255, 255, 255}));

    // Interpolated mode, every stored value 2 (5/8), flags clear: off-grid
    // pixels average their four neighbours, also 5/8.
    uint32_t modulation = 0;
    for (int i = 0; i < 16; ++i) {
        modulation |= 2u << (2 * i);
    }
    const Bytes interpolated = repeatWord(pvrtcWord(modulation, kOpaqueWhiteB | kOpaqueBlackA | 1), 4);
    pvrtcDecompress(interpolated.data(), 16, 8, out.data(), true);
    // Stored values lie on a checkerboard, so of these two adjacent pixels one is read directly
    // and the other is averaged. Both paths must give 159.
    EXPECT_EQ(pixelAt(out, 16, 2, 1), (Rgba{159, 159, 159, 255}));
    EXPECT_EQ(pixelAt(out, 16, 3, 1), (Rgba{159, 159, 159, 255}));
}

TEST(Pvrtc, LevelSizeHasAtLeastTwoWordsEachWay)
{
    // A word has 8 bytes and covers 4x4 pixels, or 8x4 in the 2-bit format. Even 1x1 is charged 2
    // * 2 * 8 = 32 bytes, because interpolation needs neighbouring words in both directions.
    EXPECT_EQ(pvrtcLevelSize(8, 8, false), 32);
    EXPECT_EQ(pvrtcLevelSize(1, 1, false), 32);
    EXPECT_EQ(pvrtcLevelSize(32, 8, true), 4 * 2 * 8);
    EXPECT_EQ(pvrtcLevelSize(64, 64, false), 16 * 16 * 8);
}

} // namespace
} // namespace fw::test
