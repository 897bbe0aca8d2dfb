// The failure prompt: its box, the try-again and cancel answers, store mode,
// and the customer-service panel that opens the service window over it.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Categories/BQViewLayoutConstraint.h"
#include "CorvanelUiTest.h"
#include "Foundation/BQLanguage.h"
#include "Log/BQLogHandle.h"
#include "MemberCenter/BQContactServiceView.h"
#include "Service/BQServiceView.h"
#include "Views/BQContactView.h"
#include "plat/ui/Animation.h"

using cv::BQContactView;
using cv::BQServiceView;
using cvtest::sameRect;
using plat::Rect;
using plat::ui::Button;
using plat::ui::Color;
using plat::ui::View;

namespace {

// Each test shows a prompt through the UI driver, taps a button and compares what the callback and
// the activity sink recorded here with the expected row. Time moves only through driver.advance,
// so a fade can be checked part-way.
class ContactViewTest : public cvtest::CorvanelUiTest {
protected:
    void SetUp() override
    {
        // Makes the string table give each key as its own text, so the tests can look for
        // "tryAgain" or "customerservice" on screen.
        useKeysAsTexts();
        cv::BQLanguage::setLanguageArea(std::string("en"));
        writeBundleImage("icon-olkf.png", 100, 100);
        writeBundleImage("icon-email.png", 100, 100);
        writeBundleImage("lin1.png", 600, 2);
        writeBundleImage("line2.png", 600, 2);
        writeBundleImage("top-blue.png", 698, 88);
        writeBundleImage("bg-white.png", 698, 698);
        writeBundleImage("back2.png", 24, 40);
        // The sink captures this fixture, so it must be cleared before the fixture goes away. A
        // record without an action type is kept as "(none)" rather than dropped, so an unexpected
        // one still makes a comparison fail.
        cv::BQLogHandle::setActivitySink(
            [this](const cv::BQLogMessage& record) { activities.push_back(record.actionType.value_or("(none)")); });
    }
    void TearDown() override
    {
        cv::BQLogHandle::setActivitySink(nullptr);
        CorvanelUiTest::TearDown();
    }

    // Shown with a block that records its answers and whether the prompt was
    // still on screen then.
    std::shared_ptr<BQContactView> shown(bool storeMode)
    {
        auto prompt = BQContactView::initWithTitle(std::string("Login failed"));
        BQContactView* raw = prompt.get();
        // The block holds the prompt by plain pointer, because a shared one would keep the prompt
        // alive for as long as the block is held. Alpha is recorded too, since a prompt that has
        // begun to fade is still in its superview.
        auto block = [this, raw](int answer) {
            answers.push_back(answer);
            shownWhenAnswered.push_back(raw->superview() != nullptr && raw->alpha() == 1);
        };
        if (storeMode) {
            prompt->showOnilyCancel(block);
        } else {
            prompt->showWithRetry(block);
        }
        return prompt;
    }

    std::vector<BQServiceView*> serviceWindows() { return driver.findAll<BQServiceView>(); }

