/*
 * Checks how far a window rises when the keyboard shows, and when it must stay put. The fixture
 * centres a window holding a text field; tapping the field brings up the keyboard, and lift()
 * measures how far the window has moved. The handler is attached in a landscape or an upright
 * form, each with a multiple of the keyboard's height. Turning the device between edits shows
 * which form reacts to orientation.
 */
#include "Categories/BQKeyboardNotificationHandler.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "CorvanelUiTest.h"
#include "plat/ui/Animation.h"
#include "plat/ui/Keyboard.h"
#include "plat/ui/TextField.h"

using cv::BQKeyboardNotificationHandler;
using cv::BQViewLayoutConstraint;
using plat::DeviceOrientation;
using plat::ui::View;

namespace {

class KeyboardHandlerTest : public cvtest::CorvanelUiTest {
protected:
    void SetUp() override
    {
        // A fixed height makes the expected lifts plain: a multiple of 0.5 gives 100 points.
        plat::ui::Keyboard::setHeight(200);
        window = std::make_shared<View>();
        BQViewLayoutConstraint::addToSuperViewWithContentSize(*window, nullptr);
        field = std::make_shared<plat::ui::TextField>();
        field->setFrame(plat::Rect{{10, 10}, {100, 30}});
        window->addSubview(field);
    }

    // How far the window's centre is above the screen's.
    double lift()
    {
        // Layout has to run first, or the frame would not yet show a changed constraint. On a
        // screen 667 high, a window centred at y 233.5 gives 333.5 - 233.5 = 100.
        driver.layout();
        const plat::Rect f = window->frameInWindow();
        const plat::Size screen = plat::ScreenSettings::getBounds().size;
        return screen.height / 2 - (f.origin.y + f.size.height / 2);
    }

    // ASSERT_TRUE returns from the function it stands in, so this helper has to return void.
    void edit() { ASSERT_TRUE(driver.tap(field.get())) << driver.lastRefusal(); }
    void stopEditing() { window->endEditing(true); }

    std::shared_ptr<View> window;
    std::shared_ptr<plat::ui::TextField> field;
};

TEST_F(KeyboardHandlerTest, LandscapeWindowsRiseOnlyWhileTheInterfaceLiesOnItsSide)
{
    BQKeyboardNotificationHandler::addKeyboardNotificationHeightMultiple(*window, 0.3);
    edit();
    EXPECT_EQ(lift(), 0); // upright: it stays

    driver.rotate(DeviceOrientation::LandscapeLeft);
    // The multiple comes back as a single-precision number.
    EXPECT_DOUBLE_EQ(lift(), 200 * static_cast<double>(0.3f));
    stopEditing();
    EXPECT_EQ(lift(), 0);
    ASSERT_EQ(plat::ui::Animation::inFlight().size(), 1u);
    EXPECT_DOUBLE_EQ(plat::ui::Animation::inFlight()[0].duration, 0.15);
    edit();
    EXPECT_GT(lift(), 0);

    driver.rotate(DeviceOrientation::Portrait); // back down, over 0.15 s
    EXPECT_EQ(lift(), 0);
    // The newest animation is last in the list, so back() is the one started by the turn.
    EXPECT_DOUBLE_EQ(plat::ui::Animation::inFlight().back().duration, 0.15);
    driver.advance(0.15);
    EXPECT_TRUE(plat::ui::Animation::inFlight().empty());
    stopEditing();
    edit();
    EXPECT_EQ(lift(), 0); // the keyboard is not followed upright

    driver.rotate(DeviceOrientation::FaceUp); // changes nothing
    // The field is still being edited here, so the turn alone raises the window, without another
    // tap.
    driver.rotate(DeviceOrientation::LandscapeRight);
    EXPECT_GT(lift(), 0);
}

TEST_F(KeyboardHandlerTest, UprightWindowsFollowTheKeyboardOnlyWhenAddedUpright)
{
    BQKeyboardNotificationHandler::portraitAddKeyboardNotificationHeightMultiple(*window, 0.5);
    edit();
    EXPECT_DOUBLE_EQ(lift(), 100);
    stopEditing();
    EXPECT_EQ(lift(), 0);
    // The upright form checks the orientation when it is added, not when the keyboard shows, so
    // the window still rises by 100 on its side.
    driver.rotate(DeviceOrientation::LandscapeLeft); // turns are not followed
    edit();
    EXPECT_DOUBLE_EQ(lift(), 100);
    stopEditing();

    auto other = std::make_shared<View>();
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*other, nullptr);
    BQKeyboardNotificationHandler::portraitAddKeyboardNotificationHeightMultiple(*other, 0.5); // in landscape: nothing
    EXPECT_FALSE(
        plat::NotificationCenter::defaultCenter().isObserving(other.get(), plat::ui::kKeyboardWillShowNotification));
    // A window that was not taken on reads back a multiple of 0.
    EXPECT_EQ(BQKeyboardNotificationHandler::keyboardMultiple(*other), 0.0);
}

TEST_F(KeyboardHandlerTest, WindowsPlacedOtherwiseOrNoLongerObservingStayPut)
{
    // One keyboard tests two reasons for staying put: the page observes it but is placed full
    // screen, while the window is centred but has stopped observing.
    auto page = std::make_shared<View>();
    BQViewLayoutConstraint::addToSuperViewFullScreen(*page, nullptr);
    BQKeyboardNotificationHandler::portraitAddKeyboardNotificationHeightMultiple(*page, 1.0);
    BQKeyboardNotificationHandler::portraitAddKeyboardNotificationHeightMultiple(*window, 1.0);
    BQKeyboardNotificationHandler::removeKeyboardNotifitation(*window);
    auto field2 = std::make_shared<plat::ui::TextField>();
    field2->setFrame(plat::Rect{{10, 10}, {100, 30}});
    page->addSubview(field2);
    ASSERT_TRUE(driver.tap(field2.get())) << driver.lastRefusal();
    EXPECT_EQ(page->frameInWindow().origin.y, 0); // no centre to move
    EXPECT_EQ(lift(), 0);
}

} // namespace
