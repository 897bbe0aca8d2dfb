// The window in which a guest picks how to secure the account, against the
// publisher on loopback and the social client's stand-in: its title and the
// phone binding's type by bind action, where the choices sit, how the bind
// windows' outcomes pass through it, and every end of a Facebook binding.
#include <memory>
#include <string>
#include <vector>

#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Login/BQFindTypeView.h"
#include "LoginFixture.h"
#include "MemberCenter/BQBindEmailView.h"
#include "MemberCenter/BQBindPhoneView.h"
#include "Views/BQContactView.h"
#include "Views/BQCustomAlertView.h"
#include "plat/DeviceInfo.h"
#include "plat/PhotoAlbum.h"

using cv::BQFindTypeView;
using cv::BQUserInfoCenter;
using cv::Value;
using cvtest::PublisherReply;
using plat::SocialSignInResult;

namespace {

// Edges count as inside: an inner rectangle flush with the outer one passes, since both corner
// checks use inclusive comparisons. With the window's bounds as outer, a button whose origin.x is
// -1 fails on the first test, and one whose right edge runs past the width fails on the third.
bool inside(const plat::Rect& outer, const plat::Rect& inner)
{
    return inner.origin.x >= outer.origin.x && inner.origin.y >= outer.origin.y &&
           inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width &&
           inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height;
}

// Holds one type window at a time together with what it reported. open() builds the window, the
// taps go through the driver as a user's would, the window's callback fills heard, and closed()
// tells whether window and mask are both gone. The e-mail recovery fixture further down builds on
// the same members.
class FindTypeViewTest : public cvtest::LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        for (const char* name : {"back2.png", "mem-close.png"}) {
            writeImage(name, 40, 40);
        }
        writeImage("top-blue.png", 698, 88);
        writeImage("bg-white.png", 698, 698);
        writeImage("btn-orange-b.png", 600, 100);
        writeImage("lin1.png", 600, 2);
        writeImage("line2.png", 600, 2);
        // These pixel sizes are the source of the numbers in the layout test. The e-mail icon's
        // 100 by 96 is expected as 50 by 48, and the phone icon's 90 wide as 45. Since the three
        // icons differ in width or height, a button that took its size from the wrong icon would
        // show up there; changing a size here means changing the expectation too.
        writeImage("icon-phone.png", 90, 100);
        writeImage("icon-email.png", 100, 96);
        writeImage("icon-fb.png", 100, 100);
        // The session and token stored here must turn up again in the Facebook binding's request,
        // which the storing test compares field by field. The currentType is the same "2" that is
        // passed as login type when the path below is built.
        BQUserInfoCenter::setCurrentUserInfo(
            Value::dict({{"sessionid", "S1"}, {"token", "T1"}, {"userid", "u1"}, {"currentType", "2"}}));
        // Only the path of this request is kept; the id "f" is a filler. The tests script replies
        // and count calls under this path although the id they send is fb42 or fb43.
        bind = path(cv::BQRequest::FacebookBindRequestWittFacebookIDWithLoginType("f", "2"));
    }

    void TearDown() override
    {
        // A test may have failed or ended with the window still open, so whatever is left is taken
        // off the screen here before the base fixture shuts down.
        if (window) {
            noteAreaRequests();
            window->removeFromSuperview();
            window.reset();
        }
        // The contact prompt is not removed with the type window: after a lost connection the
        // window can be closed while the prompt is still up. It therefore needs a removal of its
        // own.
        cv::BQContactView* prompt = driver->find<cv::BQContactView>();
        if (prompt) {
            prompt->removeFromSuperview();
        }
        // Comes last because the clean-up above still uses the driver.
        LoginTest::TearDown();
    }

    // The window over the dark mask, as the automatic sign-in shows it.
    void open(int bindAction)
    {
        // The uid, the random code and the callback are set before the window is shown, so that a
        // form opened from it can receive them. "u9" and "r9" are looked for again in the phone
        // and e-mail forms and, as showid and randPwd, in the recovery request. A second call
        // replaces the pointer in the fixture without closing the earlier window, which is why
        // tests that loop call closeView() first or end each round with the window closed.
        window = BQFindTypeView::create("Secure", bindAction);
        window->setUID("u9");
        window->setRandomCode("r9");
        window->setFindCallback(into(heard));
        cv::BQViewLayoutConstraint::addWithBlackToSupperView(*window, &driver->rootView());
        driver->layout();
    }

    void tap(plat::ui::View* view)
    {
        // An ASSERT in a helper leaves only the helper. After a failed tap the test records the
        // failure but carries on with its next line, so callers check the view they expect to have
        // appeared before using it.
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(driver->tap(view)) << driver->lastRefusal();
        driver->layout();
    }

    // Taps Facebook and confirms.
    void bindFacebook()
    {
        // Returns as soon as the confirmation is tapped; the social client's answer and the
        // publisher's reply arrive later. Callers must therefore script the sign-in result, and
        // the publisher's reply if there is to be one, beforehand, and wait for the outcome
        // themselves. The alert is picked by its title, so that another custom alert on screen is
        // not confirmed by mistake.
        tap(window->FBButton().get());
        auto* confirm = driver->find<cv::BQCustomAlertView>(
            [](const cv::BQCustomAlertView& a) { return a.titleString() == cv::localized("bindFacebookTitle"); });
        ASSERT_NE(confirm, nullptr);
        tap(confirm->confirmlbutton().get());
    }

    // Both halves are needed: a window that removed only itself would leave the dark mask over the
    // screen. Needs a window from open(), since the pointer is not tested for null.
    bool closed()
    {
        return window->superview() == nullptr &&
               driver->rootView().viewWithTag(cv::BQViewLayoutConstraint::kMaskTag) == nullptr;
    }

    // Shared ownership keeps the view alive after it has left the screen, so closed() can still
    // ask it for its superview.
    std::shared_ptr<BQFindTypeView> window;
    // Gathers the reports given to the callback, each carrying an info or an error. It is not
    // emptied by open(), so loops that count reports clear it between rounds.
    std::vector<Result> heard;
    std::string bind;
};