    // In order of arrival: 1 for try again, or for the panel in store mode, and 0 for cancel.
    std::vector<int> answers;
    // Runs parallel to answers, one entry for each, so both are cleared together.
    std::vector<bool> shownWhenAnswered;
    std::vector<std::string> activities;
};

TEST_F(ContactViewTest, ThePromptIsAWhiteBoxOverTheDimmedScreen)
{
    auto prompt = shown(false);
    EXPECT_EQ(prompt->superview(), &driver.rootView());
    EXPECT_TRUE(sameRect(frameOf(*prompt), Rect{{0, 0}, {375, 667}}));
    EXPECT_EQ(prompt->backgroundColor(), (Color{0.1, 0.1, 0.1, 0.3}));
    // Alpha already reads its final value while the showing animation is still in flight.
    EXPECT_EQ(prompt->alpha(), 1);
    // An assertion that stops the test, because the next line reads element 0.
    ASSERT_EQ(plat::ui::Animation::inFlight().size(), 1u);
    EXPECT_DOUBLE_EQ(plat::ui::Animation::inFlight()[0].duration, 0.25);

    // 15 around and between: the title (one line of 14), the panel (125),
    // the buttons (25) at a quarter and three quarters of the width.
    const double top = 333.5 - (15 + 16.8 + 15 + 125 + 15 + 25 + 15) / 2;
    // The heights add up to 226.8, so with the screen's middle at 333.5 the top is 220.1. The
    // width of 300 leaves 37.5 on either side of the 375 point screen.
    EXPECT_TRUE(sameRect(frameOf(*prompt->contentView()), Rect{{37.5, top}, {300, 226.8}}));
    EXPECT_TRUE(sameRect(frameOf(*prompt->titleLabel()), Rect{{52.5, top + 15}, {270, 16.8}}));
    EXPECT_TRUE(sameRect(frameOf(*prompt->contactView()), Rect{{52.5, top + 46.8}, {270, 125}}));
    // A quarter of the box is 37.5 + 75 = 112.5, and half the button's 65 to the left of it gives
    // 80. Three quarters is 262.5, which gives 230 for cancel. Down the box, 46.8 + 125 + 15 =
    // 186.8.
    EXPECT_TRUE(sameRect(frameOf(*prompt->retryButton()), Rect{{80, top + 186.8}, {65, 25}}));
    EXPECT_TRUE(sameRect(frameOf(*prompt->cancelButton()), Rect{{230, top + 186.8}, {65, 25}}));

    EXPECT_EQ(prompt->titleLabel()->textColor(), Color::rgb255(51, 51, 51));
    EXPECT_EQ(prompt->titleLabel()->font(), plat::ui::Font::system(14));
    const struct {
        Button* button;
        const char* title;
        Color background;
    } buttons[] = {
        {prompt->retryButton().get(), "tryAgain", Color{1, 0.5, 0, 1}},
        {prompt->cancelButton().get(), "cancelButton", Color::gray()},
    };
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->currentTitle(), b.title);
        EXPECT_EQ(b.button->currentTitleColor(), Color::white());
        EXPECT_EQ(b.button->backgroundColor(), b.background);
        EXPECT_EQ(b.button->titleLabel().font(), plat::ui::Font::system(12));
        EXPECT_EQ(b.button->cornerRadius(), 5);
        EXPECT_TRUE(b.button->clipsToBounds());
    }

    // The panel: its icon button 20 from its top, the caption 10 under it.
    cv::BQContactServiceView& panel = *prompt->contactView();
    EXPECT_EQ(panel.backgroundColor(), (Color{0.97, 0.98, 0.98, 1}));
    EXPECT_EQ(panel.borderWidth(), 1);
    EXPECT_EQ(panel.borderColor(), Color::rgb255(220, 220, 220));
    // The panel starts at top + 46.8, so 20 further down is 66.8. The caption then starts at 66.8
    // + 50 + 10 = 126.8.
    EXPECT_TRUE(sameRect(frameOf(*panel.contactButton()), Rect{{162.5, top + 66.8}, {50, 50}}));
    EXPECT_EQ(panel.contactButton()->currentBackgroundImage()->name(), "icon-olkf.png");
    EXPECT_EQ(panel.serviceLabel()->text(), "contactService");
    EXPECT_EQ(panel.serviceLabel()->textColor(), Color::rgb255(0x68, 0x68, 0x68));
    EXPECT_NEAR(frameOf(*panel.serviceLabel()).origin.y, top + 126.8, 1e-9);
}

TEST_F(ContactViewTest, StoreModeKeepsOnlyTheCancelButtonInTheMiddle)
{
    auto prompt = shown(true);
    EXPECT_TRUE(prompt->fromStore());
    EXPECT_EQ(prompt->retryButton(), nullptr);
    // Searches the whole window as well, so a retry button on screen that the accessor does not
    // return would be noticed.
    EXPECT_EQ(driver.find<Button>([](const Button& b) { return b.currentTitle() == "tryAgain"; }), nullptr);
    const Rect box = frameOf(*prompt->contentView());
    const Rect cancel = frameOf(*prompt->cancelButton());
    EXPECT_DOUBLE_EQ(cancel.origin.x + cancel.size.width / 2, box.origin.x + box.size.width / 2);
}

