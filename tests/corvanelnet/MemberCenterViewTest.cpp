// The member centre window and its gift packages against the publisher on
// loopback, opened through the facade: what the account kind and the debug
// flag show, the two lists and their shared failure prompt, closing and
// signing out in their order, the windows it opens, and a package's code
// from the strip to the pasteboard.
#include <memory>
#include <string>
#include <vector>

#include "Categories/BQViewLayoutConstraint.h"
#include "Core/BQDebugLog.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQPublicFunction.h"
#include "MemberCenter/BQMemberCenterView.h"
#include "MemberCenterFixture.h"
#include "Network/BQImageLoader.h"
#include "Service/BQServiceView.h"
#include "Views/BQAlertView.h"
#include "plat/DefaultsStore.h"
#include "plat/NotificationCenter.h"
#include "plat/Pasteboard.h"
#include "plat/ui/ActivityIndicatorView.h"

using cv::BQGiftReceiveView;
using cv::BQMemberCenterView;
using cv::BQRealManager;
using cv::BQUserInfoCenter;
using cv::Value;
using cvtest::PublisherReply;

namespace {

// Scales a length in points by the factor from BQPublicFunction::proportion(), so a check such as
// u(104) follows the scale in force rather than a fixed number.
double u(double points)
{
    return points * cv::BQPublicFunction::proportion();
}

// Builds one entry of the gift package list. The texts come from the id, so package(2) carries
// "pack 2" and "gems x2", which the cell checks look for later. The end time is given in seconds,
// and the check on the time label depends on that unit.
Value package(int id, const std::string& icon = "")
{
    return Value::dict({{"id", id},
                        {"icon", icon},
                        {"packageName", "pack " + std::to_string(id)},
                        {"content", "gems x" + std::to_string(id)},
                        {"effectiveTime", 1700000000}});
}

// Drives the window through the facade. A test signs in, scripts the publisher's replies and then
// opens the window, in that order, because opening is what sends the two list requests. The events
// vector gathers what was called back, so its contents and order can be compared in one go.
class MemberCenterViewTest : public cvtest::MemberCenterTest {
protected:
    // Undoes what a test leaves in process-wide places: the observer, the copied text, the loaded
    // pictures and the debug flag. The base fixture is torn down last, after this class has
    // finished with the shared stores.
    void TearDown() override
    {
        // The sign-out test registers an observer whose block uses this fixture's members, so it
        // has to go before the fixture does.
        plat::NotificationCenter::defaultCenter().removeObserver(this);
        plat::Pasteboard::generalPasteboard().clear();
        // A picture left in the cache could answer a later load without a request, which would
        // upset tests that count requests or wait for a download.
        cv::BQImageLoader::clearCache();
        plat::DefaultsStore::standard().remove(cv::BQDebugLog::kFlagKey);
        MemberCenterTest::TearDown();
    }

    // Both lists answered (nothing in them unless given).
    void scriptLists(const Value& news = Value::array({}), const Value& packages = Value::array({}))
    {
        // A scripted reply answers one request on its path, in the order scripted. Calling this
        // after two scripted hang-ups therefore serves the third request.
        publisher->script(kMessages, reply("1000", Value::dict({{"data", news}})));
        publisher->script(kPackages, reply("1000", Value::dict({{"data", packages}})));
    }

    // Opens the window the way the game does and fetches it from the manager, since the facade
    // call's result is not used. The close block adds "closed" to events, which lets a test tell
    // closing from signing out. The returned reference must not be used once the window has been
    // closed or the manager's views have been removed.
    BQMemberCenterView& open()
    {
        facade().corvanelMemberCenterWithSuperView(&driver->rootView(), [this] { events.push_back("closed"); });
        auto* view = dynamic_cast<BQMemberCenterView*>(BQRealManager::shareInstance().memberCenterView());
        EXPECT_NE(view, nullptr);
        // Gives the views their frames, which the position checks read and the taps need.
        driver->layout();
        return *view;
    }

