// The password and e-mail lines of the SDK's forms: their frames, where the
// icon, field and show button go, and the show button's toggle.
#include <string>

#include "CorvanelUiTest.h"
#include "Foundation/BQLanguage.h"
#include "Views/BQEmailInputView.h"
#include "Views/BQPasswordInputView.h"

using cv::BQEmailInputView;
using cv::BQPasswordInputView;
using cvtest::sameRect;
using plat::Rect;
using plat::Size;

namespace {

class InputViewsTest : public cvtest::CorvanelUiTest {
protected:
    // The pictures have to be in the bundle before a line is built, since the expected frames are
    // worked out from their size.
    void SetUp() override
    {
        // 22-point icons at a scale of 1.
        for (const char* name : {"icon2.png", "icon2-2.png", "icon3.png", "icon7.png"}) {
            writeBundleImage(name, 44, 44);
        }
    }

    template <class T>
    std::shared_ptr<T> placed()
    {
        // The line gets its frame and its superview before setViews() lays out the parts. Frames
        // are then compared in root view coordinates, which is why the expected values start from
        // x 20 and y 100.
        auto line = std::make_shared<T>();
        line->setFrame(Rect{{20, 100}, {300, 50}});
        driver.rootView().addSubview(line);
        line->setViews();
        return line;
    }
};

TEST_F(InputViewsTest, TheLinesPlaceIconFieldAndButtonAMarginApart)
{
    for (Size screen : {Size{375, 667}, Size{320, 568}}) {
        useScreen(screen);
        // The layout is designed for a width of 375, so s is 1 on the first screen and about 0.853
        // on the second, where a 22-point icon shrinks to about 18.8.
        const double s = screen.width / 375;
        SCOPED_TRACE(s);
        const double icon = 22 * s, m = 10 * s;

        auto password = placed<BQPasswordInputView>();
        EXPECT_EQ(password->cornerRadius(), 6); // fixed
        EXPECT_EQ(password->borderWidth(), 0.6);
        EXPECT_EQ(password->borderColor(), plat::ui::Color::lightGray());
        EXPECT_DOUBLE_EQ(password->margin(), m);
        EXPECT_EQ(password->iconView()->imageName(), "icon3.png");
        // The line's middle is at y 100 + 50 / 2 = 125. At scale 1 the icon therefore sits at (30,
        // 114).
        EXPECT_TRUE(sameRect(frameOf(*password->iconView()), Rect{{20 + m, 125 - icon / 2}, {icon, icon}}));
        const double eye = icon * 1.2;
        // The button is placed from the line's right edge, 20 + 300 = 320. At scale 1 it is 26.4
        // wide and starts at 320 - 10 - 26.4 = 283.6.
        EXPECT_TRUE(sameRect(frameOf(*password->showButton()), Rect{{320 - m - eye, 125 - eye / 2}, {eye, eye}}));
        // The four margins lie before the icon, on both sides of the field and after the button.
        // At scale 1 the field runs from 62 for 300 - 40 - 22 - 26.4 = 211.6, ending one margin
        // short of the button.
        EXPECT_TRUE(
            sameRect(frameOf(*password->inputField()), Rect{{20 + m + icon + m, 100}, {300 - 4 * m - icon - eye, 50}}));
        EXPECT_TRUE(password->inputField()->isSecureTextEntry());
        EXPECT_EQ(password->inputField()->font(), plat::ui::Font::system(16 * s));

        auto email = placed<BQEmailInputView>();
        EXPECT_DOUBLE_EQ(email->cornerRadius(), 6 * s); // grows with the scale
        EXPECT_DOUBLE_EQ(email->borderWidth(), 0.6 * s);
        EXPECT_EQ(email->iconView()->imageName(), "icon7.png");
        EXPECT_TRUE(sameRect(frameOf(*email->iconView()), Rect{{20 + m, 125 - icon / 2}, {icon, icon}}));
        // With no button there are three margins, so the field is 300 - 30 - 22 = 248 wide at
        // scale 1.
        EXPECT_TRUE(sameRect(frameOf(*email->inputField()), Rect{{20 + m + icon + m, 100}, {300 - 3 * m - icon, 50}}));
        EXPECT_FALSE(email->inputField()->isSecureTextEntry());

        // Both lines leave the root view so that the next screen size starts without them.
        password->removeFromSuperview();
        email->removeFromSuperview();
    }
}

TEST_F(InputViewsTest, TheShowButtonMakesThePasswordReadableAndHidesItAgain)
{
    auto password = placed<BQPasswordInputView>();
    ASSERT_TRUE(driver.type(password->inputField().get(), "s3cret")) << driver.lastRefusal();
    EXPECT_EQ(driver.findByText("s3cret"), nullptr); // hidden while secure

    const struct {
        bool selected;
        const char* picture;
    } presses[] = {{true, "icon2-2.png"}, {false, "icon2.png"}, {true, "icon2-2.png"}};
    // The third press shows that the button goes on toggling after a full round. Picture, selected
    // state and secure entry have to change together on each press.
    for (const auto& press : presses) {
        ASSERT_TRUE(driver.tap(password->showButton().get())) << driver.lastRefusal();
        EXPECT_EQ(password->showButton()->isSelected(), press.selected);
        EXPECT_EQ(password->showButton()->currentBackgroundImage()->name(), press.picture);
        EXPECT_EQ(password->inputField()->isSecureTextEntry(), !press.selected);
        EXPECT_EQ(driver.findByText("s3cret") != nullptr, press.selected);
    }
    // Toggling secure entry must not clear or alter what was typed.
    EXPECT_EQ(password->inputField()->text(), "s3cret");
}

} // namespace
