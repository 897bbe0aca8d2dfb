// Texture2D against the real GL: upload alignment and conversion, the size
// limit, parameters, drawing, texts, nine-patch insets and compressed uploads.
#include <gtest/gtest.h>

#include <cstring>

#include "TextureTestSupport.h"
#include "platform/Image.h"
#include "renderer/GLProgram.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace fw::test {
namespace {

// Each case works on one texture object that starts out empty: the fixture creates it after the
// base set-up and releases it before the base tear-down. A case fills it through one of the init
// calls and then checks the outcome from outside the class. Texels are read back through the GL,
// or the texture is drawn over the small frame buffer and single pixels are sampled. Filters, wrap
// modes and the unpack alignment are queried as GL state, and compressed uploads are checked from
// recorded calls. The Configuration singleton and the director's scale factor are shared inputs,
// so a case sets them before the call that depends on them.
class Texture2DTest : public TextureTest {
protected:
    Texture2D* texture = nullptr;

    void SetUp() override
    {
        TextureTest::SetUp();
        texture = new Texture2D();
    }
    void TearDown() override
    {
        if (texture) {
            texture->release();
        }
        TextureTest::TearDown();
    }

    // The unpack alignment belongs to the GL context and not to a texture, so this reports what
    // the latest upload left behind. Call it straight after the upload under test.
    static GLint unpackAlignment()
    {
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        return alignment;
    }

    // glGetTexParameteriv answers for the texture bound to the active unit, hence the bind first.
    // The texture stays bound there afterwards.
    GLint boundParameter(GLenum name)
    {
        GLint value = 0;
        glBindTexture(GL_TEXTURE_2D, texture->getName());
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        return value;
    }
};

struct AlignmentCase {
    PixelFormat format;
    int width;
    int bytesPerPixel;
    // The alignment the upload is expected to leave set. In these cases it is the largest GL
    // alignment (1, 2, 4 or 8) that divides the row length, width * bytesPerPixel.
    GLint alignment;
};

// The parameter interface is mixed in here so that Texture2DTest itself stays usable for plain
// TEST_F cases.
class UploadAlignmentTest : public Texture2DTest, public ::testing::WithParamInterface<AlignmentCase> {};

// The rows must be read as tightly as they are packed: a 3-pixel RGB row is
// 9 bytes, so any larger alignment would read the next row shifted.
TEST_P(UploadAlignmentTest, RowsAreReadAsPacked)
{
    const AlignmentCase& c = GetParam();
    // Two rows are the least that can show a wrong alignment: padding is skipped between rows, so
    // a single row would read correctly either way.
    const int height = 2;
    Bytes pixels(static_cast<size_t>(c.width * height * c.bytesPerPixel));
    for (size_t i = 0; i < pixels.size(); ++i) {
        // The step of 17 gives each byte of these small buffers its own value, even where the cast
        // wraps (i = 15 gives 258, stored as 2). A row read from a shifted position therefore
        // cannot match by chance.
        pixels[i] = static_cast<uint8_t>(17 * i + 3);
    }
    ASSERT_TRUE(texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), c.format, c.width, height,
                                      Size(0, 0)));
    EXPECT_EQ(unpackAlignment(), c.alignment);

    // The read-back has four bytes a pixel and the source three, hence the two strides. Pixel 3,
    // the first of the second row, compares read[12] with pixels[9], which is 17 * 9 + 3 = 156;
    // with an alignment of 4 that row would have been read from byte 12 on.
    if (c.format == PixelFormat::RGB888) {
        const auto read = _gl->readTexture(GL_TEXTURE_2D, texture->getName(), c.width, height);
        ASSERT_FALSE(read.empty());
        for (int p = 0; p < c.width * height; ++p) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(read[p * 4 + k], pixels[p * 3 + k]) << "pixel " << p << " channel " << k;
            }
        }
    }
}

// The rows are 9, 16 and 4 bytes long: 9 is odd and allows only 1, 16 allows 8, and 4 is too short
// for 8.
INSTANTIATE_TEST_SUITE_P(Levels, UploadAlignmentTest,
                         ::testing::Values(AlignmentCase{PixelFormat::RGB888, 3, 3, 1},
                                           AlignmentCase{PixelFormat::RGBA8888, 4, 4, 8},
                                           AlignmentCase{PixelFormat::RGB565, 2, 2, 4}));