// The title depends only on whether the action is 1, while the phone form's password type differs
// by action: 1 gives 1, 2 gives 2 and 3 gives 4. Action 7 covers a value outside that row: it
// takes the guest title like 2 and 3, but password type 1.
TEST_F(FindTypeViewTest, TheBindActionNamesTheWindowAndThePhoneBindingsType)
{
    struct Case {
        int action;
        std::string label;
        int passwordType;
    };
    const std::vector<Case> cases = {
        {1, "recoverType", 1}, {2, "visitorBindType", 2}, {3, "visitorBindType", 4}, {7, "visitorBindType", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        open(c.action);
        EXPECT_EQ(window->typeLabel()->text(), cv::localized(c.label));
        EXPECT_EQ(window->typeTitle(), cv::localized(c.label));
        tap(window->phoneButton().get());
        auto* phone = driver->find<cv::BQBindPhoneView>();
        ASSERT_NE(phone, nullptr);
        // The form sits inside the type window and not beside it, so removing the window takes the
        // form along.
        EXPECT_EQ(phone->superview(), window.get());
        EXPECT_EQ(phone->passwordActionType(), c.passwordType);
        EXPECT_FALSE(phone->isBindedPhone());
        EXPECT_EQ(phone->UID(), "u9");
        EXPECT_EQ(phone->randomCode(), "r9");
        noteAreaRequests();
        // Ends the round, so that the next search for a phone form cannot come upon this one.
        window->closeView();
    }
}

// The three choices are centred at 0.2, 0.5 and 0.8 of the window's width, all at half its height,
// with each caption 10 below its button. The expected values are worked out from the window's own
// frame, so they hold for any window size.
TEST_F(FindTypeViewTest, EveryChoiceIsVisibleAndTheRowIsLaidOutAsDrawn)
{
    open(1);
    const double width = window->frame().size.width;
    const double centreY = window->frame().size.height / 2;
    struct Choice {
        plat::ui::Button* button;
        plat::ui::Label* label;
        double centreX;
        plat::Size size;
        std::string caption;
    };
    // The phone button takes the phone icon's width and the e-mail icon's
    // height; so does Facebook's.
    const std::vector<Choice> choices = {
        {window->emailButton().get(),
         window->emailLabel().get(),
         0.2 * width,
         {cvtest::onScreen(50), cvtest::onScreen(48)},
         cv::localized("Email")},
        {window->FBButton().get(),
         window->FBLabel().get(),
         0.5 * width,
         {cvtest::onScreen(45), cvtest::onScreen(48)},
         "Facebook"},
        {window->phoneButton().get(),
         window->phoneLabel().get(),
         0.8 * width,
         {cvtest::onScreen(45), cvtest::onScreen(48)},
         cv::localized("Phone")},
    };
    // The origin is zero because the buttons' frames are measured within the window, not on the
    // screen.
    const plat::Rect bounds{{0, 0}, window->frame().size};
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.caption);
        const plat::Rect frame = c.button->frame();
        // The centre is recomputed from origin and size, which can leave a rounding error in the
        // last digits of a double; hence a tolerance here and an exact comparison for the size.
        EXPECT_NEAR(frame.origin.x + frame.size.width / 2, c.centreX, 1e-9);
        EXPECT_NEAR(frame.origin.y + frame.size.height / 2, centreY, 1e-9);
        EXPECT_EQ(frame.size, c.size);
        EXPECT_TRUE(inside(bounds, frame)) << "outside the window";
        EXPECT_TRUE(c.button->isVisibleOnScreen());
        EXPECT_EQ(c.label->text(), c.caption);
        EXPECT_NEAR(c.label->frame().origin.y, frame.origin.y + frame.size.height + cvtest::onScreen(10), 1e-9);
    }
    // The line hangs from the title bar's lower edge and not from the window's top, so its
    // expected place moves with the bar's height. It is 20 narrower than the window.
    EXPECT_NEAR(window->topLine()->frame().origin.y,
                window->titleBarView()->frame().size.height + cvtest::onScreen(49.5), 1e-9);
    EXPECT_EQ(window->topLine()->frame().size, (plat::Size{width - cvtest::onScreen(20), cvtest::onScreen(1)}));
    // Measured from the lower edge of the phone caption: top plus height plus 45. Moving the row
    // or changing the caption's height moves this line as well.
    EXPECT_NEAR(window->bottomLine()->frame().origin.y,
                window->phoneLabel()->frame().origin.y + window->phoneLabel()->frame().size.height +
                    cvtest::onScreen(45),
                1e-9);
    // The button object exists, since it is dereferenced here, but it must not have been added to
    // any view.
    EXPECT_EQ(window->bottomButton()->superview(), nullptr);
}

