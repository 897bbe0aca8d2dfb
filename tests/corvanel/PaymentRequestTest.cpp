#include <functional>

#include "Foundation/BQParameters.h"
#include "RequestFixture.h"
#include "plat/TextCodec.h"

using cv::BQRequest;
using cv::Text;
using cv::Value;

namespace {

class PaymentRequestTest : public cvtest::RequestTest {
protected:
    static std::string authorizationOf(const BQRequest& request)
    {
        std::string text;
        EXPECT_TRUE(plat::base64Decode(field(request, "authorization"), &text));
        return text;
    }

    // The names after the fixed ones.
    static std::vector<std::string> optionalNames(const BQRequest& request, size_t fixed)
    {
        const auto names = namesOf(ownFields(request));
        return std::vector<std::string>(names.begin() + std::min(fixed, names.size()), names.end());
    }
};

TEST_F(PaymentRequestTest, TheOrderSendsItsOptionalNamesOnlyWithValues)
{
    struct Case {
        const char* name;
        Value server; // null: no server chosen
        bool withRole;
        Text payType;
        Text validation;
        std::vector<std::string> optional;
    };
    const Case cases[] = {
        {"everything",
         Value("s1"),
         true,
         std::string("pt"),
         std::string("v"),
         {"roleid", "servercode", "payType", "extendData1"}},
        {"server code (null)", Value("(null)"), true, std::string("pt"), std::nullopt, {"roleid", "payType"}},
        {"server code null", Value("null"), false, std::nullopt, std::nullopt, {}},
        {"empty server code and pay type", Value(""), false, std::string(""), std::nullopt, {}},
        {"no server", Value(), false, std::nullopt, std::string("v"), {"extendData1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::BQUserInfoCenter::cleanCurrentUserInfo();
        cv::BQUserInfoCenter::setCurrentUserInfo(Value::dict({{"sessionid", kSession}}));
        if (!c.server.isNull()) {
            cv::BQUserInfoCenter::setCurrentUserServerInfo(Value::dict({{"servercode", c.server}}));
        }
        if (c.withRole) {
            cv::BQUserInfoCenter::setCurrentUserRoleID(std::string("r1"));
        }
        defaults().set("OstrelValidation", c.validation ? std::optional<Value>(Value(*c.validation)) : std::nullopt);

        const BQRequest order = BQRequest::getPayOrderWithPayTypeAndPid(c.payType, "item1");
        EXPECT_EQ(optionalNames(order, 8), c.optional);
        if (c.validation) {
            EXPECT_EQ(field(order, "extendData1"), *c.validation);
        }
        EXPECT_EQ(field(order, "idfa"), kIdfa);
    }
}

TEST_F(PaymentRequestTest, TheConfirmationCarriesAnAuthorizationInsteadOfASignature)
{
    const plat::StoreProduct product{"gem.pack", "0.99", "en_US@currency=USD"};
    struct Case {
        const char* name;
        std::function<BQRequest()> build;
        cvtest::FormPairs optional;
    };
    const Case cases[] = {
        {"with a product",
         [&] {
             return BQRequest::
                 paybackWithTokenAndOrderIdAndStatusServerCodeAndAppleOrderAndPriceLocaleAndPayPriceAndSKProduct(
                     "receipt", "order1", 2, "srvA", "apple1", "ignored", "ignored", &product);
         },
         {{"sdkToken", "receipt"}, {"priceLocale", "en_US@currency=USD"}, {"payPrice", "0.99"}}},
        {"sent again from the stored list",
         [] {
             return BQRequest::paybackWithTokenAndOrderIdAndStatusServerCodeAndAppleOrderAndPriceLocaleAndPayPrice(
                 "receipt", "order1", 2, "srvA", "apple1", "zh_TW", "30");
         },
         {{"sdkToken", "receipt"}, {"priceLocale", "zh_TW"}, {"payPrice", "30"}}},
        {"no token, no product",
         [] {
             return BQRequest::paybackWithTokenAndOrderIdAndStatusServerCodeAndAppleOrderAndSKProduct(
                 "", "order1", 2, "srvA", "apple1", nullptr);
         },
         {}},
        {"only a pay price",
         [] {
             return BQRequest::paybackWithTokenAndOrderIdAndStatusServerCodeAndAppleOrderAndPriceLocaleAndPayPrice(
                 std::nullopt, "order1", 2, "srvA", "apple1", std::nullopt, "30");
         },
         {{"payPrice", "30"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BQRequest request = c.build();
        EXPECT_EQ(request.urlID(), "702");
        cvtest::FormPairs expected = {{"authorization", field(request, "authorization")},
                                      {"sdkStatus", "2"},
                                      {"cvOrderid", "order1"},
                                      {"iosOrderid", "apple1"}};
        expected.insert(expected.end(), c.optional.begin(), c.optional.end());
        EXPECT_EQ(ownFields(request), expected);
        EXPECT_EQ(authorizationOf(request),
                  std::string(kGame) + ":srvA:order1:" + kVersion + ":" + kComefrom + ":" + kPlatform);
    }
}

TEST_F(PaymentRequestTest, TheMissedOrderResendAuthorizesWithTheRecordsServer)
{
    for (const Text& validation : {Text(), Text("v")}) {
        defaults().set("OstrelValidation", validation ? std::optional<Value>(Value(*validation)) : std::nullopt);
        const BQRequest request = BQRequest::reSendPaymentTransactionInfoWithStatusAppleOrderPayTokenProductID(
            3, "apple1", "receipt", "gem.pack");
        EXPECT_EQ(request.urlID(), "703");
        cvtest::FormPairs expected = {{"authorization", field(request, "authorization")},
                                      {"iosOrderid", "apple1"},
                                      {"sdkToken", "receipt"},
                                      {"sdkStatus", "3"},
                                      {"machineid", kMachine},
                                      {"sessionid", kSession},
                                      {"token", kToken},
                                      {"roleid", kRole},
                                      {"timestamp", field(request, "timestamp")},
                                      {"idfa", kIdfa},
                                      {"productid", "gem.pack"}};
        if (validation) {
            expected.emplace_back("extendData1", *validation);
        }
        EXPECT_EQ(ownFields(request), expected);
        EXPECT_EQ(authorizationOf(request),
                  std::string(kGame) + ":" + kServer + ":apple1:" + kVersion + ":" + kComefrom + ":" + kPlatform);
    }
}

} // namespace
