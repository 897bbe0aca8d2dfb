// The member centre's password change against the publisher on loopback:
// what is refused before sending, what the publisher's answers lead to, and
// a retry after a lost connection sending what the fields then hold.
#include <string>
#include <vector>

#include "Categories/BQKeyboardNotificationHandler.h"
#include "Foundation/BQLanguage.h"
#include "MemberCenter/BQChangePasswordView.h"
#include "MemberCenter/BQMemberCenterView.h"
#include "MemberCenterFixture.h"
#include "Views/BQContactView.h"

using cv::BQChangePasswordView;
using cv::BQMemberCenterView;
using cv::BQRealManager;
using cv::Value;
using cvtest::PublisherReply;

namespace {

// Opens the password window from the member centre before each test, then fills, taps and types in
// it and compares the alerts with the calls the publisher received. The helper fill only writes
// the three fields, while send also taps the confirm button. The publisher's answer must be
// scripted before the step that sends. Once a window may have closed, tests look it up through the
// driver and leave the stored pointer alone.
class ChangePasswordTest : public cvtest::MemberCenterTest {
protected:
    void SetUp() override
    {
        // The base goes first, because the lines below already use its publisher, facade and
        // driver.
        MemberCenterTest::SetUp();
        signInAs("3");
        // Empty lists answer the messages and packages calls, so no content of theirs plays a part
        // in these tests.
        for (const char* path : {kMessages, kPackages}) {
            publisher->script(path, reply("1000", Value::dict({{"data", Value::array({})}})));
        }
        facade().corvanelMemberCenterWithSuperView(&driver->rootView(), [] {});
        // Null both when no member centre is open and when the view is of another type; the ASSERT
        // catches either. A failed ASSERT in SetUp also keeps gtest from running the test body.
        center = dynamic_cast<BQMemberCenterView*>(BQRealManager::shareInstance().memberCenterView());
        ASSERT_NE(center, nullptr);
        ASSERT_TRUE(waitFor([&] { return center->newsButton()->isEnabled(); }));
        // Laid out before the tap so that the button has its frame; the window is laid out below
        // for the same reason.
        driver->layout();
        ASSERT_NE(center->passwordButton(), nullptr);
        ASSERT_TRUE(driver->tap(center->passwordButton().get())) << driver->lastRefusal();
        window = driver->find<BQChangePasswordView>();
        ASSERT_NE(window, nullptr);
        driver->layout();
    }

    void fill(const std::string& oldPassword, const std::string& newPassword, const std::string& confirmation)
    {
        for (const auto& [view, value] : {std::pair{window->oldPasswordView().get(), oldPassword},
                                          std::pair{window->newPasswordView().get(), newPassword},
                                          std::pair{window->confirmPasswordView().get(), confirmation}}) {
            view->inputField()->setText(value);
        }
    }

    // An ASSERT returns from the function it stands in, so a refused tap ends this helper and not
    // the test that called it.
    void send(const std::string& oldPassword, const std::string& newPassword, const std::string& confirmation)
    {
        fill(oldPassword, newPassword, confirmation);
        ASSERT_TRUE(driver->tap(window->confirmButton().get())) << driver->lastRefusal();
    }

