// PNG, JPEG, TIFF and WebP loading through their libraries.
#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "ImageTestSupport.h"

namespace fw::test {
namespace {

Bytes premultiplied(Bytes rgba)
{
    for (size_t i = 0; i < rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            rgba[i + c] = uint8_t((rgba[i + c] * (rgba[i + 3] + 1)) >> 8);
        }
    }
    return rgba;
}

class PngPremultiplyFlag {
public:
    explicit PngPremultiplyFlag(bool enabled) { Image::setPNGPremultipliedAlphaEnabled(enabled); }
    ~PngPremultiplyFlag() { Image::setPNGPremultipliedAlphaEnabled(true); }
};

TEST(ImagePng, RgbaLoadsPremultipliedByDefault)
{
    const Bytes straight = rgbaPattern(5, 3);
    const Bytes png = encodePng(5, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8, straight);
    ImageHandle image;
    ASSERT_TRUE(image->initWithImageData(png.data(), ssize_t(png.size())));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    EXPECT_EQ(imageBytes(image), premultiplied(straight));
}

TEST(ImagePng, RgbaLoadsStraightWhenPremultiplyIsOff)
{
    PngPremultiplyFlag off(false);
    const Bytes straight = rgbaPattern(5, 3);
    const Bytes png = encodePng(5, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8, straight);
    ImageHandle image;
    ASSERT_TRUE(image->initWithImageData(png.data(), ssize_t(png.size())));
    EXPECT_FALSE(image->hasPremultipliedAlpha());
    EXPECT_EQ(imageBytes(image), straight);
}

TEST(ImagePng, ColourTypesMapToPixelFormats)
{
    PngOptions palette;
    palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 8, 7}};
    PngOptions paletteAlpha = palette;
    paletteAlpha.trns = {255, 0, 128};
    PngOptions interlaced;
    interlaced.interlaced = true;
    PngOptions rgbKey;
    rgbKey.trns = {0, 0, 0}; // 16-bit sample values of the transparent colour
    PngPremultiplyFlag off(false);

    struct Case {
        const char* name;
        Bytes png;
        PixelFormat format;
        Bytes pixels;
    } cases[] = {
        {"grey 8", encodePng(3, 1, PNG_COLOR_TYPE_GRAY, 8, Bytes{0, 100, 255}), PixelFormat::I8, Bytes{0, 100, 255}},
        {"grey 1-bit expands to 8", encodePng(3, 1, PNG_COLOR_TYPE_GRAY, 1, Bytes{0xA0}), PixelFormat::I8,
         Bytes{255, 0, 255}},
        {"grey and alpha", encodePng(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, Bytes{10, 20, 30, 40}), PixelFormat::AI88,
         Bytes{10, 20, 30, 40}},
        {"palette 2-bit expands to RGB", encodePng(4, 1, PNG_COLOR_TYPE_PALETTE, 2, Bytes{0x1B}, palette),
         PixelFormat::RGB888, Bytes{255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 8, 7}},
        {"palette with tRNS gains alpha", encodePng(4, 1, PNG_COLOR_TYPE_PALETTE, 2, Bytes{0x1B}, paletteAlpha),
         PixelFormat::RGBA8888, Bytes{255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 128, 9, 8, 7, 255}},
        {"16-bit is stripped to 8", encodePng(1, 1, PNG_COLOR_TYPE_RGB, 16, Bytes{0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00}),
         PixelFormat::RGB888, Bytes{0x12, 0xAB, 0xFF}},
        {"interlaced", encodePng(2, 2, PNG_COLOR_TYPE_GRAY, 8, Bytes{1, 2, 3, 4}, interlaced), PixelFormat::I8,
         Bytes{1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.png.empty()) << c.name;
        ImageHandle image;
        ASSERT_TRUE(image->initWithImageData(c.png.data(), ssize_t(c.png.size()))) << c.name;
        EXPECT_EQ(image->getRenderFormat(), c.format) << c.name;
        EXPECT_EQ(imageBytes(image), c.pixels) << c.name;
    }
}

TEST(ImagePng, TruncatedOrCorruptPngFails)
{
    const Bytes png = encodePng(8, 8, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgbaPattern(8, 8));
    Bytes truncated(png.begin(), png.begin() + png.size() / 2);
    Bytes corrupt = png;
    corrupt[20] ^= 0xFF; // inside IHDR: its CRC no longer matches
    for (const Bytes& bad : {truncated, corrupt}) {
        ImageHandle image;
        EXPECT_FALSE(image->initWithImageData(bad.data(), ssize_t(bad.size())));
        EXPECT_EQ(image->getData(), nullptr);
        EXPECT_EQ(image->getWidth(), 0);
    }
}

