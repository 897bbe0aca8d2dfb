#include <gtest/gtest.h>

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
}

TEST(Canvas, ImagesFillTheirRectangleAtTheCanvasScale)
{
    Canvas canvas(plat::Size{2, 2}, 2.0); // 4 x 4 pixels
    Image opaque = pattern(2, 2);
    for (auto i = 3u; i < opaque.pixels().size(); i += 4) {
        opaque.mutablePixels()[i] = 255;
    }
    canvas.drawImage(opaque, plat::Rect{{0, 0}, {2, 2}});
    Image out = canvas.makeImage();
    EXPECT_EQ(out.pixelWidth(), 4);
    EXPECT_EQ(out.size().width, 2.0);
    // Each source pixel covers a 2 x 2 block.
    EXPECT_EQ(out.pixelAt(0, 0), out.pixelAt(1, 1));
    EXPECT_EQ(out.pixelAt(2, 0), 0x280007ffu);
    EXPECT_EQ(out.pixelAt(3, 3), 0x282807ffu);
}

TEST(Canvas, TextIsMeasuredAndKeptAsARun)
{
    Canvas canvas(plat::Size{100, 50}, 1.0);
    auto size = canvas.drawText("Gu\xc3\xa9st", plat::Point{10, 5}, plat::ui::Font::system(20),
                                plat::ui::Color::white(0.9, 0.9));
    EXPECT_EQ(size.width, 50.0); // five characters of half the size
    EXPECT_EQ(size.height, 24.0);
    Image out = canvas.makeImage();
    ASSERT_EQ(out.texts().size(), 1u);
    EXPECT_EQ(out.texts()[0].frame.origin.x, 10.0);
    EXPECT_EQ(out.texts()[0].color, plat::ui::Color::white(0.9, 0.9));
}

} // namespace