    // Opened, with both lists answered and delivered.
    BQMemberCenterView& openAnswered(const Value& news = Value::array({}), const Value& packages = Value::array({}))
    {
        // The replies go in before the window opens, as the requests start with it.
        scriptLists(news, packages);
        BQMemberCenterView& view = open();
        // The message button is enabled once its list has come, even an empty one.
        EXPECT_TRUE(waitFor([&] { return view.newsButton()->isEnabled(); }));
        // An answered package list is non-null even with nothing in it, so this tells "no
        // packages" from "no answer yet". The strip's visibility could not, as it stays hidden in
        // both cases.
        EXPECT_TRUE(waitFor([&] { return !view.handle()->packageArray().isNull(); }));
        // Time passes and the window is laid out again, so that views added for the replies have
        // their frames before a test reads them.
        driver->advance(0.5);
        driver->layout();
        return view;
    }

    std::vector<std::string> events;
};

TEST_F(MemberCenterViewTest, TheAccountKindDecidesTheIconAndThePasswordButton)
{
    // One account and what its window shows. The icon flag asks for some picture, the visitor flag
    // for the guest picture in particular, so visitor implies icon.
    struct Case {
        const char* kind;
        Value binds;
        bool visitor;
        bool icon;
        bool password;
    };
    // Kind "2" appears twice: without a binding it has the guest picture, with one binding it has
    // no picture at all. Kinds "3" and "4" alone get the password button, and "7" shows that
    // another kind still gets an icon but no button.
    for (const Case& c : std::vector<Case>{{"2", Value(), true, true, false},
                                           {"2", Value::array({bind(4)}), false, false, false},
                                           {"1", Value(), false, true, false},
                                           {"3", Value(), false, true, true},
                                           {"4", Value(), false, true, true},
                                           {"7", Value(), false, true, false}}) {
        SCOPED_TRACE(std::string("kind ") + c.kind);
        // Drops the login stored by the row before, so that nothing of it carries over into this
        // row's account.
        plat::DefaultsStore::standard().remove("CurrentLoginInfo");
        signInAs(c.kind, c.binds);
        BQMemberCenterView& view = openAnswered();
        const auto& icon = view.userTypeIcon()->image();
        EXPECT_EQ(icon.has_value(), c.icon);
        // Equal sizes alone would also accept another picture of the same dimensions, so two other
        // icon names are ruled out as well. With no picture the first operand stops the chain, and
        // size() is not called on an empty optional.
        EXPECT_EQ(icon && icon->size() == cv::BQImageCenter::visitorImage()->size() &&
                      view.userTypeIcon()->imageName() != "icon-9.png" &&
                      view.userTypeIcon()->imageName() != "icon_1.png",
                  c.visitor);
        // Asserted rather than expected, because the block below dereferences the button.
        ASSERT_EQ(view.passwordButton() != nullptr, c.password);
        if (c.password) {
            // The fourth slot of four, spaced evenly across the window.
            const double width = view.eventNoticeButton()->frame().size.width;
            // Four buttons leave five gaps. With a view size of 340 and buttons 60 wide the gap is
            // (340 - 240) / 5 = 20, and the fourth button starts at 20 + 3 * 80 = 260.
            const double gap = (cv::BQViewLayoutConstraint::viewSize() - 4 * width) / 5;
            EXPECT_NEAR(view.passwordButton()->frame().origin.x, gap + 3 * (width + gap), 1e-6);
            EXPECT_EQ(view.passwordButton()->currentTitle(), "changePassword");
        }
        // The third button is as far from the second as the second is from the first: with the
        // first two at 20 and 100 it must be at 180. The check doesn't depend on how many buttons
        // there are, so it serves the rows with and without the password button.
        EXPECT_NEAR(view.orderInquiryButton()->frame().origin.x,
                    view.customerServiceButton()->frame().origin.x +
                        (view.customerServiceButton()->frame().origin.x - view.eventNoticeButton()->frame().origin.x),
                    1e-6);
        // Takes the window away so that the next row opens a new one, built for its own account.
        BQRealManager::shareInstance().removeAllFunctionView();
    }
}

TEST_F(MemberCenterViewTest, AGuestWhoBindsLosesTheVisitorIcon)
{
    signInAs("2");
    BQMemberCenterView& view = openAnswered();
    EXPECT_FALSE(view.userTypeIcon()->isHidden());
    // The binding is stored first and the window told afterwards. The two update calls take no
    // arguments, so the stored record has to be in place before they run.
    BQUserInfoCenter::setCurrentUserBindInfo(Value::array({bind(3)}));
    view.updateBindView();
    view.updateUserInfoView();
    EXPECT_TRUE(view.userTypeIcon()->isHidden());
    EXPECT_TRUE(view.bindView()->isBindEmail());
}

TEST_F(MemberCenterViewTest, TheNameIsCutAt120AndTheDebugFlagRenamesTheMessageButton)
{
    signInAs("3");
    BQMemberCenterView& plain = openAnswered();
    EXPECT_EQ(plain.newsButton()->currentTitle(), "message");
    // An ordinary name makes the label narrower than the limit. Together with the exact width
    // checked for the long name below, this shows that 120 is an upper bound and not a fixed
    // width.
    EXPECT_LT(plain.userIdLabel()->frame().size.width, u(120));
    // The first window goes before the name and the flag change, so the second one is built with
    // both already in place. The reference to the first is not used after this.
    BQRealManager::shareInstance().removeAllFunctionView();

    // Eighty wide letters are far more than 120 points can hold, so the label has to stop at its
    // limit.
    cv::BQUserInfoCenter::setCurrentUserInfo(Value::dict({{"showname", std::string(80, 'W')}}));
    plat::DefaultsStore::standard().setBool(cv::BQDebugLog::kFlagKey, true);
    BQMemberCenterView& debug = openAnswered();
    EXPECT_EQ(debug.newsButton()->currentTitle(), "Debug");
    EXPECT_DOUBLE_EQ(debug.userIdLabel()->frame().size.width, u(120));
    // The debug overlay comes from its maker.
    int made = 0;
    // Stands in for the debug overlay and counts how often it is asked for. The second part of the
    // returned pair is a callback to run once the view is placed; it is left null here as there is
    // nothing to follow up.
    cv::BQMemberCenterMakers::shared().debugView = [&] {
        ++made;
        return cv::BQMemberCenterMakers::Window{std::make_shared<plat::ui::View>(), nullptr};
    };
    ASSERT_TRUE(driver->tap(debug.newsButton().get())) << driver->lastRefusal();
    EXPECT_EQ(made, 1);
}

TEST_F(MemberCenterViewTest, TheListsFillTheBadgeAndTheGiftStrip)
{
    signInAs("3");
    // Three messages in the reply against a read value of 1 make the badge 3 - 1 = 2.
    BQUserInfoCenter::setReadedNews(1);
    BQMemberCenterView& view =
        openAnswered(Value::array({Value::dict({{"id", 1}}), Value::dict({{"id", 2}}), Value::dict({{"id", 3}})}),
                     Value::array({package(1), package(2), package(3)}));
    EXPECT_EQ(view.newsNumLabel()->text(), "2");
    ASSERT_FALSE(view.giftView()->isHidden());
    const auto& list = view.giftView()->listsView();
    // Three packages at a pitch of 112 give 336: the 8 points after the last button are part of
    // the content width. Without them it would be 2 * 112 + 104 = 328.
    EXPECT_DOUBLE_EQ(list->contentSize().width, u(336));
    EXPECT_DOUBLE_EQ(list->contentSize().height, u(43));
    std::vector<double> lefts;
    for (auto* button : driver->findAll<cv::BQGiftButton>()) {
        lefts.push_back(button->frame().origin.x);
        EXPECT_DOUBLE_EQ(button->frame().size.width, u(104));
    }
    // The three indexed reads below need exactly this many buttons.
    ASSERT_EQ(lefts.size(), 3u);
    EXPECT_NEAR(lefts[0], 0, 1e-9);
    // A button is 104 wide with 8 points after it, so the second starts at 112 and the third at
    // 224.
    EXPECT_NEAR(lefts[1], u(112), 1e-9);
    EXPECT_NEAR(lefts[2], u(224), 1e-9);

    // The message list over the window, with the list the reply gave.
    Value shown;
    // Keeps the list handed to the message window, to be compared with the reply.
    cv::BQMemberCenterMakers::shared().systemMessage = [&](const Value& news) {
        shown = news;
        return cv::BQMemberCenterMakers::Window{std::make_shared<plat::ui::View>(), nullptr};
    };
    ASSERT_TRUE(driver->tap(view.newsButton().get())) << driver->lastRefusal();
    // The window gets the whole list of three, although the badge counted two.
    EXPECT_EQ(shown.size(), 3u);
}

TEST_F(MemberCenterViewTest, RefusedListsLeaveTheButtonOffAndTheStripHidden)
{
    signInAs("3");
    // A refused message list is paired with a package list that succeeds but is empty. Neither is
    // a lost connection, so neither may bring up the prompt.
    publisher->script(kMessages, reply("5000"));
    publisher->script(kPackages, reply("1000", Value::dict({{"data", Value::array({})}})));
    BQMemberCenterView& view = open();
    // Nothing on screen is meant to change here, so the wait has to watch the traffic: one record
    // for the refused list, and the package request having arrived.
    ASSERT_TRUE(waitFor([&] { return records.size() == 1 && publisher->calls(kPackages).size() == 1; }));
    // Leaves time for a late prompt to appear before its absence is checked.
    driver->advance(0.5);
    EXPECT_FALSE(view.newsButton()->isEnabled());
    EXPECT_TRUE(view.giftView()->isHidden());
    EXPECT_EQ(driver->find<cv::BQContactView>(), nullptr);
}

TEST_F(MemberCenterViewTest, BothListFailuresShowOnePromptWhoseRetryAsksForBothAgain)
{
    signInAs("3");
    // Two hang-ups for each path, because a lost connection makes the request go out a second time
    // before it is reported as failed.
    for (const char* path : {kMessages, kPackages}) {
        publisher->script(path, PublisherReply::hangUp());
        publisher->script(path, PublisherReply::hangUp());
    }
    BQMemberCenterView& view = open();
    // Waits for both failures. After just one of them, a single prompt would prove nothing about
    // the two lists sharing it.
    ASSERT_TRUE(waitFor([&] { return records.size() == 2; }));
    driver->advance(0.5);
    ASSERT_NE(view.connectAlert(), nullptr);
    EXPECT_EQ(driver->findAll<cv::BQContactView>().size(), 1u);
    EXPECT_EQ(view.connectAlert()->titleLabel()->text(), "isNeedService");

    // The good replies must be queued before the retry is tapped, as the tap sends both requests
    // again.
    scriptLists(Value::array({Value::dict({{"id", 9}})}), Value::array({package(1)}));
    ASSERT_TRUE(driver->tap(view.connectAlert()->retryButton().get())) << driver->lastRefusal();
    ASSERT_TRUE(waitFor([&] { return view.newsButton()->isEnabled() && !view.giftView()->isHidden(); }));
    // Two lost requests and one answered one: 2 + 1 = 3 for each list.
    EXPECT_EQ(publisher->calls(kMessages).size(), 3u);
    EXPECT_EQ(publisher->calls(kPackages).size(), 3u);
    EXPECT_EQ(view.newsNumLabel()->text(), "1");
}

TEST_F(MemberCenterViewTest, LogoutClearsTheRecordBeforeTellingAndClosesWithoutTheCloseBlock)
{
    signInAs("3");
    // Stalled replies keep both list requests running, so the sign-out below meets them in
    // mid-flight.
    publisher->script(kMessages, PublisherReply::stall());
    publisher->script(kPackages, PublisherReply::stall());
    // Emptied after signing in, so that the counts below hold what the sign-out adds.
    activities.clear();
    BQMemberCenterView& view = open();
    // The window and its two sessions are held weakly. A strong pointer in the test would keep
    // them alive and defeat the checks that they have gone.
    std::weak_ptr<plat::ui::View> held = view.shared_from_this();
    std::weak_ptr<cv::BQURLSession> messages = view.handle()->messageSession();
    std::weak_ptr<cv::BQURLSession> packages = view.handle()->packageSession();
    // The block notes how things stand at the very moment of the notification. Its one line
    // therefore proves an order: the activity is reported and the record cleared first, then the
    // news goes out, and the window closes after that.
    plat::NotificationCenter::defaultCenter().addObserver(
        this, cv::BQURLSession::kLogoutNotification, [&](const plat::Notification&) {
            events.push_back(std::string("told, record ") + (BQUserInfoCenter::getCurrentUserInfo() ? "kept" : "gone") +
                             ", window " + (BQRealManager::shareInstance().memberCenterView() ? "open" : "closed") +
                             ", activities " + std::to_string(activities.size()));
        });
    ASSERT_TRUE(driver->tap(view.logoutButton().get())) << driver->lastRefusal();
    // Compared straight after the tap without waiting, so the whole sign-out runs inside the tap.
    // The missing "closed" shows that the close block was not called.
    EXPECT_EQ(events, (std::vector<std::string>{"told, record gone, window open, activities 1"}));
    EXPECT_EQ(activities, (std::vector<std::string>{"21"}));
    EXPECT_EQ(BQRealManager::shareInstance().memberCenterView(), nullptr);
    EXPECT_EQ(driver->rootView().viewWithTag(cv::BQViewLayoutConstraint::kMaskTag), nullptr);
    // The stalled lists were cancelled: they end without a word.
    EXPECT_TRUE(runUntilGone(messages));
    EXPECT_TRUE(runUntilGone(packages));
    // One more second in which a cancelled list could still wrongly raise its prompt.
    driver->advance(1);
    EXPECT_EQ(driver->find<cv::BQContactView>(), nullptr);
    // Checked once both sessions have ended, so nothing of theirs can still be holding the window.
    EXPECT_TRUE(held.expired());
}

TEST_F(MemberCenterViewTest, CloseRemovesTheWindowsAndCallsTheCloseBlockOnce)
{
    signInAs("3");
    BQMemberCenterView& view = openAnswered();
    ASSERT_TRUE(driver->tap(view.customerServiceButton().get())) << driver->lastRefusal();
    auto* service = driver->find<cv::BQServiceView>();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->superview(), &view);
    // The other functions come from their makers, over the window.
    std::vector<std::string> opened;
    // Made outside the maker so that the placing callback can ask where the view ended up.
    auto orders = std::make_shared<plat::ui::View>();
    // The maker hands back a view and a callback. The expected "built placed" requires the
    // callback to run after the view has been put into the window, not when it is made.
    cv::BQMemberCenterMakers::shared().orderInquiry = [&] {
        opened.push_back("orders");
        return cv::BQMemberCenterMakers::Window{
            orders, [&] { opened.push_back(std::string("built ") + (orders->superview() == &view ? "placed" : "")); }};
    };
    // This maker works differently from the one above: it is given the parent and returns nothing,
    // so placing the notice is its own business. The test checks that the parent passed is the
    // member centre window.
    cv::BQMemberCenterMakers::shared().eventNotice = [&](plat::ui::View* parent, const std::string& title,
                                                         const cv::Text&) {
        opened.push_back(title + (parent == &view ? " over the window" : ""));
    };
    // What one button opens lies over the window, so it is taken away before the next button is
    // tapped.
    service->removeFromSuperview();
    ASSERT_TRUE(driver->tap(view.orderInquiryButton().get())) << driver->lastRefusal();
    orders->removeFromSuperview();
    ASSERT_TRUE(driver->tap(view.eventNoticeButton().get())) << driver->lastRefusal();
    EXPECT_EQ(opened, (std::vector<std::string>{"orders", "built placed", "eventnotice over the window"}));

