/*
 * Exercises the plat::ui toolkit by building small view trees and checking what can be seen,
 * touched and read back from them. A test typically hangs views under root(), acts on them through
 * their own setters or through the driver (taps, typing, rotation, snapshots), then compares
 * state, logged events or drawn pixels. Time moves when driver.advance() is called, so deferred
 * release, animations and image cycling are checked at chosen moments. The expected numbers assume
 * a portrait screen of 375 x 667. The window, the notification center and the main loop's clock
 * are reached from outside a test's own objects, so tests that register observers capturing their
 * locals remove them before returning.
 */
#include <string>
#include <vector>

#include "SandboxRoot.h"
#include "UiTest.h"
#include "plat/MainLoop.h"
#include "plat/ui/ActivityIndicatorView.h"
#include "plat/ui/AlertView.h"
#include "plat/ui/Animation.h"
#include "plat/ui/Button.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/Keyboard.h"
#include "plat/ui/Label.h"
#include "plat/ui/TapGestureRecognizer.h"
#include "plat/ui/TextField.h"
#include "plat/ui/ViewController.h"

using namespace uitest;
using plat::ui::Button;
using plat::ui::ControlEvent;
using plat::ui::Image;
using plat::ui::ImageView;
using plat::ui::Keyboard;
using plat::ui::Label;
using plat::ui::TapGestureRecognizer;
using plat::ui::TextField;
namespace ControlState = plat::ui::ControlState;