// The caller owns the returned image and must release it. The buffer has to hold width * height *
// 4 bytes, at 8 bits a channel.
Image* rawImage(int width, int height, const Bytes& rgba)
{
    auto* image = new Image();
    image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), width, height, 8);
    return image;
}

TEST_F(Texture2DTest, GreyImagesUploadAsOpaqueGreyRgba)
{
    // A one-channel PNG decodes as I8.
    const std::string path = file("grey.png", encodePng(2, 1, PNG_COLOR_TYPE_GRAY, 8, {90, 200}));
    auto* image = new Image();
    ASSERT_TRUE(image->initWithImageFile(path));
    // Checked first so that the upload below really starts from one channel; an image already
    // decoded to RGBA would pass without any conversion.
    ASSERT_EQ(image->getRenderFormat(), PixelFormat::I8);

    EXPECT_TRUE(texture->initWithImage(image, PixelFormat::RGBA8888));
    // The image can go before the texels are checked, because the GL keeps its own copy of what
    // was uploaded.
    image->release();
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGBA8888);
    // Each grey value is repeated in red, green and blue and gets full alpha, so 90 becomes 90,
    // 90, 90, 255.
    EXPECT_EQ(_gl->readTexture(GL_TEXTURE_2D, texture->getName(), 2, 1),
              (std::vector<unsigned char>{90, 90, 90, 255, 200, 200, 200, 255}));
}

TEST_F(Texture2DTest, RgbImagesAskedForAlphaCarryTheirLuminance)
{
    auto* image = new Image();
    ASSERT_TRUE(image->initWithImageFile(file("rgb.png", encodePng(1, 1, PNG_COLOR_TYPE_RGB, 8, {200, 100, 50}))));
    EXPECT_TRUE(texture->initWithImage(image, PixelFormat::A8));
    image->release();
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::A8);

    // Drawn, an alpha-only texture gives black with its alpha:
    // (200*299 + 100*587 + 50*114 + 500) / 1000 = 124, not 255.
    glDisable(GL_BLEND);
    // The rectangle spans the whole of clip space, so the single texel covers every pixel.
    // Blending is off so that the alpha lands in the frame buffer as the shader wrote it: 59800 +
    // 58700 + 5700 + 500 = 124700, and the integer division leaves 124.
    texture->drawInRect(Rect(-1, -1, 2, 2));
    EXPECT_EQ(TextureGLContext::pixel(8, 8), (std::array<int, 4>{0, 0, 0, 124}));
}

TEST_F(Texture2DTest, ImagesBeyondTheMaximumSizeAreRefused)
{
    // The device reports 4096 as its largest texture.
    static Configuration::GLQueries limited{[](unsigned int name) { return glGetString(name); },
                                            [](unsigned int name, int* value) {
                                                // Only the size limit is replaced; other queries
                                                // still reach the real GL, so the rest of the
                                                // gathered information stays true to the device.
                                                if (name == GL_MAX_TEXTURE_SIZE) {
                                                    *value = 4096;
                                                } else {
                                                    glGetIntegerv(name, value);
                                                }
                                            },
                                            []() { return static_cast<unsigned int>(glGetError()); }};
    Configuration::getInstance()->gatherGPUInfo(limited);
    // Makes sure the replaced limit is in force; otherwise the refusal below could come from the
    // driver's own limit.
    ASSERT_EQ(Configuration::getInstance()->getMaxTextureSize(), 4096);

    // Only the height is over the limit, by one row. The size_t cast makes the whole product,
    // 67,125,248 bytes, a size_t calculation.
    Image* tall = rawImage(4096, 4097, Bytes(size_t(4096) * 4097 * 4, 7));
    EXPECT_FALSE(texture->initWithImage(tall));
    EXPECT_EQ(texture->getName(), 0u) << "nothing reached the GL";
    tall->release();

    // Exactly at the limit is still allowed. One pixel of width keeps the buffer at 16,384 bytes.
    Image* fits = rawImage(1, 4096, Bytes(size_t(4096) * 4, 7));
    EXPECT_TRUE(texture->initWithImage(fits));
    fits->release();
}

