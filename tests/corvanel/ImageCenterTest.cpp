/*
 * Checks how pictures are found, refused and captioned, using small generated PNG files in the
 * test's sandbox. The tests write pictures into the shipped or the downloaded bundle, load them by
 * name through the image center, and tell from the pixel size which copy was used.
 */
#include "CorvanelTest.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "RequestFixture.h"
#include "SettingsFileStandIns.h"

using cv::BQImageCenter;
using plat::ui::Image;

namespace {

class ImageCenterTest : public cvtest::CorvanelTest {
protected:
    // An opaque image of the size, every pixel the colour.
    static void writeImage(const std::string& path, int w, int h, uint8_t red = 200)
    {
        Image image(w, h);
        // A pixel takes four bytes, red first and alpha last; only these two are set. The default
        // red of 200 is the 0xc8 that the guest icon test reads back.
        for (size_t i = 0; i < image.pixels().size(); i += 4) {
            image.mutablePixels()[i] = red;
            image.mutablePixels()[i + 3] = 255;
        }
        fwtest::SandboxRoot::write(path, "");
        ASSERT_TRUE(image.writePNG(path));
    }
};

// Each copy has its own width, so the result names its source: 4 and 6 are shipped, 8 is
// downloaded. loading3.png still gives 6 after the download, because the fallback is decided for
// each file and not for the whole bundle.
TEST_F(ImageCenterTest, ImagesFallBackToTheShippedOnesFileByFile)
{
    writeImage(BQImageCenter::localImagePath("loading1.png"), 4, 4);
    writeImage(BQImageCenter::localImagePath("loading3.png"), 6, 6);
    EXPECT_TRUE(BQImageCenter::shouldLoadLocalResource());
    EXPECT_EQ(BQImageCenter::imagesNamedFromCustomBundle("loading1.png")->pixelWidth(), 4);

    writeImage(downloadedBundle() + "/Images/loading1.png", 8, 8);
    EXPECT_TRUE(BQImageCenter::containsNewResource());
    EXPECT_EQ(BQImageCenter::imagesNamedFromCustomBundle("loading1.png")->pixelWidth(), 8);
    EXPECT_EQ(BQImageCenter::imagesNamedFromCustomBundle("loading3.png")->pixelWidth(), 6);
    EXPECT_EQ(BQImageCenter::imagesNamedFromCustomBundle("missing.png"), std::nullopt);

    fwtest::SandboxRoot::write(downloadedBundle() + "/Images/broken.png", "not a picture");
    EXPECT_EQ(BQImageCenter::imagesNamedFromCustomBundle("broken.png"), std::nullopt);
}

// A screen with a picture missing, broken or larger than any picture (refused
// by its size before it is read) says which, once however often it is built.
TEST_F(ImageCenterTest, AMissingOrBrokenPictureIsNamedOnceInTheLog)
{
    fwtest::SandboxRoot::write(BQImageCenter::localImagePath("broken.png"), "not a picture");
    const std::string huge = BQImageCenter::localImagePath("huge.png");
    // One byte over the limit is the smallest size that must be refused. The file is sparse, so it
    // reaches 33554433 bytes without that much data being written.
    ASSERT_TRUE(fwtest::makeSparseFile(huge, Image::kMaxFileBytes + 1));
    cvtest::LogCapture log;
    // Two rounds over three names make six failed loads, but only three log lines may appear.
    for (int build = 0; build < 2; ++build) {
        for (const char* name : {"gone.png", "broken.png", "huge.png"}) {
            EXPECT_EQ(BQImageCenter::imagesNamedFromCustomBundle(name), std::nullopt) << name;
        }
    }
    EXPECT_EQ(log.lines.size(), 3u) << log.all();
    EXPECT_EQ(log.lines.countContaining("picture gone.png cannot be shown"), 1u) << log.all();
    EXPECT_EQ(log.lines.countContaining("picture broken.png cannot be shown"), 1u) << log.all();
    EXPECT_EQ(log.lines.countContaining("picture huge.png cannot be shown: " + huge +
                                        " holds 33554433 bytes, more than the 33554432 it may hold"),
              1u)
        << log.all();
}

TEST_F(ImageCenterTest, TheGuestIconCarriesItsCaptionCentred)
{
    // Without an icon file there is no guest image at all, not even a bare caption.
    EXPECT_EQ(BQImageCenter::visitorImage(), std::nullopt);
    writeImage(BQImageCenter::localImagePath("icon-8.png"), 120, 60);
    writePlist(shippedBundle() + "/LanguageKit.strings", cv::Value::dict({{"visitorIcon_en", "Guest"}}));
    cv::BQLanguage::setLanguageArea(std::string("en"));
    plat::ScreenSettings::setScale(2.0f);

    auto icon = BQImageCenter::visitorImage();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->pixelWidth(), 240); // the icon's size at the screen's scale
    EXPECT_EQ(icon->size().width, 120.0);
    // At scale 2 the 120 x 60 icon has 240 x 120 pixels, so this is the last one, bottom right:
    // opaque red, which shows that the picture fills the whole area.
    EXPECT_EQ(icon->pixelAt(239, 119), 0xc80000ffu);
    ASSERT_EQ(icon->texts().size(), 1u);
    // The caption is placed in points, not pixels: (120 - 50) / 2 = 35 from the left and (60 - 24)
    // / 2 = 18 from the top.
    const Image::TextRun& caption = icon->texts()[0];
    EXPECT_EQ(caption.text, "Guest");
    EXPECT_EQ(caption.font, plat::ui::Font::system(20)); // not scaled with the layout
    // Five characters of 10 points by a 24-point line, centred on 120 x 60.
    EXPECT_EQ(caption.frame, (plat::Rect{{35, 18}, {50, 24}}));
    EXPECT_EQ(caption.color, plat::ui::Color::white(0.9, 0.9));
}

} // namespace
