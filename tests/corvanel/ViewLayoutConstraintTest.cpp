/*
 * Checks where BQViewLayoutConstraint puts windows, masks, title bars, corner buttons and the
 * spinner, and which touches reach them. Apart from the size test, the tests hand bare views to
 * its static helpers, let the fixture's driver run layout and compare the resulting frames in
 * window coordinates. A null superview stands for rootView(); a view passed there becomes the
 * parent instead. The expected numbers rest on a 375 x 667 phone screen and on the pixel sizes of
 * the pictures written in SetUp, so changing either means working the frames out again.
 */
#include <string>

#include "Categories/BQKeyboardNotificationHandler.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "CorvanelUiTest.h"
#include "Foundation/BQLanguage.h"
#include "plat/ui/Label.h"
#include "plat/ui/TextField.h"

using cv::BQKeyboardNotificationHandler;
using cv::BQViewLayoutConstraint;
using plat::Rect;
using plat::ui::Button;
using plat::ui::ImageView;
using plat::ui::View;

namespace {

// Frames come out of scaling and centring in floating point, so each of the four numbers may
// differ by just under 1e-6 points instead of having to match exactly.
bool near(const Rect& a, const Rect& b)
{
    const double e = 1e-6;
    return std::abs(a.origin.x - b.origin.x) < e && std::abs(a.origin.y - b.origin.y) < e &&
           std::abs(a.size.width - b.size.width) < e && std::abs(a.size.height - b.size.height) < e;
}

// Failure messages only. std::to_string prints six decimals, so two frames that near() tells apart
// by about a millionth can look the same here.
std::string text(const Rect& r)
{
    return "{" + std::to_string(r.origin.x) + ", " + std::to_string(r.origin.y) + ", " + std::to_string(r.size.width) +
           ", " + std::to_string(r.size.height) + "}";
}

class ViewLayoutConstraintTest : public cvtest::CorvanelUiTest {
protected:
    // Sizes are in pixels, two to a point: 698 x 88 gives a bar 349 x 44 points. The corner button
    // insets further down are worked out from these sizes.
    void SetUp() override
    {
        // 44-point title bar, 20-point close picture, 12 x 20 back pictures.
        writeBundleImage("top-blue.png", 698, 88);
        writeBundleImage("mem-close.png", 40, 40);
        writeBundleImage("back2.png", 24, 40);
        writeBundleImage("back.png", 24, 40);
        writeBundleImage("bg-white.png", 698, 698);
    }

    // Constraints turn into frames at layout, so it has to run before the frame is read. Window
    // coordinates let views at different depths be compared with each other.
    Rect frameOf(View& v)
    {
        driver.layout();
        return v.frameInWindow();
    }

    // The standard window: a 348.75 square in the middle of the phone.
    const Rect kWindow{{13.125, 159.125}, {348.75, 348.75}};
};

TEST_F(ViewLayoutConstraintTest, TheWindowSideFollowsTheScreensShorterSide)
{
    // A phone takes 0.93 of the shorter side, 375 * 0.93 = 348.75, whichever way it is turned. Pad
    // and Unspecified take 0.8: 768 * 0.8 = 614.4 and 320 * 0.8 = 256.
    const struct {
        plat::Size screen;
        plat::DeviceIdiom idiom;
        double side;
    } cases[] = {
        {{375, 667}, plat::DeviceIdiom::Phone, 348.75},
        {{667, 375}, plat::DeviceIdiom::Phone, 348.75},
        {{768, 1024}, plat::DeviceIdiom::Pad, 614.4},
        {{320, 568}, plat::DeviceIdiom::Unspecified, 256},
    };
    for (const auto& c : cases) {
        plat::ScreenSettings::setBounds(c.screen);
        plat::ScreenSettings::setIdiom(c.idiom);
        EXPECT_DOUBLE_EQ(BQViewLayoutConstraint::viewSize(), c.side); // not scaled with the layout
    }
    // Less the title bar: on a 320-point phone its 44 points scale too.
    plat::ScreenSettings::setBounds(plat::Size{320, 568});
    // The last case left the idiom Unspecified, which would bring the 0.8 factor into the sum
    // below.
    plat::ScreenSettings::setIdiom(plat::DeviceIdiom::Phone);
    // 297.6 for the window less about 37.55 for the bar leaves about 260.05.
    EXPECT_DOUBLE_EQ(BQViewLayoutConstraint::contentViewSize(), 320 * 0.93 - 44 * 320 / 375.0);
}

TEST_F(ViewLayoutConstraintTest, WindowsGoInTheMiddleOrOverTheWholeRoot)
{
    auto window = std::make_shared<View>();
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*window, nullptr);
    EXPECT_EQ(window->superview(), BQViewLayoutConstraint::rootView());
    // Centred on 375 x 667: (375 - 348.75) / 2 = 13.125 across and (667 - 348.75) / 2 = 159.125
    // down.
    EXPECT_TRUE(near(frameOf(*window), kWindow)) << text(frameOf(*window));
    // A centred window's vertical constraint can be looked up through the keyboard handler. A view
    // that fills its parent has none to find, as the page below shows.
    auto centreY = BQKeyboardNotificationHandler::oldConstraintY(*window);
    ASSERT_TRUE(centreY);
    EXPECT_EQ(centreY->firstAttribute(), plat::ui::Attribute::CenterY);