TEST(ImageJpeg, GreyGivesI8AndColourGivesRgb888)
{
    Bytes grey(16 * 8, 200);
    Bytes jpgGrey = encodeJpeg(16, 8, 1, grey);
    ImageHandle g;
    ASSERT_TRUE(g->initWithImageData(jpgGrey.data(), ssize_t(jpgGrey.size())));
    EXPECT_EQ(g->getRenderFormat(), PixelFormat::I8);
    EXPECT_EQ(g->getDataLen(), 16 * 8);
    EXPECT_NEAR(g->getData()[37], 200, 2);

    Bytes colour(16 * 8 * 3);
    for (size_t i = 0; i < colour.size(); i += 3) {
        colour[i] = 250;
        colour[i + 1] = 10;
        colour[i + 2] = 60;
    }
    Bytes jpgColour = encodeJpeg(16, 8, 3, colour);
    ImageHandle c;
    ASSERT_TRUE(c->initWithImageData(jpgColour.data(), ssize_t(jpgColour.size())));
    EXPECT_EQ(c->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_EQ(c->getWidth(), 16);
    EXPECT_EQ(c->getHeight(), 8);
    ASSERT_EQ(c->getDataLen(), 16 * 8 * 3);
    EXPECT_NEAR(c->getData()[3 * 21 + 0], 250, 4);
    EXPECT_NEAR(c->getData()[3 * 21 + 1], 10, 4);
    EXPECT_NEAR(c->getData()[3 * 21 + 2], 60, 4);
    EXPECT_FALSE(c->hasPremultipliedAlpha());
}

TEST(ImageJpeg, CorruptJpegFailsWithoutEndingTheProcess)
{
    Bytes badMarker{0xFF, 0xD8, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00};
    Bytes badFrame = encodeJpeg(8, 8, 3, Bytes(8 * 8 * 3, 90));
    // The first SOF0 marker: make the frame claim 9 components.
    for (size_t i = 2; i + 9 < badFrame.size(); ++i) {
        if (badFrame[i] == 0xFF && badFrame[i + 1] == 0xC0) {
            badFrame[i + 9] = 9;
            break;
        }
    }
    for (const Bytes& bad : {badMarker, badFrame}) {
        ImageHandle image;
        EXPECT_FALSE(image->initWithImageData(bad.data(), ssize_t(bad.size())));
        EXPECT_EQ(image->getData(), nullptr);
    }
}

TEST(ImageTiff, LoadsRgbaPremultipliedTopRowFirst)
{
    const Bytes rgba = rgbaPattern(3, 2);
    const Bytes tiff = encodeTiffRgba(3, 2, rgba);
    ImageHandle image;
    ASSERT_TRUE(image->initWithImageData(tiff.data(), ssize_t(tiff.size())));
    EXPECT_EQ(image->getFileType(), Image::Format::TIFF);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    ASSERT_EQ(image->getDataLen(), 24);
    // libtiff associates the alpha itself, rounding (c × a + 127) / 255.
    for (size_t i = 0; i < rgba.size(); ++i) {
        const int a = rgba[i - i % 4 + 3];
        const int expected = i % 4 == 3 ? rgba[i] : (rgba[i] * a + 127) / 255;
        EXPECT_NEAR(image->getData()[i], expected, 1) << i;
    }
}

TEST(ImageTiff, TruncatedPixelDataFailsTheLoad)
{
    Bytes tiff = encodeTiffRgba(4, 4, rgbaPattern(4, 4));
    tiff.resize(tiff.size() - 20);
    ImageHandle image;
    EXPECT_FALSE(image->initWithImageData(tiff.data(), ssize_t(tiff.size())));
    EXPECT_EQ(image->getData(), nullptr);
}

TEST(ImageWebp, AlphaLoadsPremultipliedAndOpaqueAsRgb)
{
    const Bytes rgba = rgbaPattern(4, 4);
    const Bytes withAlpha = encodeWebpLossless(4, 4, true, rgba);
    ImageHandle a;
    ASSERT_TRUE(a->initWithImageData(withAlpha.data(), ssize_t(withAlpha.size())));
    EXPECT_EQ(a->getFileType(), Image::Format::WEBP);
    EXPECT_EQ(a->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(a->hasPremultipliedAlpha());
    ASSERT_EQ(a->getDataLen(), 64);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        EXPECT_EQ(a->getData()[i + 3], rgba[i + 3]);
        EXPECT_NEAR(a->getData()[i], rgba[i] * rgba[i + 3] / 255, 1);
    }

    Bytes rgb(4 * 4 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) {
        rgb[i] = uint8_t(i * 7);
    }
    const Bytes opaque = encodeWebpLossless(4, 4, false, rgb);
    ImageHandle o;
    ASSERT_TRUE(o->initWithImageData(opaque.data(), ssize_t(opaque.size())));
    EXPECT_EQ(o->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_FALSE(o->hasPremultipliedAlpha());
    EXPECT_EQ(imageBytes(o), rgb);
}

TEST(ImageWebp, DamagedWebpFails)
{
    Bytes webp = encodeWebpLossless(4, 4, true, rgbaPattern(4, 4));
    webp.resize(webp.size() - 6);
    ImageHandle image;
    EXPECT_FALSE(image->initWithImageData(webp.data(), ssize_t(webp.size())));
}

} // namespace
} // namespace fw::test
