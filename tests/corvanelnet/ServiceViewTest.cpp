// The customer-service window against the publisher on loopback: how each
// opener builds it, its close button, the service e-mail list and its copy
// button, and the question list with its replies, hints picture, failure
// prompt and the windows it opens.
#include <memory>
#include <string>
#include <vector>

#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQPublicFunction.h"
#include "MemberCenterFixture.h"
#include "Service/BQServiceEmailView.h"
#include "Service/BQServiceOnlineView.h"
#include "Service/BQServiceView.h"
#include "Views/BQAlertView.h"
#include "Views/BQContactView.h"
#include "plat/Pasteboard.h"
#include "plat/ScreenSettings.h"
#include "plat/ui/ActivityIndicatorView.h"
#include "plat/ui/PangoTextMetrics.h"

using cv::BQRealManager;
using cv::BQServiceEmailCell;
using cv::BQServiceEmailView;
using cv::BQServiceOnlineCell;
using cv::BQServiceOnlineMakers;
using cv::BQServiceOnlineView;
using cv::BQServiceView;
using cv::BQTipsView;
using cv::Value;
using cvtest::PublisherReply;

using cvtest::kQuestions;

namespace {

// Builds one entry of the "data" array the question list is loaded from. A replied question
// carries anwserNum 2 and a lastAnserTime ten minutes after its createTime (1700000600000 against
// 1700000000000, in milliseconds). An unreplied one carries 0 and has no lastAnserTime key at all,
// which is the case where a row falls back to createTime. The status is passed separately, so a
// test can pair any state with or without replies.
Value question(int id, int status, bool replied)
{
    Value record = Value::dict({{"gqid", id},
                                {"title", "question " + std::to_string(id)},
                                {"anwserNum", replied ? 2 : 0},
                                {"createTime", 1700000000000LL},
                                {"status", status}});
    if (replied) {
        record.set("lastAnserTime", 1700000600000LL);
    }
    return record;
}

} // namespace

// Sets the window up and gives the tests their ways into it. openFromGame goes through the facade
// and reads the window back from the manager; openQuestions builds on it by signing in and tapping
// the online button. That tap starts a request, so a test scripts the publisher's answer before
// calling openQuestions, and before every later updateData.
class ServiceViewTest : public cvtest::MemberCenterTest {
protected:
    void SetUp() override
    {
        MemberCenterTest::SetUp();
        BQServiceOnlineMakers::reset();
        for (const char* picture : {"icon-email.png", "icon-olkf.png", "write.png", "kefu-1.png", "kefu--3.png",
                                    "kefu--2.png", "icon-yun.png"}) {
            plat::ui::Image image(60, 40);
            const std::string path = shippedBundle() + "/Images/" + picture;
            fwtest::SandboxRoot::write(path, "");
            // A fatal failure in SetUp keeps the test body from running, so no test goes on
            // without its pictures.
            ASSERT_TRUE(image.writePNG(path));
        }
    }

    // Undoes the shared state first and the base fixture last, the reverse of SetUp. The general
    // pasteboard outlives a test, so an address copied by one would still be there for the next.
    void TearDown() override
    {
        BQServiceOnlineMakers::reset();
        plat::Pasteboard::generalPasteboard().clear();
        MemberCenterTest::TearDown();
    }

    // Turns a design distance into the one laid out on the current screen: with a proportion of
    // 0.5, 70 points become 35.
    static double scaled(double points) { return points * cv::BQPublicFunction::proportion(); }

    // The button's centre from the window's centre, across.
    double offsetOf(BQServiceView& window, plat::ui::View& button)
    {
        // Frames mean something only after a layout pass, so every helper that reads one runs it
        // first.
        driver->layout();
        const plat::Rect w = window.frameInWindow();
        const plat::Rect b = button.frameInWindow();
        // Negative is left of the centre, positive right. A window at x 0 and 400 wide has its
        // centre at 200; a button at x 100 and 60 wide has its own at 130, which gives -70.
        return (b.origin.x + b.size.width / 2) - (w.origin.x + w.size.width / 2);
    }

    // Tells whether the corner button's right edge lies exactly on the window's right edge. The
    // comparison has no tolerance, so a button inset by any amount counts as not being on the
    // right.
    bool cornerIsRight(BQServiceView& window)
    {
        driver->layout();
        const plat::Rect w = window.frameInWindow();
        const plat::Rect c = window.cornerButton()->frameInWindow();
        return c.origin.x + c.size.width == w.origin.x + w.size.width;
    }

