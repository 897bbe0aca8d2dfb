#include <gtest/gtest.h>

#include <climits>
#include <cmath>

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
    EXPECT_EQ(*v, Value::dict({{"code", "1000"}, {"n", -12}, {"big", 18446744073709551615.0}, {"r", 0.5},
                               {"ok", true}, {"none", Value()}, {"list", Value::array({1, "\xe4\xb8\xad"})},
                               {"message", ""}}));
    EXPECT_TRUE(v->find("n")->isInteger());
    EXPECT_TRUE(v->find("big")->isReal());
    EXPECT_TRUE(v->find("none")->isNull()); // a stored null, not a missing key
    EXPECT_EQ(cv::parseJson("[]"), Value::array({}));
}

TEST(Json, MalformedTextIsRefusedWithTheReason)
{
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    for (const std::string& text : {std::string(""), std::string("{"), std::string("{} x"), std::string("{'a':1}"),
                                    std::string("\"\xff\""), std::string("[1,]"), std::string("<html>502</html>"), deep}) {
        std::string error;
        EXPECT_EQ(cv::parseJson(text, &error), std::nullopt) << text;
        EXPECT_FALSE(error.empty());
    }
}

TEST(Json, WritingRoundTripsAndRefusesWhatJsonCannotHold)
{
    const Value v = Value::dict({{"a", Value::array({1, 2.5, "x\"y", Value(), false})}, {"\xc3\xa9", INT64_MIN}});
    auto text = cv::writeJson(v);
    ASSERT_TRUE(text);
    EXPECT_EQ(cv::parseJson(*text), v);
    for (const Value& bad : {Value::data("x"), Value(NAN), Value("\xff"), Value::dict({{"\xfe", 1}})}) {
        std::string error;
        EXPECT_EQ(cv::writeJson(Value::array({bad}), &error), std::nullopt);
        EXPECT_FALSE(error.empty());
    }
}

TEST(JsonCategories, ObjectsAndTextsRoundTripAndAnythingElseIsAbsent)
{
    using cv::JsonCategories;
    const Value areas = Value::array({Value::dict({{"name", "Taiwan"}, {"value", "+886"}})});
    EXPECT_EQ(JsonCategories::JsonString(areas), std::string(R"([{"name":"Taiwan","value":"+886"}])")); // compact
    EXPECT_EQ(JsonCategories::JsonValue(*JsonCategories::JsonString(areas)), areas);
    EXPECT_EQ(JsonCategories::JsonValue(R"({"a":{"b":[1]}})"), Value::dict({{"a", Value::dict({{"b", Value::array({1})}})}}));
    // Only dictionaries and arrays stand alone; broken text gives nothing.
    for (const char* text : {"{\"a\":", "3", "\"x\"", "null", ""}) {
        EXPECT_EQ(JsonCategories::JsonValue(text), std::nullopt) << text;
    }
    EXPECT_EQ(JsonCategories::JsonString(Value("text")), std::nullopt);
    EXPECT_EQ(JsonCategories::JsonString(Value::dict({{"photo", Value::data("\x01")}})), std::nullopt);
}

} // namespace