// The two rounds cover both forms and both kinds of report: the phone form hands over a reply, the
// e-mail form an error. The forms' callbacks are called directly, so nothing has to be typed or
// sent, and what is examined is solely how the type window passes a report on.
TEST_F(FindTypeViewTest, WhatABindWindowReportsIsPassedOnAndEndsTheWindow)
{
    for (const bool byPhone : {true, false}) {
        SCOPED_TRACE(byPhone ? "phone" : "e-mail");
        heard.clear();
        open(1);
        const Value reply = success({{"data", Value::array({})}});
        const plat::Error error{"net", -1005, Value()};
        if (byPhone) {
            tap(window->phoneButton().get());
            auto* phone = driver->find<cv::BQBindPhoneView>();
            ASSERT_NE(phone, nullptr);
            noteAreaRequests();
            // Exactly one of the two pointers is set, as in the e-mail branch below with the roles
            // swapped.
            phone->phoneCallback()(&reply, nullptr);
        } else {
            tap(window->emailButton().get());
            auto* email = driver->find<cv::BQBindEmailView>();
            ASSERT_NE(email, nullptr);
            EXPECT_EQ(email->superview(), window.get());
            EXPECT_EQ(email->UID(), "u9");
            EXPECT_EQ(email->randomCode(), "r9");
            email->emailCallback()(nullptr, &error);
        }
        // One report, not merely at least one: a window that passed the outcome on twice would
        // fail here. This count is why heard is cleared at the top of each round.
        ASSERT_EQ(heard.size(), 1u);
        // A reply must arrive as info and an error as error, so for the phone round the first is
        // present and the second absent, and the other way round for e-mail.
        EXPECT_EQ(heard[0].info.has_value(), byPhone);
        EXPECT_EQ(heard[0].error.has_value(), !byPhone);
        EXPECT_TRUE(closed());
        EXPECT_EQ(driver->find<cv::BQBindPhoneView>(), nullptr);
    }
}