    // Opens the window the way the game does and returns the one the manager holds afterwards.
    // That is the window already open if there is one, not a second one. The pointer is borrowed
    // and goes stale once the windows are removed.
    BQServiceView* openFromGame(std::function<void()> completion = nullptr)
    {
        facade().corvanelCsWithSuperView(&driver->rootView(), std::move(completion));
        return BQRealManager::shareInstance().serviceView();
    }

    // Signs in before opening, because a window opened with nobody signed in has no online button
    // to tap. The checks are EXPECT and the failure is a null return, since gtest's fatal
    // assertions work only in functions returning void; callers therefore assert on the result.
    BQServiceOnlineView* openQuestions()
    {
        signInAs("3");
        BQServiceView* window = openFromGame();
        EXPECT_NE(window, nullptr);
        if (window == nullptr) {
            return nullptr;
        }
        EXPECT_TRUE(driver->tap(window->onlineButton().get())) << driver->lastRefusal();
        auto* list = driver->find<BQServiceOnlineView>();
        EXPECT_NE(list, nullptr);
        return list;
    }

    // Fetches a row of the only section as the service cell type. The layout pass comes first so
    // that the table has its cells; a missing cell or one of another type comes back as null,
    // which a caller must check before using it.
    BQServiceOnlineCell* rowOf(BQServiceOnlineView& list, int row)
    {
        driver->layout();
        return dynamic_cast<BQServiceOnlineCell*>(list.tableView()->cellForRowAtIndexPath(plat::ui::IndexPath{0, row}));
    }

    // Looks at direct children only, so an indicator nested deeper in the view would not be found.
    bool spinning(plat::ui::View& view)
    {
        for (const auto& child : view.subviews()) {
            if (dynamic_cast<plat::ui::ActivityIndicatorView*>(child.get()) != nullptr) {
                return true;
            }
        }
        return false;
    }

    // Counts the hints pictures lying directly on the list. It is a count and not a yes or no
    // because each new-player answer lays another one on top.
    size_t tipsOver(BQServiceOnlineView& list)
    {
        size_t count = 0;
        for (const auto& child : list.subviews()) {
            count += dynamic_cast<BQTipsView*>(child.get()) != nullptr ? 1 : 0;
        }
        return count;
    }
};

TEST_F(ServiceViewTest, EachOpenerBuildsItsOwnWindow)
{
    struct Case {
        const char* name;
        bool signedIn;
        bool fromGame;
        bool fromLogin;
        bool closeButton;
        bool online;
    };
    // Read together, the rows separate the causes. The corner button sits on the right only when
    // the game opened the window, and the online button needs a signed-in player and a window not
    // marked as coming from the sign-in view. The last two rows differ in nothing but that mark.
    for (const Case& c : std::vector<Case>{{"game, nobody signed in", false, true, false, true, false},
                                           {"game, signed in", true, true, false, true, true},
                                           {"sign-in view, signed in", true, false, true, false, false},
                                           {"member centre", true, false, false, false, true}}) {
        SCOPED_TRACE(c.name);
        // Removes the sign-in of the row before, so that a row with signedIn false really starts
        // signed out.
        plat::DefaultsStore::standard().remove("CurrentLoginInfo");
        if (c.signedIn) {
            signInAs("3");
        }
        // Cleared after the sign-in, so that what is compared below comes from the opening alone.
        activities.clear();
        // Owns the window in the two rows that build it directly; in the game rows it stays empty,
        // and the manager's window is used.
        std::shared_ptr<BQServiceView> held;
        BQServiceView* window = nullptr;
        if (c.fromGame) {
            window = openFromGame();
        } else {
            held = BQServiceView::create();
            // The mark has to be in place before initSubViews, which is the last step of building
            // the window and comes after it has a superview.
            held->setIsfromLogin(c.fromLogin);
            cv::BQViewLayoutConstraint::addToSuperViewWithContentSize(*held, &driver->rootView());
            held->initSubViews();
            window = held.get();
        }
        ASSERT_NE(window, nullptr);
        // One opening leaves exactly one entry, whichever opener was used.
        EXPECT_EQ(activities, std::vector<std::string>{"15"});
        EXPECT_EQ(cornerIsRight(*window), c.closeButton);
        // Fatal on a mismatch, because the offset check below dereferences the button whenever the
        // row expects one.
        ASSERT_EQ(window->onlineButton() != nullptr, c.online);
        EXPECT_EQ(window->onlineLabel() != nullptr, c.online);
        // Alone, the e-mail button stands in the middle. Beside the online button it moves 70
        // scaled points left while the other stands 70 right, so their centres are 140 apart.
        EXPECT_NEAR(offsetOf(*window, *window->emailButton()), c.online ? -scaled(70) : 0.0, 1e-6);
        if (c.online) {
            EXPECT_NEAR(offsetOf(*window, *window->onlineButton()), scaled(70), 1e-6);
        }
        BQRealManager::shareInstance().removeAllFunctionView();
        // A window built by hand is taken out by hand, so that it does not lie over the next row's
        // window.
        if (held) {
            held->removeFromSuperview();
        }
        driver->advance(1);
    }
}

