// Every builder against its row: the pairs it sends, in order, and what it
// signs, with the timestamp it sends.
#include <functional>

#include "Categories/BQMatchingURL.h"
#include "Core/CVBuildSettings.h"
#include "Foundation/BQPublicFunction.h"
#include "RequestFixture.h"

using cv::BQRequest;
using cv::Value;

namespace {

// Placeholders in the rows: the request's own timestamp and signature.
const char* const TS = "<timestamp>";
const char* const SIG = "<signature>";

struct BuilderRow {
    const char* name;
    std::function<BQRequest()> build;
    int urlId;
    cvtest::FormPairs sent;         // before the common tail
    std::vector<std::string> signs; // empty: no signature
    bool withKey = true;
};

class RequestBuildersTest : public cvtest::RequestTest {};

TEST_F(RequestBuildersTest, EveryBuilderSendsItsPairsInOrderAndSignsItsInputs)
{
    const std::string G = kGame, C = kComefrom, P = kPlatform, V = kVersion, L = kLanguage, M = kMachine, A = kIdfa,
                      S = kSession, T = kToken, N = kShowName, Y = kLoginType, SV = kServer, R = kRole, RN = kRoleName;
    const Value otherAccount = Value::dict({{"sessionid", "sess-other"}, {"currentType", 3}, {"token", "t"}});

    const BuilderRow rows[] = {
        {"guest sign-in",
         [] { return BQRequest::tourLoginRequest(); },
         101,
         {{"machineid", M}, {"gamecode", G}, {"sitecode", "cv"}, {"timestamp", TS}, {"signature", SIG}},
         {M, G, "cv", C, TS}},
        {"Facebook sign-in",
         [] { return BQRequest::facebookLoginRequestWithFacebookID("fb1"); },
         102,
         {{"machineid", M},
          {"gamecode", G},
          {"sitecode", "fb"},
          {"timestamp", TS},
          {"signature", SIG},
          {"thirdid", "fb1"}},
         {"fb1", G, "fb", C, M, TS}},
        {"member sign-in",
         [] { return BQRequest::requestWithAccountPassword("acc", "pw"); },
         103,
         {{"machineid", M},
          {"gamecode", G},
          {"username", "acc"},
          {"password", "pw"},
          {"timestamp", TS},
          {"signature", SIG}},
         {"acc", "pw", G, C, M, TS}},
        {"automatic sign-in",
         [] { return BQRequest::freeLoginCheckRequest(); },
         104,
         {{"machineid", M}, {"gamecode", G}, {"sessionid", S}, {"timestamp", TS}, {"signature", SIG}, {"type", Y}},
         {S, G, M, Y, TS}},
        {"account switch",
         [&] { return BQRequest::switchLoginWithUser(otherAccount); },
         104,
         {{"machineid", M},
          {"gamecode", G},
          {"sessionid", "sess-other"},
          {"timestamp", TS},
          {"signature", SIG},
          {"type", "3"}},
         {"sess-other", G, M, "3", TS}},
        {"bind e-mail",
         [] { return BQRequest::emailBindPassword("e@x", "pw"); },
         201,
         {{"machineid", M},
          {"gamecode", G},
          {"username", "e@x"},
          {"password", "pw"},
          {"timestamp", TS},
          {"signature", SIG},
          {"showname", N},
          {"sessionid", S},
          {"sitecode", "cv"},
          {"token", T}},
         {S, T, M, G, "cv", C, "e@x", N, TS}},
        {"bind e-mail without a password",
         [] { return BQRequest::emailBindPassword("e@x", std::nullopt); },
         201,
         {{"machineid", M},
          {"gamecode", G},
          {"username", "e@x"},
          {"timestamp", TS},
          {"signature", SIG},
          {"showname", N},
          {"sessionid", S},
          {"sitecode", "cv"},
          {"token", T}},
         {S, T, M, G, "cv", C, "e@x", N, TS}},
        {"SMS for a forgotten password",
         [] { return BQRequest::mobileSMSRequestAreacode("0912", "886"); },
         202,
         {{"mobile", "0912"}, {"timestamp", TS}, {"signature", SIG}, {"areacode", "886"}, {"gamecode", G}},
         {"0912", G, TS}},
        {"bind phone",
         [] { return BQRequest::mobileBindRequestPhoneNumberPassWord("sms1", "0912", "pw"); },
         203,
         {{"machineid", M},
          {"gamecode", G},
          {"mobile", "0912"},
          {"password", "pw"},
          {"timestamp", TS},
          {"signature", SIG},
          {"showname", N},
          {"sessionid", S},
          {"sitecode", "cv"},
          {"token", T},
          {"smscode", "sms1"}},
         {S, T, M, G, "cv", C, "0912", N, "sms1", TS}},
        {"bind phone without a password",
         [] { return BQRequest::mobileBindRequestPhoneNumberPassWord("sms1", "0912", std::nullopt); },
         203,
         {{"machineid", M},
          {"gamecode", G},
          {"mobile", "0912"},
          {"timestamp", TS},
          {"signature", SIG},
          {"showname", N},
          {"sessionid", S},
          {"sitecode", "cv"},
          {"token", T},
          {"smscode", "sms1"}},
         {S, T, M, G, "cv", C, "0912", N, "sms1", TS}},
        {"guest recovery by phone",
         [] {
             return BQRequest::forgotNMobileBindRequestUidRandomPwdPhoneNumberPassWord("sms1", "uid2", "rp3", "0912",
                                                                                       "pw");
         },
         204,
         {{"machineid", M},
          {"gamecode", G},
          {"mobile", "0912"},
          {"password", "pw"},
          {"timestamp", TS},
          {"signature", SIG},
          {"showid", "uid2"},
          {"sitecode", "cv"},
          {"randPwd", "rp3"},
          {"smscode", "sms1"}},
         {"uid2", M, G, "cv", "0912", "rp3", "sms1", TS}},
        {"guest recovery by e-mail",
         [] { return BQRequest::forgotNEmailBindRequestUidRandomPwdEmailPassWord("vc", "uid2", "rp3", "e@x", "pw"); },
         205,
         {{"machineid", M},
          {"gamecode", G},
          {"email", "e@x"},
          {"password", "pw"},
          {"timestamp", TS},
          {"signature", SIG},
          {"showid", "uid2"},
          {"sitecode", "cv"},
          {"randPwd", "rp3"}},
         {"uid2", M, G, "cv", "e@x", "rp3", TS}},
        {"password reset",
         [] { return BQRequest::forgotPwdRequestPassWordValidCode("acc", "pw", "vc"); },
         207,
         {{"username", "acc"},
          {"password", "pw"},
          {"validCode", "vc"},
          {"timestamp", TS},
          {"signature", SIG},
          {"gamecode", G}},
         {"acc", "pw", "vc", G, TS}},
        {"password change",
         [] { return BQRequest::changePwdRequestNewPwd("old", "new"); },
         208,
         {{"oldPwd", "old"},
          {"newPwd", "new"},
          {"timestamp", TS},
          {"signature", SIG},
          {"gamecode", G},
          {"sessionid", S},
          {"token", T}},
         {S, T, G, "old", "new", TS}},
        {"guest check",
         [] { return BQRequest::checkUIDRequestAndRecoverCode("uid2", "rc"); },
         209,
         {{"showid", "uid2"},
          {"gamecode", G},
          {"sitecode", "cv"},
          {"randPwd", "rc"},
          {"timestamp", TS},
          {"signature", SIG}},
         {"uid2", G, "cv", "rc", TS}},
        {"SMS for binding",
         [] { return BQRequest::verifyCodeWithPhoneAndAreaCode("0912", "886"); },
         210,
         {{"mobile", "0912"}, {"timestamp", TS}, {"signature", SIG}, {"areacode", "886"}, {"gamecode", G}},
         {"0912", G, TS}},
        {"SMS check",
         [] { return BQRequest::checkSMSCodeWithPhoneAndArea("sms1", "0912", "886"); },
         211,
         {{"mobile", "0912"}, {"areacode", "886"}, {"smscode", "sms1"}, {"timestamp", TS}, {"signature", SIG}},
         {"0912", "sms1", TS}},
        {"e-mail code",
         [] { return BQRequest::verifyCodeForgetEmail("e@x"); },
         212,
         {{"email", "e@x"}, {"gamecode", G}, {"timestamp", TS}, {"signature", SIG}},
         {"e@x", G, TS}},
        {"e-mail code check",
         [] { return BQRequest::checkEmailCodeWithEmail("code1", "e@x"); },
         213,
         {{"email", "e@x"}, {"mailcode", "code1"}, {"timestamp", TS}, {"signature", SIG}},
         {"e@x", "code1", TS}},
        {"bind Facebook",
         [] { return BQRequest::FacebookBindRequestWittFacebookIDWithLoginType("fb1", "2"); },
         214,
         {{"sessionid", S}, {"token", T}, {"gamecode", G}, {"fbid", "fb1"}, {"timestamp", TS}, {"signature", SIG}},
         {S, T, G, "fb1", TS}},
        {"question list",
         [] { return BQRequest::questionListRequest(); },
         302,
         {{"gamecode", G}, {"sessionid", S}, {"token", T}},
         {}},
        {"dialogue",
         [] { return BQRequest::answerListRequest("q1"); },
         303,
         {{"qpid", "q1"}, {"sessionid", S}, {"token", T}},
         {}},
        {"rating, signed without the key",
         [] { return BQRequest::questionMarkMark("q1", "5"); },
         304,
         {{"qpid", "q1"}, {"mark", "5"}, {"timestamp", TS}, {"signature", SIG}, {"sessionid", S}, {"token", T}},
         {"q1", "5", TS},
         false},
        {"new question",
         [] { return BQRequest::questionSaveContentTypeFiles("title", "content", "t3", {}); },
         305,
         {{"sessionid", S},
          {"gamecode", G},
          {"content", "content"},
          {"title", "title"},
          {"type", "t3"},
          {"signature", SIG},
          {"timestamp", TS},
          {"servercode", SV},
          {"token", T},
          {"roleId", R},
          {"roleName", RN}},
         {G, "t3", TS}},
        {"reply",
         [] { return BQRequest::answerSaveContentFiles("q1", "content", {}); },
         306,
         {{"sessionid", S},
          {"content", "content"},
          {"signature", SIG},
          {"timestamp", TS},
          {"token", T},
          {"qpid", "q1"}},
         {"q1", TS}},
        {"assigned server",
         [] { return BQRequest::assignServerRequest(); },
         402,
         {{"sessionid", S}, {"token", T}, {"gamecode", G}, {"version", V}, {"signature", SIG}, {"timestamp", TS}},
         {S, T, G, P, C, L, V, TS}},
        {"server list",
         [] { return BQRequest::serverListRequest(); },
         403,
         {{"sessionid", S}, {"token", T}, {"gamecode", G}, {"version", V}, {"signature", SIG}, {"timestamp", TS}},
         {S, T, G, P, C, L, V, TS}},
        {"server check",
         [] { return BQRequest::serverCheckRequest("srvX"); },
         404,
         {{"sessionid", S},
          {"gamecode", G},
          {"token", T},
          {"version", V},
          {"servercode", "srvX"},
          {"signature", SIG},
          {"timestamp", TS}},
         {S, T, G, P, C, L, V, TS}},
        {"store items",
         [] { return BQRequest::payitemRequest(); },
         406,
         {{"sessionid", S},
          {"token", T},
          {"gamecode", G},
          {"servercode", SV},
          {"version", V},
          {"timestamp", TS},
          {"signature", SIG},
          {"channel", "ios"},
          {"roleid", R}},
         {S, T, G, SV, V, L, P, C, "ios", TS}},
        {"one store item",
         [] { return BQRequest::payitemRequest("item1"); },
         406,
         {{"sessionid", S},
          {"token", T},
          {"gamecode", G},
          {"servercode", SV},
          {"version", V},
          {"timestamp", TS},
          {"signature", SIG},
          {"channel", "ios"},
          {"roleid", R},
          {"proItemid", "item1"}},
         {S, T, G, SV, V, L, P, C, "ios", TS}},
        {"order inquiry",
         [] {
             return BQRequest::getStoreOrderListRequestAndPageSizeAndStatusAndStartTimeAndEndTime("1", "20", "2", "t0",
                                                                                                  "t1");
         },
         407,
         {{"sessionid", S},
          {"token", T},
          {"gamecode", G},
          {"timestamp", TS},
          {"signature", SIG},
          {"pageId", "1"},
          {"pageSize", "20"},
          {"status", "2"},
          {"startTime", "t0"},
          {"endTime", "t1"}},
         {S, T, G, P, C, TS}},
        {"messages",
         [] { return BQRequest::getGameMessageRequest(); },
         408,
         {{"sessionid", S}, {"token", T}, {"signature", SIG}, {"timestamp", TS}, {"gamecode", G}},
         {S, T, G, L, TS}},
        {"phone areas", [] { return BQRequest::phoneAreaRequest(); }, 409, {{"timestamp", TS}}, {}},
        {"question types", [] { return BQRequest::qaTypeRequest(); }, 410, {{"timestamp", TS}}, {}},
        {"gift packages",
         [] { return BQRequest::getGamePackageRequest(); },
         601,
         {{"sessionid", S}, {"token", T}, {"signature", SIG}, {"timestamp", TS}, {"version", V}, {"gamecode", G}},
         {S, T, G, V, TS}},
        {"package claim",
         [] { return BQRequest::getGamePackageNumRequest("pk1"); },
         602,
         {{"sessionid", S},
          {"token", T},
          {"signature", SIG},
          {"timestamp", TS},
          {"servercode", SV},
          {"gamecode", G},
          {"id", "pk1"},
          {"roleid", R}},
         {S, T, G, SV, "pk1", TS}},
        {"purchase order",
         [] { return BQRequest::getPayOrderWithPayTypeAndPid("pt", "item1"); },
         701,
         {{"sessionid", S},
          {"token", T},
          {"signature", SIG},
          {"timestamp", TS},
          {"gamecode", G},
          {"itemid", "item1"},
          {"machineid", M},
          {"idfa", A},
          {"roleid", R},
          {"servercode", SV},
          {"payType", "pt"}},
         {M, S, T, "item1", G, SV, C, TS}},
        {"open-apps ping",
         [] { return BQRequest::adOpneApps(); },
         901,
         {{"gamecode", G}, {"advertisingId", A}, {"machineid", M}, {"timestamp", TS}},
         {}},
    };

    for (const BuilderRow& row : rows) {
        SCOPED_TRACE(row.name);
        const BQRequest request = row.build();
        EXPECT_EQ(request.urlID(), std::to_string(row.urlId));
        EXPECT_EQ(request.URL(), cv::BQMatchingURL::matchingURLOfType(row.urlId));
        EXPECT_EQ(request.HTTPMethod(), "POST");
        EXPECT_EQ(request.timeoutInterval(), 30.0);
        EXPECT_EQ(request.cachePolicy(), plat::URLRequest::CachePolicy::ReloadIgnoringLocalCacheData);
        EXPECT_FALSE(request.oneRequest());

        const std::string timestamp = field(request, "timestamp");
        std::string signed_;
        for (const std::string& input : row.signs) {
            signed_ += input == TS ? timestamp : input;
        }
        const std::string signature =
            cv::BQPublicFunction::md5(signed_ + (row.withKey ? cv::CVBuildSettings::signingKey() : ""));
        cvtest::FormPairs expected;
        for (const auto& pair : row.sent) {
            expected.emplace_back(pair.first, pair.second == TS    ? timestamp
                                              : pair.second == SIG ? signature
                                                                   : pair.second);
        }
        expected.insert(expected.end(), {{"language", L}, {"comefrom", C}, {"platform", P}});
        EXPECT_EQ(fieldsOf(request), expected);
    }
}

TEST_F(RequestBuildersTest, TheTimestampIsTheCurrentSecond)
{
    const long before = std::stol(cv::BQPublicFunction::getCurrentTimestamp());
    const long sent = std::stol(field(BQRequest::tourLoginRequest(), "timestamp"));
    const long after = std::stol(cv::BQPublicFunction::getCurrentTimestamp());
    EXPECT_LE(before, sent);
    EXPECT_LE(sent, after);
}

TEST_F(RequestBuildersTest, WithoutASignedInPlayerTheRecordsValuesGoOutAsNull)
{
    cv::BQUserInfoCenter::cleanCurrentUserInfo();
    const BQRequest request = BQRequest::freeLoginCheckRequest();
    EXPECT_EQ(field(request, "sessionid"), "(null)");
    EXPECT_EQ(field(request, "type"), "(null)");
    const std::string signed_ = std::string("(null)") + kGame + kMachine + "(null)" + field(request, "timestamp") +
                                cv::CVBuildSettings::signingKey();
    EXPECT_EQ(field(request, "signature"), cv::BQPublicFunction::md5(signed_));
}

} // namespace
