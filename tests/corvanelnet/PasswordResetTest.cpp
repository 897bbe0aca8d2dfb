// The forgotten-password window and the new-password window against the
// publisher on loopback: the resend countdowns, the checks made before
// anything is sent, a reset by phone from the code to the way back, the
// tabs of the new-password window, the failures, and the area list over
// "Next".
#include <memory>
#include <string>
#include <vector>

#include "Categories/BQViewLayoutConstraint.h"
#include "Login/BQMemberForgetView.h"
#include "Login/BQNewPasswordView.h"
#include "RecoveryFixture.h"
#include "Views/BQContactView.h"

using cv::BQMemberForgetView;
using cv::BQNewPasswordView;
using cv::Value;
using cvtest::PublisherReply;

namespace {

// Builds the forgotten-password window in the driver's root view for each test. The tests tap its
// buttons, wait on the loop until an alert or the next window appears, then compare what the
// publisher received with what the window shows. Results passed to the window's callback collect
// in heard, so an empty heard means the flow has not ended.
class PasswordResetTest : public cvtest::RecoveryTest {
protected:
    void SetUp() override
    {
        RecoveryTest::SetUp();
        // The virtual clock is chosen before the window exists, so its countdown timers belong to
        // this clock and move when a test calls driver->advance, not with real seconds.
        plat::MainLoop::reset(plat::MainLoop::Clock::Virtual);
        forget = BQMemberForgetView::initWithTitle(text("forgetPassword"));
        forget->setForgetCallback(into(heard));
        cv::BQViewLayoutConstraint::addToSuperViewWithContentSize(*forget, &driver->rootView());
        driver->layout();
        noteAreaRequests();
    }

    void TearDown() override
    {
        // The window is released before the base tear-down, because it was added to a view of the
        // driver that the base fixture provides.
        forget.reset();
        RecoveryTest::TearDown();
    }

    cv::BQPhoneAreaInputView& phoneInput() { return *forget->phoneAccountView()->phoneAccount(); }
    std::shared_ptr<plat::ui::TextField> phoneCode() { return forget->phoneAccountView()->codeField()->inputField(); }
    std::shared_ptr<plat::ui::TextField> email() { return forget->emailAccountView()->emailAccount()->inputField(); }
    std::shared_ptr<plat::ui::TextField> emailCode() { return forget->emailAccountView()->codeField()->inputField(); }

    // Asks for a code on the tab shown and waits for the answer.
    void askForCode()
    {
        // A failed local check also raises an alert, so the alert alone does not prove that a
        // request went out. Comparing the number of calls with this count does.
        const size_t before = publisher->calls().size();
        const auto& panel = forget->selectedPhone() ? forget->phoneAccountView() : forget->emailAccountView();
        tap(panel->codeButton().get());
        // A fatal assertion in a helper leaves the helper and not the test, so the calling test
        // runs on and its own alert check has to fail as well.
        ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
        EXPECT_GT(publisher->calls().size(), before);
    }

    // The window the checked code opens.
    BQNewPasswordView* openNewPassword(const std::string& phone, const std::string& code)
    {
        // The area is set by hand because the form refuses "Next" while it has no area code, as
        // the "areas not loaded" case below shows. Without it no check request would be sent and
        // no window would open.
        phoneInput().setAreaCode(std::string("+886"));
        fill(phoneInput().phoneField(), phone);
        fill(phoneCode(), code);
        publisher->scriptJson(kCheckSms, success({}));
        tap(forget->bottomButton().get());
        // Callers compare the answer with null before they use it, since a refused or lost check
        // opens no window.
        return waitForView<BQNewPasswordView>();
    }

    static std::string title(const cv::BQFindAccountView& panel)
    {
        // The title is dereferenced unchecked, so the code button must have one for its normal
        // state. During a countdown that same title carries the seconds, as in "(89)".
        return *panel.codeButton()->title(plat::ui::ControlState::Normal);
    }