namespace {

// Gives the tests one step for adding a view and setting its frame. The parent keeps the view
// alive as well, so a caller may drop the returned pointer and the view stays in the tree.
class ViewTest : public UiTest {
protected:
    // A view placed by its frame in the root view.
    template <class T = View>
    std::shared_ptr<T> placed(View& parent, Rect frame)
    {
        auto v = add<T>(parent);
        v->setFrame(frame);
        return v;
    }
};

TEST_F(ViewTest, SubviewsKeepTheirOrderAndTheirTags)
{
    auto a = placed(root(), {{0, 0}, {10, 10}});
    auto b = placed(root(), {{0, 0}, {10, 10}});
    auto c = placed(*b, {{0, 0}, {10, 10}});
    c->setTag(7);
    // Lists only the direct subviews of the root, back to front. Tag 1 reads as "a" and any other
    // tag as "b", so a must be tagged before the first call; c sits inside b and does not appear.
    auto order = [this]() {
        std::string s;
        for (const auto& v : root().subviews()) {
            s += v->tag() == 1 ? "a" : "b";
        }
        return s;
    };
    a->setTag(1);
    EXPECT_EQ(order(), "ab");
    root().addSubview(a); // added again: to the front
    EXPECT_EQ(order(), "ba");
    root().sendSubviewToBack(a.get());
    EXPECT_EQ(order(), "ab");
    root().bringSubviewToFront(a.get());
    EXPECT_EQ(order(), "ba");
    // The search goes below the direct subviews: c is found through b.
    EXPECT_EQ(root().viewWithTag(7), c.get());
    EXPECT_EQ(c->window(), &driver.window());

    // Accepting this would make b and c each other's superview, a cycle. The call has to leave the
    // tree as it was, so b is still directly under the root.
    c->addSubview(b); // an ancestor cannot go below its descendant
    EXPECT_EQ(b->superview(), &root());
    a->addSubview(c); // moving leaves the old superview
    EXPECT_TRUE(b->subviews().empty());
    EXPECT_EQ(c->superview(), a.get());
}

TEST_F(ViewTest, ARemovedViewLivesUntilTheLoopTurns)
{
    std::weak_ptr<View> gone;
    {
        // The local pointer ends with this block, so from then on the superview is the owner that
        // keeps the view alive.
        auto v = placed(root(), {{0, 0}, {10, 10}});
        gone = v;
    }
    // The pointer from lock() is a temporary that dies at the end of this statement, so it cannot
    // be what keeps the view alive for the next check.
    gone.lock()->removeFromSuperview();
    EXPECT_FALSE(gone.expired()); // its own action may still be running
    // Advancing by zero still turns the loop, and that is when the removed view is let go.
    driver.advance(0);
    EXPECT_TRUE(gone.expired());
}

TEST_F(ViewTest, TapsReachOnlyWhatAFingerCould)
{
    std::string fired;
    auto panel = placed(root(), {{20, 20}, {200, 200}});
    auto button = placed<Button>(*panel, {{10, 10}, {50, 30}});
    // The button logs "d" on touch down and "u" on release inside, so one complete tap adds "du"
    // and a refused tap must add nothing.
    button->addTarget(
        this, [&](plat::ui::Control&) { fired += "d"; }, ControlEvent::TouchDown);
    button->addTarget(
        this, [&]() { fired += "u"; }, ControlEvent::TouchUpInside);
    EXPECT_TRUE(driver.tap(button.get())) << driver.lastRefusal();
    EXPECT_EQ(fired, "du");

    // Each case spoils one condition for a tap, names a fragment of the refusal expected, and puts
    // the condition back. All cases share the same panel and button, so an incomplete undo would
    // spoil the cases after it.
    const struct {
        const char* name;
        std::function<void()> make;
        std::function<void()> undo;
        const char* reason;
    } cases[] = {
        {"hidden", [&] { panel->setHidden(true); }, [&] { panel->setHidden(false); }, "is hidden"},
        {"transparent", [&] { button->setAlpha(0.005); }, [&] { button->setAlpha(1); }, "is transparent"},
        {"no touches above", [&] { panel->setUserInteractionEnabled(false); },
         [&] { panel->setUserInteractionEnabled(true); }, "takes no touches"},
        {"disabled", [&] { button->setEnabled(false); }, [&] { button->setEnabled(true); }, "disabled"},
        {"outside its superview",
         [&] {
             // In a panel 200 wide, a button from x 190 to 240 still overlaps it by 10, but its
             // middle at 215 is past the edge. Partial overlap is not enough for a tap.
             button->setFrame({{190, 10}, {50, 30}});
         },
         [&] {
             button->setFrame({{10, 10}, {50, 30}});
         },
         "lies outside"},
        {"under an overlay",
         [&] {
             // Added last, the overlay lies in front of the panel and covers the whole screen. Its
             // pointer is dropped here, so the tag is how undo finds it again.
             placed(root(), {{0, 0}, {375, 667}})->setTag(999991);
         },
         [&] { root().viewWithTag(999991)->removeFromSuperview(); }, "is covered"},
        {"no size",
         [&] {
             button->setFrame({{10, 10}, {0, 30}});
         },
         [&] {
             button->setFrame({{10, 10}, {50, 30}});
         },
         "has no size"},
    };
    for (const auto& c : cases) {
        c.make();
        EXPECT_FALSE(driver.tap(button.get())) << c.name;
        EXPECT_NE(driver.lastRefusal().find(c.reason), std::string::npos) << c.name << ": " << driver.lastRefusal();
        c.undo();
    }
    // Seven refused taps left the log untouched, so not even a touch down got through. The tap
    // that follows shows the undo steps restored everything.
    EXPECT_EQ(fired, "du");
    EXPECT_TRUE(driver.tap(button.get())) << driver.lastRefusal();
    EXPECT_EQ(fired, "dudu");
}

TEST_F(ViewTest, TapsGoUpToTheFirstViewThatTakesThem)
{
    int panelTaps = 0;
    auto panel = placed(root(), {{0, 0}, {200, 200}});
    panel->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](TapGestureRecognizer&) { ++panelTaps; }));
    auto label = placed<Label>(*panel, {{0, 0}, {100, 40}});
    label->setText("text");
    auto icon = placed<ImageView>(*panel, {{0, 50}, {20, 20}});
    icon->setUserInteractionEnabled(true); // takes touches but has nothing to do with them

    // A label takes no touches: tapping "through" it is refused, the panel
    // under it gets the tap.
    EXPECT_FALSE(driver.tap(label.get()));
    // The middle of the panel, (100, 100), is clear of both the label and the icon.
    EXPECT_TRUE(driver.tap(panel.get()));
    EXPECT_TRUE(driver.tap(icon.get())); // passed up to the panel
    EXPECT_EQ(panelTaps, 2);
    panel->gestureRecognizers().front()->setEnabled(false);
    // The tap still succeeds with the recognizer off: the result says the touch reached the view,
    // not that anything acted on it. The count therefore stays at 2.
    EXPECT_TRUE(driver.tap(panel.get()));
    EXPECT_EQ(panelTaps, 2);
}