// The configuration may allow more than the GL takes: an image that passes
// the size check but is refused by the upload is a failure, and the cache
// keeps nothing for it.
TEST_F(Texture2DTest, ImagesTheGLRefusesAreFailures)
{
    GLint glLimit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &glLimit);
    static Configuration::GLQueries generous{[](unsigned int name) { return glGetString(name); },
                                             [](unsigned int name, int* value) {
                                                 // The real value is fetched first and then
                                                 // multiplied. With a GL limit of 16384, for example,
                                                 // the configuration would allow 65536, and a height
                                                 // of 16385 would pass the size check and fail only
                                                 // in the upload.
                                                 glGetIntegerv(name, value);
                                                 if (name == GL_MAX_TEXTURE_SIZE) {
                                                     *value *= 4;
                                                 }
                                             },
                                             []() { return static_cast<unsigned int>(glGetError()); }};
    Configuration::getInstance()->gatherGPUInfo(generous);

    Image* tall = rawImage(1, glLimit + 1, Bytes(size_t(glLimit + 1) * 4, 7));
    EXPECT_FALSE(texture->initWithImage(tall));
    auto* cache = new TextureCache();
    // The same image goes through the cache: the failed upload has to come back as null, and the
    // lookup after it shows that no entry was left under the key.
    EXPECT_EQ(cache->addImage(tall, "tall"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("tall"), nullptr);
    cache->release();
    tall->release();
}

TEST_F(Texture2DTest, TextsAndDescription)
{
    // Formats without a text yield a null pointer and not an empty string, so callers must test
    // the result before printing it.
    EXPECT_EQ(Texture2D::getStringForFormat(PixelFormat::BGRA8888), nullptr);
    EXPECT_EQ(Texture2D::getStringForFormat(PixelFormat::AUTO), nullptr);
    EXPECT_STREQ(Texture2D::getStringForFormat(PixelFormat::RGB5A1), "RGB5A1");
    EXPECT_STREQ(Texture2D::getStringForFormat(PixelFormat::ATC_INTERPOLATED_ALPHA), "ATC_INTERPOLATED_ALPHA");
    EXPECT_EQ(texture->getBitsPerPixelForFormat(PixelFormat::NONE), 0u);
    EXPECT_EQ(texture->getBitsPerPixelForFormat(PixelFormat::RGB565), 16u);

    const Bytes pixels = solidRgba(4, 2, {1, 2, 3, 4});
    // 4 x 2 pixels of 4 bytes make the 32 bytes. The content size equals the pixel size, which
    // goes with the coordinates of 1.00 in the description.
    ASSERT_TRUE(texture->initWithData(pixels.data(), 32, PixelFormat::RGBA8888, 4, 2, Size(4, 2)));
    EXPECT_EQ(texture->getDescription(), "<Texture2D | Name = " + std::to_string(texture->getName()) +
                                             " | Dimensions = 4 x 2 | Coordinates = (1.00, 1.00)>");
    EXPECT_NE(texture->getGLProgram(), nullptr);
    // The texture's default program is the shared one from the program cache, so the same pointer
    // is expected and not just an equal program.
    EXPECT_EQ(texture->getGLProgram(), GLProgramCache::getInstance()->getGLProgram("ShaderPositionTexture"));
}