    std::shared_ptr<BQMemberForgetView> forget;
    std::vector<Result> heard;
};

TEST_F(PasswordResetTest, ASentCodeCountsNinetySecondsDownOnItsOwnTab)
{
    const std::string ask = text("GetVerificationCode");
    publisher->scriptJson(kPhoneCode, success({}));
    fill(phoneInput().phoneField(), "912345678");
    askForCode();
    EXPECT_EQ(takeAlert(), text("checkPhoneVerifyCode"));
    const auto& phone = *forget->phoneAccountView();
    const auto& mail = *forget->emailAccountView();
    // The button is locked as soon as the code is acknowledged, before the first tick changes its
    // title.
    EXPECT_FALSE(phone.codeButton()->isUserInteractionEnabled());

    struct Step {
        double advance;
        std::string phoneTitle, emailTitle;
        bool phoneTakesTouches;
    };
    // Each advance counts from the row before. The phone code starts at 0 s and the e-mail code at
    // 30 s, so the fifth row stands at 90 s: the phone title shows 90 - 90 = 0 and the e-mail
    // title 90 - 60 = 30. The phone button gets its plain title and its touches back one tick
    // later, at 91 s.
    const std::vector<Step> steps = {
        {1, ask + "(89)", ask, false},
        {29, ask + "(60)", ask, false},
        // The e-mail tab's code is asked for at 30 s.
        {0, ask + "(60)", ask, false},
        {1, ask + "(59)", ask + "(89)", false},
        {59, ask + "(0)", ask + "(30)", false},
        {1, ask, ask + "(29)", true},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const Step& step = steps[i];
        // A zero advance doubles as the mark for the row that switches tabs and asks for the
        // e-mail code. The clock does not move there, so the e-mail title still has no number.
        if (step.advance == 0) {
            tap(forget->accountType()->rightButton().get());
            fill(email(), "amy@mail.com");
            publisher->scriptJson(kEmailCode, success({}));
            askForCode();
            EXPECT_EQ(takeAlert(), text("checkEmailVerifyCode"));
        }
        driver->advance(step.advance);
        EXPECT_EQ(title(phone), step.phoneTitle);
        EXPECT_EQ(title(mail), step.emailTitle);
        EXPECT_EQ(phone.codeButton()->isUserInteractionEnabled(), step.phoneTakesTouches);
    }
    // Each tab has a timer of its own: the phone's has run out while the e-mail's still has 29
    // seconds to go.
    EXPECT_FALSE(forget->phoneTimer().isRunning());
    EXPECT_TRUE(forget->emailTimer().isRunning());
    EXPECT_EQ(publisher->calls(kPhoneCode)[0].field("mobile"), "912345678");
    EXPECT_EQ(publisher->calls(kEmailCode)[0].field("email"), "amy@mail.com");
}

TEST_F(PasswordResetTest, TheTabShownWhenTheCodeArrivesStartsItsCountdown)
{
    publisher->scriptJson(kPhoneCode, success({}));
    fill(phoneInput().phoneField(), "912345678");
    // The loop does not run between this tap and the change of tab, so the reply is handled with
    // the e-mail tab already selected. The handler goes by the tab selected at that moment and not
    // by the one that asked.
    tap(forget->phoneAccountView()->codeButton().get());
    // Areas not loaded yet: the code is asked for without one.
    forget->selectedEmailBind();
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    EXPECT_EQ(takeAlert(), text("checkEmailVerifyCode"));
    EXPECT_TRUE(forget->emailTimer().isRunning());
    EXPECT_FALSE(forget->phoneTimer().isRunning());
    ASSERT_EQ(publisher->calls(kPhoneCode).size(), 1u);
    // A missing area does not hold back the code request; it goes out as an empty field. "Next" is
    // stricter and refuses the phone form without an area.
    EXPECT_EQ(publisher->calls(kPhoneCode)[0].field("areacode"), "");
}

TEST_F(PasswordResetTest, TheFormAnswersItsOwnChecksAndSendsNothing)
{
    struct Case {
        std::string name;
        bool phoneTab;
        cv::Text area;
        std::string account, code;
        bool askCode; // the code button, else "Next"
        std::string alert;
    };
    // A row fails one check of the button it taps. The code button looks at the account alone, so
    // its rows leave the code empty and still expect the account's alert. The last column is a
    // text key, not the text shown.
    const std::vector<Case> cases = {
        {"areas not loaded", true, std::nullopt, "912345678", "1234", false, "enterRightPhoneNumber"},
        {"no number", true, std::string("+886"), "", "1234", false, "enterRightPhoneNumber"},
        {"no code", true, std::string("+886"), "912345678", "", false, "enterVerifyCode"},
        {"not a number", true, std::string("+886"), "91a", "", true, "enterRightPhoneNumber"},
        {"no number to send to", true, std::string("+886"), "", "", true, "enterRightPhoneNumber"},
        {"bad address", false, std::nullopt, "amy@mail", "1234", false, "enterRightEmail"},
        {"no e-mail code", false, std::nullopt, "amy@mail.com", "", false, "enterVerifyCode"},
        {"no address to send to", false, std::nullopt, "amy@", "", true, "enterRightEmail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.phoneTab) {
            forget->selectedPhoneBind();
            // The area is set for every phone row, also to nullopt, so that the area of an earlier
            // row cannot carry over.
            phoneInput().setAreaCode(c.area);
            fill(phoneInput().phoneField(), c.account);
            fill(phoneCode(), c.code);
        } else {
            forget->selectedEmailBind();
            fill(email(), c.account);
            fill(emailCode(), c.code);
        }
        const auto& panel = c.phoneTab ? forget->phoneAccountView() : forget->emailAccountView();
        tap(c.askCode ? panel->codeButton().get() : forget->bottomButton().get());
        // There is no wait here: the checks run inside the tap, and the alert must be there when
        // it returns. Taking it also keeps it from being read as the next row's alert.
        EXPECT_EQ(takeAlert(), text(c.alert));
        EXPECT_FALSE(loadingShown());
    }
    // One turn of the loop gives a request that was merely queued the chance to show up before the
    // list of paths is checked.
    plat::MainLoop::runOnce();
    EXPECT_TRUE(recoveryPaths().empty());
}

TEST_F(PasswordResetTest, AResetByPhoneSendsTheNumberWithoutItsAreaAndGoesBackWithTheReply)
{
    BQNewPasswordView* window = openNewPassword("912345678", "4321");
    ASSERT_NE(window, nullptr);
    // The new window is a child of the form, so removing the form at the end takes both away.
    EXPECT_EQ(window->superview(), forget.get());
    EXPECT_EQ(window->passwordType(), BQNewPasswordView::kTypeForgetPassword);
    EXPECT_FALSE(window->accountType()->isHidden());
    EXPECT_TRUE(window->accountType()->leftButton()->isSelected());
    EXPECT_EQ(window->phoneNumber(), "912345678");
    EXPECT_EQ(window->verifyCode(), "4321");
    const auto check = publisher->calls(kCheckSms);
    ASSERT_EQ(check.size(), 1u);
    EXPECT_EQ(check[0].field("mobile"), "912345678");
    EXPECT_EQ(check[0].field("areacode"), "+886");
    EXPECT_EQ(check[0].field("smscode"), "4321");

    // One character twice is the server's to judge.
    const Value reply = success({{"data", Value::array({})}});
    publisher->scriptJson(kNewPassword, reply);
    fill(window->updatePasswordView()->inputField(), "x");
    fill(window->againPasswordView()->inputField(), "x");
    tap(window->bottomButton().get());
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->titleLabel()->text(), text("passwordFindSuccess"));
    EXPECT_FALSE(loadingShown());
    const auto sent = publisher->calls(kNewPassword);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("username"), "912345678");
    EXPECT_EQ(sent[0].field("password"), "x");
    // The code typed into the first form travels with the new window and is sent a second time,
    // now together with the password.
    EXPECT_EQ(sent[0].field("validCode"), "4321");
    EXPECT_EQ(activities, std::vector<std::string>{"6"});
    EXPECT_TRUE(heard.empty());

    // The callback waits for this tap: the success alert alone leaves heard empty. Confirming
    // hands over the server's reply and removes the form along with its child window.
    tap(alert()->confirmlbutton().get());
    ASSERT_EQ(heard.size(), 1u);
    ASSERT_TRUE(heard[0].info);
    EXPECT_EQ(*heard[0].info->findString("code"), "1000");
    EXPECT_EQ(forget->superview(), nullptr);
    EXPECT_EQ(driver->find<BQNewPasswordView>(), nullptr);
    EXPECT_EQ(recoveryPaths(), (std::vector<std::string>{kCheckSms, kNewPassword}));
}