TEST_F(ViewTest, ButtonsShowWhatTheirStateSays)
{
    // The button stands alone, without a superview or window; titles, pictures and layout are
    // worked out from its own state.
    Button button;
    Image normal(4, 4);
    Image selected(8, 8);
    button.setTitle(std::string("Go"), ControlState::Normal);
    button.setTitle(std::string("Chosen"), ControlState::Selected);
    button.setBackgroundImage(normal, ControlState::Normal);
    button.setBackgroundImage(selected, ControlState::Selected);
    button.setTitleColor(plat::ui::Color::black(), ControlState::Disabled);
    EXPECT_EQ(button.currentTitle(), "Go");
    // The width is the larger of title and background picture: 15 against 4.
    EXPECT_EQ(button.intrinsicContentSize().width, 15); // the title of 2 x 7.5 over the 4 wide picture
    button.setSelected(true);
    EXPECT_EQ(button.currentTitle(), "Chosen");
    EXPECT_EQ(button.currentBackgroundImage()->pixelWidth(), 8);
    button.setEnabled(false); // selected and disabled: the selected values, then the disabled ones
    EXPECT_EQ(button.currentTitle(), "Chosen");
    EXPECT_EQ(button.currentTitleColor(), plat::ui::Color::black());
    // Now only disabled. No title was set for that state, so the normal one is used, and the title
    // label follows without a separate update.
    button.setSelected(false);
    EXPECT_EQ(button.currentTitle(), "Go");
    EXPECT_EQ(button.titleLabel().text(), "Go");

    button.setImage(Image(20, 10), ControlState::Normal);
    button.setFrame(Rect{{0, 0}, {40, 40}});
    // The insets run top, left, bottom, right: 40 - 10 - 10 leaves a width of 20 and 40 - 15 - 15
    // a height of 10, starting at (10, 15). That is exactly the picture's size.
    button.setImageEdgeInsets(plat::EdgeInsets{15, 10, 15, 10}); // a 20 x 10 space in the middle
    EXPECT_TRUE(sameRect(button.imageRect(), Rect{{10, 15}, {20, 10}}));
}

TEST_F(ViewTest, AStyledTitleKeepsItsRunsOnlyWhileItsStateShows)
{
    Button button;
    plat::ui::TextRun red;
    // The run covers the four characters "5.00"; the two spaces and "USD" are left without a
    // colour of their own.
    red.length = 4;
    red.color = plat::ui::Color::rgb255(247, 85, 70);
    button.setAttributedTitle(std::string("5.00  USD"), {red}, ControlState::Normal);
    button.setTitle(std::string("Chosen"), ControlState::Selected);
    // What the runs leave uncoloured is black, not the plain titles' white.
    const plat::ui::Color black = plat::ui::Color::black(), white = plat::ui::Color::white();
    struct Case {
        bool selected;
        std::string text;
        size_t runs;
        plat::ui::Color color;
    };
    // The first case comes back as the third, to show that the runs and the black base colour
    // return after the selected state has replaced them with a plain white title.
    for (const Case& c : std::vector<Case>{
             {false, "5.00  USD", 1, black}, {true, "Chosen", 0, white}, {false, "5.00  USD", 1, black}}) {
        button.setSelected(c.selected);
        EXPECT_EQ(button.titleLabel().text(), c.text);
        EXPECT_EQ(button.titleLabel().runs().size(), c.runs);
        EXPECT_EQ(button.titleLabel().textColor(), c.color) << c.text;
        // The button's own title colour stays white throughout; black is applied to the label only
        // while the styled title shows.
        EXPECT_EQ(button.currentTitleColor(), white);
    }
    // A plain title for the state drops the runs with the old text.
    button.setTitle(std::string("Go"), ControlState::Normal);
    EXPECT_EQ(button.titleLabel().text(), "Go");
    EXPECT_TRUE(button.titleLabel().runs().empty());
    // Clearing the styled title leaves the normal state with no title at all: the plain "Go" set
    // before goes too. "Chosen" belongs to the selected state and does not step in.
    button.setAttributedTitle(std::nullopt, {}, ControlState::Normal);
    EXPECT_EQ(button.currentTitle(), "");
}