TEST_F(ServiceViewTest, TheCloseButtonClosesEveryWindowThenTellsTheGameOnce)
{
    int closed = 0;
    BQServiceView* window = openFromGame([&] {
        // Checked inside the completion: by the time the game is told, the manager has already let
        // go of its window, so the game could open a new one from here.
        EXPECT_EQ(BQRealManager::shareInstance().serviceView(), nullptr);
        ++closed;
    });
    ASSERT_NE(window, nullptr);
    // Emptied so that an entry from the second opening, which must have no effect, would show.
    activities.clear();
    // Opening over an open window leaves the first in place. The manager still holds the same
    // pointer, nothing is recorded, and the second completion is dropped rather than replacing or
    // joining the first.
    facade().corvanelCsWithSuperView(&driver->rootView(), [] { ADD_FAILURE() << "a second window's completion"; });
    EXPECT_EQ(BQRealManager::shareInstance().serviceView(), window);
    EXPECT_TRUE(activities.empty());

    ASSERT_TRUE(driver->tap(window->cornerButton().get())) << driver->lastRefusal();
    // The count is already 1 before the driver is advanced, so the game does not wait for the
    // views to be gone.
    EXPECT_EQ(closed, 1);
    driver->advance(1);
    EXPECT_TRUE(driver->findAll<BQServiceView>().empty());

    // Without a completion the windows still go, and a new one can open.
    window = openFromGame();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(driver->tap(window->cornerButton().get())) << driver->lastRefusal();
    driver->advance(1);
    EXPECT_TRUE(driver->findAll<BQServiceView>().empty());
    // Still 1 after the second closing: the first window's completion was not kept for a later
    // one.
    EXPECT_EQ(closed, 1);
}

TEST_F(ServiceViewTest, TheEmailListShowsTheConfiguredAddressesAndCopiesOne)
{
    // Without the key the list must still open, with no rows, so both passes go through the same
    // steps up to the row count.
    for (const bool configured : {false, true}) {
        SCOPED_TRACE(configured ? "configured" : "no \"Email\"");
        configure(
            configured
                ? Value::dict({{"Email", Value::array({Value::dict({{"area", "Asia"}, {"address", "a@x.test"}}),
                                                       Value::dict({{"area", "Europe"}, {"address", "e@x.test"}})})}})
                : Value::dict({}));
        BQServiceView* window = openFromGame();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(driver->tap(window->emailButton().get())) << driver->lastRefusal();
        auto* list = driver->find<BQServiceEmailView>();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->superview(), window);
        driver->layout();
        EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), configured ? 2 : 0);
        if (configured) {
            // Takes the second row on purpose: a copy button that took the first address whatever
            // its row would pass on row 0.
            auto* cell =
                dynamic_cast<BQServiceEmailCell*>(list->tableView()->cellForRowAtIndexPath(plat::ui::IndexPath{0, 1}));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->titleLabel()->text(), "Europe:\ne@x.test");
            ASSERT_TRUE(driver->tap(cell->copyButton().get())) << driver->lastRefusal();
            // Only the address is copied, without the area and line break that the title puts
            // before it.
            EXPECT_EQ(plat::Pasteboard::generalPasteboard().string(), "e@x.test");
            auto* alert = driver->find<cv::BQAlertView>();
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->titleLabel()->text(), "copySuccess");
        }
        BQRealManager::shareInstance().removeAllFunctionView();
        driver->advance(1);
    }
}

