// The skeleton runtime's JSON reader: what it accepts, where it stops on
// what it refuses, how strings and numbers decode and how names are looked
// up.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "SkeletonBuilder.h"
#include "editor-support/sinew/Json.h"

namespace sinew_json_test {

namespace {

using sinew::Json;

// A unique_ptr does not call its deleter on null, so a refused parse needs no special handling.
struct Disposer {
    void operator()(Json* json) const { sinew::Json_dispose(json); }
};
using Tree = std::unique_ptr<Json, Disposer>;

// Callers often pass a temporary and read the tree after it is gone, so the checks rely on nodes
// holding their own copies of names and strings. An error position still points into the text, so
// it may only be used while that text lives.
Tree parse(const std::string& text)
{
    return Tree(sinew::Json_create(text.c_str()));
}

// Negative, so it cannot be mistaken for an offset. stopOffset uses -2 for a refusal that left no
// error position.
constexpr int kAccepted = -1;

// Where a refused text stopped, as an offset into it.
int stopOffset(const std::string& text)
{
    Tree tree(sinew::Json_create(text.c_str()));
    if (tree) {
        return kAccepted;
    }
    // The subtraction needs the same buffer that was parsed, which holds here because text is a
    // reference the caller keeps alive.
    const char* error = sinew::Json_getError();
    return error ? static_cast<int>(error - text.c_str()) : -2;
}

TEST(SinewJson, AcceptsTheFirstValueAndStopsAtTheFirstFault)
{
    // A stop is the offset of the byte where reading could not go on. In {"a" 1} the brace, the
    // three bytes of the name and the space come first, so the unexpected 1 is at 5. A bad literal
    // is reported at its start, so [truth] gives 1 and not the place where the spelling goes
    // wrong.
    const struct {
        std::string text;
        int stop; // kAccepted, or the offset where the parse stopped
    } cases[] = {
        {R"({"a":"b"})", kAccepted},
        {"\x01\x02 \t\n {\"a\":1}  \n", kAccepted},
        {"[1, -2.5e3, true, false, null, \"x\"]", kAccepted},
        {"[ ]", kAccepted},
        {"{\n}", kAccepted},
        {"\"text\"", kAccepted},
        {"[01]", kAccepted},               // a number is what strtof reads
        {"{\"a\":1} trailing", kAccepted}, // text after the value is ignored
        {R"("\x")", kAccepted},            // an unknown escape gives its byte
        {"\"tab\there\"", kAccepted},      // control bytes inside strings are kept
        {"\"open", kAccepted},             // a string may run to the end of the text
        {"", 0},
        {"{", 1},
        {R"({"a":})", 5},
        {R"({"a" 1})", 5},
        {R"({a:1})", 1},
        {"[1,]", 3},
        {"[1 2]", 3},
        {"{\"a\":\"abc", 9}, // the string is read, but the object never closes
        {"-", 0},
        {"+1", 0},
        {".5", 0},
        {"nul", 0},
        {"[truth]", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stopOffset(c.text), c.stop) << c.text;
    }
}

TEST(SinewJson, BytesOneToThirtyOneAreWhitespaceBetweenTokens)
{
    // Zero is left out because it would end the text. The loop includes 32, the ordinary space,
    // and puts the byte in every gap between tokens as well as before and after the value.
    for (int byte = 1; byte <= 32; ++byte) {
        const std::string gap(1, static_cast<char>(byte));
        Tree tree = parse(gap + "{" + gap + "\"a\"" + gap + ":" + gap + "[" + gap + "1" + gap + "," + gap + "2" + gap +
                          "]" + gap + "}" + gap);
        ASSERT_NE(tree, nullptr) << byte;
        EXPECT_EQ(sinew::Json_getItem(tree.get(), "a")->size, 2) << byte;
    }
}

TEST(SinewJson, EmptyContainersHaveNoChildren)
{
    for (const char* text : {"[]", "{}", "[ \n ]", "{\t}"}) {
        Tree tree = parse(text);
        ASSERT_NE(tree, nullptr) << text;
        EXPECT_EQ(tree->size, 0) << text;
        EXPECT_EQ(tree->child, nullptr) << text;
        EXPECT_EQ(tree->type, text[0] == '[' ? sinew::Json_Array : sinew::Json_Object) << text;
    }
}

TEST(SinewJson, EscapesDecodeToUtf8AndInvalidCodesGiveNothing)
{
    // A surrogate pair joins into one code point: for D83D DE00 the halves give 0x3D and 0x200,
    // and 0x10000 + 0x3D * 0x400 + 0x200 is 0x1F600, four bytes in UTF-8. A zero code is dropped,
    // since it would cut the zero-terminated valueString short.
    const struct {
        const char* text;
        std::string expected;
    } cases[] = {
        {R"("\u0041")", "A"},
        {R"("\u00E9")", "\xC3\xA9"},
        {R"("\u20AC")", "\xE2\x82\xAC"},
        {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
        {R"("a\uD83Db")", "ab"},       // a high half without its low half
        {R"("a\uD83D\u0041b")", "ab"}, // ... or followed by something else
        {R"("a\uDE00b")", "ab"},       // a lone low half
        {R"("a\u0000b")", "ab"},
        {R"("\u41zzb")", "Ab"}, // the escape spans four bytes whatever they hold
        {R"("\b\f\n\r\t\"\\\/")", "\b\f\n\r\t\"\\/"},
        {"\"\\u4", "\x04"}, // an escape cut short by the end of the text
        {"\"abc\\", "abc"}, // a final backslash ends the text
    };
    for (const auto& c : cases) {
        Tree tree = parse(c.text);
        ASSERT_NE(tree, nullptr) << c.text;
        ASSERT_EQ(tree->type, sinew::Json_String) << c.text;
        EXPECT_EQ(std::string(tree->valueString), c.expected) << c.text;
    }
}

TEST(SinewJson, AShortEscapeNeverSwallowsTheClosingQuote)
{
    // If the escape took four bytes whatever they were, it would consume the 4, the closing quote,
    // the comma and the next opening quote, and the array would end up with one item instead of
    // two.
    Tree tree = parse(R"(["\u4","b"])");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->size, 2);
    EXPECT_EQ(std::string(tree->child->valueString), "\x04");
    EXPECT_EQ(std::string(tree->child->next->valueString), "b");
}

TEST(SinewJson, MembersAreFoundWithoutRegardToLetterCaseFirstMatchWinning)
{
    Tree tree =
        parse(R"({"playerlevel":"12","PLAYERLEVEL":"13","Name":"A\u00e9\ud83d\ude00","n":5,"z":null,"draworder":[1]})");
    ASSERT_NE(tree, nullptr);
    // The default stands in only for a member that is absent. A member that exists but holds a
    // number or null gives a null pointer, so a caller has to test for that even when it passes a
    // default.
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
    for (const char* name : {"drawOrder", "draworder", "DRAWORDER"}) {
        Json* item = sinew::Json_getItem(tree.get(), name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(item->type, sinew::Json_Array) << name;
    }
    // Both spellings of playerlevel stay in the tree and are counted, although a lookup only
    // reaches the first.
    EXPECT_EQ(tree->size, 6);
}

TEST(SinewJson, TypedGettersReadEachKindAsItsFieldsHoldIt)
{
    Tree tree = parse(R"({"t":true,"f":false,"s":"7","a":12,"b":-2.75,"c":1e20,"d":-1e20})");
    ASSERT_NE(tree, nullptr);
    // Booleans show up only through the integer getter, and the string "7" is not converted.
    // Fractions are cut toward zero, so -2.75 gives -2, and values outside the int range are held
    // at its ends, so 1e20 gives 2147483647. The defaults 9.5 and 9 differ from the other rows, so
    // a lookup that wrongly misses is noticed.
    const struct {
        const char* name;
        float asFloat;
        int asInt;
    } cases[] = {
        {"t", 0.0f, 1},
        {"f", 0.0f, 0},
        {"s", 0.0f, 0},
        {"a", 12.0f, 12},
        {"b", -2.75f, -2},
        {"c", 1e20f, 2147483647},
        {"d", -1e20f, -2147483647 - 1},
        {"missing", 9.5f, 9},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(sinew::Json_getFloat(tree.get(), c.name, 9.5f), c.asFloat) << c.name;
        EXPECT_EQ(sinew::Json_getInt(tree.get(), c.name, 9), c.asInt) << c.name;
    }
}

TEST(SinewJson, NestingPastTheLimitIsRefusedWithoutExhaustingTheStack)
{
    // The limit does not count the root: kJsonMaxDepth + 1 nested arrays still parse and one more
    // is refused. The brackets are balanced in both texts, so depth alone decides.
    const int deep = sinew::kJsonMaxDepth + 1;
    EXPECT_EQ(parse(std::string(deep + 1, '[') + std::string(deep + 1, ']')), nullptr);
    EXPECT_NE(parse(std::string(deep, '[') + std::string(deep, ']')), nullptr);
    // This text would be refused anyway for never closing. What matters is that the call returns
    // instead of recursing 200000 levels.
    EXPECT_EQ(parse(std::string(200000, '[')), nullptr);
}

TEST(SinewJson, EachThreadKeepsItsOwnErrorPosition)
{
    // Held in a named string because the error pointer is compared with its buffer after the other
    // thread has finished.
    const std::string here = "[1,]";
    EXPECT_EQ(parse(here), nullptr);
    bool otherStoppedAtItsOwnFault = false;
    // The other thread fails at offset 1 of its own text. Joining before the flag is read orders
    // the two accesses, and a shared error position would then make the last check see the wrong
    // buffer.
    std::thread([&otherStoppedAtItsOwnFault] {
        const std::string there = "{x";
        sinew::Json_create(there.c_str());
        otherStoppedAtItsOwnFault = sinew::Json_getError() == there.c_str() + 1;
    }).join();
    EXPECT_TRUE(otherStoppedAtItsOwnFault);
    EXPECT_EQ(sinew::Json_getError(), here.c_str() + 3);
}

TEST(SinewJson, EveryNodeAndStringIsOneAllocationThroughTheHooks)
{
    // The inner scope frees the tree while the hooks are still counting, so the releases can be
    // compared afterwards.
    sinew::test::AllocationHooks hooks;
    {
        // Root, two members with their names, one string value, one item.
        Tree tree = parse(R"({"a":"b","c":[null]})");
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(hooks.allocations(), 7);
    }
    EXPECT_EQ(hooks.releases(), hooks.allocations());
}

TEST(SinewJson, RunningOutOfMemoryGivesNothingAndLeaksNothing)
{
    const std::string text = R"({"a":"b","c":[1,{"d":"e"}]})";
    // The text needs 11 allocations: the root, three for "a" with its name and value, two for "c"
    // with its name, one for the number, one for the inner object and three for "d". Limits 0 to
    // 10 therefore fail at each point in turn, and 11 and 12 succeed.
    for (long limit = 0; limit < 13; ++limit) {
        sinew::test::AllocationHooks hooks(limit);
        Tree tree = parse(text);
        EXPECT_EQ(tree != nullptr, limit >= 11) << limit;
        // The tree has to go before the counts are compared, or the successful limits would look
        // like leaks.
        tree.reset();
        EXPECT_EQ(hooks.releases(), hooks.allocations()) << limit;
    }
}

TEST(SinewJson, NothingGivesNothing)
{
    EXPECT_EQ(sinew::Json_create(nullptr), nullptr);
    // A null text leaves no error position, even if an earlier parse on this thread had set one.
    EXPECT_EQ(sinew::Json_getError(), nullptr);
    EXPECT_EQ(sinew::Json_getString(nullptr, "a", "d"), std::string("d"));
    EXPECT_EQ(sinew::Json_getInt(nullptr, "a", 3), 3);
    sinew::Json_dispose(nullptr);
}

} // namespace

} // namespace sinew_json_test
