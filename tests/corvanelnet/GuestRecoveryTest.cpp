// Guest account recovery against the publisher on loopback: the checks of
// the UID and the recovery code, the server's answer to the pair, the whole
// phone road from the member sign-in form back to it, and the phone
// bindings that end in the new-password window.
#include <memory>
#include <string>
#include <vector>

#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Login/BQFindTypeView.h"
#include "Login/BQMemberLoginView.h"
#include "Login/BQNewPasswordView.h"
#include "Login/BQSignInWindows.h"
#include "Login/BQVisitorRecoverView.h"
#include "MemberCenter/BQBindPhoneView.h"
#include "RecoveryFixture.h"
#include "Views/BQContactView.h"

using cv::BQBindPhoneView;
using cv::BQMemberLoginView;
using cv::BQNewPasswordView;
using cv::BQVisitorRecoverView;
using cv::Value;
using cvtest::PublisherReply;

namespace {

// Drives the recovery windows from the member sign-in form inwards. openRecovery() shows the form
// and follows its link, enter() fills in the pair, and walkToNewPassword() goes on through the
// phone binding up to the last form, leaving only the final tap to the test.
class GuestRecoveryTest : public cvtest::RecoveryTest {
protected:
    void SetUp() override
    {
        RecoveryTest::SetUp();
        // The delay of 1.6 s is checked to within a hundredth, which works only if time moves when
        // the test moves it. This comes after the base set-up so that the choice of clock stands.
        plat::MainLoop::reset(plat::MainLoop::Clock::Virtual);
        cv::installRecoveryWindows();
    }

    void TearDown() override
    {
        member.reset();
        // The makers belong to the class, not to one form, so they would still be there for the
        // next test if they were not emptied here.
        BQMemberLoginView::setWindowMakers({});
        RecoveryTest::TearDown();
    }

    // The member sign-in form, and the recovery window from its link.
    BQVisitorRecoverView* openRecovery()
    {
        member = BQMemberLoginView::initWithTitleAndAccount(text("memberlogin"), std::string("someone@mail.com"));
        cv::BQViewLayoutConstraint::addToSuperViewWithContentSize(*member, &driver->rootView());
        driver->layout();
        tap(member->visitorFindButton().get());
        return driver->find<BQVisitorRecoverView>();
    }

    void enter(BQVisitorRecoverView& window, const std::string& uid, const std::string& code)
    {
        fill(window.inputView()->accountView()->inputField(), uid);
        fill(window.inputView()->passwordView()->inputField(), code);
    }

    // From the recovery window through the accepted pair, the phone choice
    // and the SMS code to the new-password window.
    BQNewPasswordView* walkToNewPassword()
    {
        // Each step scripts the publisher's reply before the tap that needs it and waits for the
        // next window before going on. A step whose window does not appear returns null, so the
        // test stops at its own check instead of using a null pointer.
        BQVisitorRecoverView* window = openRecovery();
        EXPECT_NE(window, nullptr);
        if (window == nullptr) {
            return nullptr;
        }
        enter(*window, "1234567", "998877");
        publisher->scriptJson(kCheckGuest, success({}));
        tap(window->bottomButton().get());
        auto* type = waitForView<cv::BQFindTypeView>();
        EXPECT_NE(type, nullptr);
        if (type == nullptr) {
            return nullptr;
        }
        tap(type->phoneButton().get());
        auto* bind = driver->find<BQBindPhoneView>();
        EXPECT_NE(bind, nullptr);
        if (bind == nullptr) {
            return nullptr;
        }
        noteAreaRequests();
        auto& phone = *bind->phoneView()->phoneAccount();
        // The area code is set apart from the number and stays apart: the SMS check later carries
        // "+886" in a field of its own, and the recovery request only 912345678.
        phone.setAreaCode(std::string("+886"));
        fill(phone.phoneField(), "912345678");
        publisher->scriptJson(kBindSms, success({}));
        tap(bind->phoneView()->codeButton().get());
        EXPECT_TRUE(waitFor([&] { return alert() != nullptr; }));
        EXPECT_EQ(takeAlert(), text("checkPhoneVerifyCode"));
        // The countdown must be running once the code has been sent.
        EXPECT_TRUE(bind->countdown()->isRunning());
        fill(bind->phoneView()->codeField()->inputField(), "5566");
        publisher->scriptJson(kCheckSms, success({}));
        tap(bind->bottomButton().get());
        auto* window2 = waitForView<BQNewPasswordView>();
        EXPECT_NE(window2, nullptr);
        if (window2 != nullptr) {
            // The windows are nested, the new-password window inside the phone form, and the type
            // window inside the recovery window. This is why the whole stack can vanish at once
            // when the recovery ends.
            EXPECT_EQ(window2->superview(), bind);
            EXPECT_EQ(window2->passwordType(), BQNewPasswordView::kTypeGuestRecovery);
            EXPECT_TRUE(window2->accountType()->isHidden());
            // Both fields get the same text, so the form is ready to be sent. The reply to that
            // last request is left to the caller, who must script it before tapping the button.
            fill(window2->updatePasswordView()->inputField(), "pw");
            fill(window2->againPasswordView()->inputField(), "pw");
        }
        return window2;
    }

