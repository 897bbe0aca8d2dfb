// The loading overlay: one for the process, hidden and shown (not counted),
// turning its wheel while shown, and taking every tap meant for what is
// under it.
#include <thread>

#include "Categories/BQViewLayoutConstraint.h"
#include "CorvanelUiTest.h"
#include "FreshProcess.h"
#include "Views/BQLoading.h"

using cv::BQLoading;
using cvtest::sameRect;
using plat::Rect;

namespace {

class LoadingTest : public cvtest::CorvanelUiTest {
protected:
    void writeFrames()
    {
        for (int i = 1; i <= 12; ++i) {
            writeBundleImage("loading" + std::to_string(i) + ".png", 80, 80 + i); // told apart by their heights
        }
    }
};

// What the first use does is seen only in a process where nothing used the
// overlay before.
TEST_F(LoadingTest, TheFirstHideMakesTheOverlayAndHidesIt)
{
    EXPECT_EQ(fw::test::runInFreshProcess("LoadingTest.DISABLED_FirstUse"), 0);
}

TEST_F(LoadingTest, DISABLED_FirstUse)
{
    writeFrames();
    BQLoading* made[2] = {nullptr, nullptr};
    {
        // Two threads asking first get the same overlay.
        std::thread other([&made] { made[1] = &BQLoading::sharedManager(); });
        made[0] = &BQLoading::sharedManager();
        other.join();
    }
    ASSERT_EQ(made[0], made[1]);
    BQLoading& loading = *made[0];
    EXPECT_TRUE(loading.imageView()->isAnimating()); // turning as soon as it is made
    loading.hideLoading();
    EXPECT_TRUE(loading.isHidden());
    EXPECT_FALSE(loading.imageView()->isAnimating());

    loading.showLoading();
    EXPECT_EQ(loading.superview(), &driver.rootView());
    EXPECT_TRUE(sameRect(frameOf(loading), Rect{{0, 0}, {375, 667}}));
    EXPECT_EQ(loading.backgroundColor(), plat::ui::Color::rgb255(0, 0, 0, 150));
    const auto& wheel = *loading.imageView();
    EXPECT_TRUE(sameRect(frameOf(const_cast<plat::ui::ImageView&>(wheel)), Rect{{167.5, 313.25}, {40, 40.5}}));
    ASSERT_EQ(wheel.animationImages().size(), 12u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(wheel.animationImages()[static_cast<size_t>(i)].name(), "loading" + std::to_string(i + 1) + ".png");
    }
    EXPECT_EQ(wheel.animationDuration(), 0.5);
    EXPECT_EQ(wheel.animationRepeatCount(), 0);
    // A frame every 0.5 / 12 s, round and round.
    const double frame = 0.5 / 12;
    driver.advance(frame / 2);
    EXPECT_EQ(wheel.displayedImage()->name(), "loading1.png");
    driver.advance(frame * 5);
    EXPECT_EQ(wheel.displayedImage()->name(), "loading6.png");
    driver.advance(0.5 * 3);
    EXPECT_EQ(wheel.displayedImage()->name(), "loading6.png");

    // Not counted: one hide after two shows stops it.
    loading.showLoading();
    loading.hideLoading();
    EXPECT_TRUE(loading.isHidden());
    EXPECT_FALSE(wheel.isAnimating());
    loading.setLoadingAnima(true);
    EXPECT_TRUE(wheel.isAnimating());
    loading.setLoadingAnima(false);
    EXPECT_FALSE(wheel.isAnimating());
}

TEST_F(LoadingTest, ShowsAreNotCountedOneHideHidesIt)
{
    // Its wheel's pictures are those of the process's first use, so only
    // what is shown is checked here.
    BQLoading& loading = BQLoading::sharedManager();
    loading.showLoading();
    loading.showLoading();
    EXPECT_FALSE(loading.isHidden());
    EXPECT_TRUE(loading.isVisibleOnScreen());
    loading.hideLoading();
    EXPECT_TRUE(loading.isHidden());
    loading.hideLoading();
    EXPECT_TRUE(loading.isHidden());
}

TEST_F(LoadingTest, WhileShownNothingUnderItTakesATap)
{
    auto under = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    int taps = 0;
    under->addTarget(
        this, [&taps]() { ++taps; }, plat::ui::ControlEvent::TouchUpInside);
    under->setFrame(Rect{{20, 20}, {100, 40}});
    driver.rootView().addSubview(under);

    BQLoading& loading = BQLoading::sharedManager();
    loading.showLoading();
    // A window opened after the overlay was made still goes under it.
    auto window = std::make_shared<plat::ui::View>();
    cv::BQViewLayoutConstraint::addToSuperViewWithContentSize(*window, nullptr);
    loading.showLoading();
    EXPECT_EQ(driver.rootView().subviews().back().get(), &loading);

    EXPECT_FALSE(driver.tap(under.get()));
    EXPECT_TRUE(driver.tapAt(plat::Point{30, 30})); // the overlay takes it
    EXPECT_EQ(taps, 0);

    loading.hideLoading();
    EXPECT_TRUE(driver.tap(under.get())) << driver.lastRefusal();
    EXPECT_EQ(taps, 1);
}

} // namespace