// On a phone and on a tablet, a row's address too long for its line shows
// its start and its end (where its domain ends) around an ellipsis, under
// its area, within the row's title; a short one shows whole.
TEST_F(ServiceViewTest, AnEmailRowShowsBothEndsOfALongAddress)
{
    // Installs real text measuring for this test and takes it out again in the destructor, so that
    // it is also removed when a fatal assertion returns early.
    struct Metrics {
        Metrics() { plat::ui::TextMetrics::install(&plat::ui::PangoTextMetrics::shared()); }
        ~Metrics() { plat::ui::TextMetrics::install(nullptr); }
    } metrics;
    const std::string address = "help-sea-oceania-region@games.example.co.th";
    const std::string domain = ".co.th"; // shows at least this much of the end
    for (const auto& [bounds, idiom] : {std::pair{plat::Size{375, 667}, plat::DeviceIdiom::Phone},
                                        std::pair{plat::Size{1024, 768}, plat::DeviceIdiom::Pad}}) {
        const std::string where = idiom == plat::DeviceIdiom::Pad ? "tablet" : "phone";
        plat::ScreenSettings::setBounds(bounds);
        plat::ScreenSettings::setIdiom(idiom);
        // The window takes the new size here, before the service window is opened and laid out in
        // it.
        driver->window().followScreen();
        configure(Value::dict({{"Email", Value::array({Value::dict({{"area", "Oceania"}, {"address", address}}),
                                                       Value::dict({{"area", "Asia"}, {"address", "a@x.test"}})})}}));
        BQServiceView* window = openFromGame();
        ASSERT_NE(window, nullptr) << where;
        ASSERT_TRUE(driver->tap(window->emailButton().get())) << driver->lastRefusal();
        auto* list = driver->find<BQServiceEmailView>();
        ASSERT_NE(list, nullptr) << where;
        driver->layout();
        for (const int row : {0, 1}) {
            auto* cell = dynamic_cast<BQServiceEmailCell*>(
                list->tableView()->cellForRowAtIndexPath(plat::ui::IndexPath{0, row}));
            ASSERT_NE(cell, nullptr) << where;
            plat::ui::Label& title = *cell->titleLabel();
            // Asks for the text as drawn in the title's own rectangle, since the label's full text
            // would show no shortening.
            const plat::ui::ShownText shown = title.shownText(title.drawnTextRect().size);
            // Exactly two lines: the area, then the address. A long address that wrapped instead
            // of being shortened would make a third.
            ASSERT_EQ(shown.lines.size(), 2u) << where;
            EXPECT_EQ(shown.textOf(shown.lines[0]), row == 0 ? "Oceania:" : "Asia:") << where;
            const std::string line = shown.textOf(shown.lines[1]);
            if (row == 1) {
                EXPECT_EQ(line, "a@x.test") << where;
                continue;
            }
            // The ellipsis is one character but three bytes in UTF-8, which is why the tail starts
            // three bytes after it. In "help…co.th" it is found at 4 and the tail starts at 7.
            const size_t ellipsis = line.find("\xe2\x80\xa6");
            ASSERT_NE(ellipsis, std::string::npos) << where << ": \"" << line << "\"";
            const std::string head = line.substr(0, ellipsis);
            const std::string tail = line.substr(ellipsis + 3);
            // The head must be a true beginning of the address, and the tail below a true end.
            // With 43 characters in the address, a tail of six is compared from position 37, which
            // is ".co.th".
            EXPECT_EQ(address.compare(0, head.size(), head), 0) << where << ": \"" << line << "\"";
            EXPECT_GE(head.size(), 4u) << where << ": \"" << line << "\"";
            ASSERT_GE(tail.size(), domain.size()) << where << ": \"" << line << "\"";
            EXPECT_EQ(address.compare(address.size() - tail.size(), tail.size(), tail), 0)
                << where << ": \"" << line << "\"";
            // Half a point of slack allows for rounding in the measured width.
            EXPECT_LE(shown.lines[1].width, title.drawnTextRect().size.width + 0.5) << where;
        }
        BQRealManager::shareInstance().removeAllFunctionView();
        driver->advance(1);
    }
}

