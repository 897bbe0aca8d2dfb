// Saving images as PNG or JPEG.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <iterator>

#include "ImageFixtures.h"
#include "ImageTestSupport.h"

namespace fw::test {
namespace {

// Saves images into a fresh temporary directory, then checks what reached the disk: the leading
// bytes, the PNG colour type, the pixels after decoding and the directory's listing. The fixture
// makes the directory before each test and empties and removes it afterwards, so a listing shows
// just what that test wrote. Premultiplying on PNG load is a static switch of Image that outlasts
// a test; the tests that turn it off turn it on again before comparing pixels. A file that cannot
// be opened reads as empty.
Bytes readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names come in whatever order readdir gives, so comparing the list exactly suits one name at
// most. A directory that cannot be opened gives an empty list.
std::vector<std::string> listDir(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(d);
    }
    return names;
}

class ImageSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the generated name over the X's, so the pattern has to be a writable
        // array.
        char pattern[] = "/tmp/fw_image_save_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _dir = pattern;
    }
    void TearDown() override
    {
        // rmdir removes only an empty directory, so the files go first.
        for (const std::string& name : listDir(_dir)) {
            std::remove((_dir + "/" + name).c_str());
        }
        rmdir(_dir.c_str());
    }
    std::string path(const std::string& name) const { return _dir + "/" + name; }

    std::string _dir;
};

// The colour type byte of a PNG's IHDR: 2 RGB, 6 RGBA.
int pngColourType(const Bytes& png)
{
    // The byte follows the signature (8), the chunk's length and type (4 + 4), width and height (4
    // + 4) and the bit depth (1), which puts it at offset 25. A shorter file gives -1.
    return png.size() > 25 ? png[25] : -1;
}