// Closing by hand is no outcome: the mask goes with the window, yet the callback must stay silent.
TEST_F(FindTypeViewTest, TheCloseButtonTakesTheMaskAlong)
{
    open(3);
    tap(window->closeButton().get());
    EXPECT_TRUE(closed());
    EXPECT_TRUE(heard.empty());
}

// The successful road from start to end: the social id goes to the publisher with the stored
// session, the records in the reply become the user's bind info, the caller hears the reply, and
// window, mask and loading sign are gone.
TEST_F(FindTypeViewTest, AFacebookBindingStoresTheBindsRecordsAndCloses)
{
    open(3);
    const Value binds = Value::array({Value::dict({{"type", "5"}, {"username", "Amy"}})});
    // Both answers have to be in place before the confirmation is tapped, as that tap sets the
    // sign-in going.
    publisher->scriptJson(bind, success({{"data", binds}}));
    plat::SocialSignIn::scriptResult(SocialSignInResult::signedIn("fb42"));
    bindFacebook();
    // Everything below is examined without further waiting, so storing the records, noting the
    // activity, showing the alert and closing the window must all have happened by the time the
    // report is seen.
    ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));

    const auto calls = publisher->calls(bind);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].field("fbid"), "fb42");
    EXPECT_EQ(calls[0].field("sessionid"), "S1");
    EXPECT_EQ(calls[0].field("token"), "T1");
    ASSERT_EQ(heard.size(), 1u);
    ASSERT_TRUE(heard[0].info);
    EXPECT_EQ(*heard[0].info->findString("code"), "1000");
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserBindInfo(), std::optional<Value>(binds));
    EXPECT_EQ(activities, std::vector<std::string>{"26"});
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->titleLabel()->text(), cv::localized("bindSuccess"));
    EXPECT_TRUE(closed());
    EXPECT_FALSE(loadingShown());
    // The social client was asked afresh, for the public profile.
    std::vector<std::string> social;
    for (const plat::OutsideCall& call : plat::OutsideClients::calls(plat::OutsideClient::SocialNetwork)) {
        social.push_back(call.call);
    }
    // The order matters: the log-out comes before the log-in, so that an earlier social session is
    // not simply taken up again.
    EXPECT_EQ(social, (std::vector<std::string>{"logOut", "logIn"}));
}