// Logs the editing callbacks in order as one string, each word followed by a space, so a test can
// compare the whole sequence at once. The answer to the return key comes from allowReturn, yes by
// default.
struct FieldWatcher : plat::ui::TextFieldDelegate {
    std::string events;
    bool allowReturn = true;
    void textFieldDidBeginEditing(TextField&) override { events += "begin "; }
    void textFieldDidEndEditing(TextField&) override { events += "end "; }
    bool textFieldShouldReturn(TextField&) override
    {
        events += "return ";
        return allowReturn;
    }
};

TEST_F(ViewTest, EditingRaisesTheKeyboardAndTypingFillsTheField)
{
    std::vector<std::string> keyboard;
    auto& center = plat::NotificationCenter::defaultCenter();
    // The handlers capture this test's locals by reference, so they must be removed before it
    // returns. The checks below are all EXPECTs, which carry on after a failure and so still reach
    // removeObserver.
    center.addObserver(this, plat::ui::kKeyboardWillShowNotification, [&](const plat::Notification& n) {
        keyboard.push_back("show " + std::to_string(static_cast<int>(Keyboard::endFrame(n)->size.height)) + " at " +
                           std::to_string(static_cast<int>(Keyboard::endFrame(n)->origin.y)));
    });
    center.addObserver(this, plat::ui::kKeyboardWillHideNotification,
                       [&](const plat::Notification&) { keyboard.push_back("hide"); });
    Keyboard::setHeight(250);

    auto watcher = std::make_shared<FieldWatcher>();
    auto first = placed<TextField>(root(), {{10, 10}, {200, 30}});
    auto second = placed<TextField>(root(), {{10, 50}, {200, 30}});
    first->setDelegate(watcher);
    int changes = 0;
    first->addTarget(
        this, [&]() { ++changes; }, ControlEvent::EditingChanged);

    // Typing starts editing by itself, which raises the keyboard. The second call adds to the text
    // without a new "show", and EditingChanged fires once per call rather than per character:
    // three letters, two changes.
    EXPECT_TRUE(driver.type(first.get(), "ab"));
    EXPECT_TRUE(driver.type(first.get(), "c"));
    EXPECT_EQ(first->text(), "abc");
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(first->isFirstResponder());
    EXPECT_TRUE(driver.pressReturn(first.get()));
    EXPECT_TRUE(first->isEditing()); // answering yes alone does not end editing

    EXPECT_TRUE(driver.tap(second.get())); // editing moves: the keyboard stays up
    // Called on the root, this ends editing in whichever field below it holds it, here the second.
    root().endEditing(true);
    EXPECT_FALSE(second->isEditing());
    // The two "show" entries come from the first field starting and from editing moving to the
    // second; no "hide" falls between them. A keyboard 250 high on a 667 screen starts at 417.
    EXPECT_EQ(keyboard, (std::vector<std::string>{"show 250 at 417", "show 250 at 417", "hide"}));
    // Only the first field has the watcher, so its "end" comes from the move to the second field,
    // and the second field's own editing leaves no trace.
    EXPECT_EQ(watcher->events, "begin return end ");

    first->setSecureTextEntry(true);
    EXPECT_TRUE(first->texts().empty()); // a password does not show
    first->setEnabled(false);
    EXPECT_FALSE(driver.type(first.get(), "x"));
    center.removeObserver(this);
}

