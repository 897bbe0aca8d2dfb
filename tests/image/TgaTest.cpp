// The TGA reader and the image loader's use of it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "ImageFixtures.h"
#include "ImageTestSupport.h"
#include "platform/TGAlib.h"

namespace fw::test {
namespace {

// The file with an image ID of `id` inserted after the header; a
// `claimedLength` above the ID's size makes the header lie.
Bytes withId(Bytes file, const Bytes& id, int claimedLength = -1)
{
    file[0] = uint8_t(claimedLength >= 0 ? claimedLength : int(id.size()));
    file.insert(file.begin() + 18, id.begin(), id.end());
    return file;
}

// The file with a colour map of `entries` entries of `bits` bits claimed in
// the header; the map's bytes are inserted when `present`.
Bytes withColourMap(Bytes file, int entries, int bits, bool present = false)
{
    file[1] = 1;
    putLE16(file, 5, uint16_t(entries));
    file[7] = uint8_t(bits);
    if (present) {
        const Bytes map(size_t(entries) * ((bits + 7) / 8), 0x5A);
        file.insert(file.begin() + 18 + file[0], map.begin(), map.end());
    }
    return file;
}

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

// Descriptor bit 5 says the first stored row is the top one: rows stay as
// stored, B and R swap into R, G, B, A order.
TEST(Tga, TopLeftOriginKeepsTheRowsAndSwapsToRgba)
{
    const Bytes stored{1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18};
    TgaHandle t(tga(2, 2, 2, 32, 0x20, stored));
    ASSERT_NE(t.tga, nullptr);
    EXPECT_EQ(t.tga->status, TGA_OK);
    EXPECT_EQ(t.tga->flipped, 0);
    EXPECT_EQ(t.pixels(), (Bytes{3, 2, 1, 4, 7, 6, 5, 8, 13, 12, 11, 14, 17, 16, 15, 18}));
}

TEST(Tga, StatusesForUnusableFiles)
{
    struct Case {
        const char* name;
        Bytes file;
        int status;
    } cases[] = {
        {"colour-indexed", tga(1, 2, 2, 8, 0, Bytes(4, 0)), TGA_ERROR_INDEXED_COLOR},
        {"run-length colour-indexed", tga(9, 2, 2, 8, 0, Bytes(4, 0)), TGA_ERROR_INDEXED_COLOR},
        {"other type", tga(32, 2, 2, 8, 0, Bytes(4, 0)), TGA_ERROR_COMPRESSED_FILE},
        {"image ID past the end", withId(tga(2, 1, 1, 24, 0, Bytes(3, 0)), Bytes(3, 'x'), 4), TGA_ERROR_READING_FILE},
        {"colour map past the end", withColourMap(tga(2, 1, 1, 24, 0, Bytes(3, 0)), 2, 24), TGA_ERROR_READING_FILE},
        {"depth the format lacks", tga(2, 1, 1, 12, 0, Bytes(2, 0)), TGA_ERROR_MEMORY},
        // Runs repeat a value at most 128 times: four bytes cannot fill 4096².
        {"run-length data far short of its size", tga(10, 4096, 4096, 24, 0, Bytes{0xFF, 1, 2, 3}),
         TGA_ERROR_READING_FILE},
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
        {"true colour 15", tga(2, 1, 1, 15, 0, Bytes(2, 0)), true, PixelFormat::RGB5A1},
        {"true colour 16", tga(2, 1, 1, 16, 0, Bytes(2, 0)), true, PixelFormat::RGB5A1},
        {"RLE grey 8", tga(11, 1, 1, 8, 0, Bytes{0x80, 7}), true, PixelFormat::I8},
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
            EXPECT_EQ(image->getDataLen(), (c.file[16] + 7) / 8) << c.name;
        } else {
            EXPECT_EQ(image->getData(), nullptr) << c.name;
        }
    }
}

// The picture every TGA below holds, top row first: red, green, blue over
// two dark greys and an orange.
const std::array<std::array<uint8_t, 3>, 6> kPicture = {{
    {255, 0, 0},
    {0, 255, 0},
    {0, 0, 255},
    {10, 20, 30},
    {10, 20, 30},
    {200, 100, 50},
}};

// Stored pixels in the file's order: rows bottom first unless topFirst, each
// right to left when rightFirst; as B, G, R.
Bytes storedBgr(bool topFirst, bool rightFirst)
{
    Bytes out;
    for (int row = 0; row < 2; ++row) {
        const int y = topFirst ? row : 1 - row;
        for (int column = 0; column < 3; ++column) {
            const int x = rightFirst ? 2 - column : column;
            const auto& p = kPicture[size_t(y) * 3 + size_t(x)];
            out.insert(out.end(), {p[2], p[1], p[0]});
        }
    }
    return out;
}

Bytes bgr(const std::array<uint8_t, 3>& p)
{
    return {p[2], p[1], p[0]};
}

// What the PNG of the same picture decodes to.
Bytes pictureAsPng(bool grey)
{
    Bytes samples;
    for (const auto& p : kPicture) {
        if (grey) {
            samples.push_back(p[0]);
        } else {
            samples.insert(samples.end(), p.begin(), p.end());
        }
    }
    const Bytes png = encodePng(3, 2, grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, 8, samples);
    ImageHandle image;
    EXPECT_TRUE(image->initWithImageData(png.data(), ssize_t(png.size())));
    return imageBytes(image);
}

// A 15- or 16-bit pixel as the file stores it (little-endian A1 R5 G5 B5)
// and the RGBA5551 word the image must hold for it.
Bytes argb1555(int r, int g, int b, int a)
{
    const uint16_t v = uint16_t(a << 15 | r << 10 | g << 5 | b);
    return {uint8_t(v), uint8_t(v >> 8)};
}

Bytes rgba5551(int r, int g, int b, int a)
{
    const uint16_t v = uint16_t(r << 11 | g << 6 | b << 1 | a);
    Bytes out(2);
    std::memcpy(out.data(), &v, 2);
    return out;
}

TEST(ImageTga, EveryOriginAndEncodingGivesThePictureTopRowFirst)
{
    const Bytes rgb = pictureAsPng(false);
    // Bottom row first, as a run of two then a raw packet of four that
    // crosses into the top row.
    Bytes rle{0x81};
    append(rle, bgr(kPicture[3]));
    rle.push_back(0x03);
    for (int i : {5, 0, 1, 2}) {
        append(rle, bgr(kPicture[size_t(i)]));
    }
    Bytes grey;
    for (int i : {3, 4, 5, 0, 1, 2}) {
        grey.push_back(kPicture[size_t(i)][0]);
    }

    // 16-bit with one alpha bit: green and orange are transparent. Stored
    // bottom row first.
    const int five[6][4] = {{31, 0, 0, 1}, {0, 31, 0, 0}, {0, 0, 31, 1}, {1, 2, 3, 1}, {4, 5, 6, 1}, {7, 8, 9, 0}};
    Bytes stored16, expected16, expected15;
    for (int i : {3, 4, 5, 0, 1, 2}) {
        append(stored16, argb1555(five[i][0], five[i][1], five[i][2], five[i][3]));
    }
    for (const auto& p : five) {
        append(expected16, rgba5551(p[0], p[1], p[2], p[3]));
        // Without alpha bits in the descriptor the top bit means nothing.
        append(expected15, rgba5551(p[0], p[1], p[2], 1));
    }

    struct Case {
        const char* name;
        Bytes file;
        PixelFormat format;
        Bytes pixels;
    } cases[] = {
        {"24-bit bottom-left", tga(2, 3, 2, 24, 0x00, storedBgr(false, false)), PixelFormat::RGB888, rgb},
        {"24-bit top-left with an image ID", withId(tga(2, 3, 2, 24, 0x20, storedBgr(true, false)), Bytes(21, 'i')),
         PixelFormat::RGB888, rgb},
        {"24-bit top-right with a colour map",
         withColourMap(tga(2, 3, 2, 24, 0x30, storedBgr(true, true)), 5, 24, true), PixelFormat::RGB888, rgb},
        {"24-bit bottom-right", tga(2, 3, 2, 24, 0x10, storedBgr(false, true)), PixelFormat::RGB888, rgb},
        {"24-bit run-length", tga(10, 3, 2, 24, 0x00, rle), PixelFormat::RGB888, rgb},
        {"16-bit ARGB1555", tga(2, 3, 2, 16, 0x01, stored16), PixelFormat::RGB5A1, expected16},
        {"16-bit without alpha bits", tga(2, 3, 2, 16, 0x00, stored16), PixelFormat::RGB5A1, expected15},
        {"8-bit grey", tga(3, 3, 2, 8, 0x00, grey), PixelFormat::I8, pictureAsPng(true)},
    };
    for (const Case& c : cases) {
        ImageHandle image;
        ASSERT_TRUE(image->initWithImageData(c.file.data(), ssize_t(c.file.size()))) << c.name;
        EXPECT_EQ(image->getRenderFormat(), c.format) << c.name;
        EXPECT_EQ(image->getWidth(), 3) << c.name;
        EXPECT_EQ(image->getHeight(), 2) << c.name;
        EXPECT_EQ(imageBytes(image), c.pixels) << c.name;
    }
}

// The top bit of a 16-bit pixel is alpha only where the file says it holds
// alpha; a file whose tool used it for something else, or set it nowhere,
// draws opaque.
TEST(ImageTga, TheAttributeBitIsAlphaOnlyWhereTheFileSaysSo)
{
    // Red with its top bit set, blue without, top row first.
    Bytes mixed = argb1555(31, 0, 0, 1);
    append(mixed, argb1555(0, 0, 31, 0));
    Bytes clear = argb1555(31, 0, 0, 0);
    append(clear, argb1555(0, 0, 31, 0));
    Bytes kept = rgba5551(31, 0, 0, 1);
    append(kept, rgba5551(0, 0, 31, 0));
    Bytes opaque = rgba5551(31, 0, 0, 1);
    append(opaque, rgba5551(0, 0, 31, 1));
    // One alpha bit in the descriptor.
    auto file = [](uint8_t type, uint8_t depth, uint8_t descriptor, const Bytes& pixels) {
        return tga(type, 2, 1, depth, descriptor, pixels);
    };
    Bytes runLength{0x01};
    append(runLength, clear);

    struct Case {
        const char* name;
        Bytes file;
        Bytes pixels;
    } cases[] = {
        {"extension says not alpha, top bits zero", tgaWithExtension(file(2, 16, 0x21, clear), 2), opaque},
        {"extension says not alpha, top bits set", tgaWithExtension(file(2, 16, 0x21, mixed), 2), opaque},
        {"extension says no alpha", tgaWithExtension(file(2, 16, 0x21, mixed), 0), opaque},
        {"extension says alpha", tgaWithExtension(file(2, 16, 0x21, mixed), 3), kept},
        {"extension says premultiplied alpha", tgaWithExtension(file(2, 16, 0x21, mixed), 4), kept},
        {"extension says alpha, descriptor none", tgaWithExtension(file(2, 16, 0x20, mixed), 3), kept},
        {"no extension, top bits zero", file(2, 16, 0x21, clear), opaque},
        {"no extension, top bits zero, run-length", file(10, 16, 0x21, runLength), opaque},
        {"no extension, a top bit set", file(2, 16, 0x21, mixed), kept},
        {"no extension, descriptor without alpha", file(2, 16, 0x20, mixed), opaque},
        {"15-bit has no attribute bit", tgaWithExtension(file(2, 15, 0x21, mixed), 3), opaque},
    };
    for (const Case& c : cases) {
        ImageHandle image;
        ASSERT_TRUE(image->initWithImageData(c.file.data(), ssize_t(c.file.size()))) << c.name;
        EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGB5A1) << c.name;
        EXPECT_EQ(imageBytes(image), c.pixels) << c.name;
    }
}

