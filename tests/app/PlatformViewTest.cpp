// The platform's views over the game: the key window's screens drawn over
// each frame, read back from the GL, and touches that hit them kept from the
// game.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

#include "2d/core/EventDispatcher.h"
#include "AppTestSupport.h"
#include "CountingAllocator.h"
#include "base/EventListenerTouch.h"
#include "plat/ScreenSettings.h"
#include "plat/ui/Button.h"
#include "plat/ui/TextField.h"
#include "plat/ui/ViewController.h"
#include "plat/ui/Window.h"

namespace fw::test {
namespace {

class PlatformViewTest : public AppTest {
protected:
    void SetUp() override
    {
        // The window is half the surface: two pixels a point.
        plat::ScreenSettings::reset();
        plat::ScreenSettings::setBounds(plat::Size{240, 160});
        AppTest::SetUp();
        if (!app) {
            return;
        }
        director->setClearColor(Color4F(0.0f, 0.0f, 1.0f, 1.0f));
        window = std::make_shared<plat::ui::Window>();
        window->setRootViewController(std::make_shared<plat::ui::ViewController>());
        window->makeKeyAndVisible();
        listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch*, Event*) {
            ++gameTouches;
            return true;
        };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }

    void TearDown() override
    {
        if (app) {
            director->getEventDispatcher()->removeEventListener(listener);
        }
        window.reset();
        AppTest::TearDown();
        plat::ScreenSettings::reset();
    }

    std::shared_ptr<plat::ui::Button> addButton()
    {
        auto button = std::make_shared<plat::ui::Button>();
        button->setFrame(plat::Rect{{20, 20}, {60, 40}});
        button->setBackgroundColor(plat::ui::Color::rgb255(255, 0, 0));
        button->addTarget(
            this, [this] { ++presses; }, plat::ui::ControlEvent::TouchUpInside);
        window->rootViewController()->view()->addSubview(button);
        return button;
    }

    // One pixel of the last frame (top-left origin), as 0xRRGGBB.
    uint32_t pixel(int x, int y)
    {
        host::FramePixels frame;
        if (!eaglview->surface().readPixels(frame) || x >= frame.width || y >= frame.height) {
            return 0xffffffffu;
        }
        const unsigned char* p = &frame.rgba[(static_cast<size_t>(y) * frame.width + x) * 4];
        return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }

    void tap(float x, float y)
    {
        host::TouchPoint point{7, x, y};
        eaglview->surface().deliverTouches(host::TouchPhase::Began, &point, 1);
        eaglview->surface().deliverTouches(host::TouchPhase::Ended, &point, 1);
    }