    // Calls the button's action directly instead of tapping it. A single "closed" in events shows
    // that the close block ran once.
    view.closeButtonAction();
    EXPECT_EQ(events, (std::vector<std::string>{"closed"}));
    EXPECT_EQ(BQRealManager::shareInstance().memberCenterView(), nullptr);
    // Closing is not signing out: the user record must still be there.
    EXPECT_TRUE(BQUserInfoCenter::getCurrentUserInfo().has_value());
}

// The code window of one package.
class GiftPackagesTest : public MemberCenterViewTest {
protected:
    // Taps a gift button by its zero-based place in the strip and returns the code window. Opening
    // it sends the code request, so the reply must be scripted beforehand. A missing window comes
    // back as null, which callers assert on.
    BQGiftReceiveView* openPackage(BQMemberCenterView& view, int index)
    {
        auto buttons = driver->findAll<cv::BQGiftButton>();
        EXPECT_TRUE(driver->tap(buttons.at(static_cast<size_t>(index)))) << driver->lastRefusal();
        auto* window = driver->find<BQGiftReceiveView>();
        EXPECT_NE(window, nullptr);
        if (window != nullptr) {
            EXPECT_EQ(window->superview(), &view);
        }
        return window;
    }

    // Returns the first visible cell, or null when there is none. The window has a table only
    // after its reply has been handled, so callers wait for the table before calling this. The
    // layout comes first because the visible cells depend on it.
    cv::BQReceiveCell* row(BQGiftReceiveView& window)
    {
        driver->layout();
        auto cells = window.tableView()->visibleCells();
        return cells.empty() ? nullptr : dynamic_cast<cv::BQReceiveCell*>(cells[0]);
    }
};