TEST_F(ServiceViewTest, QuestionRowsShowStateRepliesAndTime)
{
    // The three questions cover status 1 with replies, an unknown status 3, and status 2 without
    // replies.
    publisher->script(kQuestions,
                      reply("1000", Value::dict({{"data", Value::array({question(7, 1, true), question(8, 3, false),
                                                                        question(9, 2, false)})}})));
    BQServiceOnlineView* list = openQuestions();
    ASSERT_NE(list, nullptr);
    // The spinner stands in until the first answer, and the table is built only then, which makes
    // a non-null table the sign that the answer has arrived.
    EXPECT_TRUE(spinning(*list));
    ASSERT_TRUE(waitFor([&] { return list->tableView() != nullptr; }));
    EXPECT_FALSE(spinning(*list));
    ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 3);

    BQServiceOnlineCell* replied = rowOf(*list, 0);
    ASSERT_NE(replied, nullptr);
    EXPECT_EQ(replied->markPicture(), "kefu--3.png");
    EXPECT_EQ(replied->markTitleLabel()->text(), "Replied");
    EXPECT_EQ(replied->numberLabel()->text(), "2");
    EXPECT_EQ(replied->titleLabel()->text(), "question 7");
    // With a reply present, the row shows lastAnserTime and not createTime; the milliseconds are
    // handed over as text.
    EXPECT_EQ(replied->timeLabel()->text(), "LastReply/" + cv::BQPublicFunction::dateFromTimestamp("1700000600000"));
    // An unknown state keeps the new cell's waiting mark; no reply yet shows
    // when it was asked.
    BQServiceOnlineCell* unknown = rowOf(*list, 1);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->markPicture(), "kefu-1.png");
    EXPECT_EQ(unknown->markTitleLabel()->text(), "Waiting");
    EXPECT_EQ(unknown->timeLabel()->text(), "LastReply/" + cv::BQPublicFunction::dateFromTimestamp("1700000000000"));
    EXPECT_EQ(rowOf(*list, 2)->markPicture(), "kefu--2.png");

    // A reload reuses the table; the status-3 row keeps the mark it had.
    publisher->script(
        kQuestions,
        reply("1000", Value::dict({{"data", Value::array({question(7, 3, true), question(8, 0, false)})}})));
    // Remembered as a bare pointer only to compare identity after the reload.
    auto* table = list->tableView().get();
    list->updateData();
    // Only the first load shows the spinner; a reload leaves the rows visible.
    EXPECT_FALSE(spinning(*list));
    // The count falling from 3 to 2 is what shows that the second answer is in, since the table
    // itself exists throughout.
    ASSERT_TRUE(waitFor([&] { return list->tableView()->numberOfRowsInSection(0) == 2; }));
    EXPECT_EQ(list->tableView().get(), table);
    EXPECT_EQ(rowOf(*list, 0)->markPicture(), "kefu--3.png");
    EXPECT_EQ(publisher->calls(kQuestions).size(), 2u);
}

TEST_F(ServiceViewTest, ANewPlayerGetsTheHintsPictureWhoseCloseRevealsTheWriteButton)
{
    // Code 3505 is not a success, yet it brings the hints picture and neither a table nor an
    // alert.
    publisher->script(kQuestions, reply("3505"));
    BQServiceOnlineView* list = openQuestions();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitFor([&] { return tipsOver(*list) == 1; }));
    EXPECT_EQ(list->tableView(), nullptr);
    EXPECT_EQ(driver->find<cv::BQAlertView>(), nullptr);
    auto* tips = driver->find<BQTipsView>();
    ASSERT_NE(tips, nullptr);
    driver->layout();
    const plat::Rect tipsFrame = tips->frameInWindow();
    const plat::Rect listFrame = list->frameInWindow();
    // All four values are compared, so the picture must cover the list completely.
    EXPECT_EQ(tipsFrame.origin.x, listFrame.origin.x);
    EXPECT_EQ(tipsFrame.origin.y, listFrame.origin.y);
    EXPECT_EQ(tipsFrame.size.width, listFrame.size.width);
    EXPECT_EQ(tipsFrame.size.height, listFrame.size.height);
    EXPECT_EQ(tips->pictureName(), "tips_" + cv::BQLanguage::languageArea() + ".png");

    publisher->script(kQuestions, reply("3505"));
    list->updateData();
    // A repeated 3505 lays a second picture over the first instead of reusing it, so two closings
    // are needed below.
    ASSERT_TRUE(waitFor([&] { return tipsOver(*list) == 2; }));
    for (int i = 0; i < 2; ++i) {
        // The one laid last is on top.
        ASSERT_TRUE(driver->tap(driver->findAll<BQTipsView>().back()->closeButton().get())) << driver->lastRefusal();
    }
    EXPECT_EQ(tipsOver(*list), 0u);
    // This tap can land only when nothing is left lying over the button.
    EXPECT_TRUE(driver->tap(list->writeButton().get())) << driver->lastRefusal();
}