    std::shared_ptr<plat::ui::Window> window;
    EventListenerTouchOneByOne* listener = nullptr;
    int gameTouches = 0;
    int presses = 0;
};

TEST_F(PlatformViewTest, AFrameDrawsTheWindowsViewsOverTheScene)
{
    director->drawScene();
    // Plain views show nothing: the game's frame alone.
    EXPECT_FALSE(eaglview->getPlatformViews().isShowing());
    EXPECT_EQ(pixel(100, 80), 0x0000ffu);

    addButton();
    director->drawScene();
    EXPECT_TRUE(eaglview->getPlatformViews().isShowing());
    // The button's points 20..80 x 20..60 are pixels 40..160 x 40..120.
    EXPECT_EQ(pixel(100, 80), 0xff0000u);
    EXPECT_EQ(pixel(41, 41), 0xff0000u);
    EXPECT_EQ(pixel(38, 80), 0x0000ffu);
    EXPECT_EQ(pixel(300, 200), 0x0000ffu);
    // The same in every later frame.
    director->drawScene();
    EXPECT_EQ(pixel(100, 80), 0xff0000u);
}

TEST_F(PlatformViewTest, ATouchOnTheButtonReachesItAndOthersTheGame)
{
    addButton();
    director->drawScene();
    tap(100.0f, 80.0f); // pixels: the button's middle
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(gameTouches, 0);
    tap(300.0f, 200.0f); // beside it
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(gameTouches, 1);
    // Without the window every touch is the game's.
    window.reset();
    tap(100.0f, 80.0f);
    EXPECT_EQ(gameTouches, 2);
    director->drawScene();
    EXPECT_FALSE(eaglview->getPlatformViews().isShowing());
    EXPECT_EQ(pixel(100, 80), 0x0000ffu);
}

TEST_F(PlatformViewTest, TheViewsFollowTheGamesLetterbox)
{
    // A square game shown whole on the 480 x 320 surface: bars left and
    // right. The 240 x 160 point window fits it at 4/3 pixels a point,
    // 80 pixels in from the left and 53 down; the button's points
    // 20..80 x 20..60 are pixels 107..187 x 80..133.
    glview->setDesignResolutionSize(320, 320, ResolutionPolicy::SHOW_ALL);
    addButton();
    director->drawScene();
    ASSERT_TRUE(eaglview->getPlatformViews().isShowing());
    EXPECT_EQ(pixel(170, 125), 0xff0000u);
    EXPECT_EQ(pixel(110, 83), 0xff0000u);
    EXPECT_EQ(pixel(60, 60), 0x0000ffu);
    EXPECT_EQ(pixel(150, 75), 0x0000ffu);
    tap(60.0f, 60.0f);
    EXPECT_EQ(presses, 0);
    tap(170.0f, 125.0f);
    EXPECT_EQ(presses, 1);
}

TEST_F(PlatformViewTest, KeysGoToTheEditingFieldAndItIsRedrawn)
{
    auto field = std::make_shared<plat::ui::TextField>();
    field->setFrame(plat::Rect{{10, 100}, {200, 30}});
    field->setBackgroundColor(plat::ui::Color::white());
    window->rootViewController()->view()->addSubview(field);
    director->drawScene();
    tap(40.0f, 230.0f);
    ASSERT_TRUE(field->isEditing());
    EXPECT_EQ(gameTouches, 0);
    eaglview->surface().deliverCodepoint('o');
    eaglview->surface().deliverCodepoint('k');
    eaglview->surface().deliverDeleteBackward();
    eaglview->surface().deliverCodepoint('n');
    EXPECT_EQ(field->text(), "on");
}

// A screen that does not change is drawn and uploaded once; each frame then
// only lays the picture over the game, filling its parts of one colour and
// sampling the texture only where the picture has detail.
TEST_F(PlatformViewTest, AnUnchangedScreenIsDrawnOnceAndSampledOnlyWhereItHasDetail)
{
    // The game dimmed around an opaque panel holding a button, as the
    // publisher's screens are.
    plat::ui::View& root = *window->rootViewController()->view();
    root.setBackgroundColor(plat::ui::Color{0.0, 0.0, 0.0, 0.4});
    auto panel = std::make_shared<plat::ui::View>(plat::Rect{{61, 31}, {117, 97}});
    panel->setBackgroundColor(plat::ui::Color::white());
    root.addSubview(panel);
    auto button = addButton();
    panel->addSubview(button);
    director->drawScene();
    const PlatformViewOverlay& overlay = eaglview->getPlatformViews();
    ASSERT_TRUE(overlay.isShowing());
    EXPECT_EQ(overlay.pictureCount(), 1u);
    EXPECT_EQ(overlay.uploadCount(), 1u);
    const uint64_t surface = 480u * 320u;
    EXPECT_GT(overlay.sampledPixels(), 0u);
    EXPECT_LT(overlay.sampledPixels(), surface / 4);
    for (int frame = 0; frame < 4; ++frame) {
        director->drawScene();
        EXPECT_EQ(pixel(10, 10), 0x000099u) << "the game, dimmed";
        EXPECT_EQ(pixel(130, 70), 0xffffffu) << "the panel";
        EXPECT_EQ(pixel(200, 140), 0xff0000u) << "the button";
        EXPECT_EQ(pixel(470, 310), 0x000099u);
    }
    EXPECT_EQ(overlay.pictureCount(), 1u);
    EXPECT_EQ(overlay.uploadCount(), 1u);

    // A change is drawn and uploaded once.
    button->setBackgroundColor(plat::ui::Color::rgb255(0, 255, 0));
    director->drawScene();
    director->drawScene();
    EXPECT_EQ(overlay.pictureCount(), 2u);
    EXPECT_EQ(overlay.uploadCount(), 2u);
    EXPECT_EQ(pixel(200, 140), 0x00ff00u);
    EXPECT_EQ(pixel(130, 70), 0xffffffu);
}

// The frame checks count only the thread under check: another thread's
// allocations meanwhile (a server, a network request) are not the frame's.
TEST(AllocationCountingTest, CountsOnlyTheThreadThatStartedCounting)
{
    std::atomic<bool> go{false};
    std::thread other([&go] {
        while (!go) {
            std::this_thread::yield();
        }
        auto kept = std::make_unique<int>(1);
    });
    startCountingAllocations();
    go = true;
    other.join();
    auto mine = std::make_unique<int>(2);
    EXPECT_EQ(stopCountingAllocations(), 1);
}

TEST_F(PlatformViewTest, AnUnchangedWindowCostsNoAllocationPerFrame)
{
    addButton();
    eaglview->makeCurrent();
    // The software GL compiles a faster form of a shader once it has run it
    // a few times (with the compiler's allocations): the frames after that
    // are the steady ones.
    for (int i = 0; i < 3; ++i) {
        eaglview->drawPlatformViews();
    }
    ASSERT_TRUE(eaglview->getPlatformViews().isShowing());
    startCountingAllocations();
    for (int i = 0; i < 5; ++i) {
        eaglview->drawPlatformViews();
    }
    EXPECT_EQ(stopCountingAllocations(), 0);
    EXPECT_TRUE(eaglview->getPlatformViews().isShowing());
}

} // namespace
} // namespace fw::test
