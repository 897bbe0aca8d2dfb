// The member sign-in form against the publisher on loopback: the account
// rules, the press and the return key, what a success, a refusal and a lost
// connection lead to, the debug codes, the links, its layout, and one walk
// from the facade's sign-in window to the signed-in game.
#include <memory>
#include <string>
#include <vector>

#include "Categories/BQMatchingURL.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Core/BQDebugLog.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Login/BQMemberLoginView.h"
#include "LoginFixture.h"
#include "Manager/BQRealManager.h"
#include "MemberCenter/BQWebMessageView.h"
#include "Views/BQContactView.h"

using cv::BQLanguage;
using cv::BQMemberLoginView;
using cv::BQRealManager;
using cv::Value;
using cvtest::PublisherReply;

namespace {

// Puts a sign-in form on screen and drives it with typed text and taps. The form is held here so
// that the helpers can reach its fields, and what it reports is gathered in results. A refusal or
// a lost connection must leave results empty.
class MemberLoginViewTest : public cvtest::LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        for (const char* name : {"back2.png", "checkbox-off.png", "checkbox-on.png", "mem-close.png"}) {
            writeImage(name, 40, 40);
        }
        for (const char* name : {"icon1.png", "icon2.png", "icon3.png", "icon7.png"}) {
            writeImage(name, 44, 44);
        }
        writeImage("top-blue.png", 698, 88);
        writeImage("bg-white.png", 698, 698);
        writeImage("iput-big.png", 600, 200);
        writeImage("btn-orange-b.png", 600, 100);
        // The makers are shared by all forms, so a test starts from empty ones and sets its own
        // before it shows a form.
        BQMemberLoginView::setWindowMakers({});
    }

    // Lets the form go and waits for its request to end before the manager and the base fixture
    // are taken down, so that no late answer arrives in the middle of it. A test that showed no
    // form passes through with an empty request.
    void TearDown() override
    {
        std::weak_ptr<cv::BQURLSession> request;
        if (form) {
            if (form->loginHandle()) {
                // The session is reached through the form, so this weak pointer must be taken
                // before the form is released.
                request = form->loginHandle()->memberLoginSession();
            }
            form->removeFromSuperview();
            form.reset();
        }
        EXPECT_TRUE(runUntilGone(request));
        // Makers set by a test capture its local variables by reference, so they must not outlast
        // it.
        BQMemberLoginView::setWindowMakers({});
        BQRealManager::destroyInstance();
        // The debug switch is shared too, and two of the tests can leave it on.
        cv::BQRealManager::setShowDebugMessage(false);
        LoginTest::TearDown();
    }

    // Takes over the form, connects its callback to results and puts it on screen without a parent
    // view. A test that shows a second form removes the first from the screen beforehand, as
    // replacing the pointer alone does not do that.
    void show(std::shared_ptr<BQMemberLoginView> made)
    {
        form = std::move(made);
        form->setMemberLoginCallback(into(results));
        cv::BQViewLayoutConstraint::addToSuperViewWithContentSize(*form, nullptr);
        driver->layout();
    }

    // These reach through the current form, so they can be used only after show() and before the
    // form is released.
    plat::ui::TextField* accountField() { return form->inputView()->accountView()->inputField().get(); }
    plat::ui::TextField* passwordField() { return form->inputView()->passwordView()->inputField().get(); }

    // Types both texts (an empty one is left alone) and presses the button.
    void signIn(const std::string& account, const std::string& password)
    {
        // The same form is used for several sign-ins in a row, so text from the last one has to go
        // before new text is typed.
        accountField()->setText("");
        passwordField()->setText("");
        if (!account.empty()) {
            ASSERT_TRUE(driver->type(accountField(), account)) << driver->lastRefusal();
        }
        if (!password.empty()) {
            ASSERT_TRUE(driver->type(passwordField(), password)) << driver->lastRefusal();
        }
        ASSERT_TRUE(driver->tap(form->bottomButton().get())) << driver->lastRefusal();
    }

    // Confirms the message box on screen.
    void confirmAlert()
    {
        // The box must already be on screen, so after a request the caller waits for it first. The
        // second that passes afterwards lets it leave before the next step looks for a box.
        ASSERT_NE(alert(), nullptr);
        ASSERT_TRUE(driver->tap(alert()->confirmlbutton().get())) << driver->lastRefusal();
        driver->advance(1);
    }

    // A successful sign-in takes two replies: this one for the account, then the one below for the
    // server. They go to different paths.
    const Value member = success({{"sessionid", "S1"}, {"token", "T1"}, {"showname", "amy"}, {"currentType", "4"}});
    const Value server = success({{"data", Value::dict({{"servercode", "s1"}})}});
    std::shared_ptr<BQMemberLoginView> form;
    std::vector<Result> results;
};