TEST_F(ServiceViewTest, ARefusalShowsTheServersMessageAndKeepsTheList)
{
    publisher->script(kQuestions, reply("1000", Value::dict({{"data", Value::array({question(7, 1, true)})}})));
    BQServiceOnlineView* list = openQuestions();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitFor([&] { return list->tableView() != nullptr; }));
    publisher->script(kQuestions, reply("4001"));
    list->updateData();
    cv::BQAlertView* alert = nullptr;
    // The assignment inside the condition keeps the alert that ended the wait for the check after
    // it.
    ASSERT_TRUE(waitFor([&] { return (alert = driver->find<cv::BQAlertView>()) != nullptr; }));
    EXPECT_NE(alert->titleLabel()->text().find("said 4001"), std::string::npos);
    // The row from the first answer is still there: a refused reload does not empty the table.
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 1);
}

TEST_F(ServiceViewTest, ATransportFailureOffersARetry)
{
    publisher->script(kQuestions, PublisherReply::hangUp());
    // Two hang-ups, because the session silently sends a request again after its first transport
    // failure; with only one, the prompt would not appear.
    publisher->script(kQuestions, PublisherReply::hangUp());
    BQServiceOnlineView* list = openQuestions();
    ASSERT_NE(list, nullptr);
    cv::BQContactView* prompt = nullptr;
    ASSERT_TRUE(waitFor([&] { return (prompt = driver->find<cv::BQContactView>()) != nullptr; }));
    EXPECT_FALSE(spinning(*list));
    // Scripted only now, when both hang-ups have been used, so that this answer goes to the retry.
    publisher->script(kQuestions, reply("1000", Value::dict({{"data", Value::array({question(7, 0, false)})}})));
    ASSERT_TRUE(driver->tap(prompt->retryButton().get())) << driver->lastRefusal();
    ASSERT_TRUE(waitFor([&] { return list->tableView() != nullptr; }));
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 1);
}

TEST_F(ServiceViewTest, WriteAndBackStopTheLoadingListSilently)
{
    for (const bool write : {true, false}) {
        SCOPED_TRACE(write ? "write" : "back");
        int forms = 0;
        // Stands in for the form window with a plain view and counts how often it is asked for.
        BQServiceOnlineMakers::shared().newQuestion = [&] {
            ++forms;
            return BQServiceOnlineMakers::Window{std::make_shared<plat::ui::View>(), nullptr};
        };
        // An answer that would show an alert if it were heard.
        publisher->script(kQuestions, reply("4001"));
        BQServiceOnlineView* list = openQuestions();
        ASSERT_NE(list, nullptr);
        // A weak pointer, so that the test does not itself keep the list alive after it is closed.
        std::weak_ptr<plat::ui::View> held = list->shared_from_this();
        if (write) {
            ASSERT_TRUE(driver->tap(list->writeButton().get())) << driver->lastRefusal();
            EXPECT_FALSE(spinning(*list));
            EXPECT_EQ(forms, 1);
        } else {
            list->close();
            EXPECT_EQ(driver->find<BQServiceOnlineView>(), nullptr);
        }
        // Absence needs a bound: long enough for the answer to have come.
        driver->runUntil([] { return false; }, 1.0);
        driver->advance(1);
        EXPECT_EQ(driver->find<cv::BQContactView>(), nullptr);
        EXPECT_EQ(driver->find<cv::BQAlertView>(), nullptr);
        // If the list is still alive, it must not have built a table from the late answer; if it
        // has gone, there is nothing left to check.
        if (auto kept = held.lock()) {
            EXPECT_EQ(static_cast<BQServiceOnlineView&>(*kept).tableView(), nullptr);
        }
        BQRealManager::shareInstance().removeAllFunctionView();
        driver->advance(1);
    }
}

TEST_F(ServiceViewTest, ARowOpensItsDialogue)
{
    std::vector<std::string> opened;
    // Records the two values the list hands over, joined as "id/status". The publisher sent them
    // as numbers, and they arrive here as text.
    BQServiceOnlineMakers::shared().dialogue = [&](const std::string& id, const std::string& status) {
        opened.push_back(id + "/" + status);
        return BQServiceOnlineMakers::Window{std::make_shared<plat::ui::View>(), nullptr};
    };
    // The questions differ in both id and status, so opening the wrong row or mixing the values up
    // would change the recorded text.
    publisher->script(
        kQuestions,
        reply("1000", Value::dict({{"data", Value::array({question(7, 1, true), question(8, 2, false)})}})));
    BQServiceOnlineView* list = openQuestions();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitFor([&] { return list->tableView() != nullptr; }));
    driver->layout();
    ASSERT_TRUE(driver->selectRow(list->tableView().get(), plat::ui::IndexPath{0, 1})) << driver->lastRefusal();
    EXPECT_EQ(opened, std::vector<std::string>{"8/2"});
}
