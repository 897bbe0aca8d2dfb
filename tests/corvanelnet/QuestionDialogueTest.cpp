// A question's dialogue and its rating against the publisher on loopback:
// the poll 8 s after each reply and what ends it, the back button's
// question, appends of text and photos with the bar that grows with the
// text, and the rating that closes the dialogue and reloads the list.
#include <memory>
#include <string>
#include <vector>

#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQPublicFunction.h"
#include "MemberCenterFixture.h"
#include "Network/BQImageLoader.h"
#include "Service/BQDialogueCells.h"
#include "Service/BQEvaluationView.h"
#include "Service/BQPhotoViews.h"
#include "Service/BQServiceDialogueView.h"
#include "Service/BQServiceOnlineView.h"
#include "Service/BQServiceView.h"
#include "Views/BQAlertView.h"
#include "Views/BQCustomAlertView.h"
#include "plat/PhotoAlbum.h"
#include "plat/ScreenSettings.h"
#include "plat/TextCodec.h"
#include "plat/ui/ActivityIndicatorView.h"
#include "plat/ui/Keyboard.h"

using cv::BQCustomAlertView;
using cv::BQEvaluationView;
using cv::BQServiceDialogueView;
using cv::BQServiceOnlineView;
using cv::Value;
using cvtest::PublisherReply;

using cvtest::kDialogue;
using cvtest::kQuestions;

namespace {

// Replies are scripted and calls counted under these exact paths, so a panel posting anywhere else
// shows up as a wait that runs out or a count that stays put.
constexpr const char* kAppend = "/gameQuestion/answer/save";
constexpr const char* kRating = "/gameQuestion/question/mark";

// The panel decodes the content before showing it: what goes in here as "an answer" is compared in
// plain form with the cell's label. An empty text leaves a record that carries just the pictures
// set on it afterwards.
Value record(const char* from, const std::string& text)
{
    return Value::dict({{"from", from}, {"content", plat::base64Encode(text)}});
}

} // namespace

// Each test scripts the publisher's replies before the action that asks for them, then drives the
// loop until the effect shows. Panels are opened straight on the root view except where a test
// goes through the question list.
class QuestionDialogueTest : public cvtest::MemberCenterTest {
protected:
    // The base set-up goes first because the rest uses its publisher, bundle and sign-in. A failed
    // ASSERT in here makes gtest skip the test body, while TearDown still runs.
    void SetUp() override
    {
        MemberCenterTest::SetUp();
        cv::BQServiceOnlineMakers::reset();
        for (const auto& picture : std::vector<std::pair<const char*, int>>{{"kefu-bottom.png", 100},
                                                                            {"kefu-bottp.png", 100},
                                                                            {"icon8.png", 40},
                                                                            {"icon-stzr2.png", 48},
                                                                            {"icon-star.png", 48},
                                                                            {"write.png", 40},
                                                                            {"icon-olkf.png", 50},
                                                                            {"icon-email.png", 50},
                                                                            {"kefu-1.png", 40}}) {
            // The number in the table is the height and the width is twice that, so {"icon8.png",
            // 40} becomes 80 by 40 pixels.
            plat::ui::Image image(picture.second * 2, picture.second);
            const std::string path = shippedBundle() + "/Images/" + picture.first;
            fwtest::SandboxRoot::write(path, "");
            ASSERT_TRUE(image.writePNG(path));
        }
        publisher->expectSignature(kAppend, {"qpid", "timestamp"});
        // The mark is part of what a rating signs; an append signs neither its text nor its
        // photos. The tests read the outcome from signatureAccepted on the recorded call.
        publisher->expectSignature(kRating, {"qpid", "mark", "timestamp"}, false);
        signInAs("3");
    }

    void TearDown() override
    {
        // Closed panels cancel their requests; the cancellations end while
        // the loop runs.
        std::vector<std::weak_ptr<cv::BQURLSession>> running;
        for (auto* panel : driver->findAll<BQServiceDialogueView>()) {
            // Sessions are noted before the panels close, and weakly, so that this list does not
            // itself keep a session alive while settle() waits for it to end.
            running.push_back(panel->dialogueSession());
            if (panel->inputView()) {
                running.push_back(panel->inputView()->commitSession());
                panel->inputView()->close();
            }
            panel->close();
        }
        settle(running);
        // The presented picker is reached through a static call and not through a panel, so
        // closing the panels above is not relied on to take it down.
        if (cv::BQImagePickController::presented() != nullptr) {
            cv::BQImagePickController::presented()->dismiss();
        }
        cv::BQServiceOnlineMakers::reset();
        MemberCenterTest::TearDown();
    }