// A refusal and a failed sign-in each end in an alert, with no report and the window still open. A
// lost connection ends in the contact prompt, whose retry is then followed to a successful
// binding. That last case must stay at the end of the table: a success notes an activity, and the
// other cases expect activities to be empty.
TEST_F(FindTypeViewTest, AFailedFacebookBindingKeepsTheWindowForAnotherTry)
{
    struct Case {
        std::string name;
        SocialSignInResult signIn;
        std::vector<PublisherReply> replies;
        std::string alert; // empty: the contact prompt
    };
    std::vector<Case> cases;
    cases.push_back({"refused",
                     SocialSignInResult::signedIn("fb42"),
                     {PublisherReply::json(Value::dict({{"code", "2214"}, {"message", "bound elsewhere"}}))},
                     "bound elsewhere"});
    cases.push_back({"social sign-in failed",
                     SocialSignInResult::failed(plat::Error{BQFindTypeView::kFacebookLoginDomain, 304, Value()}),
                     {},
                     "Facebook login fail"});
    // Two hang-ups, because a dropped request is sent once more before the prompt appears. With
    // only one scripted, the second attempt would not be cut off.
    cases.push_back({"lost connection",
                     SocialSignInResult::signedIn("fb42"),
                     {PublisherReply::hangUp(), PublisherReply::hangUp()},
                     ""});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(1);
        for (const PublisherReply& reply : c.replies) {
            publisher->script(bind, reply);
        }
        plat::SocialSignIn::scriptResult(c.signIn);
        bindFacebook();
        if (c.alert.empty()) {
            cv::BQContactView* prompt = nullptr;
            ASSERT_TRUE(waitFor([&] { return (prompt = driver->find<cv::BQContactView>()) != nullptr; }));
            // Searching backwards from position 0 can only match at the start, so this is a test
            // for a prefix. The error's own text between "(error:" and the closing bracket is left
            // open.
            EXPECT_EQ(prompt->titleLabel()->text().rfind("(error:", 0), 0u);
            EXPECT_NE(prompt->titleLabel()->text().find(")" + cv::localized("isNeedService")), std::string::npos);
            // Retry binds again: a new sign-in, a new request.
            const size_t before = publisher->calls(bind).size();
            publisher->scriptJson(bind, success({{"data", Value::array({})}}));
            plat::SocialSignIn::scriptResult(SocialSignInResult::signedIn("fb43"));
            // Calls the button's action directly. The window has to go through the social client
            // again, which is why the new sign-in answers fb43: finding fb43 in the last request
            // proves that the earlier id was not reused.
            prompt->retryButtonAction();
            ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
            // Earlier attempts stay in the publisher's record, so only the difference counts. A
            // hang-up left over from above would make the retry take two requests and fail this
            // line.
            EXPECT_EQ(publisher->calls(bind).size(), before + 1);
            EXPECT_EQ(publisher->calls(bind).back().field("fbid"), "fb43");
            EXPECT_TRUE(closed());
            driver->advance(1);
        } else {
            ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
            // Only the beginning is compared, so text following the message does not matter.
            EXPECT_EQ(alert()->titleLabel()->text().rfind(c.alert, 0), 0u);
            EXPECT_TRUE(heard.empty());
            EXPECT_FALSE(closed());
            EXPECT_TRUE(activities.empty());
            // The alert must be dismissed before the next case, whose wait for an alert would
            // otherwise be satisfied at once by this one.
            ASSERT_TRUE(driver->tap(alert()->confirmlbutton().get()));
            driver->advance(1);
            window->closeView();
        }
        heard.clear();
    }
}

// There are two places to back out, the window's own confirmation and the social client's sign-in.
// Both must leave the type window open with no report and no request to the publisher.
TEST_F(FindTypeViewTest, ACancelledConfirmationOrSignInLeavesTheWindowAsItWas)
{
    open(1);
    tap(window->FBButton().get());
    auto* confirm = driver->find<cv::BQCustomAlertView>(
        [](const cv::BQCustomAlertView& a) { return a.titleString() == cv::localized("bindFacebookTitle"); });
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->contentString(), std::optional<std::string>(cv::localized("bindFacebookContent")));
    EXPECT_EQ(confirm->cancelbutton()->currentTitle(), cv::localized("cancel"));
    EXPECT_EQ(confirm->confirmlbutton()->currentTitle(), cv::localized("confirmBind"));
    tap(confirm->cancelbutton().get());
    // Cancelling the confirmation must stop things before the social client is touched, even for
    // the log-out that a binding starts with.
    EXPECT_TRUE(plat::OutsideClients::calls(plat::OutsideClient::SocialNetwork).empty());

    plat::SocialSignIn::scriptResult(SocialSignInResult::cancelled());
    bindFacebook();
    // A cancelled sign-in brings neither a report nor an alert to wait for, so the end of the
    // loading sign serves as the signal. The extra second gives a late request or alert the chance
    // to show itself before the checks for absence.
    ASSERT_TRUE(waitFor([&] { return !loadingShown(); }));
    driver->advance(1);
    EXPECT_TRUE(publisher->calls().empty());
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(closed());
    EXPECT_EQ(alert(), nullptr);
}

// The sign-in is scripted to succeed, but the window is closed before that answer is delivered.
// The answer must then be dropped, and the loading sign must still go away.
TEST_F(FindTypeViewTest, AWindowClosedBeforeTheSocialClientAnswersStartsNoBinding)
{
    open(1);
    plat::SocialSignIn::scriptResult(SocialSignInResult::signedIn("fb42"));
    bindFacebook();
    window->closeView();
    // Moving the clock on and running the main loop once lets the pending answer arrive; without
    // this the checks below would pass merely because nothing had happened yet.
    driver->advance(1);
    plat::MainLoop::runOnce();
    EXPECT_TRUE(publisher->calls().empty());
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(loadingShown());
}

} // namespace