TEST_F(ViewTest, AnimationsApplyAtOnceAndFinishWhenTheirTimeIsUp)
{
    auto v = placed(root(), {{0, 0}, {10, 10}});
    std::vector<double> finished;
    View::animate(
        0.25, [&]() { v->setAlpha(0.1); }, [&](bool) { finished.push_back(plat::MainLoop::now()); });
    // The two times add up to an end at 1.15. The empty block changes nothing, yet the animation
    // still counts as in flight and still calls its completion.
    View::animate(
        0.15, 1.0, [] {},
        [&](bool done) {
            EXPECT_TRUE(done);
            finished.push_back(plat::MainLoop::now());
        });
    EXPECT_EQ(v->alpha(), 0.1);
    // An ASSERT, because the next line indexes the second entry.
    ASSERT_EQ(plat::ui::Animation::inFlight().size(), 2u);
    EXPECT_EQ(plat::ui::Animation::inFlight()[1].end(), 1.15);
    driver.advance(0.2);
    EXPECT_TRUE(finished.empty());
    // The clock goes from 0.2 to 1.2 and passes both ends in one step. Each completion must see
    // its own end time, 0.25 and 1.15, and not the 1.2 where the step stops.
    driver.advance(1.0);
    EXPECT_EQ(finished, (std::vector<double>{0.25, 1.15}));
    EXPECT_TRUE(plat::ui::Animation::inFlight().empty());
}

TEST_F(ViewTest, ImageAnimationsCycleWithTheClock)
{
    std::vector<Image> frames;
    for (int i = 1; i <= 4; ++i) {
        Image frame(i, 1);
        frame.setName("loading" + std::to_string(i) + ".png");
        frames.push_back(frame);
    }
    auto spinner = placed<ImageView>(root(), {{0, 0}, {10, 10}});
    spinner->setAnimationImages(frames);
    // Four frames in 0.5 seconds give each frame 0.125.
    spinner->setAnimationDuration(0.5);
    spinner->startAnimating();
    // The times are steps from the previous check, not totals. They add up to 0, 0.125, 0.375 and
    // 0.5: at 0.375 three frames have passed, so the fourth shows, and at 0.5 the cycle starts
    // over.
    const std::pair<double, const char*> steps[] = {
        {0.0, "loading1.png"}, {0.125, "loading2.png"}, {0.25, "loading4.png"}, {0.125, "loading1.png"}};
    for (const auto& step : steps) {
        driver.advance(step.first);
        EXPECT_EQ(spinner->displayedImage()->name(), step.second);
    }
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isAnimating());
    // No still image was set, so nothing is left to show once the cycle stops.
    EXPECT_EQ(spinner->displayedImage(), nullptr);

    plat::ui::ActivityIndicatorView wheel;
    EXPECT_TRUE(wheel.isHidden());
    wheel.startAnimating();
    EXPECT_FALSE(wheel.isHidden());
    wheel.stopAnimating();
    EXPECT_TRUE(wheel.isHidden());
}

// Records the index of each button pressed, in order.
struct AlertAnswers : plat::ui::AlertViewDelegate {
    std::vector<int> pressed;
    void alertViewClickedButtonAtIndex(plat::ui::AlertView&, int index) override { pressed.push_back(index); }
};