    // Wraps the records in the success shape, code 1000 with the array under "data". An answer
    // without records is scripted as a bare 3505 instead.
    static PublisherReply records(std::vector<Value> all)
    {
        return reply("1000", Value::dict({{"data", Value(Value::Array(std::move(all)))}}));
    }

    // The question is "42" throughout, which is what the qpid checks expect. The caller's shared
    // pointer keeps the panel alive after it leaves its superview, so its timer and superview can
    // still be examined once it has closed.
    std::shared_ptr<BQServiceDialogueView> open(const char* status, plat::ui::View* over = nullptr)
    {
        auto panel = BQServiceDialogueView::initWithQpidAndStatus("42", status);
        cv::BQViewLayoutConstraint::addToSuperViewWithContentSize(*panel, over != nullptr ? over : &driver->rootView());
        return panel;
    }

    // Waits until the reply to the fetch made at `now` re-armed the poll.
    bool waitForPollAfter(BQServiceDialogueView& panel, double now)
    {
        // The margin of one second tells the new timer from the one that just fired: with now at
        // 100 the old date is about 100 and fails, while a timer re-armed for 108 is past 101 and
        // passes.
        return waitFor([&] { return panel.timer() && panel.timer()->fireDate() > now + 1; });
    }

    // Gives an empty string both when no alert is up and when its title is empty, so a caller
    // cannot tell these two apart.
    std::string alertText()
    {
        auto* alert = driver->find<cv::BQAlertView>();
        return alert != nullptr ? alert->titleLabel()->text() : std::string();
    }

    // Searches again after each removal, so stacked alerts go one by one. Every alert costs half a
    // second of loop time, which also counts toward a running poll.
    void dismissAlerts()
    {
        while (auto* alert = driver->find<cv::BQAlertView>()) {
            alert->removeFromSuperview();
            driver->advance(0.5);
        }
    }

    std::string photoFile()
    {
        const std::string path = sandbox.documents() + "/photo.png";
        fwtest::SandboxRoot::write(path, plat::ui::Image(60, 20).encodePNG());
        return path;
    }
};

