// The TGA reader and the image loader's use of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "ImageFixtures.h"
#include "ImageTestSupport.h"
#include "platform/TGAlib.h"

namespace fw::test {
namespace {

struct TgaHandle {
    explicit TgaHandle(const Bytes& file) : tga(tgaLoadBuffer(file.data(), long(file.size()))) {}
    ~TgaHandle() { tgaDestroy(tga); }
    Bytes pixels() const
    {
        const size_t n = size_t(tga->width) * tga->height * (tga->pixelDepth / 8);
        return Bytes(tga->imageData, tga->imageData + n);
    }
    tImageTGA* tga;
};

TEST(Tga, TopLeftOriginIsFlippedAndSwappedToRgba)
{
    // Two rows of two BGRA pixels; descriptor bit 5 set.
    const Bytes stored{1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18};
    TgaHandle t(tga(2, 2, 2, 32, 0x20, stored));
    ASSERT_NE(t.tga, nullptr);
    EXPECT_EQ(t.tga->status, TGA_OK);
    EXPECT_EQ(t.tga->flipped, 0);
    EXPECT_EQ(t.pixels(), (Bytes{13, 12, 11, 14, 17, 16, 15, 18, 3, 2, 1, 4, 7, 6, 5, 8}));
}

TEST(Tga, StatusesForUnusableFiles)
{
    struct Case {
        const char* name;
        Bytes file;
        int status;
    } cases[] = {
        {"colour-indexed", tga(1, 2, 2, 8, 0, Bytes(4, 0)), TGA_ERROR_INDEXED_COLOR},
        {"other type", tga(9, 2, 2, 8, 0, Bytes(4, 0)), TGA_ERROR_COMPRESSED_FILE},
        {"17-byte header", Bytes(17, 0), TGA_ERROR_MEMORY},
        {"2-byte header", Bytes(2, 0), TGA_ERROR_MEMORY},
        {"pixels missing", tga(2, 2, 2, 24, 0, Bytes(11, 0)), TGA_ERROR_READING_FILE},
        {"zero width", tga(2, 0, 2, 24, 0, Bytes(12, 0)), TGA_ERROR_MEMORY},
        {"negative height", tga(2, 2, -2, 24, 0, Bytes(12, 0)), TGA_ERROR_MEMORY},
        {"depth below a byte", tga(3, 2, 2, 4, 0, Bytes(4, 0)), TGA_ERROR_MEMORY},
    };
    for (const Case& c : cases) {
        TgaHandle t(c.file);
        ASSERT_NE(t.tga, nullptr) << c.name;
        EXPECT_EQ(t.tga->status, c.status) << c.name;
        EXPECT_EQ(t.tga->imageData, nullptr) << c.name;
    }
    EXPECT_EQ(tgaLoadBuffer(nullptr, 100), nullptr);
    tgaDestroy(nullptr);
}

TEST(Tga, RunLengthPacketsExpand)
{
    // A repeat packet of 3 pixels, then a raw packet of 2 (24-bit BGR).
    const Bytes rle{0x82, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9};
    TgaHandle t(tga(10, 5, 1, 24, 0, rle));
    EXPECT_EQ(t.tga->status, TGA_OK);
    EXPECT_EQ(t.pixels(), (Bytes{3, 2, 1, 3, 2, 1, 3, 2, 1, 6, 5, 4, 9, 8, 7}));
}

TEST(Tga, TruncatedRunLengthDataSucceedsWithTheRestZero)
{
    const Bytes rle{0x81, 1, 2, 3, 0x00, 4, 5};
    TgaHandle t(tga(10, 4, 1, 24, 0, rle));
    EXPECT_EQ(t.tga->status, TGA_OK);
    EXPECT_EQ(t.pixels(), (Bytes{3, 2, 1, 3, 2, 1, 0, 0, 0, 0, 0, 0}));
}

TEST(Tga, GreyIsCopiedAsIs)
{
    TgaHandle t(tga(3, 3, 1, 8, 0, Bytes{9, 8, 7}));
    EXPECT_EQ(t.tga->status, TGA_OK);
    EXPECT_EQ(t.pixels(), (Bytes{9, 8, 7}));
}

TEST(Tga, LoadReadsTheFileThroughFileUtils)
{
    const std::string path = ::testing::TempDir() + "/fw_tga_load.tga";
    const Bytes file = tga(3, 1, 1, 8, 0, Bytes{42});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    tImageTGA* loaded = tgaLoad(path.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->status, TGA_OK);
    EXPECT_EQ(loaded->imageData[0], 42);
    tgaDestroy(loaded);
    std::remove(path.c_str());
    EXPECT_EQ(tgaLoad(path.c_str()), nullptr);
}

TEST(ImageTga, TypesAndDepthsMapToPixelFormats)
{
    struct Case {
        const char* name;
        Bytes file;
        bool ok;
        PixelFormat format;
    } cases[] = {
        {"true colour 16", tga(2, 1, 1, 16, 0, Bytes(2, 0)), true, PixelFormat::RGB5A1},
        {"true colour 24", tga(2, 1, 1, 24, 0, Bytes(3, 0)), true, PixelFormat::RGB888},
        {"RLE 32", tga(10, 1, 1, 32, 0, Bytes{0, 1, 2, 3, 4}), true, PixelFormat::RGBA8888},
        {"grey 8", tga(3, 1, 1, 8, 0, Bytes(1, 0)), true, PixelFormat::I8},
        {"grey 16", tga(3, 1, 1, 16, 0, Bytes(2, 0)), false, PixelFormat::NONE},
        {"true colour 8", tga(2, 1, 1, 8, 0, Bytes(1, 0)), false, PixelFormat::NONE},
    };
    for (const Case& c : cases) {
        ImageHandle image;
        EXPECT_EQ(image->initWithImageData(c.file.data(), ssize_t(c.file.size())), c.ok) << c.name;
        EXPECT_EQ(image->getRenderFormat(), c.format) << c.name;
        if (c.ok) {
            EXPECT_EQ(image->getFileType(), Image::Format::TGA) << c.name;
            EXPECT_EQ(image->getDataLen(), c.file[16] / 8) << c.name;
        } else {
            EXPECT_EQ(image->getData(), nullptr) << c.name;
        }
    }
}

} // namespace
} // namespace fw::test
