/*
 * Builds requests for the signed-in player of the fixture and checks what they would put on the
 * wire and in the log: field order, escaping, the signature, the address kept and the masked debug
 * line. Bodies are decoded back into pairs before they are compared, so expectations are written
 * as plain values; only the character check reads the raw body. Log lines appear while a request
 * is being built, so a capture has to exist before the request does.
 */
#include "Core/BQDebugLog.h"
#include "Core/CVBuildSettings.h"
#include "Foundation/BQPublicFunction.h"
#include "RequestFixture.h"

using cv::BQRequest;
using cv::Value;

namespace {

class RequestShapeTest : public cvtest::RequestTest {};

TEST_F(RequestShapeTest, TheCommonTailEndsEveryBodyEvenAfterTheSameNames)
{
    BQRequest request;
    request.setUrlID("999");
    request.sethttpUrlBodyString(std::string("https://h.example/p"),
                                 {{"platform", std::string("own")}, {"a", std::nullopt}});
    // A missing value travels as the text "(null)" instead of being dropped. The call's own
    // "platform" comes first and the tail's last, so a lookup by first match gives "own" and not
    // "plat3".
    const cvtest::FormPairs expected = {{"platform", "own"},
                                        {"a", "(null)"},
                                        {"language", kLanguage},
                                        {"comefrom", kComefrom},
                                        {"platform", kPlatform}};
    EXPECT_EQ(fieldsOf(request), expected);
    EXPECT_EQ(request.URL(), "https://h.example/p");
}

TEST_F(RequestShapeTest, FreeTextReachesTheServerAsOneIntactFieldAndTheSignatureCoversItRaw)
{
    const std::string account = "a&b=c+d e%20";
    const std::string password = "p&=+?#/中文\n";
    const BQRequest request = BQRequest::requestWithAccountPassword(account, password);
    const cvtest::FormPairs pairs = fieldsOf(request);
    ASSERT_EQ(pairs.size(), 6u + 3u);
    EXPECT_EQ(field(request, "username"), account);
    EXPECT_EQ(field(request, "password"), password);
    // The timestamp is chosen while the request is built, so it is read back from the body. The
    // account joins as "a&b=c+d e%20", unescaped; signing the escaped form would give another
    // digest.
    const std::string signed_ = account + password + kGame + kComefrom + kMachine + field(request, "timestamp") +
                                cv::CVBuildSettings::signingKey();
    EXPECT_EQ(field(request, "signature"), cv::BQPublicFunction::md5(signed_));
    // Only letters, digits, "-_.~", "%" escapes and the separators go on the wire.
    EXPECT_EQ(
        request.HTTPBody().find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.~%=&"),
        std::string::npos);
}

TEST_F(RequestShapeTest, AnAddressThatIsNotHttpsIsNotKept)
{
    for (const cv::Text& address : {cv::Text("http://h.example/p"), cv::Text("(null)/user/tourLogin"), cv::Text()}) {
        // A fresh capture for each address, so that a line logged for an earlier one cannot
        // satisfy the search below.
        cvtest::LogCapture log;
        BQRequest request;
        request.setUrlID("103");
        request.sethttpUrlBodyString(address, {{"a", std::string("b")}});
        EXPECT_EQ(request.URL(), std::nullopt) << cv::describe(address);
        EXPECT_NE(log.all().find("URL id 103 has no https address"), std::string::npos);
        EXPECT_EQ(field(request, "a"), "b"); // the body is still whole, for the failure record
    }
}

TEST_F(RequestShapeTest, TheDebugLineShowsAddressAndBodyWithSecretsMasked)
{
    const std::string secrets[] = {"pw-secret", kSession, kToken, "old-secret", "new-secret"};
    {
        // The debug flag is not set yet, so nothing may be logged. The block ends this capture
        // before the next begins, because its destructor clears the shared log sink.
        cvtest::LogCapture quiet;
        BQRequest::requestWithAccountPassword("acc", "pw-secret");
        EXPECT_TRUE(quiet.lines.empty());
    }
    defaults().set(cv::BQDebugLog::kFlagKey, Value(true));
    cvtest::LogCapture log;
    const BQRequest signIn = BQRequest::requestWithAccountPassword("acc", "pw-secret");
    const BQRequest change = BQRequest::changePwdRequestNewPwd("old-secret", "new-secret");
    ASSERT_EQ(log.lines.size(), 2u);
    const std::string& line = log.lines[0];
    const std::string head = "BQRequest::sethttpUrlBodyString:\n" + *signIn.URL() + "?";
    EXPECT_EQ(line.compare(0, head.size(), head), 0) << line;
    EXPECT_NE(line.find("username=acc&password=<redacted>&timestamp="), std::string::npos) << line;
    EXPECT_NE(line.find("&signature=<redacted>&language="), std::string::npos) << line;
    for (const std::string& secret : secrets) {
        EXPECT_EQ(log.all().find(secret), std::string::npos) << secret;
    }
    EXPECT_EQ(log.all().find(field(signIn, "signature")), std::string::npos);
    EXPECT_EQ(log.all().find(cv::CVBuildSettings::signingKey()), std::string::npos);
}

} // namespace
