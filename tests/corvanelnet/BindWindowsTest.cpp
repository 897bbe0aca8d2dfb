// The member centre's bind-phone and bind-e-mail windows against the
// publisher on loopback: what is refused before sending, the SMS code's
// countdown, binding at once or handing over to the new password, and the
// e-mail bind with and without a password.
#include <memory>
#include <string>
#include <vector>

#include "Categories/BQViewLayoutConstraint.h"
#include "Core/CVFormat.h"
#include "Foundation/BQPublicFunction.h"
#include "Login/BQNewPasswordView.h"
#include "MemberCenter/BQBindEmailView.h"
#include "MemberCenter/BQBindPhoneView.h"
#include "MemberCenterFixture.h"
#include "Views/BQContactView.h"
#include "Views/BQCustomAlertView.h"

using cv::BQBindEmailView;
using cv::BQBindPhoneView;
using cv::Value;
using cvtest::PublisherReply;

namespace {

// Opens bind windows over a member centre and keeps track of the area requests their phone inputs
// start, so that these can be settled before the base fixture is torn down.
class BindWindowsTest : public cvtest::MemberCenterTest {
protected:
    void TearDown() override
    {
        // Inputs have to be asked for their requests while they are still in the view tree; once
        // the function views are removed the search would not find them. A request already noted
        // in openWindow() may be listed twice.
        for (auto* input : driver->findAll<cv::BQPhoneAreaInputView>()) {
            areaRequests.push_back(input->areaRequest());
        }
        cv::BQRealManager::shareInstance().removeAllFunctionView();
        settle(areaRequests);
        // The base goes last, after the windows are gone and their requests have been handed to
        // settle().
        MemberCenterTest::TearDown();
    }

    // A bind window from the centre's maker, built and placed over it.
    template <typename Window>
    Window* openWindow(cv::BQMemberCenterView& center, bool otherBound, bool phone)
    {
        // The window comes from the same makers the centre uses. The flag says whether the other
        // kind of account is bound: the e-mail for a phone window, the phone for an e-mail window.
        const auto& makers = cv::BQMemberCenterMakers::shared();
        cv::BQMemberCenterMakers::Window made = phone ? makers.bindPhone(otherBound) : makers.bindEmail(otherBound);
        // The subviews are built before the window is placed, and the layout run afterwards gives
        // the controls the frames that taps and frame checks need.
        made.initSubViews();
        cv::BQViewLayoutConstraint::addToSuperViewWithContentSize(*made.view, &center);
        driver->layout();
        // Noted here as well as in TearDown, because a window closed during a test is no longer
        // found at the end.
        for (auto* input : driver->findAll<cv::BQPhoneAreaInputView>()) {
            areaRequests.push_back(input->areaRequest());
        }
        // Null when the maker returns another type, so tests assert the result before using it.
        // The pointer does not own the window.
        return dynamic_cast<Window*>(made.view.get());
    }

    // The centre is kept in the fixture so that a test can look at its bind view after the window
    // has closed.
    BQBindPhoneView* openPhone(bool emailBound)
    {
        center = &openCenter("3", Value::array({}));
        return openWindow<BQBindPhoneView>(*center, emailBound, true);
    }

    // Sets the texts directly, without focus or key presses, and replaces what was there. The area
    // code stays apart from the number, as the two are sent in separate fields.
    static void enterPhone(BQBindPhoneView& window, const std::string& number, const std::string& code)
    {
        window.phoneView()->phoneAccount()->setAreaCode(std::string("+886"));
        window.phoneView()->phoneAccount()->phoneField()->setText(number);
        window.phoneView()->codeField()->inputField()->setText(code);
    }

    // The text is read first, since the alert is gone once confirmed. Confirming also lets one
    // second pass, which matters to tests that count seconds.
    std::string dismissAlert()
    {
        const std::string shown = alertText();
        confirmAlert();
        return shown;
    }