    auto page = std::make_shared<View>();
    // Full screen means the whole of the given parent: inside the window the page gets the
    // window's frame, not the screen's.
    BQViewLayoutConstraint::addToSuperViewFullScreen(*page, window.get());
    EXPECT_TRUE(near(frameOf(*page), kWindow));
    EXPECT_FALSE(BQKeyboardNotificationHandler::oldConstraintY(*page));

    BQViewLayoutConstraint::close(*window);
    EXPECT_EQ(window->superview(), nullptr);
}

TEST_F(ViewLayoutConstraintTest, OneMaskStaysOnTheRootAndATapOnItOnlyEndsEditing)
{
    // Two windows on the root in a row must leave a single mask there, or each new window would
    // darken the screen further.
    auto first = std::make_shared<View>();
    auto second = std::make_shared<View>();
    BQViewLayoutConstraint::addWithBlackToSupperView(*first, nullptr);
    BQViewLayoutConstraint::addWithBlackToSupperView(*second, nullptr);
    View& root = *BQViewLayoutConstraint::rootView();
    // The mask is a plain View, so its tag is what tells it from the windows and the root.
    auto masks = driver.findAll<View>([](const View& v) { return v.tag() == BQViewLayoutConstraint::kMaskTag; });
    ASSERT_EQ(masks.size(), 1u);
    EXPECT_EQ(masks[0]->superview(), &root);
    EXPECT_EQ(masks[0]->backgroundColor(), plat::ui::Color::rgb255(10, 10, 10, 50));
    EXPECT_TRUE(near(frameOf(*masks[0]), Rect{{0, 0}, {375, 667}}));
    EXPECT_TRUE(near(frameOf(*second), kWindow));

    // Given a superview, the masks there stay.
    auto host = std::make_shared<View>();
    BQViewLayoutConstraint::addToSuperViewFullScreen(*host, nullptr);
    BQViewLayoutConstraint::addWithBlackToSupperView(*std::make_shared<View>(), host.get());
    BQViewLayoutConstraint::addWithBlackToSupperView(*std::make_shared<View>(), host.get());
    // One mask on the root and two on the host, where a second call leaves the first mask in
    // place.
    EXPECT_EQ(driver.findAll<View>([](const View& v) { return v.tag() == BQViewLayoutConstraint::kMaskTag; }).size(),
              3u);

    // The last window's mask lies on top now; a field in its window edits.
    auto top = std::make_shared<View>();
    BQViewLayoutConstraint::addWithBlackToSupperView(*top, nullptr);
    auto field = std::make_shared<plat::ui::TextField>();
    field->setFrame(Rect{{10, 10}, {100, 30}});
    top->addSubview(field);
    ASSERT_TRUE(driver.type(field.get(), "abc")) << driver.lastRefusal();
    // Counted before the tap, so that a window or mask removed by it would show up as a smaller
    // number.
    size_t children = root.subviews().size();
    // The window starts at x 13.125 and y 159.125, so (5, 5) lies outside it but on the mask,
    // which covers the whole screen.
    EXPECT_TRUE(driver.tapAt(plat::Point{5, 5})); // on the mask, outside the window
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(root.subviews().size(), children); // nothing closed
    EXPECT_FALSE(driver.tap(second.get()));      // windows under the mask cannot be touched
}

TEST_F(ViewLayoutConstraintTest, TheTitleBarSpansTheTopWithItsTitleCentred)
{
    // Texts become their own keys, which is why the title is expected to read "visitorIcon".
    useKeysAsTexts();
    cv::BQLanguage::setLanguageArea(std::string("en"));
    auto window = std::make_shared<View>();
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*window, nullptr);
    BQViewLayoutConstraint::addWhiteBackground(*window);
    auto bar =
        BQViewLayoutConstraint::addTitleBarWithTitle(*window, cv::BQLanguage::languageStringWithKey("visitorIcon"));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->imageName(), "top-blue.png");
    EXPECT_TRUE(near(frameOf(*bar), Rect{kWindow.origin, {348.75, 44}})) << text(frameOf(*bar));
    // A search by type alone works while this is the only label. The second bar further down adds
    // another, so its label is taken from that bar's own subviews.
    auto* title = driver.find<plat::ui::Label>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "visitorIcon");
    EXPECT_EQ(title->font(), plat::ui::Font::system(16));
    EXPECT_EQ(title->textColor(), plat::ui::Color::white());
    EXPECT_EQ(title->textAlignment(), plat::ui::TextAlignment::Center);
    EXPECT_TRUE(near(frameOf(*title), frameOf(*bar)));

    // The white background and a clear button fill the window.
    auto* background = driver.find<ImageView>([](const ImageView& v) { return v.imageName() == "bg-white.png"; });
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(near(frameOf(*background), kWindow));

    // The title font depends on the language at the time the bar is made: 16 points for "en", 18
    // for "zh-Hans".
    cv::BQLanguage::setLanguageArea(std::string("zh-Hans"));
    auto second = BQViewLayoutConstraint::addTitleBarWithTitle(*window, "x");
    auto* chinese = dynamic_cast<plat::ui::Label*>(second->subviews().front().get());
    ASSERT_NE(chinese, nullptr);
    EXPECT_EQ(chinese->font(), plat::ui::Font::system(18));
}