TEST_F(PasswordResetTest, TheNewPasswordsAreCheckedBeforeTheyAreSent)
{
    BQNewPasswordView* window = openNewPassword("912345678", "4321");
    ASSERT_NE(window, nullptr);
    // The check for an empty field comes before the comparison: "abc" with an empty second field
    // differs too, yet it gets passwordIsNull. Two filled but different values get
    // passwordNotSame.
    const struct {
        std::string first, second, alert;
    } cases[] = {
        {"", "", "passwordIsNull"},
        {"abc", "", "passwordIsNull"},
        {"", "abc", "passwordIsNull"},
        {"abc", "abd", "passwordNotSame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first + "/" + c.second);
        fill(window->updatePasswordView()->inputField(), c.first);
        fill(window->againPasswordView()->inputField(), c.second);
        tap(window->bottomButton().get());
        EXPECT_EQ(takeAlert(), text(c.alert));
        // The typed values stay.
        EXPECT_EQ(window->updatePasswordView()->inputField()->text(), c.first);
    }
    plat::MainLoop::runOnce();
    EXPECT_TRUE(publisher->calls(kNewPassword).empty());
}

TEST_F(PasswordResetTest, EitherTabOfTheNewPasswordWindowReturnsToTheFormOnThatTab)
{
    const Value ok = success({});
    for (const bool phoneTab : {true, false}) {
        SCOPED_TRACE(phoneTab ? "phone" : "e-mail");
        // Both rounds start on the phone tab, so the first shows a return without a change of tab
        // and the second a real switch to e-mail.
        forget->selectedPhoneBind();
        // A success with no error is handed straight to the result handler, which opens the window
        // without a request to the publisher.
        forget->handleCheckVerifyCodeResult(&ok, nullptr);
        driver->layout();
        auto* window = driver->find<BQNewPasswordView>();
        ASSERT_NE(window, nullptr);
        // The phone tab is the one already selected.
        tap(phoneTab ? window->accountType()->leftButton().get() : window->accountType()->rightButton().get());
        EXPECT_EQ(driver->find<BQNewPasswordView>(), nullptr);
        EXPECT_EQ(forget->selectedPhone(), phoneTab);
        EXPECT_EQ(forget->accountType()->leftButton()->isSelected(), phoneTab);
        EXPECT_EQ(forget->accountType()->rightButton()->isSelected(), !phoneTab);
        // The tab is also a position: the constant is 0 for the phone panel and minus one
        // background width for the e-mail panel, so a width of 300 would give -300.
        EXPECT_DOUBLE_EQ(forget->centerX()->constant(), phoneTab ? 0 : -forget->backGroundWidth());
        EXPECT_NE(forget->superview(), nullptr);
    }
    EXPECT_TRUE(heard.empty());
}

TEST_F(PasswordResetTest, RefusalsAndLostConnectionsAreShownAndCanBeTriedAgain)
{
    struct Case {
        std::string name;
        const char* path;
        PublisherReply reply;
        bool askCode;
        std::string alert; // empty: the contact prompt
        bool withoutLogin;
    };
    const std::vector<Case> cases = {
        {"code refused", kPhoneCode, PublisherReply::json(Value::dict({{"code", "1003"}, {"message", "too many"}})),
         true, "too many", false},
        {"code lost", kPhoneCode, PublisherReply::hangUp(), true, "", false},
        {"check refused", kCheckSms, PublisherReply::json(Value::dict({{"code", "1005"}, {"message", "wrong code"}})),
         false, "wrong code", false},
        {"check lost", kCheckSms, PublisherReply::hangUp(), false, "", true},
    };
    // The fields are filled once for all four cases. A failure that cleared them would make the
    // next case stop at a local check instead of reaching the publisher.
    phoneInput().setAreaCode(std::string("+886"));
    fill(phoneInput().phoneField(), "912345678");
    fill(phoneCode(), "4321");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A lost call is sent twice.
        for (int i = 0; i < (c.alert.empty() ? 2 : 1); ++i) {
            publisher->script(c.path, c.reply);
        }
        const size_t before = publisher->calls(c.path).size();
        tap(c.askCode ? forget->phoneAccountView()->codeButton().get() : forget->bottomButton().get());
        if (c.alert.empty()) {
            cv::BQContactView* prompt = waitForView<cv::BQContactView>();
            ASSERT_NE(prompt, nullptr);
            EXPECT_EQ(prompt->withoutLogin(), c.withoutLogin);
            // The answer to the retry is scripted after the prompt has appeared, when both
            // automatic attempts have used up their hang-ups.
            publisher->script(c.path, PublisherReply::json(Value::dict({{"code", "1009"}, {"message", "again"}})));
            tap(prompt->retryButton().get());
            ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
            // rfind with position 0 tests for a prefix, so the alert may carry more text after the
            // server's message.
            EXPECT_EQ(takeAlert().rfind("again", 0), 0u);
            // Two lost attempts and one manual retry make three calls. A refusal is an answer, so
            // the other branch expects a single call.
            EXPECT_EQ(publisher->calls(c.path).size(), before + 3);
        } else {
            ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
            EXPECT_EQ(takeAlert().rfind(c.alert, 0), 0u);
            EXPECT_EQ(publisher->calls(c.path).size(), before + 1);
        }
        // A refused or lost request must not start the countdown, which would lock the code button
        // that the next case may tap.
        EXPECT_FALSE(forget->phoneTimer().isRunning());
        EXPECT_EQ(driver->find<BQNewPasswordView>(), nullptr);
        EXPECT_FALSE(loadingShown());
        driver->advance(1);
    }
}

TEST_F(PasswordResetTest, TheOpenAreaListLiesOverNextButNotOverAWindowInFront)
{
    // A view's place among the form's children decides what covers what: a later child lies over
    // an earlier one. A view that is not a direct child gives -1.
    auto order = [&](const plat::ui::View* view) {
        const auto& all = forget->subviews();
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i].get() == view) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    const auto* panel = forget->phoneAccountView().get();
    const auto* next = forget->bottomButton().get();
    EXPECT_GT(order(next), order(panel));
    phoneInput().showAreaList();
    EXPECT_GT(order(panel), order(next));
    phoneInput().hideAreaList();
    EXPECT_GT(order(next), order(panel));

    const Value ok = success({});
    forget->handleCheckVerifyCodeResult(&ok, nullptr);
    auto* window = driver->find<BQNewPasswordView>();
    ASSERT_NE(window, nullptr);
    phoneInput().showAreaList();
    EXPECT_GT(order(panel), order(next));
    // Opening the list lifts the phone panel over "Next" but not to the very end, since the
    // new-password window must stay the last child.
    EXPECT_EQ(forget->subviews().back().get(), window);
}

} // namespace