// The extension area is taken only where the footer's signature is whole and
// its offset leads to a whole area between the image data (the header, and
// an uncompressed picture's pixels) and the footer; anything else is a file
// without one, read without reading past the buffer.
TEST(Tga, AFooterCountsOnlyWhenItLeadsToAWholeExtensionArea)
{
    const Bytes picture = tga(2, 1, 1, 16, 0x21, argb1555(1, 2, 3, 1));
    const Bytes good = tgaWithExtension(picture, 3);
    const uint32_t areaAt = uint32_t(picture.size());
    auto withOffset = [&](uint32_t offset) {
        Bytes b = good;
        putLE32(b, b.size() - 26, offset);
        return b;
    };
    auto withAreaSize = [&](uint16_t size) {
        Bytes b = good;
        putLE16(b, areaAt, size);
        return b;
    };
    Bytes misspelt = good;
    misspelt[misspelt.size() - 3] = 'e';
    Bytes unterminated = good;
    unterminated.back() = ' ';
    // 256 pixels whose bytes read as an area that says alpha, and a footer
    // that points into them: the picture's alpha would follow its pixels.
    Bytes lookalike(512, 0x11);
    putLE16(lookalike, 0, 495);
    lookalike[494] = 3;
    Bytes intoThePixels = tga(2, 256, 1, 16, 0x20, lookalike);
    append(intoThePixels, tgaFooter(18));
    const unsigned long pictureEnd = 18 + 2;
    struct Case {
        const char* name;
        Bytes file;
        unsigned long dataEnd; // where the pixels end
        int attributesType;
    } cases[] = {
        {"whole area", good, pictureEnd, 3},
        {"offset zero", withOffset(0), pictureEnd, -1},
        {"offset inside the header", withOffset(17), pictureEnd, -1},
        {"offset inside the pixels", withOffset(19), pictureEnd, -1},
        {"offset inside a larger picture's pixels", intoThePixels, 18 + 512, -1},
        {"area running into the footer", withOffset(areaAt + 1), pictureEnd, -1},
        {"offset at the footer", withOffset(uint32_t(good.size() - 26)), pictureEnd, -1},
        {"offset past the end", withOffset(uint32_t(good.size() + 10)), pictureEnd, -1},
        {"offset near the top of the range", withOffset(0xFFFFFFFFu), pictureEnd, -1},
        {"area shorter than version 2.0's", withAreaSize(494), pictureEnd, -1},
        {"signature misspelt", misspelt, pictureEnd, -1},
        {"signature not terminated", unterminated, pictureEnd, -1},
        {"no footer", picture, pictureEnd, -1},
    };
    for (const Case& c : cases) {
        // An exact-size copy, so a read past the end is caught.
        const Bytes exact(c.file);
        EXPECT_EQ(tgaExtensionAttributesType(exact.data(), exact.size(), c.dataEnd), c.attributesType) << c.name;
        TgaHandle t(exact);
        ASSERT_NE(t.tga, nullptr) << c.name;
        EXPECT_EQ(t.tga->attributesType, c.attributesType) << c.name;
        EXPECT_EQ(t.tga->status, TGA_OK) << c.name;
    }
    // Buffers too short for a header and a footer, each ending in the footer.
    for (size_t size = 0; size < 18 + 26; ++size) {
        const Bytes tail(good.end() - long(size), good.end());
        EXPECT_EQ(tgaExtensionAttributesType(tail.data(), tail.size()), -1) << size;
    }
}

} // namespace
} // namespace fw::test
