// Format detection, container unwrapping, raw pixels, the pixel-format
// lookups and getPixelColor.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "ImageFixtures.h"
#include "ImageTestSupport.h"
#include "platform/PixelFormat.h"

namespace fw::test {
namespace {

// Feeds generated bytes to Image and checks what it reports. Detection is tested on bare prefixes
// through the static detectFormat, while the loading tests use a new ImageHandle per image and
// then read its type, format, size and data. Files are written to the test temp directory only
// where a path matters. Failed loads are checked as closely as successful ones, and the pixel
// colour tests also inspect captured log lines, because a returned 0 alone is ambiguous.
Bytes withPrefix(std::initializer_list<uint8_t> prefix, size_t length)
{
    Bytes b(length, 0);
    std::copy(prefix.begin(), prefix.end(), b.begin());
    return b;
}

// Twelve different bytes in a lossless format, so a decoded image can be compared byte for byte
// and a swapped channel or row would show.
Bytes smallPng()
{
    return encodePng(2, 2, PNG_COLOR_TYPE_RGB, 8, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
}

TEST(ImageDetect, RecognisesFormatsByTheirFirstBytesAndLength)
{
    Bytes pvr2Tag(52, 0);
    std::memcpy(pvr2Tag.data() + 44, "PVR!", 4);
    Bytes pvr3Word = withPrefix({'P', 'V', 'R', 3}, 52);
    Bytes riff(13, 0);
    std::memcpy(riff.data(), "RIFF", 4);
    std::memcpy(riff.data() + 8, "WEBP", 4);
    // Still holds both tags in full; only the length differs from the 13-byte case, so its
    // rejection comes from the length rule.
    Bytes riff12(riff.begin(), riff.begin() + 12);
    // A header with no blocks behind it is enough for detection.
    const Bytes pkm = pkmHeader(16, 16, 16, 16);

    // Several rows come in pairs on either side of a minimum length: 8 and 9 bytes for PNG, 4 and
    // 5 for JPEG, 12 and 13 for WebP, 51 and 52 for PVR. The shorter one has the right signature
    // and must still be UNKNOWN. DDS and KTX are accepted from 3 and 4 bytes alone.
    struct Case {
        const char* name;
        Bytes bytes;
        Image::Format expected;
    } cases[] = {
        {"png signature only (8 bytes)", withPrefix({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 8),
         Image::Format::UNKNOWN},
        {"png signature and one more byte", withPrefix({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 9),
         Image::Format::PNG},
        {"jpeg in 5 bytes", withPrefix({0xFF, 0xD8}, 5), Image::Format::JPG},
        {"jpeg in 4 bytes", withPrefix({0xFF, 0xD8}, 4), Image::Format::UNKNOWN},
        {"tiff little-endian", withPrefix({'I', 'I', 0x2A, 0x00}, 5), Image::Format::TIFF},
        {"tiff big-endian", withPrefix({'M', 'M', 0x00, 0x2A}, 5), Image::Format::TIFF},
        {"webp", riff, Image::Format::WEBP},
        {"webp too short", riff12, Image::Format::UNKNOWN},
        {"pvr v2 tag", pvr2Tag, Image::Format::PVR},
        {"pvr v2 tag but 51 bytes", Bytes(pvr2Tag.begin(), pvr2Tag.begin() + 51), Image::Format::UNKNOWN},
        {"pvr v3 word", pvr3Word, Image::Format::PVR},
        {"pkm", pkm, Image::Format::ETC},
        {"dds", withPrefix({'D', 'D', 'S'}, 3), Image::Format::S3TC},
        {"ktx", withPrefix({0xAB, 'K', 'T', 'X'}, 4), Image::Format::ATITC},
        {"anything else", withPrefix({1, 2, 3, 4, 5, 6}, 60), Image::Format::UNKNOWN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Image::detectFormat(c.bytes.data(), ssize_t(c.bytes.size())), c.expected) << c.name;
    }
}

// PNG bytes are saved under a .jpg name; the load must go by the content and still report the path
// unchanged.
TEST(ImageDetect, NameNeverDecidesTheFormat)
{
    std::string dir = ::testing::TempDir();
    std::string path = dir + "/fw_image_named.jpg";
    Bytes png = smallPng();
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before it is loaded.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    ImageHandle image;
    ASSERT_TRUE(image->initWithImageFile(path));
    EXPECT_EQ(image->getFileType(), Image::Format::PNG);
    EXPECT_EQ(image->getFilePath(), path);
    std::remove(path.c_str());
}

TEST(ImageDetect, ThreadSafeInitKeepsThePathAsGiven)
{
    std::string path = ::testing::TempDir() + "/fw_image_threadsafe.png";
    Bytes png = smallPng();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    ImageHandle image;
    ASSERT_TRUE(image->initWithImageFileThreadSafe(path));
    EXPECT_EQ(image->getFilePath(), path);
    EXPECT_EQ(image->getWidth(), 2);
    std::remove(path.c_str());

    // The file was removed just above, so the same path must now fail, on a fresh handle that
    // holds nothing from the first load.
    ImageHandle missing;
    EXPECT_FALSE(missing->initWithImageFileThreadSafe(path));
}

// The reported type must be that of the inner file, not of the wrapper.
TEST(ImageUnwrap, GzipAndFwzWrappedPngDecodeAsPng)
{
    const Bytes png = smallPng();
    for (const Bytes& wrapped : {gzipWrap(png), fwzWrap(png)}) {
        ImageHandle image;
        ASSERT_TRUE(image->initWithImageData(wrapped.data(), ssize_t(wrapped.size())));
        EXPECT_EQ(image->getFileType(), Image::Format::PNG);
        EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGB888);
        // 2 * 2 pixels * 3 bytes. This is an ASSERT so that the comparison below cannot read past
        // a shorter buffer.
        ASSERT_EQ(image->getDataLen(), 12);
        EXPECT_EQ(std::memcmp(image->getData(), Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}.data(), 12), 0);
    }
}

TEST(ImageUnwrap, DamagedContainerFailsTheLoad)
{
    Bytes gz = gzipWrap(smallPng());
    // The gzip header survives the cut, so the data still looks like a container but its stream
    // ends early. The load must fail and leave no partial data behind.
    gz.resize(gz.size() / 2);
    ImageHandle image;
    EXPECT_FALSE(image->initWithImageData(gz.data(), ssize_t(gz.size())));
    EXPECT_EQ(image->getData(), nullptr);
}

// One call has a null pointer with a positive length, the other a valid pointer with length 0, so
// both conditions are tested separately.
TEST(ImageInit, RefusesNullAndEmptyInput)
{
    ImageHandle image;
    uint8_t byte = 0;
    EXPECT_FALSE(image->initWithImageData(nullptr, 10));
    EXPECT_FALSE(image->initWithImageData(&byte, 0));
}

TEST(ImageInit, UnrecognisedBytesAreTriedAsTgaAndFailWhenThatFails)
{
    // Longer than the 18-byte header that tga writes, so the input is not simply too short to hold
    // one.
    Bytes junk = withPrefix({7, 7, 7}, 40);
    ImageHandle image;
    EXPECT_FALSE(image->initWithImageData(junk.data(), ssize_t(junk.size())));
    EXPECT_EQ(image->getFileType(), Image::Format::UNKNOWN);

    // TGA has no signature at its start, so this type can only be reported once the fallback
    // attempt has succeeded.
    Bytes tgaFile = tga(2, 1, 1, 24, 0, Bytes{10, 20, 30});
    ImageHandle fromTga;
    ASSERT_TRUE(fromTga->initWithImageData(tgaFile.data(), ssize_t(tgaFile.size())));
    EXPECT_EQ(fromTga->getFileType(), Image::Format::TGA);
}

TEST(ImageInit, NewImageIsEmpty)
{
    ImageHandle image;
    EXPECT_EQ(image->getData(), nullptr);
    EXPECT_EQ(image->getDataLen(), 0);
    EXPECT_EQ(image->getWidth(), 0);
    EXPECT_EQ(image->getFileType(), Image::Format::UNKNOWN);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::NONE);
    EXPECT_EQ(image->getNumberOfMipmaps(), 0);
    EXPECT_FALSE(image->hasPremultipliedAlpha());
    // NONE has no row in the format table, as LookupsFollowTheTable checks, yet the bit depth and
    // alpha queries must still answer 0 and false.
    EXPECT_EQ(image->getBitPerPixel(), 0);
    EXPECT_FALSE(image->hasAlpha());
}

TEST(ImageRaw, CopiesRgbaPixelsAndKeepsTheFileType)
{
    const Bytes pixels = rgbaPattern(3, 2);
    ImageHandle image;
    ASSERT_TRUE(image->initWithRawData(pixels.data(), ssize_t(pixels.size()), 3, 2, 8, true));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    // Raw pixels come from no file format, so the type stays at its initial value.
    EXPECT_EQ(image->getFileType(), Image::Format::UNKNOWN);
    ASSERT_EQ(image->getDataLen(), 24);
    EXPECT_EQ(std::memcmp(image->getData(), pixels.data(), 24), 0);
    // Equal bytes at a different address: the image holds its own copy, and the caller's buffer
    // need not outlive the call.
    EXPECT_NE(image->getData(), pixels.data());

    ImageHandle empty;
    EXPECT_FALSE(empty->initWithRawData(pixels.data(), ssize_t(pixels.size()), 0, 2, 8));
    // 3 * 2 * 4 needs 24 bytes, so 23 is one short. The call above it fails on a zero width
    // instead.
    EXPECT_FALSE(empty->initWithRawData(pixels.data(), 23, 3, 2, 8));
}

TEST(ImagePixelFormats, LookupsFollowTheTable)
{
    // The alpha column follows the table and not the format's name: A8 is expected to be false,
    // AI88 true.
    struct Case {
        PixelFormat format;
        int bpp;
        bool alpha;
        bool compressed;
    } cases[] = {
        {PixelFormat::RGBA8888, 32, true, false}, {PixelFormat::RGB888, 24, false, false},
        {PixelFormat::A8, 8, false, false},       {PixelFormat::AI88, 16, true, false},
        {PixelFormat::PVRTC4A, 4, true, true},    {PixelFormat::PVRTC2, 2, false, true},
        {PixelFormat::BGRA8888, 32, true, false},
    };
    for (const Case& c : cases) {
        const PixelFormatInfo* info = findPixelFormatInfo(c.format);
        ASSERT_NE(info, nullptr) << int(c.format);
        EXPECT_EQ(info->bpp, c.bpp) << int(c.format);
        EXPECT_EQ(info->alpha, c.alpha) << int(c.format);
        EXPECT_EQ(info->compressed, c.compressed) << int(c.format);
    }
    // These formats have no row and give null, so code that looks one up must check the pointer
    // before using it.
    for (PixelFormat absent :
         {PixelFormat::ETC, PixelFormat::S3TC_DXT1, PixelFormat::ATC_RGB, PixelFormat::AUTO, PixelFormat::NONE}) {
        EXPECT_EQ(findPixelFormatInfo(absent), nullptr) << int(absent);
    }
    EXPECT_EQ(findPixelFormatInfo(PixelFormat::RGB565)->type, GLenum(GL_UNSIGNED_SHORT_5_6_5));
    EXPECT_EQ(findPixelFormatInfo(PixelFormat::PVRTC4)->format, 0xFFFFFFFFu);
}

TEST(ImagePixelColor, ReadsAlphaInsideAndNothingOutside)
{
    Bytes pixels = rgbaPattern(4, 3);
    ImageHandle image;
    ASSERT_TRUE(image->initWithRawData(pixels.data(), ssize_t(pixels.size()), 4, 3, 8));

    {
        LogCapture capture;
        // The limits are exclusive: in a 4 by 3 image, x = 4 and y = 3 are already outside.
        EXPECT_EQ(image->getPixelColor(Vec2(4, 0)), 0.0f);
        EXPECT_EQ(image->getPixelColor(Vec2(0, 3)), 0.0f);
        // Must be refused before conversion to an integer, which would turn -0.5 into 0. Pixel (0,
        // 0) has alpha 0 in this pattern, so the result looks the same either way; the empty log
        // is what proves nothing was read.
        EXPECT_EQ(image->getPixelColor(Vec2(-0.5f, 0)), 0.0f);
        EXPECT_TRUE(LogCapture::lines().empty());
    }
    LogCapture capture;
    const uint8_t alpha = pixels[(2 * 4 + 1) * 4 + 3];
    // Fractions are dropped, giving column 1 of row 2, counted from the start of the buffer. That
    // pixel's alpha is 5, and it comes back as 5.0, not scaled to the range 0 to 1.
    EXPECT_EQ(image->getPixelColor(Vec2(1.9f, 2.5f)), float(alpha));
    ASSERT_EQ(LogCapture::lines().size(), 2u);
    EXPECT_EQ(LogCapture::lines()[0], "颜色");
    // The second line ends with the alpha in decimal, here 5. Both texts are compared exactly, so
    // changing the logged wording breaks this test.
    EXPECT_EQ(LogCapture::lines()[1], "阿尔法" + std::to_string(alpha));
}

// The point lies inside the 1 by 1 image and its bytes are not zero, so the 0 must come from the
// pixel format. The empty log shows that the read was refused before anything was logged.
TEST(ImagePixelColor, OtherFormatsAnswerZero)
{
    Bytes tgaFile = tga(2, 1, 1, 24, 0, Bytes{10, 20, 30});
    ImageHandle image;
    ASSERT_TRUE(image->initWithImageData(tgaFile.data(), ssize_t(tgaFile.size())));
    LogCapture capture;
    EXPECT_EQ(image->getPixelColor(Vec2(0, 0)), 0.0f);
    EXPECT_TRUE(LogCapture::lines().empty());
}

} // namespace
} // namespace fw::test