    // Not owned, and null until a test opens a centre.
    cv::BQMemberCenterView* center = nullptr;
    // Weak, so that keeping the list does not keep a session alive after its input has dropped it.
    std::vector<std::weak_ptr<cv::BQURLSession>> areaRequests;
};

TEST_F(BindWindowsTest, ThePhoneWindowLaysItsControlsTenUnitsApart)
{
    BQBindPhoneView* window = openPhone(true);
    ASSERT_NE(window, nullptr);
    const plat::Rect bounds = window->frameInWindow();
    // Each control's frame in the window's own space.
    const auto inWindow = [&](const plat::ui::View& view) {
        // Taking off the window's origin makes the expected numbers independent of where the
        // window stands on the screen.
        plat::Rect frame = view.frameInWindow();
        frame.origin.x -= bounds.origin.x;
        frame.origin.y -= bounds.origin.y;
        return frame;
    };
    const auto bottom = [](const plat::Rect& r) { return r.origin.y + r.size.height; };
    const double unit = cv::BQPublicFunction::proportion();
    const double width = bounds.size.width;
    const plat::Rect title = inWindow(*window->titleBarView());
    const plat::Rect number = inWindow(*window->phoneView()->phoneAccount());
    const plat::Rect code = inWindow(*window->phoneView()->codeField());
    const plat::Rect codeButton = inWindow(*window->phoneView()->codeButton());
    const plat::Rect confirm = inWindow(*window->bottomButton());
    // Across, the code row adds up to the window's width: a margin of 10 units, 200 for the field,
    // a gap of 10, then the button from 220. Its width of width - 230 units ends it 10 units
    // before the right edge.
    const struct {
        const char* what;
        plat::Rect frame;
        plat::Rect expected;
    } cases[] = {
        // As high as its background picture, which the panel's own test pins.
        {"number field", number, {{10 * unit, bottom(title) + 10 * unit}, {width - 20 * unit, number.size.height}}},
        {"code field", code, {{10 * unit, bottom(number) + 10}, {200 * unit, 50 * unit}}},
        {"code button", codeButton, {{220 * unit, code.origin.y}, {width - 230 * unit, 50 * unit}}},
        {"bottom button", confirm, {{10 * unit, bottom(code) + 10 * unit}, {width - 20 * unit, 60 * unit}}},
    };
    // Checking the four numbers one by one lets a failure name the side that moved, with the
    // control's name from the trace.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(c.frame.origin.x, c.expected.origin.x, 1e-6);
        EXPECT_NEAR(c.frame.origin.y, c.expected.origin.y, 1e-6);
        EXPECT_NEAR(c.frame.size.width, c.expected.size.width, 1e-6);
        EXPECT_NEAR(c.frame.size.height, c.expected.size.height, 1e-6);
    }
}

TEST_F(BindWindowsTest, ANumberThatIsNotAnIntegerIsRefusedByBothButtons)
{
    BQBindPhoneView* window = openPhone(true);
    ASSERT_NE(window, nullptr);
    // An empty text, a letter among digits, and a prefix with a space and a letter. The code is
    // filled in, so the number alone can be the reason for refusal.
    for (const char* number : {"", "91a2345", "+886 12x"}) {
        SCOPED_TRACE(number);
        enterPhone(*window, number, "5566");
        const std::vector<plat::ui::View*> buttons = {window->phoneView()->codeButton().get(),
                                                      window->bottomButton().get()};
        for (plat::ui::View* button : buttons) {
            ASSERT_TRUE(driver->tap(button)) << driver->lastRefusal();
            EXPECT_EQ(dismissAlert(), text("phoneNumberFormatWrong"));
        }
    }
    // With a good number the bottom button goes on to ask for the missing code. The code button
    // does not need one, as the countdown test shows by sending with an empty code.
    enterPhone(*window, "912345678", "");
    ASSERT_TRUE(driver->tap(window->bottomButton().get())) << driver->lastRefusal();
    EXPECT_EQ(dismissAlert(), text("enterVerificationCode"));
    // Gives a request sent by mistake a second to show up before the lists are expected to be
    // empty.
    driver->advance(1);
    EXPECT_TRUE(publisher->calls(kSmsCode).empty());
    EXPECT_TRUE(publisher->calls(kCheckSms).empty());
}

