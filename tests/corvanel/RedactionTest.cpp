#include <gtest/gtest.h>

#include "Core/BQRedaction.h"

using cv::BQRedaction;
using cv::Value;

namespace {

TEST(RedactionTest, SecretValuesOfAFormBodyAreMaskedAndTheRestKept)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"a=1&password=p&b=2", "a=1&password=<redacted>&b=2"},
        {"sessionid=s&token=t&sdkToken=x&signature=y",
         "sessionid=<redacted>&token=<redacted>&sdkToken=<redacted>&signature=<redacted>"},
        {"oldPwd=a&newPwd=b&randPwd=c&smscode=d&mailcode=e&validCode=f&authorization=g",
         "oldPwd=<redacted>&newPwd=<redacted>&randPwd=<redacted>&smscode=<redacted>&mailcode=<redacted>"
         "&validCode=<redacted>&authorization=<redacted>"},
        // Letter case and escaping of the name do not hide a secret.
        {"Token=t&pass%77ord=p&PASSWORD=q", "Token=<redacted>&pass%77ord=<redacted>&PASSWORD=<redacted>"},
        // Near names, names without a value and empty pairs stay as they were.
        {"tokens=1&mytoken=2&token&&x=", "tokens=1&mytoken=2&token&&x="},
        {"password=a%3Db&c=d", "password=<redacted>&c=d"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BQRedaction::redactFormBody(c.first), c.second) << c.first;
    }
}

TEST(RedactionTest, SecretEntriesOfAReplyAreMaskedAtAnyDepth)
{
    const Value reply = Value::dict({
        {"code", "1000"},
        {"data", Value::dict({{"sessionid", "s"},
                              {"userid", 7},
                              {"LoginInfo", Value::dict({{"showname", "n"}})},
                              {"list", Value::array({Value::dict({{"Token", "t"}, {"name", "k"}}), "token"})}})},
    });
    const Value expected = Value::dict({
        {"code", "1000"},
        {"data",
         Value::dict({{"sessionid", "<redacted>"},
                      {"userid", 7},
                      {"LoginInfo", "<redacted>"},
                      {"list", Value::array({Value::dict({{"Token", "<redacted>"}, {"name", "k"}}), "token"})}})},
    });
    EXPECT_EQ(BQRedaction::redactValue(reply), expected);
}

} // namespace
