/*
 * Drives the picture helpers with small generated images and reads the results back pixel by pixel
 * or as point sizes. The ramp encodes each pixel's own coordinates in its colour, so a crop's
 * position and scale follow from two corner pixels. The later cases depend on process-wide screen
 * settings, which each test sets before it calls the helper.
 */
#include <gtest/gtest.h>

#include "Categories/BQImageExt.h"
#include "Categories/BQImageSize.h"
#include "CorvanelTest.h"
#include "plat/Log.h"

using cv::BQImageExt;
using cv::BQImageSize;
using plat::ui::Image;

namespace {

// A picture whose pixel (x, y) has red x and green y, so that where a
// drawing came from can be read off its pixels.
Image ramp(int w, int h)
{
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Rows are stored one after another at four bytes a pixel; the cast makes the index
            // arithmetic size_t. A coordinate must fit a byte to be read back, and the ramps here
            // are at most 200 on a side.
            uint8_t* p = &image.mutablePixels()[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[3] = 255;
        }
    }
    return image;
}

class ImageExtTest : public cvtest::CorvanelTest {};

TEST_F(ImageExtTest, AspectFillCoversTheTargetAroundTheCentre)
{
    const struct {
        int w, h;
        // The source pixel that lands on the target's corners.
        int topLeftX, topLeftY, bottomRightX, bottomRightY;
    } cases[] = {
        {200, 100, 50, 0, 149, 99}, // drawn 200 x 100 at x -50
        {100, 200, 0, 50, 99, 149}, // drawn 100 x 200 at y -50
        {100, 100, 0, 0, 99, 99},   // the same size: drawn as it is
        {50, 100, 0, 25, 49, 74},   // scaled up twice, then cropped top and bottom
    };
    for (const auto& c : cases) {
        // The larger of the two ratios decides the scale. For 50 x 100 they are 2 and 1, so it is
        // drawn 100 x 200 at y -50, and the top row comes from source row 50 / 2 = 25.
        auto out = BQImageExt::imageByScalingAndCroppingForSize(ramp(c.w, c.h), plat::Size{100, 100});
        ASSERT_TRUE(out) << c.w << "x" << c.h;
        EXPECT_EQ(out->pixelWidth(), 100);
        EXPECT_EQ(out->scale(), 1.0);
        // The shift leaves red above green: source pixel (50, 0) reads as 50 << 8, or 0x3200.
        EXPECT_EQ(out->pixelAt(0, 0) >> 16, uint32_t(c.topLeftX << 8 | c.topLeftY)) << c.w << "x" << c.h;
        EXPECT_EQ(out->pixelAt(99, 99) >> 16, uint32_t(c.bottomRightX << 8 | c.bottomRightY)) << c.w << "x" << c.h;
    }
}

TEST_F(ImageExtTest, NoPictureOutIsLoggedAndAbsent)
{
    std::string logged;
    plat::setLogSink([&](const std::string& line) { logged += line; });
    EXPECT_FALSE(BQImageExt::imageByScalingAndCroppingForSize(ramp(10, 10), plat::Size{0, 100}));
    EXPECT_FALSE(BQImageExt::imageByScalingAndCroppingForSize(Image(), plat::Size{10, 10}));
    // The sink holds a reference to the local string, so it must be taken out before the test
    // returns.
    plat::setLogSink(nullptr);
    EXPECT_EQ(logged, "could not scale imagecould not scale image");
}

TEST_F(ImageExtTest, ScalingDrawsAtTwoPixelsAPointOnlyOnADoubleScreen)
{
    // The target is 40 points wide: 80 pixels at scale 2, but 40 at 3 and at 0. The size in points
    // stays 40 in each case.
    const std::pair<float, int> cases[] = {{2.0f, 80}, {3.0f, 40}, {0.0f, 40}};
    for (const auto& [screenScale, pixels] : cases) {
        plat::ScreenSettings::setScale(screenScale);
        auto out = BQImageExt::scaleToSize(ramp(200, 100), plat::Size{40, 20});
        ASSERT_TRUE(out);
        EXPECT_EQ(out->pixelWidth(), pixels) << screenScale;
        EXPECT_EQ(out->size().width, 40) << screenScale;
    }
    EXPECT_FALSE(BQImageExt::scaleToSize(ramp(2, 2), plat::Size{-1, 5}));
}

TEST_F(ImageExtTest, PicturesAreHalfTheirSizeTimesTheLayoutScale)
{
    plat::ScreenSettings::setIdiom(plat::DeviceIdiom::Phone);
    plat::ScreenSettings::setBounds(plat::Size{320, 568});
    const Image picture(40, 20);
    // 40 pixels halve to 20, and a 320-point phone scales that by 320 / 375, giving about 17.07.
    EXPECT_DOUBLE_EQ(BQImageSize::getImageWidth(picture), 20 * 320 / 375.0);
    EXPECT_DOUBLE_EQ(BQImageSize::getImageHeight(picture), 10 * 320 / 375.0);
    EXPECT_EQ(BQImageSize::getImageWidth(std::nullopt), 0.0);
    EXPECT_EQ(BQImageSize::imageSizeNamed("missing.png"), (plat::Size{0, 0}));
}

} // namespace