TEST_F(BindWindowsTest, ASentCodeHoldsTheButtonFor91SecondsCountingDown)
{
    BQBindPhoneView* window = openPhone(true);
    ASSERT_NE(window, nullptr);
    auto& button = *window->phoneView()->codeButton();
    const std::string plain = text("GetVerificationCode");

    // A refusal starts nothing.
    publisher->script(kSmsCode, reply("2010"));
    enterPhone(*window, "912345678", "");
    ASSERT_TRUE(driver->tap(&button)) << driver->lastRefusal();
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    // rfind with position 0 is a test for a prefix, so whatever follows "said 2010" does not
    // matter.
    EXPECT_EQ(dismissAlert().rfind("said 2010", 0), 0u);
    EXPECT_TRUE(button.isUserInteractionEnabled());
    EXPECT_EQ(button.currentTitle(), plain);

    // Number and area code are still in their fields from the refused try, so tapping again is
    // enough.
    publisher->script(kSmsCode, reply("1000"));
    ASSERT_TRUE(driver->tap(&button)) << driver->lastRefusal();
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    EXPECT_EQ(dismissAlert(), text("checkPhoneVerifyCode"));
    // The refused request is on the list too, hence the last entry and not the first.
    EXPECT_EQ(publisher->calls(kSmsCode).back().field("mobile"), "912345678");
    EXPECT_EQ(publisher->calls(kSmsCode).back().field("areacode"), "+886");
    EXPECT_FALSE(button.isUserInteractionEnabled());
    // One second went by dismissing the alert.
    EXPECT_EQ(button.currentTitle(), plain + "(89)");
    // The title reads 89 after one second and 0 after 90. The button is still held at 0 and comes
    // back one second later, which makes 1 + 89 + 1 = 91.
    driver->advance(89);
    EXPECT_EQ(button.currentTitle(), plain + "(0)");
    EXPECT_FALSE(button.isUserInteractionEnabled());
    driver->advance(1);
    EXPECT_EQ(button.currentTitle(), plain);
    EXPECT_TRUE(button.isUserInteractionEnabled());
}

TEST_F(BindWindowsTest, ClosingDuringTheCountdownStopsIt)
{
    BQBindPhoneView* window = openPhone(true);
    ASSERT_NE(window, nullptr);
    publisher->script(kSmsCode, reply("1000"));
    enterPhone(*window, "912345678", "");
    ASSERT_TRUE(driver->tap(window->phoneView()->codeButton().get())) << driver->lastRefusal();
    // Waiting for the countdown to run makes the last check meaningful: a countdown that had never
    // started would be stopped as well. Confirming the alert uses one of its 91 seconds, so it
    // cannot have run out by itself.
    ASSERT_TRUE(waitFor([&] { return window->countdown()->isRunning(); }));
    confirmAlert();
    ASSERT_TRUE(driver->tap(window->backButton().get())) << driver->lastRefusal();
    EXPECT_FALSE(window->countdown()->isRunning());
}

TEST_F(BindWindowsTest, WithAnEmailBoundTheCheckedCodeBindsWithoutAPassword)
{
    BQBindPhoneView* window = openPhone(true);
    ASSERT_NE(window, nullptr);
    // The button's title tells the two ways apart: "Confirm" when the checked code binds at once,
    // "Next" when a new password has to follow.
    EXPECT_EQ(window->bottomButton()->currentTitle(), text("Confirm"));
    const Value binds = Value::array({bind(3), bind(4, "886912345678")});
    // Both replies are lined up before Return is pressed, because a good check is followed by the
    // bind request without another tap.
    publisher->script(kCheckSms, reply("1000"));
    publisher->script(kPhoneBind, reply("1000", Value::dict({{"data", binds}})));
    enterPhone(*window, "912345678", "5566");
    // Return in the code field is the bottom button.
    ASSERT_TRUE(driver->type(window->phoneView()->codeField()->inputField().get(), "7")) << driver->lastRefusal();
    ASSERT_TRUE(driver->pressReturn(window->phoneView()->codeField()->inputField().get()));
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    ASSERT_EQ(publisher->calls(kCheckSms).size(), 1u);
    EXPECT_EQ(publisher->calls(kCheckSms)[0].field("smscode"), "55667");
    const auto sent = publisher->calls(kPhoneBind);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("mobile"), "912345678");
    // field() gives "<absent>" for a parameter the request does not carry, which is different from
    // one sent empty.
    EXPECT_EQ(sent[0].field("password"), "<absent>");
    EXPECT_EQ(alertText(), text("bindSuccess"));
    // The window stays until the player confirms; then the centre shows the phone.
    EXPECT_NE(driver->find<BQBindPhoneView>(), nullptr);
    // The publisher has already answered with the new binds here, yet the centre takes them over
    // only on confirmation.
    EXPECT_FALSE(center->bindView()->isBindPhone());
    confirmAlert();
    EXPECT_EQ(driver->find<BQBindPhoneView>(), nullptr);
    EXPECT_TRUE(center->bindView()->isBindPhone());
}