TEST_F(Texture2DTest, PendingGLErrorsAreReportedWithTheirPlace)
{
    LogLines log;
    glEnable(0x1234); // leaves GL_INVALID_ENUM pending
    const Bytes pixels = solidRgba(1, 1, {1, 2, 3, 4});
    // The upload succeeds although an error was pending: an error raised by earlier GL calls is
    // logged but not counted against this texture.
    EXPECT_TRUE(texture->initWithData(pixels.data(), 4, PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    ASSERT_EQ(log.lines().size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this is a starts-with
    // test. What follows the first line break is left open.
    EXPECT_EQ(log.lines()[0].rfind("OpenGL error 0x0500 in fw/renderer/FWTexture2D initWithMipmaps 663\n", 0), 0u);
}

TEST_F(Texture2DTest, FailedUploadsReportFailure)
{
    const Bytes pixels = solidRgba(2, 2, {1, 2, 3, 4});
    // Negative sizes, no table entry, no levels.
    EXPECT_FALSE(texture->initWithData(pixels.data(), 16, PixelFormat::RGBA8888, -2, 2, Size()));
    EXPECT_FALSE(texture->initWithData(pixels.data(), 16, PixelFormat::ETC, 2, 2, Size()));
    // Neither a level array nor a count is given, so there is nothing to upload and the call must
    // fail.
    EXPECT_FALSE(texture->initWithMipmaps(nullptr, 0, PixelFormat::RGBA8888, 2, 2));
    // The GL refuses a size beyond its own limit.
    const int tooWide = Configuration::getInstance()->getMaxTextureSize() + 1;
    // Only the width is out of range here, one pixel past the limit.
    EXPECT_FALSE(texture->initWithData(nullptr, 0, PixelFormat::RGBA8888, tooWide, 1, Size()));
    // None of the failed calls above may have written the size, so the fresh texture still reports
    // 0.
    EXPECT_EQ(texture->getPixelsWide(), 0) << "the size fields stay as before";
}

TEST_F(Texture2DTest, AliasAndAntialiasParametersFollowTheMipmaps)
{
    Bytes level0 = solidRgba(4, 4, {9, 9, 9, 255});
    Bytes level1 = solidRgba(2, 2, {9, 9, 9, 255});
    Bytes level2 = solidRgba(1, 1, {9, 9, 9, 255});
    MipmapInfo levels[3];
    levels[0].address = level0.data();
    // Level sizes at 4 bytes a pixel: 4 * 4 * 4 = 64, 2 * 2 * 4 = 16 and 1 * 1 * 4 = 4.
    levels[0].len = 64;
    levels[1].address = level1.data();
    levels[1].len = 16;
    levels[2].address = level2.data();
    levels[2].len = 4;
    // 4, 2, 1 is the full chain for a 4 x 4 texture. That matters for the filter below: with
    // levels missing, a mipmap filter would not be set.
    ASSERT_TRUE(texture->initWithMipmaps(levels, 3, PixelFormat::RGBA8888, 4, 4));
    EXPECT_TRUE(texture->hasMipmaps());
    EXPECT_EQ(boundParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);

    texture->setAliasTexParameters();
    EXPECT_EQ(boundParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_NEAREST);
    // Magnification has no mipmap variants in GL, so this filter is plain GL_NEAREST even for a
    // texture with mipmaps.
    EXPECT_EQ(boundParameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);

    texture->setAntiAliasTexParameters();
    EXPECT_EQ(boundParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(boundParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);

    // The order is min filter, mag filter, wrap S, wrap T. The 4 x 4 size is a power of two, so
    // the repeating modes are also allowed where GL restricts them to such sizes.
    texture->setTexParameters({GL_NEAREST, GL_LINEAR, GL_REPEAT, GL_MIRRORED_REPEAT});
    EXPECT_EQ(boundParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(boundParameter(GL_TEXTURE_WRAP_T), GL_MIRRORED_REPEAT);
}

TEST_F(Texture2DTest, UpdatesReplaceARectangleInTheOwnFormat)
{
    const Bytes pixels = solidRgba(2, 2, {0, 0, 0, 255});
    ASSERT_TRUE(texture->initWithData(pixels.data(), 16, PixelFormat::RGBA8888, 2, 2, Size(2, 2)));
    const Bytes patch = solidRgba(1, 1, {10, 20, 30, 40});
    // The arguments after the data are x, y, width and height. No format is passed, so the bytes
    // have to be in the format the texture was created with.
    EXPECT_TRUE(texture->updateWithData(patch.data(), 1, 1, 1, 1));
    const auto read = _gl->readTexture(GL_TEXTURE_2D, texture->getName(), 2, 2);
    // Texel (1, 1) of a 2 x 2 texture is the fourth, so it starts at byte 3 * 4 = 12 of the
    // read-back.
    EXPECT_EQ(std::vector<unsigned char>(read.begin() + 12, read.end()), (std::vector<unsigned char>{10, 20, 30, 40}));

    auto* empty = new Texture2D();
    // A texture that was never filled has no storage to update, so the call reports failure.
    EXPECT_FALSE(empty->updateWithData(patch.data(), 0, 0, 1, 1));
    empty->release();
}

// Upright: the image's first row ends up at the top of the drawn rectangle.
TEST_F(Texture2DTest, DrawsTheImageUpright)
{
    const Bytes pixels = {255, 0, 0,   255, 0,   255, 0,   255,  // top row: red, green
                          0,   0, 255, 255, 255, 255, 255, 255}; // bottom row: blue, white
    ASSERT_TRUE(texture->initWithData(pixels.data(), 16, PixelFormat::RGBA8888, 2, 2, Size(2, 2)));
    // With nearest filtering each texel fills its quarter of the frame buffer as one flat colour,
    // so the corner pixels can be compared exactly.
    texture->setAliasTexParameters();
    const int last = TextureGLContext::kSize - 1;
    for (int way = 0; way < 2; ++way) {
        // Clearing on each pass keeps the second way of drawing from passing on pixels left by the
        // first.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // In clip space: a 2 x 2 texture at (-1, -1) covers the frame buffer.
        if (way == 0) {
            texture->drawAtPoint(Vec2(-1, -1));
        } else {
            texture->drawInRect(Rect(-1, -1, 2, 2));
        }
        // Frame buffer rows count upwards from the bottom, so y = last is the top row and must
        // show the first row of the image.
        EXPECT_EQ(TextureGLContext::pixel(0, last), (std::array<int, 4>{255, 0, 0, 255})) << way;
        EXPECT_EQ(TextureGLContext::pixel(last, last), (std::array<int, 4>{0, 255, 0, 255})) << way;
        EXPECT_EQ(TextureGLContext::pixel(0, 0), (std::array<int, 4>{0, 0, 255, 255})) << way;
        EXPECT_EQ(TextureGLContext::pixel(last, 0), (std::array<int, 4>{255, 255, 255, 255})) << way;
    }
}

TEST_F(Texture2DTest, ContentSizeIsInPoints)
{
    const Bytes pixels = solidRgba(8, 4, {1, 1, 1, 1});
    // An empty content size is passed, yet the sizes expected below come from the 8 x 4 pixels.
    ASSERT_TRUE(texture->initWithData(pixels.data(), 128, PixelFormat::RGBA8888, 8, 4, Size()));
    // The factor changes after the upload, so the points have to be worked out when asked for and
    // not stored: 8 / 2 = 4 and 4 / 2 = 2.
    director.contentScaleFactor = 2.0f;
    EXPECT_EQ(texture->getContentSize(), Size(4, 2));
    EXPECT_EQ(texture->getContentSizeInPixels(), Size(8, 4));
}

TEST_F(Texture2DTest, AlphaTexturesBindOnUnitOne)
{
    auto* alpha = new Texture2D();
    const Bytes pixels = solidRgba(1, 1, {1, 1, 1, 1});
    ASSERT_TRUE(texture->initWithData(pixels.data(), 4, PixelFormat::RGBA8888, 1, 1, Size()));
    ASSERT_TRUE(alpha->initWithData(pixels.data(), 4, PixelFormat::RGBA8888, 1, 1, Size()));
    // A null alpha texture must leave the premultiplied flag alone; only a real companion switches
    // it on.
    texture->setAlphaTexture(nullptr);
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    texture->setAlphaTexture(alpha);
    // This gives up the test's own reference. The texture must hold the companion from here on, or
    // the name read below would come from a destroyed object.
    alpha->release();
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(texture->getAlphaTextureName(), alpha->getName());
}

TEST_F(Texture2DTest, NinePatchInsetsPerFrameFallBackToTheTextureWide)
{
    // Frames are identity keys only.
    int a = 0;
    int b = 0;
    const void* frameA = &a;
    const void* frameB = &b;

    EXPECT_FALSE(texture->isContain9PatchInfo());
    EXPECT_EQ(texture->getSpriteFrameCapInset(frameA), Rect::ZERO);

    // A null frame stands for the texture as a whole. Its inset is the answer for frames that have
    // none of their own, as frameB shows.
    texture->addSpriteFrameCapInset(nullptr, Rect(1, 2, 3, 4));
    texture->addSpriteFrameCapInset(frameA, Rect(5, 6, 7, 8));
    EXPECT_TRUE(texture->isContain9PatchInfo());
    EXPECT_EQ(texture->getSpriteFrameCapInset(frameA), Rect(5, 6, 7, 8));
    EXPECT_EQ(texture->getSpriteFrameCapInset(frameB), Rect(1, 2, 3, 4));
    EXPECT_EQ(texture->getSpriteFrameCapInset(nullptr), Rect(1, 2, 3, 4));

    // Removing a frame's inset does not leave it without one: the lookup falls back to the
    // texture-wide rectangle again.
    texture->removeSpriteFrameCapInset(frameA);
    EXPECT_EQ(texture->getSpriteFrameCapInset(frameA), Rect(1, 2, 3, 4));
}

// An ETC1 PVR with its whole chain down to 1 × 1 (the last three levels one
// 8-byte block each) draws its colour, not the black of a texture with
// levels missing.
TEST_F(Texture2DTest, EtcPvrWithAFullChainDrawsItsColour)
{
    // Every block individual mode, red 15|15, indices 0: (255, 2, 2).
    const Bytes redBlock = {0xFF, 0x00, 0x00, 0x00, 0, 0, 0, 0};
    Bytes blocks;
    // ETC1 stores 4 x 4 pixels in each 8-byte block. The levels of 16, 8, 4, 2 and 1 pixels take
    // 16, 4, 1, 1 and 1 blocks: 23 blocks or 184 bytes, as a level smaller than a block still
    // takes a whole one.
    for (int i = 0; i < 16 + 4 + 1 + 1 + 1; ++i) {
        append(blocks, redBlock);
    }
    const std::string path = file("red.pvr", pvr3(0, 6, 16, 16, 5, {}, blocks));
    auto* image = new Image();
    ASSERT_TRUE(image->initWithImageFile(path));
    EXPECT_EQ(image->getNumberOfMipmaps(), 5);
    ASSERT_TRUE(texture->initWithImage(image));
    image->release();
    // All five levels are there, so the mipmap filter may stay in use.
    EXPECT_EQ(boundParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);

    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    texture->drawInRect(Rect(-1, -1, 2, 2));
    EXPECT_EQ(TextureGLContext::pixel(8, 8), (std::array<int, 4>{255, 2, 2, 255}));
}

// Fewer levels than a full chain: a mipmap filter would sample the missing
// ones, so level 0 is read without mipmaps (and the log says so) until the
// chain is completed.
TEST_F(Texture2DTest, IncompleteMipmapChainsAreMinifiedFromLevelZero)
{
    Bytes level0 = solidRgba(8, 8, {0, 200, 0, 255});
    Bytes level1 = solidRgba(4, 4, {0, 200, 0, 255});
    MipmapInfo levels[2];
    levels[0].address = level0.data();
    // 8 * 8 * 4 = 256 bytes, then 4 * 4 * 4 = 64. A full chain would go on with 2 x 2 and 1 x 1,
    // which gives the 4 levels named in the log line.
    levels[0].len = 256;
    levels[1].address = level1.data();
    levels[1].len = 64;
    // Capturing starts before the upload because the notice is written during it.
    LogLines log;
    ASSERT_TRUE(texture->initWithMipmaps(levels, 2, PixelFormat::RGBA8888, 8, 8));
    EXPECT_EQ(boundParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("has 2 of its 4 mipmap levels"), std::string::npos) << log.lines()[0];

    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    texture->drawInRect(Rect(-1, -1, 0.5f, 0.5f)); // minified: 8 texels on 4 pixels
    // The rectangle covers a quarter of clip space each way from the lower left corner, so pixel
    // (1, 1) lies well inside it. Black here would mean that missing levels were sampled.
    EXPECT_EQ(TextureGLContext::pixel(1, 1), (std::array<int, 4>{0, 200, 0, 255}));

    // The expected substitute keeps the filter used within a level and drops the choice between
    // levels, so both GL_LINEAR_MIPMAP_ variants become GL_LINEAR.
    const struct {
        GLenum asked, used;
    } filters[] = {
        {GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST},
        {GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST},
        {GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},
        {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
        {GL_NEAREST, GL_NEAREST},
    };
    for (const auto& f : filters) {
        texture->setTexParameters({f.asked, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE});
        EXPECT_EQ(boundParameter(GL_TEXTURE_MIN_FILTER), GLint(f.used)) << f.asked;
    }

    // A completed chain takes the filter last asked for.
    texture->setTexParameters({GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE});
    // The texture has to remember the filter asked for apart from the one in use: GL_LINEAR stood
    // in until now, and the missing levels being generated brings the requested one into force.
    texture->generateMipmap();
    EXPECT_EQ(boundParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
}

TEST_F(Texture2DTest, CompressedLevelsNeedASupportingDevice)
{
    const Bytes blocks(32, 0x5A); // one 8 x 8 PVRTC 4 bpp level
    EXPECT_FALSE(texture->initWithData(blocks.data(), 32, PixelFormat::PVRTC4, 8, 8, Size()));
    // The refusal has to come before any GL call, not from a GL error.
    EXPECT_TRUE(GLCallRecorder::callsNamed("glCompressedTexImage2D").empty());

    Configuration::getInstance()->setSupportsPVRTC(true);
    EXPECT_TRUE(texture->initWithData(blocks.data(), 32, PixelFormat::PVRTC4, 8, 8, Size()));
    // The flag sits in a singleton that outlives this case. It is put back before the ASSERT
    // below, which returns from the function when it fails.
    Configuration::getInstance()->setSupportsPVRTC(false);
    const auto uploads = GLCallRecorder::callsNamed("glCompressedTexImage2D");
    ASSERT_EQ(uploads.size(), 1u);
    // The recorded numbers are target, level, internal format, width, height and data size; the
    // border argument is not among them. The size is 8 * 8 * 4 bits = 32 bytes.
    EXPECT_EQ(uploads[0].ints,
              (std::vector<long long>{GL_TEXTURE_2D, 0, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 8, 8, 32}));
    EXPECT_EQ(unpackAlignment(), 1);
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::PVRTC4);
}

TEST_F(Texture2DTest, TextsAreDrawnByTheDeviceInPixels)
{
    // Drawing text depends on the fonts of the machine, so a failure here skips the case instead
    // of failing it.
    if (!texture->initWithString("Hi", "DejaVu Sans", 20)) {
        GTEST_SKIP() << "no system font to draw with";
    }
    const int oneX = texture->getPixelsWide();
    EXPECT_GT(oneX, 0);
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());

    // The font size is given in points, so at a factor of 2 the texture gets about twice as many
    // pixels while its size in points stays near the first one. The tolerances leave room for
    // rounding of the glyphs.
    director.contentScaleFactor = 2.0f;
    // This is a class-wide setting that the next text texture picks up, hence RGBA4444 below where
    // the first text gave RGBA8888.
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
    ASSERT_TRUE(texture->initWithString("Hi", "DejaVu Sans", 20));
    EXPECT_NEAR(texture->getPixelsWide(), 2 * oneX, 3);
    EXPECT_NEAR(texture->getContentSize().width, oneX, 2);
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGBA4444);

    EXPECT_FALSE(texture->initWithString("", "DejaVu Sans", 20));
    EXPECT_FALSE(texture->initWithString(nullptr, "DejaVu Sans", 20));
    // The alignment is forced in by a cast to show that a value not handled is refused and not
    // drawn in some default way.
    EXPECT_FALSE(
        texture->initWithString("Hi", "DejaVu Sans", 20, Size(), TextHAlignment::LEFT, static_cast<TextVAlignment>(7)));
}

} // namespace
} // namespace fw::test
