#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "CorvanelTest.h"
#include "Foundation/BQPublicFunction.h"
#include "Foundation/FileMD5Hash.h"

using cv::BQPublicFunction;

namespace {

class PublicFunctionTest : public cvtest::CorvanelTest {};

TEST_F(PublicFunctionTest, DigestsAndBase64)
{
    EXPECT_EQ(BQPublicFunction::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(BQPublicFunction::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    const std::pair<std::string, std::string> base64[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"\xff\xfe", "//4="},
    };
    for (const auto& c : base64) {
        EXPECT_EQ(BQPublicFunction::base64Encoding(c.first), c.second);
    }
    EXPECT_EQ(BQPublicFunction::base64EncodingWithData({0xfb, 0xff}), "+/8=");
}

TEST_F(PublicFunctionTest, FileDigestsReadInChunks)
{
    const std::string empty = sandbox.path() + "/empty";
    const std::string big = sandbox.path() + "/big";
    fwtest::SandboxRoot::write(empty, "");
    std::string content;
    for (int i = 0; i < 20000; ++i) {
        content += static_cast<char>('a' + i % 26);
    }
    fwtest::SandboxRoot::write(big, content);
    EXPECT_EQ(BQPublicFunction::getFileMD5WithPath(sandbox.path() + "/missing"), std::nullopt);
    EXPECT_EQ(BQPublicFunction::getFileMD5WithPath(empty), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(BQPublicFunction::getFileMD5WithPath(big), BQPublicFunction::md5(content));
    for (size_t chunk : {size_t(0), size_t(1), size_t(7), size_t(1) << 30}) {
        EXPECT_EQ(cv::FileMD5HashCreateWithPath(big, chunk), BQPublicFunction::md5(content)) << chunk;
    }
    EXPECT_EQ(BQPublicFunction::getFileMD5WithPath(sandbox.path()), std::nullopt); // a folder cannot be read
    EXPECT_EQ(BQPublicFunction::getFileMD5WithPath(""), std::nullopt);
}

TEST_F(PublicFunctionTest, AccountHashesAreGroupedSha256)
{
    EXPECT_EQ(BQPublicFunction::hashedValueForAccountName("abc"),
              "ba7816bf-8f01cfea-414140de-5dae2223-b00361a3-96177a9c-b410ff61-f20015ad");
    for (const std::string& name : {std::string(), std::string("player@example.com"), std::string(1000, 'x')}) {
        auto hash = BQPublicFunction::hashedValueForAccountName(name);
        ASSERT_TRUE(hash);
        ASSERT_EQ(hash->size(), 71u);
        for (size_t place = 9; place <= 63; place += 9) {
            EXPECT_EQ((*hash)[place - 1], '-') << place;
        }
    }
}

TEST_F(PublicFunctionTest, TimestampsAndDates)
{
    // The system clock, not time(): glibc's time() reads the coarse clock,
    // which may still show the last second when the stamp shows the next.
    const auto seconds = [] {
        return static_cast<long long>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    };
    const long long before = seconds();
    const std::string stamp = BQPublicFunction::getCurrentTimestamp();
    const long long after = seconds();
    EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_GE(std::stoll(stamp), before);
    EXPECT_LE(std::stoll(stamp), after);

    const char* saved = std::getenv("TZ");
    const std::string previous = saved ? saved : "";
    struct Case {
        const char* zone;
        const char* milliseconds;
        const char* date;
    };
    const Case cases[] = {
        {"UTC0", "0", "1970-01-01 00:00:00"},
        {"CST-8", "0", "1970-01-01 08:00:00"},
        {"UTC0", "1999", "1970-01-01 00:00:01"},
        {"UTC0", "-1000", "1969-12-31 23:59:59"},
        {"UTC0", "1577934245000", "2020-01-02 03:04:05"},
        {"UTC0", "not a number", "1970-01-01 00:00:00"},
        {"UTC0", "1e300", ""},
    };
    for (const Case& c : cases) {
        ::setenv("TZ", c.zone, 1);
        ::tzset();
        EXPECT_EQ(BQPublicFunction::dateFromTimestamp(c.milliseconds), c.date) << c.zone << " " << c.milliseconds;
    }
    if (saved) {
        ::setenv("TZ", previous.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

TEST_F(PublicFunctionTest, TheLayoutScaleFollowsTheShorterSideAndTheIdiom)
{
    struct Case {
        plat::Size bounds;
        plat::DeviceIdiom idiom;
        double scale;
    };
    const Case cases[] = {
        {{320, 568}, plat::DeviceIdiom::Phone, 320.0 / 375.0},
        {{568, 320}, plat::DeviceIdiom::Phone, 320.0 / 375.0},
        {{375, 667}, plat::DeviceIdiom::Phone, 1.0},
        {{768, 1024}, plat::DeviceIdiom::Pad, 768 * 0.8 / 348.75},
        {{768, 1024}, plat::DeviceIdiom::Unspecified, 768 * 0.8 / 348.75},
    };
    for (const Case& c : cases) {
        plat::ScreenSettings::setBounds(c.bounds);
        plat::ScreenSettings::setIdiom(c.idiom);
        EXPECT_DOUBLE_EQ(BQPublicFunction::proportion(), c.scale);
    }
}

TEST_F(PublicFunctionTest, EmailAddresses)
{
    const std::pair<const char*, bool> cases[] = {
        {"a@b.c", true},         {"first.last@example", true},                       // the only dot before the "@"
        {"a_b-c@d.e", true},     {"\xe5\x90\x8d\xe5\x89\x8d@\xe4\xbe\x8b.jp", true}, // letters of any script
        {"a@b.c\xd9\xa3", true},                                                     // an Arabic-Indic digit
        {"a@b..c", false},       {"a.b@", false},
        {"a.b", false},          {"ab@c", false},
        {"a@b@c.d", false},      {".a@b.c", false},
        {"a+b@c.d", false},      {"a b@c.d", false},
        {"a@b.c\xff", false},    {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BQPublicFunction::validateEmail(c.first), c.second) << c.first;
    }
}

TEST_F(PublicFunctionTest, IntegersAndPhoneNumbers)
{
    const std::pair<const char*, bool> cases[] = {
        {"0912345678901234567890", true}, // longer than any integer
        {"12", true},
        {" 12 \n", true},
        {"\xc2\xa0"
         "12\xe2\x80\x83",
         true}, // blanks of other scripts
        {"+5", true},
        {"-5", true},
        {"12a", false},
        {"1 2", false},
        {"-", false},
        {"+ 5", false},
        {"\xd9\xa3", false}, // digits are ASCII here
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BQPublicFunction::isPhoneNumber(c.first), c.second) << c.first;
        EXPECT_EQ(BQPublicFunction::isPureInt(c.first), c.second) << c.first;
    }
}

TEST_F(PublicFunctionTest, UnicodeEscapesBecomeCharacters)
{
    const std::pair<std::string, cv::Text> cases[] = {
        {"\\u4e2d\\u6587", std::string("\xe4\xb8\xad\xe6\x96\x87")},
        {"\\ud83d\\ude00!", std::string("\xf0\x9f\x98\x80!")},
        {"say \"hi\"", std::string("say \"hi\"")},
        {"tab\\tend", std::string("tab\tend")},
        {"a\\\\r\\\\nb", std::string("a\nb")},
        {"plain", std::string("plain")},
        {"ends with \\", std::nullopt},
        {"quote \\\" inside", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BQPublicFunction::replaceUnicode(c.first), c.second) << c.first;
    }
}

TEST_F(PublicFunctionTest, PercentEscaping)
{
    EXPECT_EQ(BQPublicFunction::encodeToPercentEscapeString("a b&c=d/\xc3\xa9~!*'();:@+$,?%#[]-_."),
              "a%20b%26c%3Dd%2F%C3%A9~%21%2A%27%28%29%3B%3A%40%2B%24%2C%3F%25%23%5B%5D-_.");
}

TEST_F(PublicFunctionTest, StoredValues)
{
    BQPublicFunction::setSDKSteps(std::string("1>2>3"));
    EXPECT_EQ(BQPublicFunction::getSDKSteps(), "1>2>3");
    EXPECT_EQ(BQPublicFunction::getSDKSteps(), std::nullopt);

    EXPECT_FALSE(BQPublicFunction::get_store_ing());
    BQPublicFunction::set_store_ing(true);
    EXPECT_TRUE(BQPublicFunction::get_store_ing());

    const cv::Value areas = cv::Value::array({cv::Value::dict({{"value", "+886"}})});
    BQPublicFunction::setPhoneAreas(areas);
    EXPECT_EQ(BQPublicFunction::getPhoneAreas(), areas);
    BQPublicFunction::setPhoneAreas(std::nullopt);
    EXPECT_EQ(BQPublicFunction::getPhoneAreas(), std::nullopt);
}

} // namespace