TEST_F(ImageSave, ChoosesPngOrJpegFromTheNameAndBitsFromTheFlag)
{
    const Bytes rgba = rgbaPattern(4, 3);
    ImageHandle image;
    ASSERT_TRUE(image->initWithRawData(rgba.data(), ssize_t(rgba.size()), 4, 3, 8, false));

    // Case does not matter in the name, and .png counts even before another extension: a.png.jpg
    // is a PNG. Without it the result is a JPEG, extension or not. The flag picks a PNG's colour
    // type from the same RGBA pixels.
    struct Case {
        const char* name;
        bool toRgb;
        bool png;
        int colourType;
    } cases[] = {
        {"OUT.PNG", false, true, 6},    {"a.png.jpg", false, true, 6}, {"rgb.png", true, true, 2},
        {"shot.jpg", false, false, -1}, {"shot", true, false, -1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(image->saveToFile(path(c.name), c.toRgb)) << c.name;
        const Bytes file = readAll(path(c.name));
        ASSERT_GT(file.size(), 8u) << c.name;
        if (c.png) {
            EXPECT_EQ(file[0], 0x89) << c.name;
            EXPECT_EQ(pngColourType(file), c.colourType) << c.name;
        } else {
            // JPEG has no alpha channel, so the RGBA source comes back as RGB888 whichever way the
            // flag was set.
            EXPECT_EQ(file[0], 0xFF) << c.name;
            EXPECT_EQ(file[1], 0xD8) << c.name;
            ImageHandle back;
            ASSERT_TRUE(back->initWithImageData(file.data(), ssize_t(file.size()))) << c.name;
            EXPECT_EQ(back->getRenderFormat(), PixelFormat::RGB888) << c.name;
            EXPECT_EQ(back->getWidth(), 4) << c.name;
        }
    }
}

TEST_F(ImageSave, PngRoundTripKeepsPixels)
{
    // With premultiplying on, the loader would scale colours by alpha and the bytes could differ
    // from the raw input.
    Image::setPNGPremultipliedAlphaEnabled(false);
    const Bytes rgba = rgbaPattern(5, 4);
    ImageHandle image;
    ASSERT_TRUE(image->initWithRawData(rgba.data(), ssize_t(rgba.size()), 5, 4, 8, false));
    ASSERT_TRUE(image->saveToFile(path("round.png"), false));
    const Bytes file = readAll(path("round.png"));
    ImageHandle back;
    ASSERT_TRUE(back->initWithImageData(file.data(), ssize_t(file.size())));
    Image::setPNGPremultipliedAlphaEnabled(true);
    ASSERT_EQ(back->getDataLen(), ssize_t(rgba.size()));
    EXPECT_EQ(Bytes(back->getData(), back->getData() + back->getDataLen()), rgba);
}

TEST_F(ImageSave, PremultipliedPixelsAreStoredStraight)
{
    // A straight PNG, loaded premultiplied, saved, loaded straight again.
    const Bytes straight{200, 100, 50, 255, 200, 100, 50, 128};
    const Bytes png = encodePng(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, straight);
    ImageHandle loaded;
    ASSERT_TRUE(loaded->initWithImageData(png.data(), ssize_t(png.size())));
    ASSERT_TRUE(loaded->hasPremultipliedAlpha());
    // Saving has to divide the colours by alpha. At alpha 128 a red of 200 is held as about 200 *
    // 128 / 255 = 100; written undivided, it would read back as 100.
    ASSERT_TRUE(loaded->saveToFile(path("p.png"), false));

    Image::setPNGPremultipliedAlphaEnabled(false);
    const Bytes file = readAll(path("p.png"));
    ImageHandle back;
    ASSERT_TRUE(back->initWithImageData(file.data(), ssize_t(file.size())));
    Image::setPNGPremultipliedAlphaEnabled(true);
    for (size_t i = 0; i < straight.size(); ++i) {
        // Rounding to 8 bits on the way in and out costs a little: 100 * 255 / 128 is about 199,
        // not 200.
        EXPECT_NEAR(back->getData()[i], straight[i], 2) << i;
    }
}

TEST_F(ImageSave, ReplacesTheFileAtomicallyAndLeavesNothingBehind)
{
    const Bytes rgba = rgbaPattern(3, 3);
    ImageHandle image;
    ASSERT_TRUE(image->initWithRawData(rgba.data(), ssize_t(rgba.size()), 3, 3, 8));
    {
        // The temporary stream closes at the end of this statement, so the old contents are in the
        // file before the save.
        std::ofstream(path("out.png")) << "old contents";
    }
    ASSERT_TRUE(image->saveToFile(path("out.png"), false));
    EXPECT_EQ(readAll(path("out.png"))[0], 0x89);
    // A leftover temporary file would show up here as a second name.
    EXPECT_EQ(listDir(_dir), std::vector<std::string>{"out.png"});

    EXPECT_FALSE(image->saveToFile(path("missing/dir/out.png"), false));
    EXPECT_EQ(listDir(_dir), std::vector<std::string>{"out.png"});
}

TEST_F(ImageSave, OnlyRgbaAndRgbImagesCanBeSaved)
{
    const Bytes grey = encodePng(2, 2, PNG_COLOR_TYPE_GRAY, 8, Bytes{1, 2, 3, 4});
    ImageHandle image;
    ASSERT_TRUE(image->initWithImageData(grey.data(), ssize_t(grey.size())));
    EXPECT_FALSE(image->saveToFile(path("grey.png"), false));
    ImageHandle empty;
    EXPECT_FALSE(empty->saveToFile(path("empty.png"), false));
    // A refused save must not even create an empty file.
    EXPECT_TRUE(listDir(_dir).empty());

    const Bytes rgb = encodePng(2, 2, PNG_COLOR_TYPE_RGB, 8, Bytes(12, 77));
    ImageHandle opaque;
    ASSERT_TRUE(opaque->initWithImageData(rgb.data(), ssize_t(rgb.size())));
    ASSERT_TRUE(opaque->saveToFile(path("rgb.png"), false));
    // The flag was false, yet three-channel pixels stay colour type 2: no alpha is added.
    EXPECT_EQ(pngColourType(readAll(path("rgb.png"))), 2);
}

} // namespace
} // namespace fw::test
