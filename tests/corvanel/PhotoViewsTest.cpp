// Photos for customer service: the album picker with its confirmation
// overlay (cancel and choose again, confirm once), the preview's stepping
// and deleting, and both views resizing the photo when the device turns.
#include <memory>
#include <string>
#include <vector>

#include "CorvanelUiTest.h"
#include "Foundation/BQLanguage.h"
#include "Service/BQPhotoViews.h"
#include "plat/PhotoAlbum.h"
#include "plat/ScreenSettings.h"

using cv::BQImagePickController;
using cv::BQPhotoShowView;
using cv::BQSelectedPhotoView;
using plat::ui::Image;

class PhotoViewsTest : public cvtest::CorvanelUiTest {
protected:
    void SetUp() override
    {
        useKeysAsTexts();
        cv::BQLanguage::setLanguageArea(std::string("en"));
        writeBundleImage("back.png", 24, 40);
        writeBundleImage("pointer-danger.png", 24, 24);
    }

    void TearDown() override
    {
        if (BQImagePickController::presented() != nullptr) {
            BQImagePickController::presented()->dismiss();
        }
    }

    // A picture file whose width tells it apart (wide, so that the buttons
    // under it stay on screen).
    std::string photoFile(int width)
    {
        const std::string path = sandbox.documents() + "/photo" + std::to_string(width) + ".png";
        fwtest::SandboxRoot::write(path, Image(width, 20).encodePNG());
        return path;
    }

    static std::vector<Image> photos(std::initializer_list<int> widths)
    {
        std::vector<Image> all;
        for (int width : widths) {
            all.emplace_back(width, 10);
        }
        return all;
    }

    static int shownWidth(BQPhotoShowView& preview)
    {
        const auto& image = preview.photoImageView()->image();
        return image ? image->pixelWidth() : 0;
    }
};

TEST_F(PhotoViewsTest, CancellingTheAlbumDismissesThePickerWithoutACall)
{
    int calls = 0;
    auto picker = BQImagePickController::create();
    picker->pickImageFromLocalAlbum([&](const Image&) { ++calls; });
    EXPECT_EQ(BQImagePickController::presented(), picker.get());
    EXPECT_TRUE(picker->view()->superview() != nullptr);
    ASSERT_TRUE(plat::PhotoAlbum::isPicking());
    ASSERT_TRUE(plat::PhotoAlbum::cancelPicking());
    driver.advance(1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(BQImagePickController::presented(), nullptr);
    EXPECT_EQ(picker->view()->superview(), nullptr);
}

TEST_F(PhotoViewsTest, CancellingTheOverlayReturnsToTheAlbumAndAConfirmedPhotoIsHandedOverOnce)
{
    std::vector<int> picked;
    auto picker = BQImagePickController::create();
    picker->pickImageFromLocalAlbum([&](const Image& photo) { picked.push_back(photo.pixelWidth()); });
    std::string error;
    ASSERT_TRUE(plat::PhotoAlbum::choose(photoFile(40), &error)) << error;
    driver.advance(0.5);
    auto* overlay = driver.find<BQSelectedPhotoView>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->photoImageView()->image()->pixelWidth(), 40);
    ASSERT_TRUE(driver.tap(overlay->cancelButton().get())) << driver.lastRefusal();
    driver.advance(0.5);
    EXPECT_EQ(driver.find<BQSelectedPhotoView>(), nullptr);
    EXPECT_TRUE(plat::PhotoAlbum::isPicking());
    EXPECT_EQ(BQImagePickController::presented(), picker.get());

    ASSERT_TRUE(plat::PhotoAlbum::choose(photoFile(60), &error)) << error;
    driver.advance(0.5);
    overlay = driver.find<BQSelectedPhotoView>();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(driver.tap(overlay->selectedButton().get())) << driver.lastRefusal();
    EXPECT_TRUE(picked.empty());
    driver.advance(0.5);
    EXPECT_EQ(picked, std::vector<int>{60});
    EXPECT_EQ(BQImagePickController::presented(), nullptr);
    EXPECT_FALSE(plat::PhotoAlbum::isPicking());
    EXPECT_EQ(driver.find<BQSelectedPhotoView>(), nullptr);
}