TEST_F(ViewTest, SystemAlertsAndAlertViewsAreListed)
{
    auto answers = std::make_shared<AlertAnswers>();
    // "Later" is the cancel button and takes index 0, so "Update now" is index 1, which is what
    // the delegate receives below.
    auto alert = std::make_shared<plat::ui::AlertView>("Update", "A new version is out", answers, std::string("Later"),
                                                       std::vector<std::string>{"Update now"});
    alert->show();
    auto box = placed(root(), {{10, 10}, {100, 100}});
    // The flag makes an ordinary view count as an alert. It is listed by the text of its visible
    // labels, so "unseen" stays out; the system alert is listed as title and message joined by a
    // line break.
    box->setPresentsAlert(true);
    auto title = placed<Label>(*box, {{0, 0}, {100, 20}});
    title->setText("Saved");
    auto hidden = placed<Label>(*box, {{0, 20}, {100, 20}});
    hidden->setText("unseen");
    hidden->setHidden(true);
    EXPECT_EQ(driver.alerts(), (std::vector<std::string>{"Update\nA new version is out", "Saved"}));

    EXPECT_TRUE(driver.tapAlertButton("Update now"));
    EXPECT_EQ(answers->pressed, std::vector<int>{1});
    EXPECT_FALSE(alert->isVisible());
    // Pressing one button dismissed the alert, so its other button can no longer be found.
    EXPECT_FALSE(driver.tapAlertButton("Later"));
    // The box was the only alert left, and a fully transparent one is not listed.
    box->setAlpha(0);
    EXPECT_TRUE(driver.alerts().empty());
}