TEST_F(QuestionDialogueTest, ThePollRunsEightSecondsAfterEachReplyUntilAFetchFails)
{
    publisher->script(kDialogue, records({record("player", "my question"), record("server", "an answer")}));
    auto panel = open("1");
    EXPECT_NE(driver->find<plat::ui::ActivityIndicatorView>(), nullptr);
    EXPECT_EQ(panel->tableView(), nullptr);
    ASSERT_TRUE(waitFor([&] { return panel->tableView() != nullptr; }));
    EXPECT_EQ(driver->find<plat::ui::ActivityIndicatorView>(), nullptr);
    ASSERT_NE(panel->inputView(), nullptr);
    EXPECT_EQ(publisher->calls(kDialogue).back().field("qpid"), "42");
    ASSERT_TRUE(panel->timer());
    // The wait above ends on the reply that built the table, so the timer still has its whole 8 s
    // to go.
    EXPECT_NEAR(panel->timer()->fireDate() - plat::MainLoop::now(), 8.0, 1e-6);
    // This is what holds the poll back during a drag: a timer bound to the default mode does not
    // fire in the tracking mode set further down.
    EXPECT_TRUE(panel->timer()->defaultModeOnly());
    driver->layout();
    ASSERT_EQ(panel->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_NE(dynamic_cast<cv::BQQuestionCell*>(panel->tableView()->cellForRowAtIndexPath({0, 0})), nullptr);
    // The loop below reads this same cell after each step, so it relies on the table keeping its
    // rows while the number of records stays at two.
    auto* answerRow = dynamic_cast<cv::BQReplyCell*>(panel->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(answerRow, nullptr);
    EXPECT_EQ(answerRow->messageLabel()->text(), "an answer");

    struct Step {
        const char* name;
        PublisherReply answer;
        std::string alert;
    };
    // Order matters: the step that raises an alert is last, because dismissing it uses up 0.5 s
    // and a following step would see its poll after 7.5 s instead of 8. The edited texts arrive as
    // two records against two on show, so they must not be displayed.
    for (Step& step : std::vector<Step>{
             {"3505 is silent", reply("3505"), ""},
             {"as many records changes nothing", records({record("player", "edited"), record("server", "edited too")}),
              ""},
             {"another code is shown", reply("4001"), "said 4001"},
         }) {
        SCOPED_TRACE(step.name);
        publisher->script(kDialogue, step.answer);
        const size_t before = publisher->calls(kDialogue).size();
        // The two advances bracket the due time: nothing may go out at 7.9 s, and the remaining
        // 0.1 s reaches 8 s and must bring one call.
        driver->advance(7.9);
        EXPECT_EQ(publisher->calls(kDialogue).size(), before);
        driver->advance(0.1);
        ASSERT_TRUE(waitForPollAfter(*panel, plat::MainLoop::now()));
        EXPECT_EQ(publisher->calls(kDialogue).size(), before + 1);
        // Advancing by zero lets work that is already due on the loop run, so an alert raised by
        // the reply is in place before it is looked for.
        driver->advance(0);
        // Searching for an empty string succeeds in any text, hence the second test. With no alert
        // expected and none shown this reads true && false, equal to false; a stray alert would
        // make it true and fail.
        EXPECT_EQ(alertText().find(step.alert) != std::string::npos && !alertText().empty(), !step.alert.empty());
        dismissAlerts();
        EXPECT_EQ(panel->tableView()->numberOfRowsInSection(0), 2);
        EXPECT_EQ(answerRow->messageLabel()->text(), "an answer");
    }

    // While the table is dragged the poll waits.
    plat::MainLoop::setMode(plat::MainLoop::Mode::Tracking);
    const size_t before = publisher->calls(kDialogue).size();
    // Twenty seconds would hold two polls of 8 s, so a timer that ignored the mode would be
    // noticed.
    driver->advance(20);
    EXPECT_EQ(publisher->calls(kDialogue).size(), before);
    // Scripted while the drag still lasts, so the held poll finds it as soon as the mode changes.
    // Three records against two on show is a changed count, and this time the table must follow.
    publisher->script(kDialogue, records({record("player", "q"), record("server", "a"), record("player", "more")}));
    plat::MainLoop::setMode(plat::MainLoop::Mode::Default);
    // The poll is long overdue by now and fires without any more time passing.
    driver->advance(0);
    ASSERT_TRUE(waitFor([&] { return panel->dialogueArray().size() == 3; }));
    driver->advance(0);
    EXPECT_EQ(panel->tableView()->numberOfRowsInSection(0), 3);

    // A failed fetch is shown and nothing more is asked.
    publisher->script(kDialogue, PublisherReply::hangUp());
    // With a second hang-up waiting, another try at the same fetch would fail too and could not
    // turn the failure into a success.
    publisher->script(kDialogue, PublisherReply::hangUp());
    driver->advance(8);
    ASSERT_TRUE(waitFor([&] { return driver->find<cv::BQAlertView>() != nullptr; }));
    EXPECT_EQ(panel->timer(), nullptr);
    const size_t failed = publisher->calls(kDialogue).size();
    // Sixty seconds would cover seven polls. The short run after it gives a request that did start
    // time to reach the publisher before the count is compared.
    driver->advance(60);
    driver->runUntil([] { return false; }, 0.3);
    EXPECT_EQ(publisher->calls(kDialogue).size(), failed);
}

TEST_F(QuestionDialogueTest, AFailedFirstFetchLeavesAnEmptyPanelWhoseBackButtonCloses)
{
    publisher->script(kDialogue, PublisherReply::hangUp());
    publisher->script(kDialogue, PublisherReply::hangUp());
    auto panel = open("0");
    ASSERT_TRUE(waitFor([&] { return driver->find<cv::BQAlertView>() != nullptr; }));
    EXPECT_EQ(driver->find<plat::ui::ActivityIndicatorView>(), nullptr);
    EXPECT_EQ(panel->tableView(), nullptr);
    EXPECT_EQ(panel->timer(), nullptr);
    dismissAlerts();
    // With no records there is no last speaker, so leaving closes the panel directly and puts no
    // question.
    panel->closeAction();
    EXPECT_EQ(panel->superview(), nullptr);
    EXPECT_EQ(driver->find<BQCustomAlertView>(), nullptr);
}

TEST_F(QuestionDialogueTest, LeavingAsksWhetherSolvedOnlyWhenTheServiceSpokeLastOnAnOpenQuestion)
{
    struct Case {
        const char* name;
        const char* status;
        std::vector<Value> records;
        bool asks;
    };
    // Two conditions must hold together: the last record comes from "server" and the status is not
    // "2". The third case meets just the first of them, the second just the other, and the fourth
    // meets both.
    for (Case& c : std::vector<Case>{
             {"no records yet", "0", {}, false},
             {"the player spoke last", "1", {record("server", "a"), record("player", "b")}, false},
             {"completed", "2", {record("player", "a"), record("server", "b")}, false},
             {"the service spoke last", "1", {record("player", "a"), record("server", "b")}, true},
         }) {
        SCOPED_TRACE(c.name);
        const bool loaded = !c.records.empty();
        // An empty case is answered with 3505, which builds no table but still arms the poll.
        publisher->script(kDialogue, loaded ? records(c.records) : reply("3505"));
        const size_t before = publisher->calls(kDialogue).size();
        auto panel = open(c.status);
        // The table cannot serve as the signal here, since one case never gets one. The call count
        // is compared with `before` because calls pile up over the cases.
        ASSERT_TRUE(waitFor([&] { return publisher->calls(kDialogue).size() > before && panel->timer(); }));
        driver->advance(0.5);
        EXPECT_EQ(panel->tableView() != nullptr, loaded);
        if (std::string(c.status) == "2") {
            // A completed question is read-only.
            EXPECT_FALSE(driver->tap(panel->inputView()->commitButton().get()));
            EXPECT_FALSE(driver->tap(panel->inputView()->imagePickerButton().get()));
            EXPECT_FALSE(driver->tap(panel->inputView()->inputTextView().get()));
        }
        panel->closeAction();
        auto* ask = driver->find<BQCustomAlertView>();
        EXPECT_EQ(ask != nullptr, c.asks);
        // The panel has to stay exactly when the question is put, as the alert is shown on the
        // panel itself.
        EXPECT_EQ(panel->superview() != nullptr, c.asks);
        if (c.asks) {
            ASSERT_NE(ask, nullptr);
            EXPECT_EQ(ask->titleLabel()->text(), "isQuestionSolve");
            EXPECT_EQ(ask->superview(), panel.get());
            // Cancelling means "not solved": the panel leaves without offering a rating.
            // Confirming is followed in the test that starts from the list.
            ASSERT_TRUE(driver->tap(ask->cancelbutton().get())) << driver->lastRefusal();
            driver->advance(0.5);
            EXPECT_EQ(panel->superview(), nullptr);
            EXPECT_EQ(driver->find<BQEvaluationView>(), nullptr);
        }
        // Gone means no more polling.
        EXPECT_EQ(panel->timer(), nullptr);
        driver->advance(1);
    }
}

TEST_F(QuestionDialogueTest, TheRatingSendsTheLastStarTappedAndAnyReplyCallsTheBlock)
{
    struct Case {
        const char* name;
        std::vector<int> taps;
        std::string mark;
        std::vector<bool> selected;
    };
    // The last tap decides, also downwards: after 4 and then 2 the mark is "2" and stars three and
    // four go dark again. Without a tap the mark sent is "0".
    for (Case& c : std::vector<Case>{
             {"no star", {}, "0", {false, false, false, false, false}},
             {"four then two", {4, 2}, "2", {true, true, false, false, false}},
             {"five", {5}, "5", {true, true, true, true, true}},
             {"five then one", {5, 1}, "1", {true, false, false, false, false}},
         }) {
        SCOPED_TRACE(c.name);
        auto rating = BQEvaluationView::create();
        rating->setQpid("42");
        cv::BQViewLayoutConstraint::addToSuperViewWithContentSize(*rating, &driver->rootView());
        rating->initSubViews();
        std::vector<std::string> heard;
        rating->setEvaluationBlock([&](const std::string& mark) { heard.push_back(mark); });
        for (int tap : c.taps) {
            // Taps count stars from 1 and the button array from 0, so star 4 is button 3.
            ASSERT_TRUE(driver->tap(rating->btnArray()[static_cast<size_t>(tap - 1)].get())) << driver->lastRefusal();
        }
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(rating->btnArray()[i]->isSelected(), c.selected[i]) << "star " << i + 1;
        }
        // One reply is an error code and the other a success; both must reach the block, because
        // it reports that an answer came and not that the rating was accepted.
        publisher->script(kRating, reply("4001"));
        publisher->script(kRating, reply("1000"));
        const size_t before = publisher->calls(kRating).size();
        // Two quick confirms send two ratings, each heard.
        ASSERT_TRUE(driver->tap(rating->confirmlbutton().get())) << driver->lastRefusal();
        ASSERT_TRUE(driver->tap(rating->confirmlbutton().get())) << driver->lastRefusal();
        // The block writes to `heard` by reference, so both replies are awaited before this
        // round's variables go away.
        ASSERT_TRUE(waitFor([&] { return heard.size() == 2; }));
        EXPECT_EQ(heard, (std::vector<std::string>{c.mark, c.mark}));
        const auto calls = publisher->calls(kRating);
        ASSERT_EQ(calls.size(), before + 2);
        EXPECT_EQ(calls.back().field("mark"), c.mark);
        EXPECT_EQ(calls.back().field("qpid"), "42");
        EXPECT_TRUE(calls.back().signatureAccepted);
        rating->removeFromSuperview();
    }
}

TEST_F(QuestionDialogueTest, AFailedRatingIsShownAndTheRatingStays)
{
    auto rating = BQEvaluationView::create();
    rating->setQpid("42");
    cv::BQViewLayoutConstraint::addToSuperViewWithContentSize(*rating, &driver->rootView());
    rating->initSubViews();
    int heard = 0;
    rating->setEvaluationBlock([&](const std::string&) { ++heard; });
    publisher->script(kRating, PublisherReply::hangUp());
    publisher->script(kRating, PublisherReply::hangUp());
    rating->confirmButtonAction();
    ASSERT_TRUE(waitFor([&] { return driver->find<cv::BQAlertView>() != nullptr; }));
    // An extra second gives a late call of the block the chance to show itself before zero is
    // expected.
    driver->advance(1);
    EXPECT_EQ(heard, 0);
    EXPECT_NE(rating->superview(), nullptr);
}

TEST_F(QuestionDialogueTest, FromTheListARatedQuestionClosesTheDialogueAndReloadsTheList)
{
    // The list gives the id and the status as numbers; the dialogue opened from the row must hold
    // them as the strings "42" and "1".
    publisher->script(kQuestions,
                      reply("1000", Value::dict({{"data", Value::array({Value::dict({{"gqid", 42},
                                                                                     {"title", "q"},
                                                                                     {"anwserNum", 1},
                                                                                     {"createTime", 1700000000000LL},
                                                                                     {"status", 1}})})}})));
    facade().corvanelCsWithSuperView(&driver->rootView(), nullptr);
    cv::BQServiceView* service = cv::BQRealManager::shareInstance().serviceView();
    ASSERT_NE(service, nullptr);
    ASSERT_TRUE(driver->tap(service->onlineButton().get())) << driver->lastRefusal();
    auto* list = driver->find<BQServiceOnlineView>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitFor([&] { return list->tableView() != nullptr; }));
    driver->layout();

    // Selecting the row opens the dialogue and starts its first fetch, so this reply has to be
    // ready beforehand. The service speaks last, which is what makes closing ask.
    publisher->script(kDialogue, records({record("player", "help"), record("server", "done?")}));
    ASSERT_TRUE(driver->selectRow(list->tableView().get(), plat::ui::IndexPath{0, 0})) << driver->lastRefusal();
    auto* panel = driver->find<BQServiceDialogueView>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->superview(), list);
    EXPECT_EQ(panel->qpid(), "42");
    EXPECT_EQ(panel->status(), "1");
    ASSERT_TRUE(waitFor([&] { return panel->tableView() != nullptr; }));

    panel->closeAction();
    auto* ask = driver->find<BQCustomAlertView>();
    ASSERT_NE(ask, nullptr);
    ASSERT_TRUE(driver->tap(ask->confirmlbutton().get())) << driver->lastRefusal();
    driver->advance(0.5);
    auto* rating = driver->find<BQEvaluationView>();
    ASSERT_NE(rating, nullptr);
    EXPECT_EQ(rating->superview(), panel);
    EXPECT_EQ(rating->titleLabel()->text(), "evaluateTheService");
    // Index 3 is the fourth star, hence the mark "4" expected below.
    ASSERT_TRUE(driver->tap(rating->btnArray()[3].get())) << driver->lastRefusal();

    // Taken just before the rating goes out, so that one more call can be put down to the reload.
    const size_t lists = publisher->calls(kQuestions).size();
    // A code other than 1000 still closes the dialogue, and no alert may appear for it.
    publisher->script(kRating, reply("5002"));
    publisher->script(kQuestions, reply("1000", Value::dict({{"data", Value::array({})}})));
    ASSERT_TRUE(driver->tap(rating->confirmlbutton().get())) << driver->lastRefusal();
    ASSERT_TRUE(waitFor([&] { return driver->find<BQServiceDialogueView>() == nullptr; }));
    EXPECT_EQ(publisher->calls(kRating).back().field("mark"), "4");
    ASSERT_TRUE(waitForCalls(kQuestions, lists + 1));
    EXPECT_EQ(driver->find<cv::BQAlertView>(), nullptr);
    // The manager is a shared instance that outlives the test, so the views opened through it are
    // taken down here.
    cv::BQRealManager::shareInstance().removeAllFunctionView();
    driver->advance(1);
}

