// The texture pieces the director's statistics rely on: pixel conversion,
// upload, and the cache's bookkeeping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "DirectorTestSupport.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace fw::test {
namespace {

// Checks the conversion of pixel data between formats, then how the texture cache stores, reports
// and drops textures. Each conversion case pairs one source pixel with the exact bytes expected in
// the target format, and a single parameterised test runs them all. The cache tests build plain
// images, add them under string keys and follow the reference counts, since those decide what the
// cache may remove. Adding a texture needs a GL context, and one test covers the refusal without
// it.
struct ConversionCase {
    PixelFormat from;
    // Holds exactly one pixel, so its length follows the source format: four bytes for RGBA8888,
    // three for RGB888, two for AI88 and one for I8.
    std::vector<unsigned char> in;
    PixelFormat to;
    std::vector<unsigned char> out; // native byte order of 16-bit targets
};

// Copies the value as it lies in memory, so the expected bytes match a converter that writes whole
// 16-bit units on any machine. For example, 0xC63F becomes 3F C6 on a little-endian one.
std::vector<unsigned char> u16(uint16_t v)
{
    std::vector<unsigned char> b(2);
    std::memcpy(b.data(), &v, 2);
    return b;
}

class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTest, OnePixel)
{
    const ConversionCase& c = GetParam();
    unsigned char* out = nullptr;
    ssize_t outLen = 0;
    const PixelFormat got =
        Texture2D::convertDataToFormat(c.in.data(), static_cast<ssize_t>(c.in.size()), c.from, c.to, &out, &outLen);
    EXPECT_EQ(got, c.to);
    // The length must be right before the next line reads outLen bytes from the result.
    ASSERT_EQ(outLen, static_cast<ssize_t>(c.out.size()));
    EXPECT_EQ(std::vector<unsigned char>(out, out + outLen), c.out);
    // A real conversion hands over a buffer from the malloc family, which the caller frees. This
    // holds only while each case changes the format, because an unconverted result is the input
    // itself.
    std::free(out);
}

// Channels are narrowed by dropping low bits. In the first case 200, 100, 50 and 255 become 12, 6,
// 3 and 15, packed as 0xC63F. RGB5A1 reduces alpha 128 to a single set bit. For A8, a source with
// alpha keeps it (7), while RGB888 has none and supplies its luminance, 124. I8 repeats its value
// in all three colours and gets full alpha.
INSTANTIATE_TEST_SUITE_P(
    Table, ConversionTest,
    ::testing::Values(
        // RGBA 200,100,50,255: L = (200*299 + 100*587 + 50*114 + 500) / 1000 = 124
        ConversionCase{PixelFormat::RGBA8888,
                       {200, 100, 50, 255},
                       PixelFormat::RGBA4444,
                       u16(static_cast<uint16_t>((200 >> 4) << 12 | (100 >> 4) << 8 | (50 >> 4) << 4 | 15))},
        ConversionCase{PixelFormat::RGBA8888,
                       {200, 100, 50, 128},
                       PixelFormat::RGB5A1,
                       u16(static_cast<uint16_t>((200 >> 3) << 11 | (100 >> 3) << 6 | (50 >> 3) << 1 | 1))},
        ConversionCase{PixelFormat::RGBA8888, {200, 100, 50, 7}, PixelFormat::AI88, {124, 7}},
        ConversionCase{PixelFormat::RGBA8888, {200, 100, 50, 7}, PixelFormat::A8, {7}},
        ConversionCase{PixelFormat::RGB888, {200, 100, 50}, PixelFormat::A8, {124}},
        ConversionCase{PixelFormat::RGB888,
                       {200, 100, 50},
                       PixelFormat::RGB565,
                       u16(static_cast<uint16_t>((200 >> 3) << 11 | (100 >> 2) << 5 | (50 >> 3)))},
        ConversionCase{PixelFormat::I8, {90}, PixelFormat::RGBA8888, {90, 90, 90, 255}},
        ConversionCase{PixelFormat::AI88,
                       {90, 33},
                       PixelFormat::RGBA4444,
                       u16(static_cast<uint16_t>((90 >> 4) << 12 | (90 >> 4) << 8 | (90 >> 4) << 4 | (33 >> 4)))}));

TEST(TextureConversion, UnsupportedPairsPassTheInputThrough)
{
    const unsigned char in[2] = {1, 2};
    unsigned char* out = nullptr;
    ssize_t outLen = 0;
    EXPECT_EQ(Texture2D::convertDataToFormat(in, 2, PixelFormat::RGB565, PixelFormat::RGBA8888, &out, &outLen),
              PixelFormat::RGB565);
    // Nothing was allocated: the result points at the caller's own array, so it must be neither
    // freed nor written to. Callers can tell by the returned format, which is still the source's.
    EXPECT_EQ(out, in);
    // AUTO asks for no particular target, so the data is likewise passed through.
    EXPECT_EQ(Texture2D::convertDataToFormat(in, 2, PixelFormat::AI88, PixelFormat::AUTO, &out, &outLen),
              PixelFormat::AI88);
    EXPECT_EQ(out, in);
}

// Makes an image whose bytes are all 200, four per pixel. The caller owns the reference from new
// and must release it.
Image* rgbaImage(int w, int h)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(w * h * 4), 200);
    auto* image = new Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), w, h, 8);
    return image;
}

// Before a GL context has been described there is nothing to upload to.
TEST_F(DirectorTest, TexturesNeedTheGLFactsFirst)
{
    Image* image = rgbaImage(4, 4);
    TextureCache* cache = director->getTextureCache();
    EXPECT_EQ(cache->addImage(image, "k"), nullptr);
    // The report shows that the failed add left no entry behind for its key.
    EXPECT_EQ(cache->getCachedTextureInfo(), "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n");
    image->release();
}

class TextureCacheTest : public GLDirectorTest {};

TEST_F(TextureCacheTest, KeysReportsAndUnusedRemoval)
{
    Image* image = rgbaImage(64, 32);
    TextureCache* cache = director->getTextureCache();
    Texture2D* kept = cache->addImage(image, "kept");
    Texture2D* dropped = cache->addImage(image, "dropped");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(cache->addImage(image, "kept"), kept) << "one texture per key";
    EXPECT_EQ(cache->getTextureForKey("kept"), kept);
    EXPECT_EQ(cache->getTextureFilePath(dropped), "dropped");
    EXPECT_EQ(kept->getPixelsWide(), 64);
    EXPECT_NE(kept->getName(), 0u);

    // The cache holds one reference to each texture, and this adds a second to one of them.
    // Removing unused textures drops those that only the cache holds, so the other pointer must
    // not be used after the next call.
    kept->retain();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("dropped"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("kept"), kept);
    // 64 x 32 x 32 bpp = 8 KB (the default format keeps RGBA8888).
    EXPECT_NE(cache->getCachedTextureInfo().find("\"kept\" rc=2 id="), std::string::npos);
    // 64 x 32 pixels at 4 bytes each are 8192 bytes, or 8 KB. In megabytes that is 0.0078, printed
    // as 0.01.
    EXPECT_NE(cache->getCachedTextureInfo().find("64 x 32 @ 32 bpp => 8 KB\n"), std::string::npos);
    EXPECT_NE(cache->getCachedTextureInfo().find("1 textures, for 8 KB (0.01 MB)"), std::string::npos);
    // Removal gives up only the cache's reference. The count falls from 2 to 1 and the texture
    // lives on until the test's own release.
    cache->removeTextureForKey("kept");
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    image->release();
}

} // namespace
} // namespace fw::test
