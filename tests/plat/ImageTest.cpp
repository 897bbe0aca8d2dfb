/*
 * Checks how pictures are held, stored and drawn: pixels go out as PNG or JPEG, in strings or in
 * files of a sandbox folder, and are compared when they come back, exactly for PNG and within a
 * tolerance for JPEG. Two small generated pictures serve as input for most of this. Damaged data
 * and headers claiming huge sizes have to be refused. The canvas tests draw in points and read the
 * result in pixels, so the canvas scale enters their numbers. Pixel bytes lie in the order red,
 * green, blue, alpha, and pixelAt gives them as 0xRRGGBBAA.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <cstdlib>
#include <limits>

#include "SandboxRoot.h"
#include "plat/ui/Canvas.h"
#include "plat/ui/Image.h"
#include "plat/ui/TextMetrics.h"

using fwtest::SandboxRoot;
using plat::ui::Canvas;
using plat::ui::Image;

namespace {

// A w x h image whose pixel (x, y) is (x*40, y*40, 7, 255 - x - y).
Image pattern(int w, int h)
{
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Rows follow each other from the top, four bytes a pixel: in a 4 x 3 image pixel (3,
            // 2) starts at byte (2 * 4 + 3) * 4 = 44.
            uint8_t* p = &image.mutablePixels()[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 40);
            p[1] = static_cast<uint8_t>(y * 40);
            p[2] = 7;
            p[3] = static_cast<uint8_t>(255 - x - y);
        }
    }
    return image;
}

TEST(Image, PixelsSurviveAPngFile)
{
    SandboxRoot sandbox;
    const std::string path = sandbox.path() + "/p.png";
    ASSERT_TRUE(pattern(4, 3).writePNG(path));
    int w = 0;
    int h = 0;
    ASSERT_TRUE(Image::readPNGSize(path, &w, &h));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
    auto back = Image::readPNG(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels(), pattern(4, 3).pixels());
    // Red 3 * 40 = 0x78, green 2 * 40 = 0x50, blue 7, and alpha 255 - 3 - 2 = 0xfa.
    EXPECT_EQ(back->pixelAt(3, 2), 0x785007fau);
}

TEST(Image, DamagedAndOversizedFilesAreRefused)
{
    std::string png = pattern(2, 2).encodePNG();
    ASSERT_FALSE(png.empty());
    std::string error;
    EXPECT_FALSE(Image::decodePNG(png.substr(0, png.size() / 2), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Image::decodePNG("GIF89a", &error));
    EXPECT_NE(error.find("not a PNG"), std::string::npos);

    // The same image claiming 20000 x 2 pixels (the header's checksum is
    // not what stops it).
    std::string huge = png;
    // A PNG has 8 bytes of signature, then the first chunk's length and type, 4 bytes each, so the
    // width is at bytes 16 to 19, highest byte first: 0x4e20 is 20000. The height after it stays
    // 2.
    huge[16] = 0;
    huge[17] = 0;
    huge[18] = 0x4e;
    huge[19] = 0x20;
    EXPECT_FALSE(Image::decodePNG(huge, &error));

    SandboxRoot sandbox;
    SandboxRoot::write(sandbox.path() + "/bad.png", "not an image at all, long enough");
    int w = 0;
    int h = 0;
    EXPECT_FALSE(Image::readPNGSize(sandbox.path() + "/bad.png", &w, &h));
    EXPECT_FALSE(Image::readPNG(sandbox.path() + "/missing.png", &error));
    // A folder where a picture should be is refused, not thrown out of the reader.
    std::filesystem::create_directories(sandbox.path() + "/folder.png");
    EXPECT_FALSE(Image::read(sandbox.path() + "/folder.png", &error));
    EXPECT_FALSE(error.empty());
}

// An opaque 16 x 8 picture: left half orange, right half blue.
Image halves()
{
    Image image(16, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &image.mutablePixels()[(static_cast<size_t>(y) * 16 + x) * 4];
            const bool left = x < 8;
            p[0] = left ? 255 : 0;
            p[1] = left ? 136 : 0;
            p[2] = left ? 0 : 255;
            p[3] = 255;
        }
    }
    return image;
}

// Red, green and blue may each differ by the tolerance, but alpha has to match exactly. With a
// tolerance of 12, 0xf58f05ff is near 0xff8800ff, as the channels differ by 10, 7 and 5.
bool near(uint32_t rgba, uint32_t expected, int tolerance)
{
    for (int shift = 8; shift < 32; shift += 8) {
        // The channels are made signed so that a difference below zero does not wrap round before
        // its size is taken.
        const int a = static_cast<int>((rgba >> shift) & 0xff);
        const int b = static_cast<int>((expected >> shift) & 0xff);
        if (std::abs(a - b) > tolerance) {
            return false;
        }
    }
    return (rgba & 0xff) == (expected & 0xff);
}

TEST(Image, JpegKeepsSizeAndColoursAndLaysAlphaOverBlack)
{
    Image picture = halves();
    for (int y = 0; y < 8; ++y) { // the bottom left quarter half transparent
        for (int x = 0; x < 8; ++x) {
            // Only the alpha byte is written; the orange under it stays 0xff8800, so what the JPEG
            // shows there comes from the blending alone.
            picture.mutablePixels()[(static_cast<size_t>(y) * 16 + x) * 4 + 3] = y < 4 ? 255 : 128;
        }
    }
    std::string jpeg = picture.encodeJPEG(1.0);
    ASSERT_GT(jpeg.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xff);
    auto back = Image::decode(jpeg); // told from PNG by its first bytes
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 16);
    EXPECT_EQ(back->pixelHeight(), 8);
    EXPECT_TRUE(near(back->pixelAt(2, 1), 0xff8800ff, 12)) << std::hex << back->pixelAt(2, 1);
    EXPECT_TRUE(near(back->pixelAt(12, 4), 0x0000ffff, 12)) << std::hex << back->pixelAt(12, 4);
    // Orange at alpha 128 over black: 255 * 128 / 255 is 0x80 and 136 * 128 / 255 is about 68,
    // 0x44. JPEG has no alpha, so the pixel comes back opaque.
    EXPECT_TRUE(near(back->pixelAt(2, 6), 0x804400ff, 12)) << std::hex << back->pixelAt(2, 6);
    // A lower quality makes a smaller file of the same picture.
    EXPECT_LT(halves().encodeJPEG(0.1).size(), halves().encodeJPEG(1.0).size());
    // A picture without pixels encodes to an empty string, which callers can tell from a JPEG.
    EXPECT_TRUE(Image().encodeJPEG(1.0).empty());
}

TEST(Image, FilesOfEitherKindAreReadAndNamed)
{
    SandboxRoot sandbox;
    SandboxRoot::write(sandbox.path() + "/photo.jpg", halves().encodeJPEG(0.9));
    ASSERT_TRUE(pattern(4, 3).writePNG(sandbox.path() + "/icon2.png"));
    int w = 0;
    int h = 0;
    ASSERT_TRUE(Image::readSize(sandbox.path() + "/photo.jpg", &w, &h));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
    ASSERT_TRUE(Image::readSize(sandbox.path() + "/icon2.png", &w, &h));
    EXPECT_EQ(w, 4);
    auto photo = Image::read(sandbox.path() + "/photo.jpg");
    ASSERT_TRUE(photo);
    // The name is the last part of the path, with its extension.
    EXPECT_EQ(photo->name(), "photo.jpg");
    EXPECT_EQ(Image::read(sandbox.path() + "/icon2.png")->name(), "icon2.png");
    EXPECT_FALSE(Image::readSize(sandbox.path() + "/missing.jpg", &w, &h));
}

TEST(Image, DamagedAndOversizedJpegsAreRefused)
{
    const std::string jpeg = halves().encodeJPEG(1.0);
    std::string error;
    EXPECT_FALSE(Image::decodeJPEG(jpeg.substr(0, 20), &error));
    EXPECT_NE(error.find("JPEG"), std::string::npos);
    // These bytes begin as a JPEG does, so the refusal has to come from what follows them.
    EXPECT_FALSE(Image::decodeJPEG("\xff\xd8\xff garbage", &error));

    // The frame header claiming 20000 x 20000 pixels.
    std::string huge = jpeg;
    // 0xff 0xc0 marks the frame header of a baseline JPEG. Without it the offsets below would be
    // meaningless, so the test stops if it is not found.
    const size_t sof = huge.find("\xff\xc0");
    ASSERT_NE(sof, std::string::npos);
    // After the marker come two bytes of length and one of precision, so the height is at 5 and
    // the width at 7, each two bytes with the higher first.
    for (size_t i : {sof + 5, sof + 7}) {
        huge[i] = 0x4e;
        huge[i + 1] = 0x20;
    }
    EXPECT_FALSE(Image::decodeJPEG(huge, &error));
    EXPECT_NE(error.find("too large"), std::string::npos);

    // Damaged scan data still gives a picture of the right size or a clear
    // refusal, never a crash.
    std::string scrambled = jpeg;
    // The exclusive or with 0x5a changes every byte it touches. The last two bytes, where a JPEG
    // has its end marker, are left alone.
    for (size_t i = scrambled.size() / 2; i < scrambled.size() - 2; i += 7) {
        scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5a);
    }
    auto partial = Image::decodeJPEG(scrambled, &error);
    if (partial) {
        EXPECT_EQ(partial->pixelWidth(), 16);
    }
}

TEST(Image, CopiesShareTheirPixelsUntilOneChanges)
{
    Image a = pattern(4, 3);
    Image b = a;
    EXPECT_EQ(a.pixels().data(), b.pixels().data());
    // Asking for writable pixels is what parts the copies: b gets its own bytes before the 99 goes
    // in, and a keeps the red of 0 that the pattern has at (0, 0).
    b.mutablePixels()[0] = 99;
    EXPECT_NE(a.pixels().data(), b.pixels().data());
    EXPECT_EQ(a.pixelAt(0, 0) >> 24, 0u);
    EXPECT_EQ(b.pixelAt(0, 0) >> 24, 99u);
}

TEST(Canvas, ImagesFillTheirRectangleAtTheCanvasScale)
{
    Canvas canvas(plat::Size{2, 2}, 2.0); // 4 x 4 pixels
    Image opaque = pattern(2, 2);
    // Starts at the first alpha byte and steps a pixel at a time. Made opaque, the picture's
    // colours reach the canvas unblended and can be compared exactly.
    for (auto i = 3u; i < opaque.pixels().size(); i += 4) {
        opaque.mutablePixels()[i] = 255;
    }
    opaque.setName("icon-8.png");
    canvas.drawImage(opaque, plat::Rect{{0, 0}, {2, 2}});
    Image out = canvas.makeImage();
    ASSERT_EQ(out.drawnImages().size(), 1u);
    EXPECT_EQ(out.drawnImages()[0].name, "icon-8.png");
    EXPECT_EQ(out.pixelWidth(), 4);
    EXPECT_EQ(out.size().width, 2.0);
    // Each source pixel covers a 2 x 2 block.
    EXPECT_EQ(out.pixelAt(0, 0), out.pixelAt(1, 1));
    // At scale 2 the canvas pixel (2, 0) shows the source pixel (1, 0), whose red is 40, 0x28; (3,
    // 3) shows (1, 1), with green 0x28 as well.
    EXPECT_EQ(out.pixelAt(2, 0), 0x280007ffu);
    EXPECT_EQ(out.pixelAt(3, 3), 0x282807ffu);
}

TEST(Canvas, TextIsMeasuredAndKeptAsARun)
{
    Canvas canvas(plat::Size{100, 50}, 1.0);
    // The accented letter is two bytes but one character: five times 20 / 2 is 50, where counting
    // bytes would give 60.
    auto size = canvas.drawText("Gu\xc3\xa9st", plat::Point{10, 5}, plat::ui::Font::system(20),
                                plat::ui::Color::white(0.9, 0.9));
    EXPECT_EQ(size.width, 50.0); // five characters of half the size
    EXPECT_EQ(size.height, 24.0);
    Image out = canvas.makeImage();
    ASSERT_EQ(out.texts().size(), 1u);
    EXPECT_EQ(out.texts()[0].frame.origin.x, 10.0);
    EXPECT_EQ(out.texts()[0].color, plat::ui::Color::white(0.9, 0.9));
}

TEST(Canvas, FillsBlendAndStayInsideTheClip)
{
    Canvas canvas(plat::Size{4, 4}, 1.0);
    canvas.fillRect(plat::Rect{{0, 0}, {4, 4}}, plat::ui::Color::white());
    // The clip covers pixels 1 and 2 both ways, so the much larger black rectangle after it may
    // darken only those four.
    canvas.setClip(plat::Rect{{1, 1}, {2, 2}});
    canvas.fillRect(plat::Rect{{-5, -5}, {50, 50}}, plat::ui::Color{0, 0, 0, 0.5});
    // The outline lies on the edge pixels, outside the clip, and would not be drawn if the clip
    // were still set.
    canvas.setClip(std::nullopt);
    canvas.strokeRect(plat::Rect{{0, 0}, {4, 4}}, plat::ui::Color::rgb255(255, 0, 0), 1.0);
    Image out = canvas.makeImage();
    EXPECT_EQ(out.pixelAt(0, 0), 0xff0000ffu); // the outline
    // Half of 255 is 127.5, which rounds to 128, 0x80. That it is not red also shows that the
    // outline is drawn inward and only one pixel wide.
    EXPECT_EQ(out.pixelAt(1, 1), 0x808080ffu); // half black over white
    EXPECT_EQ(out.pixelAt(2, 2), 0x808080ffu);
    EXPECT_EQ(out.pixelAt(3, 2), 0xff0000ffu);
}

TEST(Image, CapInsetsStayWithinThePicture)
{
    const Image picture(20, 10, 2.0); // 10 x 5 points
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        plat::EdgeInsets asked; // top, left, bottom, right
        plat::EdgeInsets kept;
    };
    // Top and bottom share 5 points, left and right 10. In the third case 4 + 1 just fits, while 9
    // + 6 = 15 is scaled by 10 / 15 to 6 and 4. In the last, infinity is cut to 5 and 10, leaving
    // numbers that can be shared out.
    const Case cases[] = {
        {"within", {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"not numbers and negatives count as 0", {nan, -1, 1, 2}, {0, 0, 1, 2}},
        {"pairs too long share the length in proportion", {4, 9, 1, 6}, {4, 6, 1, 4}},
        {"an inset past the picture is cut to it", {inf, 0, 0, inf}, {5, 0, 0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Image stretchable = picture.resizableImageWithCapInsets(c.asked);
        const plat::EdgeInsets got = stretchable.capInsets();
        EXPECT_DOUBLE_EQ(got.top, c.kept.top);
        EXPECT_DOUBLE_EQ(got.left, c.kept.left);
        EXPECT_DOUBLE_EQ(got.bottom, c.kept.bottom);
        EXPECT_DOUBLE_EQ(got.right, c.kept.right);
        // The same pixels; the picture it was made from stretches whole.
        EXPECT_EQ(stretchable.pixels().data(), picture.pixels().data());
    }
    // The call returns a new image and leaves the one it is called on without insets. An empty
    // picture has no length to give them, so it ends up with none.
    EXPECT_FALSE(picture.hasCapInsets());
    EXPECT_FALSE(Image().resizableImageWithCapInsets({1, 1, 1, 1}).hasCapInsets());
}

} // namespace