TEST_F(MemberLoginViewTest, TheAccountTextDecidesWhetherAnythingIsSent)
{
    // An account text and the message it should bring. An empty message means that the text is
    // accepted and a request goes out.
    struct Case {
        std::string account;
        std::string alert; // empty: signed in
    };
    // Five characters are too few, whether digits or letters. Six letters are long enough but are
    // neither a number nor a mail address. An address needs a dot in its domain, and not two
    // together. Six digits pass, and so does a number with a space and a plus in front.
    const std::vector<Case> cases = {
        {"12345", cv::localized("accountOrPasswordWrong")},
        {"abcde", cv::localized("accountOrPasswordWrong")},
        {"abcdef", cv::localized("illegalAccount")},
        {"amy@mailcom", cv::localized("illegalAccount")},
        {"amy@mail..com", cv::localized("illegalAccount")},
        {"123456", ""},
        {" +88612345", ""},
        {"amy_b-c@mail.co.uk", ""},
    };
    show(BQMemberLoginView::initWithTitleAndAccount(cv::localized("memberlogin"), std::nullopt));
    // Running total of requests, raised for accepted texts alone, so a refused one that still sent
    // something would show up at once.
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        if (c.alert.empty()) {
            // Even an accepted account gets a refusal from the server. That keeps the form open
            // for the next row, where a success would lead on to the server request.
            publisher->scriptJson(login, Value::dict({{"code", "2004"}, {"message", "no"}}));
        }
        signIn(c.account, "");
        // The form's own refusals appear during the tap, so there is nothing to wait for.
        if (!c.alert.empty()) {
            EXPECT_EQ(driver->alerts(), std::vector<std::string>{c.alert});
            EXPECT_EQ(publisher->calls().size(), sent);
        } else {
            ++sent;
            ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
            ASSERT_EQ(publisher->calls().size(), sent);
            // The text goes out as typed: the leading space in " +88612345" is not trimmed.
            EXPECT_EQ(publisher->calls().back().field("username"), c.account);
            EXPECT_EQ(publisher->calls().back().field("password"), ""); // an empty password goes as it is
        }
        confirmAlert();
    }
}

TEST_F(MemberLoginViewTest, ReturnMovesToThePasswordAndThenSignsIn)
{
    show(BQMemberLoginView::initWithTitleAndAccount(cv::localized("memberlogin"), std::string("amy@mail.com")));
    EXPECT_EQ(accountField()->text(), "amy@mail.com");
    EXPECT_EQ(accountField()->returnKeyType(), plat::ui::ReturnKeyType::Next);
    EXPECT_EQ(passwordField()->returnKeyType(), plat::ui::ReturnKeyType::Done);
    // Return in the account field moves the focus and sends nothing; the same key in the password
    // field presses the sign-in button's part.
    ASSERT_TRUE(driver->tap(accountField()));
    ASSERT_TRUE(driver->pressReturn(accountField()));
    EXPECT_TRUE(passwordField()->isFirstResponder());
    EXPECT_TRUE(publisher->calls().empty());

    publisher->scriptJson(login, Value::dict({{"code", "2004"}, {"message", "wrong password"}}));
    ASSERT_TRUE(driver->type(passwordField(), "pw"));
    ASSERT_TRUE(driver->pressReturn(passwordField()));
    // The loading view is up before the reply can have been handled, and must be gone by the time
    // the message shows.
    EXPECT_TRUE(loadingShown());
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(publisher->calls().back().field("password"), "pw");
    // A refusal is shown; the form stays and nobody else hears of it.
    EXPECT_EQ(driver->alerts(), std::vector<std::string>{"wrong password\n(error:1032004)"});
    EXPECT_TRUE(form->isVisibleOnScreen());
    EXPECT_TRUE(results.empty());
}