    BQMemberCenterView* center = nullptr;
    // Borrowed from the view tree, as is the member centre above; neither pointer keeps its view
    // alive.
    BQChangePasswordView* window = nullptr;
};

TEST_F(ChangePasswordTest, TheWindowSitsOverTheMemberCentreWithThreeFieldsInOrder)
{
    EXPECT_EQ(window->superview(), center);
    const double oldTop = frameOf(*window->oldPasswordView()).origin.y;
    const double newTop = frameOf(*window->newPasswordView()).origin.y;
    const double confirmTop = frameOf(*window->confirmPasswordView()).origin.y;
    const double buttonTop = frameOf(*window->confirmButton()).origin.y;
    // Fields are 50 units high with gaps of 8, so each top lies scaled(50) + scaled(8) below the
    // one before. The small tolerance absorbs rounding from the scaling.
    const double field = cv::scaled(50);
    EXPECT_NEAR(newTop - oldTop, field + cv::scaled(8), 1e-6);
    EXPECT_NEAR(confirmTop - newTop, field + cv::scaled(8), 1e-6);
    EXPECT_NEAR(buttonTop - confirmTop, field + cv::scaled(8), 1e-6);
    EXPECT_EQ(window->confirmPasswordView()->inputField()->returnKeyType(), plat::ui::ReturnKeyType::Send);
}

TEST_F(ChangePasswordTest, TheWindowRisesForTheKeyboardByTheEditedField)
{
    const struct {
        cv::BQPasswordInputView* field;
        double multiple;
    } cases[] = {{window->oldPasswordView().get(), 0.2},
                 {window->newPasswordView().get(), 0.4},
                 {window->confirmPasswordView().get(), 0.6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.multiple);
        // Ends the editing left by the previous row, so that each field starts its own and sets
        // the multiple afresh.
        window->endEditing(true);
        ASSERT_TRUE(driver->type(c.field->inputField().get(), "x")) << driver->lastRefusal();
        EXPECT_DOUBLE_EQ(cv::BQKeyboardNotificationHandler::keyboardMultiple(*window), c.multiple);
    }
}

TEST_F(ChangePasswordTest, EmptyFieldsAndAMismatchedRepeatAreRefusedBeforeSending)
{
    // In the first three rows the two new passwords differ as well, so the alert for an empty
    // field shows which check comes first.
    const struct {
        const char *oldPassword, *newPassword, *confirmation, *alert;
    } cases[] = {
        // An empty field is named before the two new ones are compared.
        {"", "new1", "other", "passwordIsNull"},
        {"old1", "", "other", "passwordIsNull"},
        {"old1", "new1", "", "passwordIsNull"},
        {"old1", "new1", "new2", "newpasswordNotSame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.oldPassword) + "/" + c.newPassword + "/" + c.confirmation);
        send(c.oldPassword, c.newPassword, c.confirmation);
        EXPECT_EQ(alertText(), text(c.alert));
        // Clears the alert, so that the next row's tap reaches the button and its text is read
        // from a new alert.
        confirmAlert();
        // The input stays for the player to mend.
        EXPECT_EQ(window->newPasswordView()->inputField()->text(), c.newPassword);
    }
    // Gives a call sent late a second to show up before the publisher's record is checked for
    // being empty.
    driver->advance(1);
    EXPECT_TRUE(publisher->calls(kChangePassword).empty());
}

TEST_F(ChangePasswordTest, SuccessClosesTheWindowOnlyOnceItsAlertIsConfirmed)
{
    publisher->script(kChangePassword, reply("1000"));
    // The same password twice is the publisher's to judge.
    send("same&pw", "same&pw", "same&pw");
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    const auto calls = publisher->calls(kChangePassword);
    ASSERT_EQ(calls.size(), 1u);
    // The "&" separates fields in a form body, so getting the value back whole shows that it was
    // escaped on the way.
    EXPECT_EQ(calls[0].field("oldPwd"), "same&pw");
    EXPECT_EQ(calls[0].field("newPwd"), "same&pw");
    EXPECT_EQ(alertText(), text("passwordChangeSuccess"));
    // Five seconds pass without the window going, so no timer closes it; only the confirmed alert
    // does.
    driver->advance(5);
    EXPECT_NE(driver->find<BQChangePasswordView>(), nullptr);
    confirmAlert();
    EXPECT_EQ(driver->find<BQChangePasswordView>(), nullptr);
    EXPECT_NE(BQRealManager::shareInstance().memberCenterView(), nullptr);
}

TEST_F(ChangePasswordTest, ARefusalShowsItsMessageAndKeepsTheWindow)
{
    publisher->script(kChangePassword, reply("2003"));
    send("wrong", "new1", "new1");
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    // rfind at position 0 tests for a beginning, which leaves room for more text after the
    // publisher's message.
    EXPECT_EQ(alertText().rfind("said 2003", 0), 0u) << alertText();
    confirmAlert();
    EXPECT_NE(driver->find<BQChangePasswordView>(), nullptr);
    EXPECT_EQ(window->oldPasswordView()->inputField()->text(), "wrong");
}

TEST_F(ChangePasswordTest, ALostConnectionOffersARetryWithTheCurrentInput)
{
    // Two hang-ups are ready in case the call is repeated by itself. The test reads the number
    // really sent below and does not assume one.
    publisher->script(kChangePassword, PublisherReply::hangUp());
    publisher->script(kChangePassword, PublisherReply::hangUp());
    send("old1", "new1", "new1");
    ASSERT_TRUE(waitFor([&] { return driver->find<cv::BQContactView>() != nullptr; }));
    auto* prompt = driver->find<cv::BQContactView>();
    const std::string title = prompt->titleLabel()->text();
    EXPECT_EQ(title.rfind("(error:", 0), 0u) << title;
    EXPECT_NE(title.find(")" + text("isNeedService")), std::string::npos) << title;
    const size_t sent = publisher->calls(kChangePassword).size();

    // Changed while the prompt is up: the retry must read the fields again and not resend the
    // "old1" of the first attempt.
    fill("old2", "new2", "new2");
    publisher->script(kChangePassword, reply("1000"));
    ASSERT_TRUE(driver->tap(prompt->retryButton().get())) << driver->lastRefusal();
    ASSERT_TRUE(waitFor([&] { return publisher->calls(kChangePassword).size() == sent + 1; }));
    EXPECT_EQ(publisher->calls(kChangePassword).back().field("oldPwd"), "old2");
    EXPECT_EQ(publisher->calls(kChangePassword).back().field("newPwd"), "new2");
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    EXPECT_EQ(alertText(), text("passwordChangeSuccess"));
}

TEST_F(ChangePasswordTest, ReturnWalksTheFieldsAndTheLastOneSends)
{
    // The two new fields are filled beforehand so that the last Return passes the checks for empty
    // and differing input and really sends.
    fill("", "new1", "new1");
    publisher->script(kChangePassword, reply("1000"));
    ASSERT_TRUE(driver->type(window->oldPasswordView()->inputField().get(), "old1")) << driver->lastRefusal();
    ASSERT_TRUE(driver->pressReturn(window->oldPasswordView()->inputField().get()));
    EXPECT_TRUE(window->newPasswordView()->inputField()->isFirstResponder());
    ASSERT_TRUE(driver->pressReturn(window->newPasswordView()->inputField().get()));
    EXPECT_TRUE(window->confirmPasswordView()->inputField()->isFirstResponder());
    // Return in the first two fields only moves the focus; nothing may be sent before the last
    // one.
    EXPECT_TRUE(publisher->calls(kChangePassword).empty());
    ASSERT_TRUE(driver->pressReturn(window->confirmPasswordView()->inputField().get()));
    ASSERT_TRUE(waitFor([&] { return publisher->calls(kChangePassword).size() == 1; }));
}

} // namespace