TEST_F(ViewLayoutConstraintTest, CornerButtonsAreTitleBarSquaresWithCentredPictures)
{
    auto window = std::make_shared<View>();
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*window, nullptr);
    std::string pressed;
    auto close = BQViewLayoutConstraint::addCloseButtonWithTargetAction(*window, this, [&]() { pressed += "close "; });
    auto back =
        BQViewLayoutConstraint::addWhiteBackButtonWithTargetAction(*window, this, [&]() { pressed += "back "; });
    BQViewLayoutConstraint::addBlueBackButtonWithTargetAction(*window, this, [&]() { pressed += "blue "; });
    // This button is looked up by its picture. The null check comes first because a button may
    // have no image to ask for a name.
    auto* blue = driver.find<Button>(
        [](const Button& b) { return b.currentImage() != nullptr && b.currentImage()->name() == "back.png"; });
    ASSERT_NE(blue, nullptr);

    // The bar's height is what the content size lacks of the window size, 348.75 - 304.75 = 44,
    // and the buttons are squares of that side.
    const double side = BQViewLayoutConstraint::viewSize() - BQViewLayoutConstraint::contentViewSize();
    EXPECT_DOUBLE_EQ(side, 44);
    // Insets centre a picture at its own size. The 12 x 20 back picture leaves (44 - 20) / 2 = 12
    // above and below and (44 - 12) / 2 = 16 at the sides; the 20 x 20 close picture leaves 12 all
    // round.
    const struct {
        Button* button;
        const char* picture;
        Rect frame;
        plat::EdgeInsets insets;
    } cases[] = {
        {close.get(),
         "mem-close.png",
         {{kWindow.origin.x + 348.75 - 44, kWindow.origin.y}, {44, 44}},
         {12, 12, 12, 12}},
        {back.get(), "back2.png", {kWindow.origin, {44, 44}}, {12, 16, 12, 16}},
        {blue, "back.png", {kWindow.origin, {44, 44}}, {12, 16, 12, 16}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.button->currentImage()->name(), c.picture);
        EXPECT_TRUE(near(frameOf(*c.button), c.frame)) << c.picture << " " << text(frameOf(*c.button));
        EXPECT_EQ(c.button->imageEdgeInsets(), c.insets) << c.picture;
        EXPECT_TRUE(near(c.button->imageRect(), Rect{{c.insets.left, 12}, {44 - 2 * c.insets.left, 20}})) << c.picture;
    }
    EXPECT_TRUE(driver.tap(close.get()));
    EXPECT_TRUE(driver.tap(blue)); // the latest of the two back buttons lies on top
    // Both back buttons share one frame, so the missing "back " shows that the tap went to the
    // upper one alone.
    EXPECT_EQ(pressed, "close blue ");

    // The close button of another view goes in that view's corner.
    auto panel = std::make_shared<View>();
    // The panel fills the window, so its top right corner is the window's and the first case's
    // frame can be used again.
    BQViewLayoutConstraint::addToSuperViewFullScreen(*panel, window.get());
    auto other = BQViewLayoutConstraint::addCloseButtonWithTargetActionSuperView(
        *window, this, [] {}, *panel);
    EXPECT_TRUE(near(frameOf(*other), cases[0].frame));
}

TEST_F(ViewLayoutConstraintTest, TheSpinnerStandsCentredInFrontUntilHidden)
{
    auto window = std::make_shared<View>();
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*window, nullptr);
    BQViewLayoutConstraint::addWhiteBackground(*window);
    BQViewLayoutConstraint::showActivity(*window);
    // Last among the subviews means drawn in front, so the spinner is not hidden by the background
    // added before it.
    auto* spinner = dynamic_cast<plat::ui::ActivityIndicatorView*>(window->subviews().back().get());
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->style(), plat::ui::ActivityIndicatorStyle::Gray);
    // The screen's middle is (187.5, 333.5); half of the 20-point spinner taken off gives (177.5,
    // 323.5).
    EXPECT_TRUE(near(frameOf(*spinner), Rect{{177.5, 323.5}, {20, 20}})) << text(frameOf(*spinner));
    BQViewLayoutConstraint::showActivity(*window);
    // Shown twice and hidden once: a single hide must leave no spinner behind, however often it
    // was shown.
    BQViewLayoutConstraint::hideActivity(*window);
    EXPECT_TRUE(driver.findAll<plat::ui::ActivityIndicatorView>().empty());
    EXPECT_EQ(window->subviews().size(), 2u); // the background and its button stay
}

} // namespace