TEST_F(ViewTest, TurningTheDeviceTurnsTheScreen)
{
    int turns = 0;
    plat::NotificationCenter::defaultCenter().addObserver(this, plat::kDeviceOrientationDidChangeNotification,
                                                          [&](const plat::Notification&) { ++turns; });
    auto full = add(root());
    // Pinned to the root instead of given a fixed frame, so its size has to follow the screen on
    // each turn.
    pin(*full, root());
    driver.rotate(plat::DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(plat::ScreenSettings::getBounds().size, (plat::Size{667, 375}));
    // The status bar names the opposite side from the device: a device turned to LandscapeLeft has
    // its bar at LandscapeRight.
    EXPECT_EQ(plat::ScreenSettings::getStatusBarOrientation(), plat::StatusBarOrientation::LandscapeRight);
    EXPECT_TRUE(sameRect(frameOf(*full), Rect{{0, 0}, {667, 375}}));
    driver.rotate(plat::DeviceOrientation::FaceUp); // the interface stays as it is
    EXPECT_EQ(plat::ScreenSettings::getBounds().size, (plat::Size{667, 375}));
    EXPECT_EQ(plat::ScreenSettings::getDeviceOrientation(), plat::DeviceOrientation::FaceUp);
    driver.rotate(plat::DeviceOrientation::Portrait);
    EXPECT_TRUE(sameRect(frameOf(*full), Rect{{0, 0}, {375, 667}}));
    // FaceUp counts as well: the notification reports the device's position, even when the
    // interface does not turn.
    EXPECT_EQ(turns, 3);
    // The observer refers to the local counter and must not outlive it.
    plat::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(ViewTest, ANavigationControllerShowsItsTopScreenUnderItsBar)
{
    auto first = std::make_shared<plat::ui::ViewController>();
    auto second = std::make_shared<plat::ui::ViewController>();
    auto nav = std::make_shared<plat::ui::NavigationController>(first);
    driver.window().setRootViewController(nav);
    // The bar takes the top 44, which leaves 667 - 44 = 623 for the screen below it.
    EXPECT_TRUE(sameRect(frameOf(*first->view()), Rect{{0, 44}, {375, 623}}));
    nav->setNavigationBarHidden(true);
    EXPECT_TRUE(sameRect(frameOf(*first->view()), Rect{{0, 0}, {375, 667}}));
    // Pushed with animation, yet the checks follow without advancing the clock: the stack and the
    // view tree change at once. The covered screen's view leaves the window and returns when the
    // top one is popped.
    nav->pushViewController(second, true);
    EXPECT_EQ(nav->topViewController(), second.get());
    EXPECT_EQ(second->navigationController(), nav.get());
    EXPECT_EQ(first->view()->window(), nullptr);
    EXPECT_TRUE(sameRect(frameOf(*second->view()), Rect{{0, 0}, {375, 667}}));
    EXPECT_EQ(nav->popViewController(true), second);
    EXPECT_EQ(nav->popViewController(true), nullptr); // the root stays
    EXPECT_EQ(first->view()->window(), &driver.window());
}

TEST_F(ViewTest, ViewsAreFoundByClassTagAndTextAndTheTreePrints)
{
    auto hiddenLabel = placed<Label>(root(), {{0, 0}, {50, 20}});
    hiddenLabel->setText("Confirm");
    hiddenLabel->setHidden(true);
    auto button = placed<Button>(root(), {{0, 30}, {50, 20}});
    button->setTitle(std::string("Confirm"), ControlState::Normal);
    button->setTag(42);
    auto field = placed<TextField>(root(), {{0, 60}, {50, 20}});
    field->setPlaceholder("PhoneNumber_en");

    EXPECT_EQ(driver.findByText("Confirm"), button.get()); // the visible one first
    EXPECT_EQ(driver.findByTag(42), button.get());
    // findByKey looks for the text this function makes of the key, so it must be set first:
    // "PhoneNumber" becomes "PhoneNumber_en", which matches the field's placeholder.
    driver.setTextForKey([](const std::string& key) { return key + "_en"; });
    EXPECT_EQ(driver.findByKey("PhoneNumber"), field.get());
    EXPECT_EQ(driver.find<TextField>(), field.get());
    // The one label found is the hidden one, so searching by class does not skip hidden views.
    EXPECT_EQ(driver.findAll<Label>().size(), 1u); // a button's title label is not a subview
    EXPECT_EQ(driver.find<Label>([](const Label& l) { return l.text() == "none"; }), nullptr);

    const std::string tree = driver.dump();
    EXPECT_NE(tree.find("plat::ui::Window"), std::string::npos) << tree;
    // The leading spaces are the indentation that shows the nesting. A tag is printed for the
    // button but not for the label below, which has none set.
    EXPECT_NE(tree.find("    plat::ui::Button tag=42 frame={0,30,50,20} \"Confirm\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("plat::ui::Label frame={0,0,50,20} hidden no-touch \"Confirm\""), std::string::npos) << tree;
}

TEST_F(ViewTest, ASnapshotShowsColoursAndPictures)
{
    // Gives the picture file a directory of its own for this test.
    fwtest::SandboxRoot sandbox;
    auto red = placed(root(), {{10, 10}, {20, 20}});
    red->setBackgroundColor(plat::ui::Color::rgb255(255, 0, 0));
    // Its frame is relative to red, so on screen it runs from 20 to 70 both ways, while red ends
    // at 30. Only the square from 20 to 30 may show.
    auto clipped = placed(*red, {{10, 10}, {50, 50}}); // only its part inside red shows
    clipped->setBackgroundColor(plat::ui::Color::rgb255(0, 0, 255));
    red->setClipsToBounds(true);
    Image picture(2, 2);
    // Four bytes per pixel in the order red, green, blue, alpha. Setting the second and fourth
    // gives opaque green; without the alpha byte the pixels would be transparent.
    for (size_t i = 0; i < picture.pixels().size(); i += 4) {
        picture.mutablePixels()[i + 1] = 255;
        picture.mutablePixels()[i + 3] = 255;
    }
    auto icon = placed<ImageView>(root(), {{100, 100}, {10, 10}});
    icon->setImage(picture);
    const std::string path = sandbox.path() + "/shot.png";
    ASSERT_TRUE(driver.snapshot(path));
    auto shot = Image::readPNG(path);
    // The checks below dereference the picture, so a failed read must stop the test here.
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->pixelWidth(), 375);
    // pixelAt packs red in the highest byte and alpha in the lowest, so opaque red reads
    // 0xff0000ff. The picture is 375 wide, one pixel per point, so view coordinates can be used
    // directly.
    EXPECT_EQ(shot->pixelAt(12, 12), 0xff0000ffu);
    EXPECT_EQ(shot->pixelAt(25, 25), 0x0000ffffu);
    EXPECT_EQ(shot->pixelAt(35, 35), 0xffffffffu); // clipped away
    // The 2 x 2 picture is stretched over the 10 x 10 view, so its middle is green too.
    EXPECT_EQ(shot->pixelAt(105, 105), 0x00ff00ffu);
}

} // namespace
