// PNG, JPEG, TIFF and WebP loading through their libraries.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "ImageFixtures.h"
#include "ImageTestSupport.h"

namespace fw::test {
namespace {

// Scaling by a + 1 and shifting by 8 keeps the ends exact: alpha 255 leaves a colour unchanged and
// alpha 0 gives 0. In between it truncates, so 200 at alpha 128 is 25800 >> 8 = 100. The argument
// is a copy, so the caller still has its straight pixels.
Bytes premultiplied(Bytes rgba)
{
    for (size_t i = 0; i < rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            rgba[i + c] = uint8_t((rgba[i + c] * (rgba[i + 3] + 1)) >> 8);
        }
    }
    return rgba;
}

// Sets a static switch of Image for one scope, so that a failed assertion cannot leave it changed
// for later tests. The destructor sets true rather than the earlier value, which makes true the
// state that the other tests rely on.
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
    // The comparison is exact, so the loader has to round just as premultiplied() does; dividing
    // by 255 would differ in some pixels.
    EXPECT_EQ(imageBytes(image), premultiplied(straight));
}

TEST(ImagePng, RgbaLoadsStraightWhenPremultiplyIsOff)
{
    // The guard must exist before the load and outlive it, because the switch takes effect while
    // the PNG is decoded.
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
    // Three alphas for four palette entries: an entry without one stays opaque, so the last pixel
    // is expected to have alpha 255.
    paletteAlpha.trns = {255, 0, 128};
    PngOptions interlaced;
    interlaced.interlaced = true;
    PngOptions rgbKey;
    rgbKey.trns = {0, 0, 0}; // 16-bit sample values of the transparent colour
    // Premultiplying would turn the green palette entry with alpha 0 into black. With it off, the
    // table can list the colours just as they were encoded.
    PngPremultiplyFlag off(false);

    // Samples below 8 bits are packed from the high end: 0xA0 starts with bits 1, 0, 1, giving
    // 255, 0, 255, and 0x1B holds the palette indices 0, 1, 2, 3. Of each 16-bit sample only the
    // first, higher byte remains, so 0x12 0x34 becomes 0x12.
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
        // An empty file would be refused by the loader too, so this check separates trouble in
        // encoding from trouble in loading.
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
        // A refused picture must look as if nothing had been loaded: no buffer, and no width left
        // over from a header that was read before the failure.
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
    // Rows are packed without padding, so the length is exactly width times height for one
    // channel, and three times that for the colour picture below.
    EXPECT_EQ(g->getDataLen(), 16 * 8);
    EXPECT_NEAR(g->getData()[37], 200, 2);

    Bytes colour(16 * 8 * 3);
    // A uniform colour leaves no edges to blur, so what remains is the small rounding error of the
    // colour conversion, covered by the tolerance of 4.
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
    // Pixel 21 is column 5 of the second row, so a wrong row length or channel order would show
    // here.
    EXPECT_NEAR(c->getData()[3 * 21 + 0], 250, 4);
    EXPECT_NEAR(c->getData()[3 * 21 + 1], 10, 4);
    EXPECT_NEAR(c->getData()[3 * 21 + 2], 60, 4);
    EXPECT_FALSE(c->hasPremultipliedAlpha());
}

TEST(ImageJpeg, CorruptJpegFailsWithoutEndingTheProcess)
{
    // libjpeg's default error handler calls exit(), which would end the whole test run. Reaching
    // the checks below shows that the loader returns from such errors instead. This input has the
    // JPEG start marker but no usable frame after it.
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
        // i - i % 4 is the first byte of the pixel, so adding 3 finds its alpha: for i = 6 that is
        // byte 7. Alpha itself is expected unchanged.
        const int a = rgba[i - i % 4 + 3];
        const int expected = i % 4 == 3 ? rgba[i] : (rgba[i] * a + 127) / 255;
        // Comparing byte i with byte i also checks the row order, since a picture loaded bottom
        // row first would have its two rows exchanged.
        EXPECT_NEAR(image->getData()[i], expected, 1) << i;
    }
}

TEST(ImageTiff, TruncatedPixelDataFailsTheLoad)
{
    Bytes tiff = encodeTiffRgba(4, 4, rgbaPattern(4, 4));
    tiff.resize(tiff.size() - 20);
    ImageHandle image;
    EXPECT_FALSE(image->initWithImageData(tiff.data(), ssize_t(tiff.size())));
    // A decoding error part of the way through must not leave a partly filled buffer behind.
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
        // The encoding is lossless, so alpha must match exactly. Only the multiplied colour gets a
        // tolerance of 1, for the rounding of the product.
        EXPECT_EQ(a->getData()[i + 3], rgba[i + 3]);
        EXPECT_NEAR(a->getData()[i], rgba[i] * rgba[i + 3] / 255, 1);
    }

    Bytes rgb(4 * 4 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) {
        // The values wrap after 255, for example 37 * 7 = 259 gives 3, so neighbouring bytes
        // differ and swapped channels would be noticed.
        rgb[i] = uint8_t(i * 7);
    }
    const Bytes opaque = encodeWebpLossless(4, 4, false, rgb);
    ImageHandle o;
    ASSERT_TRUE(o->initWithImageData(opaque.data(), ssize_t(opaque.size())));
    EXPECT_EQ(o->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_FALSE(o->hasPremultipliedAlpha());
    // With lossless data and no alpha to multiply by, every byte has to come back unchanged.
    EXPECT_EQ(imageBytes(o), rgb);
}