TEST_F(BindWindowsTest, WithoutAnEmailTheCheckedCodeGoesOnToTheNewPassword)
{
    BQBindPhoneView* window = openPhone(false);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->bottomButton()->currentTitle(), text("Next"));
    publisher->script(kCheckSms, reply("1000"));
    enterPhone(*window, "912345678", "5566");
    ASSERT_TRUE(driver->tap(window->bottomButton().get())) << driver->lastRefusal();
    ASSERT_TRUE(waitFor([&] { return driver->find<cv::BQNewPasswordView>() != nullptr; }));
    auto* next = driver->find<cv::BQNewPasswordView>();
    // The password view is placed inside the bind window, which therefore stays open beneath it,
    // and it receives the number and code just checked for use in the later bind.
    EXPECT_EQ(next->superview(), window);
    EXPECT_EQ(next->passwordType(), cv::BQNewPasswordView::kTypeMemberCenterBind);
    EXPECT_EQ(next->phoneNumber(), "912345678");
    EXPECT_EQ(next->verifyCode(), "5566");
    // Time for a bind sent too early to reach the publisher; none may go out before the password
    // is chosen.
    driver->advance(1);
    EXPECT_TRUE(publisher->calls(kPhoneBind).empty());
}

TEST_F(BindWindowsTest, ALostCodeCheckIsOfferedAgain)
{
    BQBindPhoneView* window = openPhone(true);
    ASSERT_NE(window, nullptr);
    // Two dropped connections are lined up, so that a second automatic attempt would fail too and
    // the contact view is reached.
    publisher->script(kCheckSms, PublisherReply::hangUp());
    publisher->script(kCheckSms, PublisherReply::hangUp());
    enterPhone(*window, "912345678", "5566");
    ASSERT_TRUE(driver->tap(window->bottomButton().get())) << driver->lastRefusal();
    ASSERT_TRUE(waitFor([&] { return driver->find<cv::BQContactView>() != nullptr; }));
    // The number of tries made so far is measured, not assumed, and read before the tap. The retry
    // button must then add exactly one.
    const size_t sent = publisher->calls(kCheckSms).size();
    // The repeated check is answered with a refusal, so no bind may follow from it.
    publisher->script(kCheckSms, reply("2011"));
    ASSERT_TRUE(driver->tap(driver->find<cv::BQContactView>()->retryButton().get())) << driver->lastRefusal();
    ASSERT_TRUE(waitFor([&] { return publisher->calls(kCheckSms).size() == sent + 1; }));
    EXPECT_TRUE(publisher->calls(kPhoneBind).empty());
}

TEST_F(BindWindowsTest, WithAPhoneBoundTheEmailGoesAloneWithoutAQuestion)
{
    center = &openCenter("3");
    BQBindEmailView* window = openWindow<BQBindEmailView>(*center, true, false);
    ASSERT_NE(window, nullptr);
    // With a phone bound the window has no password fields at all, so its accessors return null
    // and must not be followed.
    EXPECT_TRUE(window->isUsualBind());
    EXPECT_EQ(window->passwordView(), nullptr);
    EXPECT_EQ(window->confirmPasswordView(), nullptr);
    publisher->script(kEmailBind, reply("1000", Value::dict({{"data", Value::array({bind(3), bind(4)})}})));
    window->emailView()->inputField()->setText("amy@mail.com");
    ASSERT_TRUE(driver->tap(window->bottomButton().get())) << driver->lastRefusal();
    // BQAlertView is itself a BQCustomAlertView, so the search leaves it out; otherwise the plain
    // message could be taken for the question. The look comes right after the tap, when a question
    // would be on screen.
    EXPECT_EQ(driver->find<cv::BQCustomAlertView>(
                  [](const cv::BQCustomAlertView& v) { return dynamic_cast<const cv::BQAlertView*>(&v) == nullptr; }),
              nullptr);
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    const auto sent = publisher->calls(kEmailBind);
    ASSERT_EQ(sent.size(), 1u);
    // The address travels in the field called "username".
    EXPECT_EQ(sent[0].field("username"), "amy@mail.com");
    EXPECT_EQ(sent[0].field("password"), "<absent>");
    EXPECT_EQ(alertText(), text("bindSuccess"));
    confirmAlert();
    EXPECT_EQ(driver->find<BQBindEmailView>(), nullptr);
    EXPECT_TRUE(center->bindView()->isBindEmail());
}

