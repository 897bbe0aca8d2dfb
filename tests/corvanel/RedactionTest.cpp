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

// A log line names the server and nothing else: the host ends at the first
// character no host holds, so whatever a hostile address puts after it (a
// session id, a forged line) stays out, as does a user and password.
TEST(RedactionTest, AServerIsNamedUpToTheFirstCharacterNoHostHolds)
{
    const std::pair<const char*, const char*> cases[] = {
        {"https://pay.example.com/x?y=1#z", "https://pay.example.com"},
        {"https://pay.example.com;sessionid=S-abc123/x", "https://pay.example.com"},
        {"https://pay.example.com sessionid=S-abc123", "https://pay.example.com"},
        {"https://pay.example.com\nforged line", "https://pay.example.com"},
        {"https://pay.example.com%0d%0aforged", "https://pay.example.com"},
        {"https://pay.example.com,token=T1", "https://pay.example.com"},
        {"https://pay.example.com\\@evil.example/", "https://pay.example.com"},
        {"https://b\xc3\xbc"
         "cher.example/",
         "https://b"}, // an internationalised name: its ASCII (xn--) form
        {"HTTPS://Pay-1_a~b.Example.COM", "HTTPS://Pay-1_a~b.Example.COM"},
        // Ports: digits only, and only after a whole host.
        {"https://127.0.0.1:8443/a", "https://127.0.0.1:8443"},
        {"https://pay.example.com:8443;token=T1/x", "https://pay.example.com:8443"},
        {"https://pay.example.com:token/x", "https://pay.example.com"},
        {"https://pay.example.com:", "https://pay.example.com"},
        // A user and password are never named, whatever they hold.
        {"https://alice:hunter2@pay.example.com/x", "https://pay.example.com"},
        {"https://alice:p@ss;w=rd@pay.example.com:444/", "https://pay.example.com:444"},
        {"https://S-abc123@[::1]:8443/", "https://[::1]:8443"},
        {"https://S-abc123@/x", "https://"},
        // IPv6 literals, with a zone; one holding an odd character ends there.
        {"https://[2001:db8::7]/x", "https://[2001:db8::7]"},
        {"https://[fe80::1%25eth0]:80/", "https://[fe80::1%25eth0]:80"},
        {"https://[::1;sessionid=S-abc123]:80/", "https://[::1"},
        {"https://[::1", "https://[::1"},
        // Addresses without a host.
        {"file:///etc/passwd", "file://"},
        {"javascript:alert('sid=S-abc123')", "javascript:"},
        {"pay.example.com/x", "an address without a scheme"},
        {"1https://pay.example.com", "an address without a scheme"},
        {"", "an address without a scheme"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BQRedaction::serverOf(c.first), c.second) << c.first;
    }
}

} // namespace