TEST_F(ContactViewTest, TryAgainAndCancelAnswerThenFadeOut)
{
    const struct {
        bool storeMode;
        // A getter rather than a pointer, because each row builds its own prompt after this table
        // is made.
        std::function<Button*(BQContactView&)> button;
        int answer;
    } cases[] = {
        {false, [](BQContactView& p) { return p.retryButton().get(); }, 1},
        {false, [](BQContactView& p) { return p.cancelButton().get(); }, 0},
        {true, [](BQContactView& p) { return p.cancelButton().get(); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        answers.clear();
        shownWhenAnswered.clear();
        auto prompt = shown(c.storeMode);
        // Lets the showing animation finish, so that the times below measure the fade alone.
        driver.advance(0.25);
        ASSERT_TRUE(driver.tap(c.button(*prompt))) << driver.lastRefusal();
        // Comparing whole vectors also proves that one tap gives exactly one answer.
        EXPECT_EQ(answers, std::vector<int>{c.answer});
        EXPECT_EQ(shownWhenAnswered, std::vector<bool>{true}); // answered before the fade
        // The fade's end value is in place as soon as it starts, while the view itself stays until
        // the animation is over.
        EXPECT_EQ(prompt->alpha(), 0.1);
        // The two steps bracket the fade: still on screen at 0.2 s, gone at 0.25 s.
        driver.advance(0.2);
        EXPECT_NE(prompt->superview(), nullptr);
        driver.advance(0.05);
        EXPECT_EQ(prompt->superview(), nullptr);
    }

    // With no block, cancel only closes.
    auto prompt = BQContactView::initWithTitle(std::string("x"));
    prompt->showWithRetry(nullptr);
    ASSERT_TRUE(driver.tap(prompt->cancelButton().get()));
    driver.advance(0.25);
    EXPECT_EQ(prompt->superview(), nullptr);
    EXPECT_TRUE(serviceWindows().empty());
}

TEST_F(ContactViewTest, ThePanelOpensCustomerServiceOverThePromptOrAnswersInStoreMode)
{
    const struct {
        const char* name;
        bool storeMode;
        bool withoutLogin;
        // Whether the prompt leaves once the panel is tapped; when false it stays under the
        // service window and can still be answered.
        bool closeSelf;
        bool serviceOpens;
        bool onlineOffered;
        // What the block has received right after the panel is tapped: nothing when the service
        // window opens, 1 in store mode.
        std::vector<int> answers;
    } cases[] = {
        {"signed in", false, false, true, true, true, {}},
        {"nobody signed in", false, true, true, true, false, {}},
        {"prompt stays", false, true, false, true, false, {}},
        {"store", true, false, true, false, false, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        activities.clear();
        auto prompt = BQContactView::initWithTitle(std::string("Login failed"));
        // Both settings are made before the prompt is shown.
        prompt->setWithoutLogin(c.withoutLogin);
        prompt->setCloseSelfAfterShowServiceView(c.closeSelf);
        auto block = [this](int answer) { answers.push_back(answer); };
        if (c.storeMode) {
            prompt->showOnilyCancel(block);
        } else {
            prompt->showWithRetry(block);
        }
        ASSERT_TRUE(driver.tap(prompt->contactView()->contactButton().get())) << driver.lastRefusal();
        EXPECT_EQ(answers, c.answers);
        driver.advance(0.25);
        EXPECT_EQ(prompt->superview() != nullptr, !c.closeSelf);

        const auto windows = serviceWindows();
        ASSERT_EQ(windows.size(), c.serviceOpens ? 1u : 0u);
        // The store row ends here: its tap only answers, so there is no window to inspect and no
        // activity was logged.
        if (!c.serviceOpens) {
            EXPECT_TRUE(activities.empty());
            continue;
        }
        // Shares ownership of the window, since the code below removes it from its superview and
        // still uses it afterwards.
        auto kept = std::static_pointer_cast<BQServiceView>(windows[0]->shared_from_this());
        BQServiceView& service = *kept;
        EXPECT_EQ(activities, std::vector<std::string>{"15"});
        EXPECT_EQ(service.superview(), &driver.rootView());
        // A square of 348.75, which is 0.93 of the screen's width, centred: (375 - 348.75) / 2 =
        // 13.125 and 333.5 - 174.375 = 159.125.
        EXPECT_TRUE(sameRect(frameOf(service), Rect{{13.125, 159.125}, {348.75, 348.75}}));
        EXPECT_EQ(service.isfromLogin(), c.withoutLogin);
        EXPECT_NE(service.emailButton(), nullptr);
        EXPECT_EQ(service.onlineButton() != nullptr, c.onlineOffered);
        EXPECT_NE(driver.findByText("customerservice"), nullptr);
        EXPECT_EQ(driver.findByText("OnlineService") != nullptr, c.onlineOffered);
        if (!c.closeSelf) {
            // The window lies over the prompt, which still answers.
            const auto& children = driver.rootView().subviews();
            auto at = [&children](const View* v) {
                return std::find_if(children.begin(), children.end(), [v](const auto& p) { return p.get() == v; });
            };
            // Later subviews lie on top, so the prompt must come before the window. A prompt no
            // longer among the children would give end() and fail here.
            EXPECT_LT(at(prompt.get()), at(&service));
            // The window covers the prompt, so it has to go before the retry button is tapped.
            service.removeFromSuperview();
            ASSERT_TRUE(driver.tap(prompt->retryButton().get())) << driver.lastRefusal();
            EXPECT_EQ(answers, std::vector<int>{1});
            driver.advance(0.25);
            EXPECT_EQ(prompt->superview(), nullptr);
        }
        // Clears the window so that the next row counts only its own. In the row where the prompt
        // stays it has already been removed.
        service.removeFromSuperview();
    }
}

TEST_F(ContactViewTest, TheServiceWindowOffersItsServicesAroundTheMiddle)
{
    const struct {
        bool fromLogin;
        // A lone email button sits in the middle at 187.5. With the online one beside it, each
        // moves 70 outwards, to 117.5 and 257.5.
        double emailCentre;
    } cases[] = {
        {true, 187.5},
        {false, 187.5 - 70},
    };
    for (const auto& c : cases) {
        auto service = BQServiceView::create();
        // Set before initSubViews, whose choice of buttons the rows compare.
        service->setIsfromLogin(c.fromLogin);
        cv::BQViewLayoutConstraint::addToSuperViewWithContentSize(*service, nullptr);
        service->initSubViews();
        const Rect email = frameOf(*service->emailButton());
        EXPECT_TRUE(sameRect(email, Rect{{c.emailCentre - 25, 333.5 - 25}, {50, 50}}));
        // 62 from the button's top is 12 below its bottom edge, as the button is 50 high.
        EXPECT_NEAR(frameOf(*service->emailLabel()).origin.y, email.origin.y + 62, 1e-9);
        if (!c.fromLogin) {
            const Rect online = frameOf(*service->onlineButton());
            EXPECT_DOUBLE_EQ(online.origin.x + 25, 187.5 + 70);
        }
        // Its back button closes it.
        auto* back = driver.find<Button>(
            [](const Button& b) { return b.currentImage() != nullptr && b.currentImage()->name() == "back2.png"; });
        ASSERT_NE(back, nullptr);
        ASSERT_TRUE(driver.tap(back)) << driver.lastRefusal();
        // No time is advanced first: unlike the prompt, the window leaves at once.
        EXPECT_EQ(service->superview(), nullptr);
    }
}

} // namespace