    std::string accountField() const { return member->inputView()->accountView()->inputField()->text(); }

    // The expected account, 886912345678, is in the second record. Code that simply took the first
    // one would put "first" into the sign-in form and fail.
    const Value binds = Value::array({Value::dict({{"type", "2"}, {"username", "first"}}),
                                      Value::dict({{"type", "4"}, {"username", "886912345678"}})});
    std::shared_ptr<BQMemberLoginView> member;
};

// An empty UID is reported first, whatever the code holds, and then an empty code; only when both
// are filled in is their form judged. Spaces are not trimmed, so " 123" and "123 " are refused,
// and "-45" shows that a sign is no digit either.
TEST_F(GuestRecoveryTest, TheUIDAndCodeAreCheckedInOrderBeforeAnythingIsSent)
{
    BQVisitorRecoverView* window = openRecovery();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->tiplabel(), nullptr);
    EXPECT_EQ(window->forgetButton(), nullptr);
    // The code is typed in the clear, although it uses the field that holds the password in the
    // sign-in form.
    EXPECT_FALSE(window->inputView()->passwordView()->inputField()->isSecureTextEntry());
    const struct {
        std::string uid, code, alert;
    } cases[] = {
        {"", "", "enterYourUID"},
        {"", "12", "enterYourUID"},
        {"123", "", "enterYourRandomPwd"},
        {" 123", "45", "enterRightUID"},
        {"123 ", "45", "enterRightUID"},
        {"12a3", "45", "enterRightUID"},
        {"\xd9\xa1\xd9\xa2", "45", "enterRightUID"}, // digits of another script
        {"123", "4x5", "enterRightRandomPwd"},
        {"123", "-45", "enterRightRandomPwd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.uid + "' '" + c.code + "'");
        enter(*window, c.uid, c.code);
        tap(window->bottomButton().get());
        EXPECT_EQ(takeAlert(), text(c.alert));
    }
    // Gives a request that was merely queued the chance to go out, so that an empty list really
    // means nothing was sent.
    plat::MainLoop::runOnce();
    EXPECT_TRUE(recoveryPaths().empty());
}

// The same pair is sent three times and only the publisher's behaviour changes. A refusal shows
// its message, a lost connection the contact prompt, and code 1000 opens the type window.
TEST_F(GuestRecoveryTest, TheServersAnswerToThePairDecidesWhatFollows)
{
    struct Case {
        std::string name;
        std::vector<PublisherReply> replies;
        std::string alert; // "" and no type window: the contact prompt
        bool typeWindow;
    };
    const std::vector<Case> cases = {
        {"refused",
         {PublisherReply::json(Value::dict({{"code", "1012"}, {"message", "no such guest"}}))},
         "no such guest",
         false},
        {"lost", {PublisherReply::hangUp(), PublisherReply::hangUp()}, "", false},
        {"accepted", {PublisherReply::json(Value::dict({{"code", "1000"}}))}, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BQVisitorRecoverView* window = openRecovery();
        ASSERT_NE(window, nullptr);
        for (const PublisherReply& reply : c.replies) {
            publisher->script(kCheckGuest, reply);
        }
        enter(*window, "1234567", "998877");
        tap(window->bottomButton().get());
        // Waits for whichever of the three outcomes comes, so that a wrong one is reported by the
        // checks below and not as a mere timeout.
        ASSERT_TRUE(waitFor([&] {
            return alert() != nullptr || driver->find<cv::BQContactView>() != nullptr ||
                   driver->find<cv::BQFindTypeView>() != nullptr;
        }));
        EXPECT_FALSE(loadingShown());
        const auto sent = publisher->calls(kCheckGuest);
        ASSERT_FALSE(sent.empty());
        // The record of requests grows from case to case, and a lost connection adds more than
        // one, so the last entry is the one to compare.
        EXPECT_EQ(sent.back().field("showid"), "1234567");
        EXPECT_EQ(sent.back().field("randPwd"), "998877");
        auto* type = driver->find<cv::BQFindTypeView>();
        EXPECT_EQ(type != nullptr, c.typeWindow);
        if (type != nullptr) {
            EXPECT_EQ(type->superview(), window);
            // The pair has to travel on with the type window, as the later recovery request sends
            // it again.
            EXPECT_EQ(type->UID(), "1234567");
            EXPECT_EQ(type->randomCode(), "998877");
            EXPECT_EQ(type->bindActionType(), cv::BQFindTypeView::kBindActionRecover);
        } else if (!c.alert.empty()) {
            EXPECT_EQ(takeAlert().rfind(c.alert, 0), 0u);
        } else {
            auto* prompt = driver->find<cv::BQContactView>();
            ASSERT_NE(prompt, nullptr);
            EXPECT_TRUE(prompt->withoutLogin());
            // If the prompt stayed, the wait in a following case would end at once on this old
            // view.
            prompt->removeFromSuperview();
        }
        // The window stays with what was typed.
        EXPECT_EQ(window->superview(), member.get());
        EXPECT_EQ(window->inputView()->accountView()->inputField()->text(), "1234567");
        // Takes the recovery window and any type window inside it off the screen together, leaving
        // nothing for the next search to find.
        member->removeFromSuperview();
    }
}

// The full road with room for the picture: it is saved, its prompt appears, and after a delay the
// recovered account replaces the one in the sign-in form while all the windows in between
// disappear.
TEST_F(GuestRecoveryTest, ThePhoneRoadEndsWithTheAccountInTheMemberForm)
{
    BQNewPasswordView* window = walkToNewPassword();
    ASSERT_NE(window, nullptr);
    publisher->scriptJson(kGuestByPhone, success({{"data", binds}}));
    tap(window->bottomButton().get());
    ASSERT_TRUE(waitFor([&] { return plat::PhotoAlbum::savedPaths().size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->titleLabel()->text(), text("bindAccountSaving"));
    EXPECT_FALSE(loadingShown());

    const auto sent = publisher->calls(kGuestByPhone);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("showid"), "1234567");
    EXPECT_EQ(sent[0].field("randPwd"), "998877");
    EXPECT_EQ(sent[0].field("mobile"), "912345678");
    EXPECT_EQ(sent[0].field("smscode"), "5566");
    EXPECT_EQ(sent[0].field("password"), "pw");
    const auto checked = publisher->calls(kCheckSms);
    ASSERT_EQ(checked.size(), 1u);
    EXPECT_EQ(checked[0].field("areacode"), "+886");
    EXPECT_EQ(cv::BQUserInfoCenter::getRecoverBindData(), std::optional<Value>(binds));
    EXPECT_EQ(activities, std::vector<std::string>{"7"});
    // Compares the complete list, so a repeated, additional or misplaced request fails as well as
    // one that was left out.
    EXPECT_EQ(recoveryPaths(), (std::vector<std::string>{kCheckGuest, kBindSms, kCheckSms, kGuestByPhone}));

    // The account comes back 1.6 s after the picture's prompt.
    driver->advance(1.59);
    EXPECT_EQ(accountField(), "someone@mail.com");
    EXPECT_NE(driver->find<BQVisitorRecoverView>(), nullptr);
    driver->advance(0.02);
    EXPECT_EQ(accountField(), "886912345678");
    EXPECT_EQ(driver->find<BQVisitorRecoverView>(), nullptr);
    EXPECT_EQ(driver->find<BQNewPasswordView>(), nullptr);
    EXPECT_EQ(driver->find<BQBindPhoneView>(), nullptr);
    EXPECT_NE(member->superview(), nullptr);
}

TEST_F(GuestRecoveryTest, WithoutRoomForThePictureTheRecoveredAccountStillComesBack)
{
    BQNewPasswordView* window = walkToNewPassword();
    ASSERT_NE(window, nullptr);
    // One byte below 2 MiB. It is set after the walk, in time for the decision that follows the
    // accepted request.
    plat::DeviceInfo::setFreeDiskSpace(2.0 * 1024 * 1024 - 1);
    publisher->scriptJson(kGuestByPhone, success({{"data", binds}}));
    tap(window->bottomButton().get());
    // With no picture there is no prompt to wait for, so the changed account itself marks the end.
    ASSERT_TRUE(waitFor([&] { return accountField() == "886912345678"; }));
    EXPECT_TRUE(plat::PhotoAlbum::savedPaths().empty());
    EXPECT_EQ(driver->find<BQVisitorRecoverView>(), nullptr);
    EXPECT_FALSE(loadingShown());
}

TEST_F(GuestRecoveryTest, APhoneBindingEndsAsItsTypeSays)
{
    // These bindings are made by a signed-in user, unlike the recoveries above. The userid "u1" is
    // what the guest binding must hand back at the end.
    cv::BQUserInfoCenter::setCurrentUserInfo(
        Value::dict({{"sessionid", "S1"}, {"token", "T1"}, {"userid", "u1"}, {"currentType", "2"}}));
    // Both types send the same request and differ only in the ending: the guest binding calls
    // back, while the member centre's removes the phone form and stays silent.
    for (const int type : {BQNewPasswordView::kTypeMemberCenterBind, BQNewPasswordView::kTypeGuestBind}) {
        SCOPED_TRACE(type);
        // Takes the place of the window that would hold the phone form, so that one removal at the
        // end of the round clears everything inside it.
        auto holder = std::make_shared<plat::ui::View>();
        holder->setFrame(driver->rootView().bounds());
        driver->rootView().addSubview(holder);
        auto bind = BQBindPhoneView::create();
        // Set before the subviews are built and the form is shown, so the type is known by the
        // time the new-password window opens.
        bind->setPasswordActionType(type);
        std::vector<Result> heard;
        bind->setPhoneCallback(into(heard));
        bind->initSubViews();
        cv::BQViewLayoutConstraint::addToSuperViewWithContentSize(*bind, holder.get());
        bind->phoneView()->codeField()->inputField()->setText("5566");
        bind->phoneView()->phoneAccount()->phoneField()->setText("912345678");
        // Goes straight to the new-password window, so no SMS code has to be requested or checked.
        // The number and the code are put into the fields first because the next window works with
        // them.
        bind->nextSetNewPassword();
        driver->layout();
        noteAreaRequests();
        auto* window = driver->find<BQNewPasswordView>();
        ASSERT_NE(window, nullptr);
        fill(window->updatePasswordView()->inputField(), "secret");
        fill(window->againPasswordView()->inputField(), "secret");
        publisher->scriptJson(kPhoneBind, success({{"data", binds}}));
        tap(window->bottomButton().get());
        if (type == BQNewPasswordView::kTypeGuestBind) {
            ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
            ASSERT_TRUE(heard[0].info);
            // No "code" but a userid: what the callback receives is the user's information and not
            // the publisher's reply, which does carry a code.
            EXPECT_EQ(heard[0].info->find("code"), nullptr);
            EXPECT_EQ(*heard[0].info->findString("userid"), "u1");
        } else {
            ASSERT_TRUE(waitFor([&] { return bind->superview() == nullptr; }));
            EXPECT_TRUE(heard.empty());
        }
        const auto sent = publisher->calls(kPhoneBind);
        // The second round's request is added to the first one's, so the newest entry is the one
        // examined.
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().field("mobile"), "912345678");
        EXPECT_EQ(sent.back().field("password"), "secret");
        EXPECT_FALSE(loadingShown());
        holder->removeFromSuperview();
    }
}

} // namespace