TEST_F(MemberLoginViewTest, ALostConnectionOffersARetryThatReadsTheFieldsAgain)
{
    show(BQMemberLoginView::initWithTitleAndAccount(cv::localized("memberlogin"), std::nullopt));
    // Two hang-ups for one press, as the request goes out a second time before the loss is
    // reported.
    for (int i = 0; i < 2; ++i) {
        publisher->script(login, PublisherReply::hangUp());
    }
    signIn("123456", "pw");
    cv::BQContactView* prompt = nullptr;
    ASSERT_TRUE(waitFor([&] { return (prompt = driver->find<cv::BQContactView>()) != nullptr; }));
    // The code: the URL id's digits and the lost connection's, with its sign.
    EXPECT_EQ(prompt->titleLabel()->text(), "(error:-1031005)" + cv::localized("isNeedService"));
    EXPECT_TRUE(prompt->withoutLogin());

    publisher->scriptJson(login, Value::dict({{"code", "2004"}, {"message", "no"}}));
    // Changed while the prompt is up. The retry must send this account and not the one that was
    // lost.
    accountField()->setText("654321");
    prompt->retryButtonAction();
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    EXPECT_EQ(publisher->calls().back().field("username"), "654321");
    confirmAlert();

    // The second half loses the connection again but cancels. The count is taken first because
    // earlier requests stay in the list.
    const size_t before = publisher->calls().size();
    for (int i = 0; i < 2; ++i) {
        publisher->script(login, PublisherReply::hangUp());
    }
    signIn("123456", "pw");
    // Visibility is part of the condition, so a prompt that is no longer on screen does not end
    // the wait.
    ASSERT_TRUE(waitFor(
        [&] { return (prompt = driver->find<cv::BQContactView>()) != nullptr && prompt->isVisibleOnScreen(); }));
    const size_t afterFailure = publisher->calls().size();
    // The lost press accounts for two requests: the first and its automatic repeat.
    EXPECT_EQ(afterFailure, before + 2);
    prompt->cancelButtonAction();
    driver->advance(1);
    // Time passes and the main loop turns once more, giving a wrongly sent retry the chance to
    // show up in the count.
    plat::MainLoop::runOnce();
    EXPECT_EQ(publisher->calls().size(), afterFailure);
    EXPECT_TRUE(results.empty());
}