TEST_F(GiftPackagesTest, ACodeIsShownAndCopiedBare)
{
    signInAs("3");
    // Twice as wide as high, which gives the check on the displayed shape something to measure.
    plat::ui::Image icon(16, 8);
    // Goes through a file to get real PNG bytes for the publisher to serve.
    const std::string pngPath = sandbox.documents() + "/icon.png";
    ASSERT_TRUE(icon.writePNG(pngPath));
    publisher->script("/icon.png", PublisherReply::file(fwtest::SandboxRoot::read(pngPath)));
    BQMemberCenterView& view =
        openAnswered(Value::array({}), Value::array({package(1), package(2, publisher->base() + "/icon.png")}));
    // Index 1 is the package that was given an icon address; the first has none.
    auto* second = driver->findAll<cv::BQGiftButton>().at(1);
    ASSERT_TRUE(waitFor([&] { return second->iconView()->image().has_value(); }));
    // A wide picture shows whole in the square icon, its shape kept.
    driver->layout();
    const plat::Rect shown = second->iconView()->displayedImageRect();
    // In a square of 40 the 16 by 8 picture must show as 40 by 20: full width, half the height,
    // nothing cropped.
    EXPECT_NEAR(shown.size.width, second->iconView()->bounds().size.width, 1e-6);
    EXPECT_NEAR(shown.size.width, 2 * shown.size.height, 1e-6);
    EXPECT_EQ(second->nameLabel()->text(), "pack 2");

    // The code is sent as a number here and must appear as plain digits. A later test sends one as
    // text.
    publisher->script(kPackageCode, reply("1000", Value::dict({{"num", 123456}})));
    BQGiftReceiveView* window = openPackage(view, 1);
    ASSERT_NE(window, nullptr);
    // The spinner is up as soon as the window opens, while the request is still running.
    EXPECT_NE(driver->find<plat::ui::ActivityIndicatorView>(), nullptr);
    // The table is built when the reply arrives, so its presence marks the end of the wait.
    ASSERT_TRUE(waitFor([&] { return window->tableView() != nullptr; }));
    const auto call = publisher->calls(kPackageCode).at(0);
    // The request carries the package's own id, not its place in the strip: index 1 asks for "2".
    EXPECT_EQ(call.field("id"), "2");
    EXPECT_TRUE(call.signatureAccepted);
    EXPECT_EQ(driver->find<plat::ui::ActivityIndicatorView>(), nullptr);
    cv::BQReceiveCell* cell = row(*window);
    ASSERT_NE(cell, nullptr);
    // The literal is split because a hex escape takes in every hex digit that follows. Joined up,
    // the digits of the code would be read as part of the last escape.
    EXPECT_EQ(cell->serialNumLabel()->text(), "GiftNumber\xEF\xBC\x9A"
                                              "123456");
    EXPECT_EQ(cell->titleLabel()->text(), "pack 2");
    EXPECT_EQ(cell->contentLabel()->text(), "gems x2");
    // A time in seconds is read as milliseconds: a day in January 1970.
    EXPECT_EQ(cell->timeLabel()->text().rfind("endtime\xEF\xBC\x9A"
                                              "1970-01-",
                                              0),
              0u)
        << cell->timeLabel()->text();
    EXPECT_NEAR(cell->frame().size.height, cv::BQViewLayoutConstraint::contentViewSize() / 3, 1e-9);
    ASSERT_TRUE(driver->tap(cell->copyButton().get())) << driver->lastRefusal();
    // The pasteboard gets the bare code, without the label that stands before it in the cell.
    EXPECT_EQ(plat::Pasteboard::generalPasteboard().string(), std::optional<std::string>("123456"));
    EXPECT_TRUE(showsText("copySuccess"));
}