TEST_F(QuestionDialogueTest, AnAppendSendsTheTextAndThenFetchesAtOnce)
{
    publisher->script(kDialogue, records({record("player", "q")}));
    auto panel = open("0");
    ASSERT_TRUE(waitFor([&] { return panel->tableView() != nullptr; }));
    driver->layout();
    auto& bar = *panel->inputView();
    plat::ui::TextView& text = *bar.inputTextView();
    // Measured while the bar is empty; this is the height it must return to after a successful
    // append.
    const double oneLine = panel->inputHeight();

    // Nothing to send: nothing goes.
    ASSERT_TRUE(driver->tap(bar.commitButton().get())) << driver->lastRefusal();
    // The condition never holds, so the loop simply runs for 0.2 s and a request sent by mistake
    // would have time to arrive.
    driver->runUntil([] { return false; }, 0.2);
    EXPECT_TRUE(publisher->calls(kAppend).empty());

    // The bar grows with the second line and no further.
    ASSERT_TRUE(driver->tap(&text)) << driver->lastRefusal();
    ASSERT_TRUE(text.insertText("first"));
    EXPECT_EQ(panel->inputHeight(), oneLine);
    std::string longLine;
    // Types until the text needs more height than textViewHeight() offers, which is the moment it
    // wraps. It works for any font or bar width, where a fixed string would not.
    while (text.sizeThatFits(plat::Size{text.frame().size.width, 100}).height <= bar.textViewHeight()) {
        longLine = " more";
        ASSERT_TRUE(text.insertText(longLine));
    }
    const double twoLines = panel->inputHeight();
    EXPECT_GT(twoLines, oneLine);
    // The layout constraint has to follow the computed height, otherwise the bar would report
    // growth without showing it.
    EXPECT_NEAR(panel->inputViewHeight()->constant(), twoLines, 1e-9);
    // Goes on until the text needs more than twice textViewHeight(): if that were 30, typing stops
    // at the first fit above 60. The limit of 200 keeps the loop from running on for ever.
    for (int i = 0;
         i < 200 && text.sizeThatFits(plat::Size{text.frame().size.width, 100}).height - bar.textViewHeight() <=
                        bar.textViewHeight();
         ++i) {
        ASSERT_TRUE(text.insertText(" and more"));
    }
    EXPECT_EQ(panel->inputHeight(), twoLines);

    // Return sends what was typed; the line break stays until it is taken.
    const std::string typed = text.text();
    publisher->script(kAppend, reply("1000"));
    // The fetch follows the append directly, so its answer is queued before the send. It has one
    // record more than the table, which makes the table update.
    publisher->script(kDialogue, records({record("player", "q"), record("player", typed)}));
    const size_t fetches = publisher->calls(kDialogue).size();
    ASSERT_TRUE(text.pressReturn());
    EXPECT_EQ(text.text(), typed + "\n");
    EXPECT_FALSE(text.isEditing());
    ASSERT_TRUE(waitForCalls(kAppend, 1));
    const auto sent = publisher->calls(kAppend).front();
    EXPECT_EQ(sent.field("content"), plat::base64Encode(typed));
    EXPECT_EQ(sent.field("qpid"), "42");
    // "<absent>" is what the recorded call gives for a field that was not sent; without a photo
    // there must be no file1 at all.
    EXPECT_EQ(sent.field("file1"), "<absent>");
    EXPECT_TRUE(sent.signatureAccepted);
    // A successful reply clears the text, line break included, and the bar shrinks back to one
    // line.
    ASSERT_TRUE(waitFor([&] { return text.text().empty(); }));
    EXPECT_EQ(panel->inputHeight(), oneLine);
    EXPECT_NEAR(panel->inputViewHeight()->constant(), oneLine, 1e-9);
    // The test does not step 8 s forward first, so this fetch is expected from the append's reply
    // and not from the poll.
    ASSERT_TRUE(waitForCalls(kDialogue, fetches + 1));
    ASSERT_TRUE(waitFor([&] { return panel->dialogueArray().size() == 2; }));
    driver->advance(1);
    EXPECT_EQ(panel->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(driver->find<cv::BQAlertView>(), nullptr);
}

TEST_F(QuestionDialogueTest, AConfirmedPhotoGoesAtOnceWithTheTypedTextAndAFailureKeepsTheText)
{
    publisher->script(kDialogue, records({record("player", "q")}));
    auto panel = open("1");
    ASSERT_TRUE(waitFor([&] { return panel->tableView() != nullptr; }));
    driver->layout();
    auto& bar = *panel->inputView();
    ASSERT_TRUE(driver->tap(bar.inputTextView().get())) << driver->lastRefusal();
    ASSERT_TRUE(bar.inputTextView()->insertText("see picture"));

    publisher->script(kAppend, reply("4001"));
    ASSERT_TRUE(driver->tap(bar.imagePickerButton().get())) << driver->lastRefusal();
    std::string error;
    ASSERT_TRUE(plat::PhotoAlbum::choose(photoFile(), &error)) << error;
    driver->advance(0.5);
    auto* overlay = driver->find<cv::BQSelectedPhotoView>();
    ASSERT_NE(overlay, nullptr);
    // Confirming the photo is enough to send it; the commit button is not touched in this test.
    ASSERT_TRUE(driver->tap(overlay->selectedButton().get())) << driver->lastRefusal();
    driver->advance(0.5);
    ASSERT_TRUE(waitForCalls(kAppend, 1));
    const auto sent = publisher->calls(kAppend).front();
    EXPECT_EQ(sent.field("content"), plat::base64Encode("see picture"));
    // Photos fill the fields in order: a single one goes as file1 and leaves file2 out.
    EXPECT_NE(sent.field("file1"), "<absent>");
    EXPECT_EQ(sent.field("file2"), "<absent>");
    ASSERT_TRUE(waitFor([&] { return alertText().find("said 4001") != std::string::npos; }));
    // After a refusal the text stays for another try, but the photo is dropped and would have to
    // be chosen again.
    EXPECT_EQ(bar.inputTextView()->text(), "see picture");
    EXPECT_TRUE(bar.photosDataArray().empty());
}

TEST_F(QuestionDialogueTest, TheBarRidesOnTheKeyboardAndComesBackDown)
{
    publisher->script(kDialogue, records({record("player", "q")}));
    auto panel = open("1");
    ASSERT_TRUE(waitFor([&] { return panel->tableView() != nullptr; }));
    driver->layout();
    const double screen = plat::ScreenSettings::getBounds().size.height;
    const double keyboard = plat::ui::Keyboard::height();
    // The panel is centred, so the gap beneath it is half of what the screen has left over. With a
    // screen of 400, a panel of 300 and a keyboard of 200 this gives 50 - 200 = -150: the bar must
    // rise by 150.
    const double overlap = (screen - cv::BQViewLayoutConstraint::viewSize()) / 2 - keyboard;
    // A keyboard that fits into the gap would cover nothing and leave the bar where it is, so the
    // checks below need a negative value.
    ASSERT_LT(overlap, 0.0);
    auto& bar = *panel->inputView();

    ASSERT_TRUE(driver->tap(bar.inputTextView().get())) << driver->lastRefusal();
    EXPECT_NEAR(panel->inputViewbottom()->constant(), overlap, 1e-9);
    // The table's bottom keeps the bar's height above the bar's own bottom, so the last row does
    // not slide behind it.
    EXPECT_NEAR(panel->tableViewbottom()->constant(), overlap - panel->inputHeight(), 1e-9);
    ASSERT_TRUE(bar.backgroundColor().has_value());
    EXPECT_NEAR(bar.backgroundColor()->alpha, 225.0 / 255.0, 1e-9);
    // The constants change at once but the frame is read after half a second, when the move is
    // over. The bar's lower edge must then meet the keyboard's upper edge.
    driver->advance(0.5);
    const plat::Rect shown = frameOf(bar);
    EXPECT_NEAR(shown.origin.y + shown.size.height, screen - keyboard, 1e-6);

    bar.inputTextView()->resignFirstResponder();
    // At rest the bar sits on the panel's bottom, offset 0, and the table ends one bar height
    // above it.
    EXPECT_EQ(panel->inputViewbottom()->constant(), 0.0);
    EXPECT_NEAR(panel->tableViewbottom()->constant(), -panel->inputHeight(), 1e-9);
    EXPECT_EQ(bar.backgroundColor()->alpha, 0.0);

    // Once leaving began, the keyboard is no longer followed.
    panel->removeKeyboardNotifitation();
    ASSERT_TRUE(driver->tap(bar.inputTextView().get())) << driver->lastRefusal();
    // The field still takes the focus and the keyboard comes up, yet the offset stays at 0 because
    // the panel no longer listens.
    EXPECT_EQ(panel->inputViewbottom()->constant(), 0.0);
}

TEST_F(QuestionDialogueTest, PicturesComeFromTheirAddressesAndOpenFullScreen)
{
    // The cache is shared between tests; a picture left in it would spoil the count of requests
    // checked at the end.
    cv::BQImageLoader::clearCache();
    const std::string png = plat::ui::Image(30, 20).encodePNG();
    publisher->script("/pictures/q.png", PublisherReply::raw(png, 200, "image/png"));
    publisher->script("/pictures/r.png", PublisherReply::raw(png, 200, "image/png"));
    Value asked = record("player", "");
    asked.set("file1", publisher->base() + "/pictures/q.png");
    Value answered = record("server", "");
    answered.set("file1", publisher->base() + "/pictures/r.png");
    // Nothing is scripted for this address, so its thumbnail gets a place in the strip but never a
    // picture.
    answered.set("file2", publisher->base() + "/pictures/missing.png");
    publisher->script(kDialogue, records({asked, answered}));
    auto panel = open("1");
    ASSERT_TRUE(waitFor([&] { return panel->tableView() != nullptr; }));
    driver->layout();
    auto* question = dynamic_cast<cv::BQQuestionCell*>(panel->tableView()->cellForRowAtIndexPath({0, 0}));
    auto* reply = dynamic_cast<cv::BQReplyCell*>(panel->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(question, nullptr);
    ASSERT_NE(reply, nullptr);
    ASSERT_EQ(question->thumbnails().size(), 1u);
    ASSERT_EQ(reply->thumbnails().size(), 2u);
    plat::ui::ImageView* asking = question->thumbnails()[0];
    // Waits for the two pictures that can arrive; the third is left out because waiting for it
    // would never end well.
    ASSERT_TRUE(waitFor([&] { return asking->image().has_value() && reply->thumbnails()[0]->image().has_value(); }));
    EXPECT_FALSE(asking->isAnimating());
    EXPECT_EQ(asking->image()->pixelWidth(), 30);
    // Photos show whole with their shape, in the strip and full screen.
    const auto shape = [](const plat::ui::ImageView& view) {
        const plat::Rect shown = view.displayedImageRect();
        return shown.size.width / shown.size.height;
    };
    EXPECT_NEAR(shape(*asking), 1.5, 1e-6);

    // A loaded picture opens full screen, from the cache.
    ASSERT_TRUE(driver->tap(asking)) << driver->lastRefusal();
    auto* big = driver->find<cv::BQBigImageView>();
    ASSERT_NE(big, nullptr);
    // Checked with no wait after the tap: the picture has to be there already, which a new
    // download could not manage.
    ASSERT_TRUE(big->image().has_value());
    EXPECT_EQ(big->image()->pixelWidth(), 30);
    driver->layout();
    EXPECT_NEAR(shape(*big), 1.5, 1e-6);
    ASSERT_TRUE(driver->tap(big)) << driver->lastRefusal();
    driver->advance(0.1);
    EXPECT_EQ(driver->find<cv::BQBigImageView>(), nullptr);
    // One request in all, although the picture was shown twice, proves that the full-screen view
    // took it from the cache.
    EXPECT_EQ(publisher->calls("/pictures/q.png").size(), 1u);
    EXPECT_FALSE(reply->thumbnails()[1]->image().has_value());
}