TEST_F(BindWindowsTest, WithoutAPasswordBothAreCheckedAndSentOnlyAfterTheQuestion)
{
    center = &openCenter("2");
    BQBindEmailView* window = openWindow<BQBindEmailView>(*center, false, false);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->confirmPasswordView(), nullptr);
    // An ASSERT inside a lambda leaves only the lambda. After a refused tap the test goes on, and
    // the checks that follow fail as well.
    auto fill = [&](const char* email, const char* password, const char* again) {
        window->emailView()->inputField()->setText(email);
        window->passwordView()->inputField()->setText(password);
        window->confirmPasswordView()->inputField()->setText(again);
        ASSERT_TRUE(driver->tap(window->bottomButton().get())) << driver->lastRefusal();
    };
    // One alert per row. An empty password beside "pw1" also differs from it, yet the answer is
    // "passwordIsNull": emptiness is checked before equality.
    const struct {
        const char *email, *password, *again, *alert;
    } refused[] = {{"", "pw1", "pw1", "PleaseEnterBoundEmail"},
                   {"amy@mail.com", "", "pw1", "passwordIsNull"},
                   {"amy@mail.com", "pw1", "", "passwordIsNull"},
                   {"amy@mail.com", "pw1", "pw2", "passwordNotSame"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.email) + "/" + c.password + "/" + c.again);
        fill(c.email, c.password, c.again);
        EXPECT_EQ(dismissAlert(), text(c.alert));
    }
    // Searches anew at each call, because every accepted tap on the bottom button puts up its own
    // question and an earlier one may be gone.
    auto question = [&] {
        return driver->find<cv::BQCustomAlertView>(
            [](const cv::BQCustomAlertView& v) { return dynamic_cast<const cv::BQAlertView*>(&v) == nullptr; });
    };
    // Cancelling the question sends nothing.
    fill("amy@mail.com", "pw&1", "pw&1");
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->titleString(), cv::formatWithObject(text("emailNotice"), "amy@mail.com"));
    ASSERT_TRUE(driver->tap(question()->cancelbutton().get())) << driver->lastRefusal();
    // A second for a request to arrive, so that the empty list shows that cancelling really
    // stopped it.
    driver->advance(1);
    EXPECT_TRUE(publisher->calls(kEmailBind).empty());

    // Confirmed, the passwords typed then are checked again and sent.
    publisher->script(kEmailBind, reply("2004"));
    fill("amy@mail.com", "pw&1", "pw&1");
    // Changed while the question is open. Had the fields been read again on confirming, "pw&1" and
    // "changed" would differ and nothing would be sent; the request goes out with the values from
    // the tap.
    window->confirmPasswordView()->inputField()->setText("changed");
    ASSERT_TRUE(driver->tap(question()->confirmlbutton().get())) << driver->lastRefusal();
    ASSERT_TRUE(waitFor([&] { return publisher->calls(kEmailBind).size() == 1; }));
    // The & separates fields in a form body, so the whole password arriving shows that it was
    // escaped; unescaped, it would be cut to "pw".
    EXPECT_EQ(publisher->calls(kEmailBind)[0].field("password"), "pw&1");
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    EXPECT_EQ(dismissAlert().rfind("said 2004", 0), 0u);
    // After a refusal the window stays so that the player can try again, unlike after a confirmed
    // success.
    EXPECT_NE(driver->find<BQBindEmailView>(), nullptr);
}

} // namespace