TEST_F(GiftPackagesTest, AnEndedEventShowsTheServersMessageWithCopyingOff)
{
    signInAs("3");
    BQMemberCenterView& view = openAnswered(Value::array({}), Value::array({package(4)}));
    // This code still builds the table, with the server's message where the gift code would be.
    // The next test uses a code that builds none.
    publisher->script(kPackageCode, reply("5001"));
    BQGiftReceiveView* window = openPackage(view, 0);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return window->tableView() != nullptr; }));
    cv::BQReceiveCell* cell = row(*window);
    ASSERT_NE(cell, nullptr);
    // The reply's 5001 is appended to 602, which gives the 6025001 shown under the message.
    EXPECT_EQ(cell->serialNumLabel()->text(), "said 5001\n(error:6025001)");
    EXPECT_FALSE(cell->copyButton()->isEnabled());
    // The driver refuses to tap a disabled button, so false is the expected answer, and the
    // pasteboard below must have stayed empty.
    EXPECT_FALSE(driver->tap(cell->copyButton().get()));
    EXPECT_FALSE(plat::Pasteboard::generalPasteboard().string());
}

TEST_F(GiftPackagesTest, FailuresAndGoingBackShowNothing)
{
    signInAs("3");
    BQMemberCenterView& view = openAnswered(Value::array({}), Value::array({package(1)}));
    // Another code and a transport failure: the spinner goes, nothing comes.
    publisher->script(kPackageCode, reply("5002"));
    // The refusal uses one reply and the lost connection two, so the two attempts below take three
    // replies between them.
    publisher->script(kPackageCode, PublisherReply::hangUp());
    publisher->script(kPackageCode, PublisherReply::hangUp());
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Counted before the window opens, so the wait ends on a record from this attempt and not
        // an earlier one.
        const size_t before = records.size();
        BQGiftReceiveView* window = openPackage(view, 0);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(waitFor([&] { return records.size() > before; }));
        EXPECT_EQ(window->tableView(), nullptr);
        EXPECT_EQ(driver->find<plat::ui::ActivityIndicatorView>(), nullptr);
        // Closed so that the gift button underneath can be tapped again.
        window->close();
    }

    // Back while the request runs: it is cancelled and nothing follows.
    publisher->script(kPackageCode, PublisherReply::stall());
    BQGiftReceiveView* window = openPackage(view, 0);
    ASSERT_NE(window, nullptr);
    // Keeps the window alive across close(), so that its superview can still be read afterwards.
    std::shared_ptr<BQGiftReceiveView> kept = std::static_pointer_cast<BQGiftReceiveView>(window->shared_from_this());
    std::weak_ptr<cv::BQURLSession> request = kept->packDataSession();
    // One refused request, two lost ones and this one make four. Waiting for it to arrive ensures
    // that close() meets a request that is really running.
    ASSERT_TRUE(waitFor([&] { return publisher->calls(kPackageCode).size() == 4; }));
    kept->close();
    EXPECT_EQ(kept->superview(), nullptr);
    // Gives up the test's own hold on the window before checking that the request ends and the
    // window is gone.
    kept.reset();
    EXPECT_TRUE(runUntilGone(request));
    driver->advance(1);
    EXPECT_EQ(driver->find<BQGiftReceiveView>(), nullptr);
}

} // namespace