TEST(ImageWebp, DamagedWebpFails)
{
    Bytes webp = encodeWebpLossless(4, 4, true, rgbaPattern(4, 4));
    // Dropping the last 6 bytes leaves the file shorter than the sizes in its own header say.
    webp.resize(webp.size() - 6);
    ImageHandle image;
    EXPECT_FALSE(image->initWithImageData(webp.data(), ssize_t(webp.size())));
}

// A 2 × 2 grey TIFF of 32-bit float samples, written by libtiff.
Bytes floatTiff(const std::string& path)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 2);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 32);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Both rows share one strip, which is enough for a picture this small.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
    float row[2] = {0.25f, 0.75f};
    for (uint32_t y = 0; y < 2; ++y) {
        TIFFWriteScanline(tif, row, y, 0);
    }
    // Closing flushes the pixels and writes the directory, so the file may be read back only after
    // this call.
    TIFFClose(tif);
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators hand over every byte, including those that formatted input would
    // skip as white space.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each refused picture leaves one log line naming its file and why.
TEST(ImageRefusal, EachRefusedPictureIsNamedInOneLogLine)
{
    const std::string dir = ::testing::TempDir();
    const Bytes png = encodePng(4, 4, PNG_COLOR_TYPE_RGB, 8, Bytes(4 * 4 * 3, 90));
    Bytes corruptPng = png;
    corruptPng[20] ^= 0xFF; // inside IHDR: its CRC no longer matches
    Bytes damagedSignature = png;
    // This breaks the signature itself, so the file is no longer recognised as PNG and gets a
    // different reason from the file with a bad checksum, despite its .png ending.
    damagedSignature[1] = 'Q';
    Bytes twelveBitJpeg = encodeJpeg(8, 8, 3, Bytes(8 * 8 * 3, 90));
    for (size_t i = 2; i + 4 < twelveBitJpeg.size(); ++i) {
        if (twelveBitJpeg[i] == 0xFF && twelveBitJpeg[i + 1] == 0xC0) {
            twelveBitJpeg[i + 4] = 12; // the frame's sample precision
            break;
        }
    }
    const Bytes floatTif = floatTiff(dir + "/fw_refused_float_source.tif");
    // Only the bytes are needed from here on; the case loop writes them again under the name that
    // the log line must show.
    std::remove((dir + "/fw_refused_float_source.tif").c_str());
    // A TGA header takes 18 bytes. The ones set here declare a colour map, the colour-mapped image
    // type, a size of 1x1 and 8 bits per pixel.
    Bytes colourMapped(18 + 4, 0);
    colourMapped[1] = 1;
    colourMapped[2] = 1;
    colourMapped[12] = 1;
    colourMapped[14] = 1;
    colourMapped[16] = 8;

    struct Case {
        const char* file;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"fw_refused_corrupt.png", corruptPng, "damaged PNG"},
        {"fw_refused_signature.png", damagedSignature, "not an image format"},
        {"fw_refused_12bit.jpg", twelveBitJpeg, "JPEG: "},
        {"fw_refused_float.tif", floatTif, "TIFF: "},
        {"fw_refused_mapped.tga", colourMapped, "colour-mapped"},
        {"fw_refused_empty.png", {}, "cannot be read or is empty"},
    };
    // libtiff would otherwise print its own message for the float picture. The previous handler is
    // kept so that it can be put back after the loop.
    TIFFErrorHandler tiffErrors = TIFFSetErrorHandler(nullptr);
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.file;
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before the loader opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        // The capture starts anew for each case and before the load, so the count below covers
        // this one picture only.
        LogCapture capture;
        ImageHandle image;
        EXPECT_FALSE(image->initWithImageFile(path)) << c.file;
        const std::vector<std::string> lines = LogCapture::lines();
        // This must be an ASSERT, since the checks that follow index the first line.
        ASSERT_EQ(lines.size(), 1u) << c.file;
        EXPECT_NE(lines[0].find("\"" + path + "\""), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        std::remove(path.c_str());
    }
    TIFFSetErrorHandler(tiffErrors);
}

} // namespace
} // namespace fw::test
