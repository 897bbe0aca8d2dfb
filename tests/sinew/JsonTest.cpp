// The skeleton runtime's JSON reader: what it accepts, how names are looked
// up and what a member that is not a string gives.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor-support/sinew/Json.h"

namespace {

using sinew::Json;

struct Disposer {
    void operator()(Json* json) const { sinew::Json_dispose(json); }
};
using Tree = std::unique_ptr<Json, Disposer>;

Tree parse(const std::string& text)
{
    return Tree(sinew::Json_create(text.c_str()));
}

TEST(SinewJson, AcceptsJsonValuesAndRefusesEverythingElse)
{
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {R"({"a":"b"})", true},
        {"\x01\x02 \t\n {\"a\":1}  \n", true},
        {"[1, -2.5e3, true, false, null, \"x\"]", true},
        {"{}", true},
        {"\"text\"", true},
        {"", false},
        {"{", false},
        {R"({"a":})", false},
        {R"({"a" 1})", false},
        {R"({a:1})", false},
        {"[1,]", false},
        {"[01]", false},
        {"{\"a\":1} trailing", false},
        {R"("\x")", false},
        {R"("\ud800")", false},
        {"\"tab\there\"", false},
        {"nul", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse(c.text) != nullptr, c.accepted) << c.text;
    }
}

TEST(SinewJson, NestingPastTheLimitIsRefusedWithoutExhaustingTheStack)
{
    const int deep = sinew::kJsonMaxDepth + 1;
    EXPECT_EQ(parse(std::string(deep + 1, '[') + std::string(deep + 1, ']')), nullptr);
    EXPECT_NE(parse(std::string(deep, '[') + std::string(deep, ']')), nullptr);
    EXPECT_EQ(parse(std::string(200000, '[')), nullptr);
}

TEST(SinewJson, MembersAreFoundWithoutRegardToLetterCaseFirstMatchWinning)
{
    Tree tree = parse(R"({"playerlevel":"12","PLAYERLEVEL":"13","Name":"A\u00e9\ud83d\ude00","n":5,"z":null})");
    ASSERT_NE(tree, nullptr);
    const struct {
        const char* name;
        const char* expected; // null: no text
    } cases[] = {
        {"PlayerLevel", "12"}, {"name", "A\xc3\xa9\xf0\x9f\x98\x80"}, {"missing", "default"}, {"n", nullptr},
        {"z", nullptr},
    };
    for (const auto& c : cases) {
        const char* value = sinew::Json_getString(tree.get(), c.name, "default");
        if (c.expected) {
            ASSERT_NE(value, nullptr) << c.name;
            EXPECT_STREQ(value, c.expected) << c.name;
        } else {
            EXPECT_EQ(value, nullptr) << c.name;
        }
    }
    EXPECT_EQ(tree->size, 5);
}

TEST(SinewJson, NumbersKeepTheirIntegerAndFloatReadings)
{
    Tree tree = parse(R"({"a":12,"b":-0.5,"c":1e20})");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(sinew::Json_getItem(tree.get(), "A")->valueInt, 12);
    EXPECT_FLOAT_EQ(sinew::Json_getItem(tree.get(), "b")->valueFloat, -0.5f);
    EXPECT_EQ(sinew::Json_getItem(tree.get(), "c")->valueInt, 2147483647);
}

TEST(SinewJson, NothingGivesNothing)
{
    EXPECT_EQ(sinew::Json_create(nullptr), nullptr);
    EXPECT_EQ(sinew::Json_getString(nullptr, "a", "d"), std::string("d"));
    sinew::Json_dispose(nullptr);
}

} // namespace