namespace {

// Follows the e-mail choice through to the recovery request. After an accepted request a picture
// is saved to the photo album if there is room, and the reply travels from the form through the
// type window to heard.
class GuestEmailRecoveryTest : public FindTypeViewTest {
protected:
    void SetUp() override
    {
        FindTypeViewTest::SetUp();
        for (const char* name : {"icon2.png", "icon2-2.png", "icon3.png", "icon7.png"}) {
            writeImage(name, 44, 44);
        }
        writeImage("fint1.png", 700, 760);
        plat::PhotoAlbum::setAccessAllowed(true);
        // About a thousand million bytes, far above the 2 MiB mark that the test without room goes
        // under, so by default the picture can be saved.
        plat::DeviceInfo::setFreeDiskSpace(1e9);
        // The five letters only fill the parameters; the path is all that is used.
        recover = path(cv::BQRequest::forgotNEmailBindRequestUidRandomPwdEmailPassWord("a", "b", "c", "d", "e"));
    }

    void TearDown() override
    {
        // The figure is set on the class and not on an object, so it would outlast this test. The
        // empty value takes the setting back.
        plat::DeviceInfo::setFreeDiskSpace(std::nullopt);
        FindTypeViewTest::TearDown();
    }

    // Through the type window to the e-mail form, filled in and sent.
    cv::BQBindEmailView* send(const std::string& email, const std::string& password)
    {
        // Returns the form, or null if it did not open. A result that is not null means the form
        // was found and its button tapped; whether anything was sent or accepted is for the caller
        // to wait for. The checks here are EXPECTs with a return, because an ASSERT cannot be used
        // in a function that returns a value.
        open(1);
        tap(window->emailButton().get());
        auto* form = driver->find<cv::BQBindEmailView>();
        EXPECT_NE(form, nullptr);
        if (!form) {
            return nullptr;
        }
        EXPECT_TRUE(driver->type(form->emailView()->inputField().get(), email)) << driver->lastRefusal();
        EXPECT_TRUE(driver->type(form->passwordView()->inputField().get(), password)) << driver->lastRefusal();
        tap(form->bottomButton().get());
        return form;
    }

    std::string recover;
};

TEST_F(GuestEmailRecoveryTest, ARecoveredGuestGetsThePictureAndTheReplyComesBackThroughTheTypeWindow)
{
    const Value binds = Value::array({Value::dict({{"type", "3"}, {"username", "amy@mail.com"}})});
    publisher->scriptJson(recover, success({{"data", binds}}));
    // The ampersand and the equals sign separate fields in an encoded form. If the password were
    // sent without escaping, the publisher would read a shorter password and a stray field, and
    // the comparison below would fail.
    ASSERT_NE(send("amy@mail.com", "pa&ss=1"), nullptr);
    ASSERT_TRUE(waitFor([&] { return plat::PhotoAlbum::savedPaths().size() == 1; }));

    const auto calls = publisher->calls(recover);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].field("showid"), "u9");
    EXPECT_EQ(calls[0].field("randPwd"), "r9");
    EXPECT_EQ(calls[0].field("email"), "amy@mail.com");
    EXPECT_EQ(calls[0].field("password"), "pa&ss=1");
    EXPECT_EQ(BQUserInfoCenter::getRecoverBindData(), std::optional<Value>(binds));
    EXPECT_EQ(activities, std::vector<std::string>{"7"});

    // The prompt first; the reply 1.7 s later.
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->titleLabel()->text(), cv::localized("bindAccountSaving"));
    // The two steps close in on the delay: after 1.6 s nothing may have been reported and the
    // window must still be open, and at 1.6 + 0.2 = 1.8 s the single report must be there.
    driver->advance(1.6);
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(closed());
    driver->advance(0.2);
    ASSERT_EQ(heard.size(), 1u);
    ASSERT_TRUE(heard[0].info);
    EXPECT_EQ(*heard[0].info->findString("code"), "1000");
    EXPECT_TRUE(closed());
    EXPECT_EQ(driver->find<cv::BQBindEmailView>(), nullptr);
}