TEST_F(PhotoViewsTest, ThePreviewStepsAroundAndDeletes)
{
    struct Case {
        const char* name;
        std::vector<Image> photos;
        std::vector<const char*> presses; // "next", "before", "delete"
        int shown;                        // width of the photo shown after, 0 when closed
        std::vector<int> remaining;       // heard when closed, else what is kept
    };
    const std::vector<Case> cases{
        {"one photo: before and next keep it", photos({10}), {"before", "next"}, 10, {10}},
        {"one photo: delete closes with none", photos({10}), {"delete"}, 0, {}},
        {"delete the last of three", photos({10, 20, 30}), {"before", "delete"}, 20, {10, 20}},
        {"delete the first of three", photos({10, 20, 30}), {"delete"}, 20, {20, 30}},
        {"next wraps to the first", photos({10, 20, 30}), {"next", "next", "next"}, 10, {10, 20, 30}},
        {"before wraps to the last", photos({10, 20, 30}), {"before"}, 30, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int heardCalls = 0;
        std::vector<int> heard;
        auto preview = BQPhotoShowView::create();
        preview->showSelectedPhotoInView(&driver.rootView(), c.photos, [&](std::vector<Image>& left) {
            ++heardCalls;
            for (const Image& photo : left) {
                heard.push_back(photo.pixelWidth());
            }
        });
        EXPECT_EQ(shownWidth(*preview), c.photos.front().pixelWidth());
        for (const std::string press : c.presses) {
            plat::ui::Button* button = press == "next"     ? preview->nextButton().get()
                                       : press == "before" ? preview->beforelButton().get()
                                                           : preview->deleteButton().get();
            driver.layout();
            ASSERT_TRUE(driver.tap(button)) << press << ": " << driver.lastRefusal();
            driver.advance(0.3);
        }
        if (c.shown == 0) {
            EXPECT_EQ(heardCalls, 1);
            EXPECT_EQ(heard, c.remaining);
            EXPECT_EQ(preview->superview(), nullptr);
        } else {
            EXPECT_EQ(heardCalls, 0);
            EXPECT_EQ(shownWidth(*preview), c.shown);
            std::vector<int> kept;
            for (const Image& photo : preview->photosArray()) {
                kept.push_back(photo.pixelWidth());
            }
            EXPECT_EQ(kept, c.remaining);
            driver.layout();
            ASSERT_TRUE(driver.tap(preview->backButton().get())) << driver.lastRefusal();
            driver.advance(0.3);
            EXPECT_EQ(heardCalls, 1);
            EXPECT_EQ(heard, c.remaining);
        }
    }
}

TEST_F(PhotoViewsTest, TurningTheDeviceResizesThePhotoByTheScreen)
{
    struct Case {
        plat::DeviceIdiom idiom;
        double overlayShare;
        double previewShare;
    };
    for (const Case& c : std::vector<Case>{{plat::DeviceIdiom::Phone, 0.7, 0.7}, {plat::DeviceIdiom::Pad, 0.6, 0.5}}) {
        SCOPED_TRACE(c.idiom == plat::DeviceIdiom::Pad ? "pad" : "phone");
        plat::ScreenSettings::setIdiom(c.idiom);
        driver.rotate(plat::DeviceOrientation::Portrait);
        auto overlay = BQSelectedPhotoView::initWithSelectedPhoto(Image(200, 100), nullptr);
        overlay->showSelectedPhotoInView(&driver.rootView());
        auto preview = BQPhotoShowView::create();
        preview->showSelectedPhotoInView(&driver.rootView(), photos({100}), nullptr);
        const plat::Size portrait = plat::ScreenSettings::getBounds().size;
        EXPECT_DOUBLE_EQ(overlay->photoWidth(), portrait.width * c.overlayShare);
        EXPECT_DOUBLE_EQ(overlay->photoHeight(), portrait.width * c.overlayShare / 2);
        EXPECT_DOUBLE_EQ(preview->photoWidth(), portrait.width * c.previewShare);

        driver.rotate(plat::DeviceOrientation::LandscapeLeft);
        const plat::Size landscape = plat::ScreenSettings::getBounds().size;
        ASSERT_GT(landscape.width, landscape.height);
        EXPECT_DOUBLE_EQ(overlay->photoHeight(), landscape.height * c.overlayShare);
        EXPECT_DOUBLE_EQ(overlay->photoWidth(), landscape.height * c.overlayShare * 2);
        EXPECT_DOUBLE_EQ(preview->photoHeight(), landscape.height * c.previewShare);

        driver.rotate(plat::DeviceOrientation::Portrait);
        overlay->removeFromSuperview();
        preview->removeFromSuperview();
    }
}
