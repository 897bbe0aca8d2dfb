// The guarded JSON reads: defaults for missing, null and mistyped values, and
// what counts as present.
#include <gtest/gtest.h>

#include <climits>

#include "editor-support/atelier/json/JsonValueAccess.h"

namespace editorsupport_json_access_test {

namespace {

using atelier::JsonValueAccess;

// A rapidjson document cannot be copied, so it leaves this function by move or by being built in
// place.
rapidjson::Document parse(const char* text)
{
    rapidjson::Document document;
    document.Parse(text);
    return document;
}

// Asks for the instance on each call and keeps no reference, so the other tests go on working
// after one of them destroys the singleton.
const JsonValueAccess& json()
{
    return *JsonValueAccess::getInstance();
}

// Reads each key through all five accessors, with defaults that differ from the stored values
// wherever that matters. Numbers convert between int and float: 2.5 reads as int 2, and 1e30 and
// -1e30 are clamped to INT_MAX and INT_MIN. A bool read of another type gives false and not the
// default of true, which is kept for missing and null. The array length of 3 includes its null
// element.
TEST(JsonValueAccess, ReadsGiveTheDefaultForMissingNullAndMistypedValues)
{
    const rapidjson::Document doc =
        parse(R"({"n":null,"i":7,"f":2.5,"t":true,"s":"hi","a":[1.5,"x",null],"big":1e30,"neg":-1e30})");
    const struct {
        const char* key;
        int i;
        float f;
        bool b;
        const char* s;
        int length;
    } cases[] = {
        // default int -1, float -2, bool true, text "dflt", length -3
        {"missing", -1, -2.0f, true, "dflt", -3},    {"n", -1, -2.0f, true, "dflt", -3},
        {"i", 7, 7.0f, false, "dflt", -3},           {"f", 2, 2.5f, false, "dflt", -3},
        {"t", -1, -2.0f, true, "dflt", -3},          {"s", -1, -2.0f, false, "hi", -3},
        {"a", -1, -2.0f, false, "dflt", 3},          {"big", INT_MAX, 1e30f, false, "dflt", -3},
        {"neg", INT_MIN, -1e30f, false, "dflt", -3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json().intMember(doc, c.key, -1), c.i) << c.key;
        EXPECT_EQ(json().floatMember(doc, c.key, -2.0f), c.f) << c.key;
        EXPECT_EQ(json().boolMember(doc, c.key, true), c.b) << c.key;
        EXPECT_STREQ(json().textMember(doc, c.key, "dflt"), c.s) << c.key;
        EXPECT_EQ(json().arrayLength(doc, c.key, -3), c.length) << c.key;
    }
}

// The defaults are the opposite of the expected results, so each answer must come from the stored
// value and not from falling back.
TEST(JsonValueAccess, ANumberOneIsNotTrue)
{
    const rapidjson::Document doc = parse(R"({"one":1,"text":"true","yes":true,"no":false})");
    EXPECT_FALSE(json().boolMember(doc, "one", true));
    EXPECT_FALSE(json().boolMember(doc, "text", true));
    EXPECT_TRUE(json().boolMember(doc, "yes", false));
    EXPECT_FALSE(json().boolMember(doc, "no", true));
}

TEST(JsonValueAccess, ANullMemberIsPresentButReadsAsTheDefault)
{
    const rapidjson::Document doc = parse(R"({"n":null})");
    // Presence asks whether the key exists, not whether it holds something usable, so callers
    // cannot take it as a promise that a read will avoid the default.
    EXPECT_TRUE(json().isPresent(doc, "n"));
    EXPECT_EQ(json().intMember(doc, "n", 42), 42);
    EXPECT_FALSE(json().isPresent(doc, "absent"));
}

TEST(JsonValueAccess, ANullOrNonObjectRootGivesDefaults)
{
    const rapidjson::Value null;
    const rapidjson::Document array = parse("[1,2]");
    // A braced list needs a single element type, and the addresses of a Value and a Document
    // differ in type, hence the cast to the base class pointer.
    for (const rapidjson::Value* root : {&null, static_cast<const rapidjson::Value*>(&array)}) {
        EXPECT_STREQ(json().textMember(*root, "k", "dflt"), "dflt");
        EXPECT_EQ(json().intMember(*root, "k", 5), 5);
        EXPECT_FALSE(json().isPresent(*root, "k"));
        EXPECT_TRUE(json().objectMember(*root, "k").IsNull());
    }
    // When no default is passed, a failed text read returns a null pointer, so the caller has to
    // check before using it.
    EXPECT_EQ(json().textMember(null, "k"), nullptr);
    EXPECT_FALSE(json().isPresent(null));
    EXPECT_TRUE(json().isPresent(array));
}

// Valid indices for the two elements are 0 and 1; 2 and -1 fall outside. The object has a member
// named "0", yet index 0 is not present in it, because an index is never treated as a key.
TEST(JsonValueAccess, IndexedPresenceNeedsAnArrayAndAnIndexInside)
{
    const rapidjson::Document array = parse("[10,20]");
    const rapidjson::Document object = parse(R"({"0":1})");
    const struct {
        const rapidjson::Value* root;
        int index;
        bool present;
    } cases[] = {
        {&array, 0, true}, {&array, 1, true}, {&array, 2, false}, {&array, -1, false}, {&object, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json().isPresent(*c.root, c.index), c.present) << c.index;
    }
    EXPECT_EQ(json().objectMember(array, 1).GetInt(), 20);
    EXPECT_TRUE(json().objectMember(array, 5).IsNull());
}

TEST(JsonValueAccess, ElementReadsGiveTheDefaultOutsideTheArrayOrForOtherTypes)
{
    const rapidjson::Document doc = parse(R"({"a":[1.5,"x",null,{"k":3}],"o":{"k":1}})");
    EXPECT_EQ(json().floatElement(doc, "a", 0, -1.0f), 1.5f);
    EXPECT_STREQ(json().textElement(doc, "a", 1, "d"), "x");
    // Covers both reasons for the default: -1, 4 and 1000 lie outside the four elements, while 1
    // and 2 hold a string and a null.
    for (int index : {-1, 1, 2, 4, 1000}) {
        EXPECT_EQ(json().floatElement(doc, "a", index, -1.0f), -1.0f) << index;
    }
    for (int index : {0, 2, 3, -1}) {
        EXPECT_STREQ(json().textElement(doc, "a", index, "d"), "d") << index;
    }
    EXPECT_EQ(json().floatElement(doc, "o", 0, -1.0f), -1.0f);
    // Reads can be chained: the element at index 3 is {"k":3}, which gives 3. The "k" inside "o"
    // is 1, so reading from the wrong object would show.
    EXPECT_EQ(json().intMember(json().objectElement(doc, "a", 3), "k"), 3);
    // An index past the end gives a null value, which the other reads accept as a root and answer
    // with their defaults.
    EXPECT_TRUE(json().objectElement(doc, "a", 9).IsNull());
}

TEST(JsonValueAccess, DestroyingTheSingletonChangesNoRead)
{
    const rapidjson::Document doc = parse(R"({"i":3})");
    // The next getInstance call has to provide a usable instance again, and the read must not
    // depend on anything the old one held.
    JsonValueAccess::destroyInstance();
    EXPECT_EQ(JsonValueAccess::getInstance()->intMember(doc, "i"), 3);
}

} // namespace

} // namespace editorsupport_json_access_test
