// Every signed call, sent through the session, passes the publisher's
// signature check; a check the request does not meet is refused.
#include <functional>

#include "SessionFixture.h"

using cv::BQRequest;
using cv::Value;

namespace {

// Adds nothing to the base fixture except a suite name; publisher, path, send and records are all
// inherited from SessionTest.
class SignedCallsTest : public cvtest::SessionTest {};

TEST_F(SignedCallsTest, ThePublisherAcceptsTheSignatureOfEverySignedCall)
{
    // Holding callables rather than finished requests delays each build until its turn in the
    // loop. A signed call is covered only if it has an entry here. The account "a b&c=d" and
    // password "p%w" carry characters that are special in URL-encoded text, so that entry also
    // tests signing of values that need escaping.
    const std::function<BQRequest()> builders[] = {
        [] { return BQRequest::tourLoginRequest(); },
        [] { return BQRequest::facebookLoginRequestWithFacebookID("fb1"); },
        [] { return BQRequest::requestWithAccountPassword("a b&c=d", "p%w"); },
        [] { return BQRequest::freeLoginCheckRequest(); },
        [] { return BQRequest::emailBindPassword("e@x", "pw"); },
        [] { return BQRequest::mobileSMSRequestAreacode("0912", "886"); },
        [] { return BQRequest::mobileBindRequestPhoneNumberPassWord("s1", "0912", "pw"); },
        [] { return BQRequest::forgotNMobileBindRequestUidRandomPwdPhoneNumberPassWord("s1", "u", "r", "0912", "pw"); },
        [] { return BQRequest::forgotNEmailBindRequestUidRandomPwdEmailPassWord("v", "u", "r", "e@x", "pw"); },
        [] { return BQRequest::forgotPwdRequestPassWordValidCode("acc", "pw", "vc"); },
        [] { return BQRequest::changePwdRequestNewPwd("old", "new"); },
        [] { return BQRequest::checkUIDRequestAndRecoverCode("u", "rc"); },
        [] { return BQRequest::verifyCodeWithPhoneAndAreaCode("0912", "886"); },
        [] { return BQRequest::checkSMSCodeWithPhoneAndArea("s1", "0912", "886"); },
        [] { return BQRequest::verifyCodeForgetEmail("e@x"); },
        [] { return BQRequest::checkEmailCodeWithEmail("c", "e@x"); },
        [] { return BQRequest::FacebookBindRequestWittFacebookIDWithLoginType("fb1", "2"); },
        [] { return BQRequest::questionMarkMark("q1", "5"); },
        [] { return BQRequest::questionSaveContentTypeFiles("title", "a question?", "t3", {}); },
        [] { return BQRequest::answerSaveContentFiles("q1", "more", {}); },
        [] { return BQRequest::assignServerRequest(); },
        [] { return BQRequest::serverListRequest(); },
        [] { return BQRequest::serverCheckRequest("srvX"); },
        [] { return BQRequest::payitemRequest("item1"); },
        [] {
            return BQRequest::getStoreOrderListRequestAndPageSizeAndStatusAndStartTimeAndEndTime("1", "20", "2", "a",
                                                                                                 "b");
        },
        [] { return BQRequest::getGameMessageRequest(); },
        [] { return BQRequest::getGamePackageRequest(); },
        [] { return BQRequest::getGamePackageNumRequest("pk1"); },
        [] { return BQRequest::getPayOrderWithPayTypeAndPid("pt", "item1"); },
    };
    for (const auto& build : builders) {
        const BQRequest request = build();
        // Adds the request's urlID to any failure message below, since the assertions are shared
        // by all the builders.
        SCOPED_TRACE(request.urlID());
        // Requires a signature rule for this path first, so the acceptance checked at the end of
        // the loop cannot come from a call that needs no signature.
        ASSERT_TRUE(publisher->isSigned(path(request)));
        publisher->scriptJson(path(request), Value::dict({{"code", "1000"}}));
        const auto outcome = send(request);
        // A fatal assertion, because the next line dereferences the reply. It ends the whole test,
        // so later builders do not run.
        ASSERT_TRUE(outcome.reply);
        EXPECT_EQ(*outcome.reply->findString("code"), "1000");
        // Calling back() on an empty container is undefined, so an unrecorded call must stop the
        // test here.
        ASSERT_FALSE(publisher->calls(path(request)).empty());
        EXPECT_TRUE(publisher->calls(path(request)).back().signatureAccepted);
    }
}

TEST_F(SignedCallsTest, ASignatureOverOtherInputsIsRefused)
{
    // The account and password must differ: with equal values, swapping the two inputs could leave
    // the signed text unchanged and the signature would still match.
    const BQRequest request = BQRequest::requestWithAccountPassword("acc", "pw");
    // The server's order with two inputs swapped.
    publisher->expectSignature(path(request),
                               {"password", "username", "gamecode", "comefrom", "machineid", "timestamp"});
    const auto outcome = send(request);
    ASSERT_TRUE(outcome.reply);
    // The refusal arrives as an ordinary reply with its own code, which is why a reply is required
    // first. This test scripts no answer for the path.
    EXPECT_EQ(*outcome.reply->findString("code"), cvtest::FakePublisher::kSignatureRejected);
    EXPECT_FALSE(publisher->calls().back().signatureAccepted);
    // The refused call must leave exactly one entry in records.
    ASSERT_EQ(records.size(), 1u);
}

} // namespace