TEST_F(GuestEmailRecoveryTest, WithoutRoomForThePictureTheReplyComesBackAtOnce)
{
    // 2097151 bytes, one short of 2 MiB, which must already count as too little room.
    plat::DeviceInfo::setFreeDiskSpace(2.0 * 1024 * 1024 - 1);
    publisher->scriptJson(recover, success({{"data", Value::array({})}}));
    ASSERT_NE(send("amy@mail.com", "secret1"), nullptr);
    // The outcome is awaited through heard itself, since there is no picture and so no saving
    // prompt to go by.
    ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
    EXPECT_TRUE(plat::PhotoAlbum::savedPaths().empty());
    EXPECT_TRUE(closed());
}

TEST_F(GuestEmailRecoveryTest, ALostConnectionIsPassedBackAndThenOfferedAgain)
{
    // Both the first attempt and its repeat must fail before the loss is reported.
    for (int i = 0; i < 2; ++i) {
        publisher->script(recover, PublisherReply::hangUp());
    }
    ASSERT_NE(send("amy@mail.com", "secret1"), nullptr);
    ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_FALSE(heard[0].info);
    EXPECT_TRUE(heard[0].error);
    EXPECT_TRUE(closed());
    // The error is passed on first, which closes the type window; the prompt has to be on screen
    // even so, and in its form for a guest who is not signed in.
    auto* prompt = driver->find<cv::BQContactView>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->withoutLogin());
    EXPECT_TRUE(activities.empty());
}

TEST_F(GuestEmailRecoveryTest, OnlyAnEmptyAddressIsRefusedAndThePasswordGoesAsTyped)
{
    // The publisher judges the address and the password; an empty address
    // is all the form refuses.
    ASSERT_NE(send("", "secret1"), nullptr);
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->titleLabel()->text(), cv::localized("PleaseEnterBoundEmail"));
    ASSERT_TRUE(driver->tap(alert()->confirmlbutton().get()));
    driver->advance(1);
    window->closeView();
    // Covers the whole record of the publisher, not just the recovery path, so an empty address
    // must cause no request of any kind.
    EXPECT_TRUE(publisher->calls().empty());

    // An address without a dot, an empty password and one of 21 characters: all three must reach
    // the publisher unchanged.
    const struct {
        std::string email, password;
    } sent[] = {{"amy@mailcom", "secret1"}, {"amy@mail.com", ""}, {"amy@mail.com", std::string(21, 'x')}};
    for (const auto& c : sent) {
        SCOPED_TRACE(c.email + " " + c.password);
        // A refusal on purpose. It ends each round with an alert and leaves the form in place, so
        // no picture, delay or report gets in the way of the next round.
        publisher->scriptJson(recover, Value::dict({{"code", "2005"}, {"message", "no"}}));
        const size_t before = publisher->calls(recover).size();
        ASSERT_NE(send(c.email, c.password), nullptr);
        ASSERT_TRUE(waitFor([&] { return publisher->calls(recover).size() == before + 1; }));
        EXPECT_EQ(publisher->calls(recover).back().field("email"), c.email);
        EXPECT_EQ(publisher->calls(recover).back().field("password"), c.password);
        ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
        ASSERT_TRUE(driver->tap(alert()->confirmlbutton().get()));
        driver->advance(1);
        window->closeView();
    }
}

TEST_F(GuestEmailRecoveryTest, ARefusalIsShownAndTheFormStays)
{
    publisher->scriptJson(recover, Value::dict({{"code", "2005"}, {"message", "e-mail taken"}}));
    ASSERT_NE(send("amy@mail.com", "secret1"), nullptr);
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->titleLabel()->text().rfind("e-mail taken", 0), 0u);
    EXPECT_TRUE(heard.empty());
    // The form stays open so that the guest can correct the entry and send again, and the refused
    // attempt must leave no recovered records behind.
    EXPECT_NE(driver->find<cv::BQBindEmailView>(), nullptr);
    EXPECT_FALSE(BQUserInfoCenter::getRecoverBindData());
}

} // namespace