namespace {

TEST_F(MemberCenterViewTest, IconsComeOnlyFromHttpsPicturesOfBoundedSize)
{
    // A missing picture that still has a body, a page that is not a picture, and a file of picture
    // name but too large: three different reasons to end up without an image.
    publisher->script("/missing.png", PublisherReply::raw("gone", 404));
    publisher->script("/page.html", PublisherReply::raw("<html></html>", 200));
    // One byte over the limit, the smallest size that must be turned down.
    publisher->script("/large.png", PublisherReply::file(std::string(cv::BQImageLoader::kMaxBytes + 1, 'x')));
    // Pairs an address with the number of requests it may cause. The plain http address must cause
    // none; the other three are asked for once and turned down for what comes back.
    struct Case {
        std::string url;
        size_t requests;
    };
    const std::string base = publisher->base();
    for (const Case& c : std::vector<Case>{{"http://127.0.0.1:1/icon.png", 0},
                                           {base + "/missing.png", 1},
                                           {base + "/page.html", 1},
                                           {base + "/large.png", 1}}) {
        SCOPED_TRACE(c.url);
        // The publisher's list of calls grows through the whole loop, so each row compares the
        // difference.
        const size_t before = publisher->calls().size();
        int calls = 0;
        std::optional<plat::ui::Image> image;
        cv::BQImageLoader::loadImage(c.url, [&](const std::optional<plat::ui::Image>& loaded) {
            ++calls;
            image = loaded;
        });
        // The callback must come even when there is no picture to give; without it a caller would
        // wait for an answer that doesn't arrive.
        ASSERT_TRUE(waitFor([&] { return calls == 1; }));
        EXPECT_FALSE(image);
        EXPECT_EQ(publisher->calls().size() - before, c.requests);
        // A failed load leaves nothing in the cache under its address.
        EXPECT_FALSE(cv::BQImageLoader::cachedImage(c.url));
    }
}

} // namespace