TEST_F(MemberLoginViewTest, AFormThatHasGoneHearsNothing)
{
    show(BQMemberLoginView::initWithTitleAndAccount(cv::localized("memberlogin"), std::nullopt));
    // The reply never comes, so the form goes away while its request is still open.
    publisher->script(login, PublisherReply::stall());
    signIn("123456", "pw");
    std::weak_ptr<cv::BQURLSession> request = form->loginHandle()->memberLoginSession();
    // Nothing is cancelled by hand. Removing and releasing the form must be enough to end the
    // request, which the weak pointer taken above then shows.
    form->removeFromSuperview();
    form.reset();
    driver->advance(1);
    EXPECT_TRUE(runUntilGone(request));
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(MemberLoginViewTest, DebugCodesSwitchDebugMessagesOnlyInDebugBuilds)
{
    show(BQMemberLoginView::initWithTitleAndAccount(cv::localized("memberlogin"), std::nullopt));
    // An account text, the message it shows and the state of the debug switch afterwards. The last
    // row switches on again with a different text from the first.
    struct Case {
        const char* account;
        const char* shown;
        bool on;
    };
    for (const Case& c : {Case{"TrellisOpenPanel", "Debug Mode On", true}, Case{"quintlex", "Debug Mode off", false},
                          Case{"pilaroh", "Debug Mode On", true}}) {
        SCOPED_TRACE(c.account);
        signIn(c.account, "any password");
        // The test holds in both kinds of build. Without debug codes the same texts are ordinary
        // accounts that break the account rules, and the switch stays off.
        if (BQMemberLoginView::debugCodesEnabled()) {
            EXPECT_EQ(driver->alerts(), std::vector<std::string>{c.shown});
            EXPECT_EQ(cv::BQDebugLog::isOn(), c.on);
        } else {
            EXPECT_EQ(driver->alerts(), std::vector<std::string>{cv::localized("illegalAccount")});
            EXPECT_FALSE(cv::BQDebugLog::isOn());
        }
        confirmAlert();
    }
    // Whatever the build, none of the three texts may be sent to the publisher.
    EXPECT_TRUE(publisher->calls().empty());
}

TEST_F(MemberLoginViewTest, DebugMessagesNeverShowThePasswordOrTheSession)
{
    // Debug messages are on and the capture starts before the form is made, so the log covers the
    // whole sign-in.
    BQRealManager::setShowDebugMessage(true);
    cvtest::LogCapture log;
    show(BQMemberLoginView::initWithTitleAndAccount(cv::localized("memberlogin"), std::nullopt));
    publisher->scriptJson(login, success({{"sessionid", "SESSION-77"}, {"token", "TOKEN-77"}, {"showname", "amy"}}));
    publisher->scriptJson(assign, server);
    signIn("123456", "Pa55-Word");
    ASSERT_TRUE(waitFor([&] { return !results.empty(); }));
    // An empty log would pass the search below without proving anything.
    ASSERT_FALSE(log.lines.empty());
    // The password is what the user typed; the other two come from the reply. So both directions
    // of the exchange are covered.
    for (const char* secret : {"Pa55-Word", "SESSION-77", "TOKEN-77"}) {
        EXPECT_EQ(log.all().find(secret), std::string::npos) << secret;
    }
}

TEST_F(MemberLoginViewTest, TheLinksOpenTheirWindowsOverTheForm)
{
    std::vector<std::string> opened;
    // Holds the block that the form passes to the guest recovery window, so the test can play that
    // window's answer itself.
    BQMemberLoginView::ResultBlock recovered;
    // The first maker, for the forgotten password, gets a title alone. The second also gets a
    // block, through which the recovered account returns to the form.
    BQMemberLoginView::setWindowMakers({[&](const std::string& title) {
                                            opened.push_back(title);
                                            return std::make_shared<plat::ui::View>();
                                        },
                                        [&](const std::string& title, BQMemberLoginView::ResultBlock block) {
                                            opened.push_back(title);
                                            recovered = std::move(block);
                                            return std::make_shared<plat::ui::View>();
                                        }});
    show(BQMemberLoginView::initWithTitleAndAccount(cv::localized("memberlogin"), std::nullopt));
    ASSERT_TRUE(driver->tap(form->forgetButton().get())) << driver->lastRefusal();
    EXPECT_EQ(form->subviews().back()->superview(), form.get());
    // Taken away before the next link is tapped, as the opened window lies over the form.
    form->subviews().back()->removeFromSuperview();
    ASSERT_TRUE(driver->tap(form->visitorFindButton().get())) << driver->lastRefusal();
    EXPECT_EQ(form->subviews().back()->superview(), form.get());
    form->subviews().back()->removeFromSuperview();
    EXPECT_EQ(opened,
              (std::vector<std::string>{cv::localized("forgetPassword"), cv::localized("retrieveGuestAccount")}));
    // Two accounts come back and the last of them goes into the field, not the first.
    const Value found = Value::dict(
        {{"data", Value::array({Value::dict({{"username", "first"}}), Value::dict({{"username", "last@x.com"}})})}});
    recovered(&found, nullptr);
    EXPECT_EQ(accountField()->text(), "last@x.com");
    // A recovery that failed on its way back brings no account.
    const plat::Error lost{"net", -1005, Value()};
    // A failure empties the field, even though it still held the account from the call before.
    recovered(nullptr, &lost);
    EXPECT_EQ(accountField()->text(), "");

    // The check box only toggles.
    EXPECT_TRUE(form->selectedButton()->isSelected());
    ASSERT_TRUE(driver->tap(form->selectedButton().get())) << driver->lastRefusal();
    EXPECT_FALSE(form->selectedButton()->isSelected());

    ASSERT_TRUE(driver->tap(form->provisionButton().get())) << driver->lastRefusal();
    auto* page = driver->find<cv::BQWebMessageView>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->superview(), form.get());
    EXPECT_EQ(page->webView()->requestURL(), *cv::BQMatchingURL::matchingURLOfType(802));
    // The title is looked for by its text and must belong to the page, since the form underneath
    // has texts of its own.
    plat::ui::View* title = driver->findByText(cv::localized("serviceterm"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isDescendantOf(page));
    ASSERT_TRUE(driver->tap(page->backButton().get())) << driver->lastRefusal();
    // The page is looked for again after a second of driver time, which leaves it time to go.
    driver->advance(1);
    EXPECT_EQ(driver->find<cv::BQWebMessageView>(), nullptr);
}

TEST_F(MemberLoginViewTest, TheGuestRecoveryFormHasNoTipAndStartsHigher)
{
    const double p = cv::BQPublicFunction::proportion();
    show(BQMemberLoginView::initWithTitleAndAccount(cv::localized("memberlogin"), std::nullopt));
    const plat::Rect bar = form->titleBarView()->frameInWindow();
    ASSERT_NE(form->tiplabel(), nullptr);
    const plat::Rect tip = form->tiplabel()->frameInWindow();
    // The tip starts 10 points under the bar, is 42 high and has 10 more below it, so the input
    // starts 10 + 42 + 10 = 62 points under the bar. In the form without a tip that distance is
    // 20.
    EXPECT_NEAR(tip.origin.y, bar.origin.y + bar.size.height + 10 * p, 1e-6);
    EXPECT_NEAR(tip.size.height, 42 * p, 1e-6);
    EXPECT_NEAR(form->inputView()->frameInWindow().origin.y, tip.origin.y + tip.size.height + 10 * p, 1e-6);
    // The first form leaves the screen before show() replaces the pointer to it.
    form->removeFromSuperview();

    // Made with a title and no account argument, the form has no tip label, so tiplabel() is null
    // and the input moves up.
    show(BQMemberLoginView::initWithTitle(cv::localized("retrieveGuestAccount")));
    EXPECT_EQ(form->tiplabel(), nullptr);
    const plat::Rect input = form->inputView()->frameInWindow();
    const plat::Rect top = form->titleBarView()->frameInWindow();
    EXPECT_NEAR(input.origin.y, top.origin.y + top.size.height + 20 * p, 1e-6);
    EXPECT_NEAR(input.size.height, 110 * p, 1e-6);
    const plat::Rect button = form->bottomButton()->frameInWindow();
    EXPECT_NEAR(button.size.height, 50 * p, 1e-6);
    EXPECT_EQ(form->bottomButton()->currentTitle(), cv::localized("login"));
}

TEST_F(MemberLoginViewTest, TheFacadesSignInWindowSignsInAndCloses)
{
    std::shared_ptr<BQMemberLoginView> opened;
    BQRealManager::WindowMakers makers;
    // The manager's block becomes the form's callback, so a result passes from the form to the
    // manager and from there to heard. The form is also kept in a local, which allows it to be
    // examined after the manager has dropped it.
    makers.login = [&](bool, BQRealManager::ResultBlock block) {
        opened = BQMemberLoginView::initWithTitleAndAccount(cv::localized("memberlogin"), std::nullopt);
        opened->setMemberLoginCallback(std::move(block));
        return BQRealManager::Window{opened, nullptr};
    };
    // Must come before loginWithSuperView, which asks the maker for its window.
    BQRealManager::shareInstance().setWindowMakers(makers);
    // Nobody has signed in on this device yet.
    cv::BQUserInfoCenter::cleanCurrentUserInfo();
    cv::BQUserInfoCenter::deleteUser(std::string(kShowName));
    std::vector<Result> heard;
    BQRealManager::shareInstance().loginWithSuperView(nullptr, into(heard));
    ASSERT_NE(opened, nullptr);
    driver->layout();
    EXPECT_TRUE(opened->isVisibleOnScreen());

    publisher->scriptJson(login, member);
    publisher->scriptJson(assign, server);
    // The signIn helper works on the fixture's own form, which is not set here, so the fields are
    // filled through the opened one.
    ASSERT_TRUE(driver->type(opened->inputView()->accountView()->inputField().get(), "0912345678"));
    ASSERT_TRUE(driver->type(opened->inputView()->passwordView()->inputField().get(), "pw"));
    ASSERT_TRUE(driver->tap(opened->bottomButton().get())) << driver->lastRefusal();
    ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
    // The account is checked first and the server asked for second.
    EXPECT_EQ(paths(), (std::vector<std::string>{login, assign}));
    ASSERT_EQ(heard.size(), 1u);
    ASSERT_TRUE(heard[0].info);
    EXPECT_EQ(*heard[0].info->findString("showname"), "amy");
    // By the time the result is heard, the manager has let go of the window and the form is off
    // the screen.
    EXPECT_EQ(BQRealManager::shareInstance().loginView(), nullptr);
    EXPECT_EQ(opened->superview(), nullptr);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(activities, std::vector<std::string>{"4"});
}

} // namespace
