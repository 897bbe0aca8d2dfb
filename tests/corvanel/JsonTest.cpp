/*
 * Exercises the JSON reader and writer directly, then the JsonCategories helpers that turn whole
 * objects to text and back. Both directions return an optional, and the reader and writer also
 * fill an error text when they refuse. Most checks are round trips: a value is written, parsed
 * again and compared, which catches a loss on either side. The number cases go further and compare
 * doubles bit by bit.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "Categories/JsonCategories.h"
#include "Core/CVJson.h"
#include "Start/BQStartHandle.h"

using cv::Value;

namespace {

TEST(Json, RepliesBecomeValues)
{
    auto v = cv::parseJson(R"({"code":"1000","n":-12,"big":18446744073709551615,"r":0.5,"ok":true,)"
                           R"("none":null,"list":[1,"\u4e2d"],"message":""})");
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, Value::dict({{"code", "1000"},
                               {"n", -12},
                               {"big", 18446744073709551615.0},
                               {"r", 0.5},
                               {"ok", true},
                               {"none", Value()},
                               {"list", Value::array({1, "\xe4\xb8\xad"})},
                               {"message", ""}}));
    EXPECT_TRUE(v->find("n")->isInteger());
    EXPECT_TRUE(v->find("big")->isReal());
    EXPECT_TRUE(v->find("none")->isNull()); // a stored null, not a missing key
    EXPECT_EQ(cv::parseJson("[]"), Value::array({}));
}

TEST(Json, MalformedTextIsRefusedWithTheReason)
{
    // The 300 brackets are balanced, so this text is refused for its depth and not for its syntax.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    for (const std::string& text :
         {std::string(""), std::string("{"), std::string("{} x"), std::string("{'a':1}"), std::string("\"\xff\""),
          std::string("[1,]"), std::string("<html>502</html>"), deep}) {
        std::string error;
        EXPECT_EQ(cv::parseJson(text, &error), std::nullopt) << text;
        EXPECT_FALSE(error.empty());
    }
}

TEST(Json, WritingRoundTripsAndRefusesWhatJsonCannotHold)
{
    // INT64_MIN is the integer edge case: its magnitude does not fit in int64_t, so it cannot be
    // read as a positive number and then negated.
    const Value v = Value::dict({{"a", Value::array({1, 2.5, "x\"y", Value(), false})}, {"\xc3\xa9", INT64_MIN}});
    auto text = cv::writeJson(v);
    ASSERT_TRUE(text);
    EXPECT_EQ(cv::parseJson(*text), v);
    // Raw data and NaN have no JSON form, and 0xff and 0xfe are not valid UTF-8, whether in a text
    // or in a key. Each is wrapped in an array, so the refusal has to travel up from a nested
    // value.
    for (const Value& bad : {Value::data("x"), Value(NAN), Value("\xff"), Value::dict({{"\xfe", 1}})}) {
        std::string error;
        EXPECT_EQ(cv::writeJson(Value::array({bad}), &error), std::nullopt);
        EXPECT_FALSE(error.empty());
    }
}

TEST(Json, NumbersAreCorrectlyRounded)
{
    // Each text beside the double nearest to it (the compiler's own reading of the literal):
    // halfway cases, the edges of the subnormals and of the largest double, long mantissas.
    const struct {
        // Some cases sit on a tie: 9007199254740993 is 2^53 + 1, midway between two doubles, and
        // goes to the even one, 9007199254740992. Half the smallest subnormal lies between
        // 2.4703282292062327e-324 and 2.4703282292062328e-324, so the first becomes 0 and the
        // second rounds up.
        const char* text;
        double expected;
    } cases[] = {
        {"2292e29", 2292e29},
        {"1e23", 1e23},
        {"0.1", 0.1},
        {"7.038531e-26", 7.038531e-26},
        {"9007199254740993.0", 9007199254740993.0},
        {"9007199254740995e0", 9007199254740995e0},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},
        {"2.2250738585072012e-308", 2.2250738585072012e-308},
        {"4.9406564584124654e-324", 4.9406564584124654e-324},
        {"2.4703282292062328e-324", 2.4703282292062328e-324},
        {"2.4703282292062327e-324", 0.0},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"1.7976931348623158079e308", 1.7976931348623158079e308},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
        {"0.50000000000000016653345369377348106354475021362304687500000000000001",
         0.50000000000000016653345369377348106354475021362304687500000000000001},
        {"-5e-1", -0.5},
        {"-0.0", -0.0},
    };
    for (const auto& c : cases) {
        auto v = cv::parseJson(std::string("[") + c.text + "]");
        ASSERT_TRUE(v) << c.text;
        const Value& n = v->arrayItems().at(0);
        // This holds for the 30-digit case too, which has neither a fraction nor an exponent but
        // is too large for an integer.
        ASSERT_TRUE(n.isReal()) << c.text;
        const double got = n.doubleValue();
        // Comparing the bytes tells -0.0 from 0.0, which == treats as equal.
        EXPECT_EQ(std::memcmp(&got, &c.expected, sizeof(double)), 0) << c.text << " read as " << got;
        // What is written reads back as the same double.
        auto text = cv::writeJson(Value::array({c.expected}));
        ASSERT_TRUE(text) << c.text;
        auto again = cv::parseJson(*text);
        ASSERT_TRUE(again) << *text;
        EXPECT_EQ(again->arrayItems().at(0).doubleValue(), c.expected) << *text;
    }
    std::string error;
    // A number beyond the largest double is refused; it does not become infinity.
    EXPECT_EQ(cv::parseJson("[1e400]", &error), std::nullopt);
    EXPECT_FALSE(error.empty());
}

TEST(JsonCategories, ObjectsAndTextsRoundTripAndAnythingElseIsAbsent)
{
    using cv::JsonCategories;
    const Value areas = Value::array({Value::dict({{"name", "Taiwan"}, {"value", "+886"}})});
    EXPECT_EQ(JsonCategories::JsonString(areas), std::string(R"([{"name":"Taiwan","value":"+886"}])")); // compact
    EXPECT_EQ(JsonCategories::JsonValue(*JsonCategories::JsonString(areas)), areas);
    EXPECT_EQ(JsonCategories::JsonValue(R"({"a":{"b":[1]}})"),
              Value::dict({{"a", Value::dict({{"b", Value::array({1})}})}}));
    // Only dictionaries and arrays stand alone; broken text gives nothing.
    for (const char* text : {"{\"a\":", "3", "\"x\"", "null", ""}) {
        EXPECT_EQ(JsonCategories::JsonValue(text), std::nullopt) << text;
    }
    EXPECT_EQ(JsonCategories::JsonString(Value("text")), std::nullopt);
    // One value that JSON cannot hold makes the whole dictionary absent, with no partial text.
    EXPECT_EQ(JsonCategories::JsonString(Value::dict({{"photo", Value::data("\x01")}})), std::nullopt);
}

} // namespace