namespace {

// Plays the game's side and counts how often it is asked to sign in again.
struct ReloginCounter : cv::CorvanelDelegate {
    void corvanelNeedRelogin() override { ++asked; }
    int asked = 0;
};

// A guest opens the member centre, binds Facebook from its list, looks at a
// gift code, goes back and signs out: the game is asked to sign in again.
TEST_F(GiftPackagesTest, AGuestBindsLooksAtACodeAndSignsOut)
{
    ReloginCounter game;
    facade().setDelegate(&game);
    signInAs("2");
    BQMemberCenterView& view = openAnswered(Value::array({}), Value::array({package(5)}));
    EXPECT_FALSE(view.userTypeIcon()->isHidden());

    // Facebook from the binding list.
    plat::SocialSignIn::scriptResult(plat::SocialSignInResult::signedIn("fb-9"));
    publisher->script(kFacebookBind, reply("1000", Value::dict({{"data", Value::array({bind(5, "fb-9")})}})));
    // The first row of the list is the Facebook one. Selecting it brings up a question first,
    // which has to be confirmed.
    ASSERT_TRUE(driver->selectRow(view.bindView()->contentView().get(), plat::ui::IndexPath{0, 0}))
        << driver->lastRefusal();
    auto* confirm = driver->find<cv::BQCustomAlertView>();
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(driver->tap(confirm->confirmlbutton().get())) << driver->lastRefusal();
    cv::BQAlertView* done = nullptr;
    // The condition stores what it finds, so the wait also delivers the message box for the lines
    // below.
    ASSERT_TRUE(waitFor([&] { return (done = driver->find<cv::BQAlertView>()) != nullptr; }));
    EXPECT_EQ(done->titleLabel()->text(), "bindSuccess");
    ASSERT_TRUE(driver->tap(done->confirmlbutton().get())) << driver->lastRefusal();
    driver->advance(1);
    // The binding from the reply has reached the list without an update call from the test.
    EXPECT_TRUE(view.bindView()->isBindFB());

    // A gift code, then back.
    publisher->script(kPackageCode, reply("1000", Value::dict({{"num", "AB-12"}})));
    BQGiftReceiveView* window = openPackage(view, 0);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return window->tableView() != nullptr; }));
    // A code with letters and a dash is shown unchanged.
    EXPECT_EQ(row(*window)->serialNumLabel()->text(), "GiftNumber\xEF\xBC\x9A"
                                                      "AB-12");
    window->close();
    EXPECT_EQ(driver->find<BQGiftReceiveView>(), nullptr);

    // Sign out.
    ASSERT_TRUE(driver->tap(view.logoutButton().get())) << driver->lastRefusal();
    // The sign-out reaches the game through the delegate, and just once.
    EXPECT_EQ(game.asked, 1);
    EXPECT_FALSE(BQUserInfoCenter::getCurrentUserInfo());
    EXPECT_EQ(BQRealManager::shareInstance().memberCenterView(), nullptr);
    // Signing out does not call the close block, so events stays empty.
    EXPECT_EQ(events, std::vector<std::string>{});
    // The member centre's sign-out, then the facade's own as it tells the game.
    EXPECT_EQ(activities, (std::vector<std::string>{"26", "21", "21"}));
    // The counter is a local variable, so the facade must let go of it before the test returns.
    facade().setDelegate(nullptr);
}

} // namespace
