#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "BinaryPlistBuilder.h"
#include "platform/ios/PropertyList.h"

using fw::PropertyList;
using fw::Value;
using fw::ValueMap;
using fw::ValueVector;
using fwtest::BinaryPlistBuilder;

namespace {

std::string wrap(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

bool readText(const std::string& text, Value* out)
{
    return PropertyList::read(text.data(), text.size(), out);
}

struct XmlCase {
    const char* body;
    Value::Type type;
    std::string asText; // the value through asString, "" for NONE
};

TEST(PropertyListXml, ElementsBecomeTheirValueTypes)
{
    const XmlCase cases[] = {
        {"<true/>", Value::Type::BOOLEAN, "true"},
        {"<false/>", Value::Type::BOOLEAN, "false"},
        {"<integer>7</integer>", Value::Type::INTEGER, "7"},
        {"<integer> -3 </integer>", Value::Type::INTEGER, "-3"},
        {"<integer>0x10</integer>", Value::Type::INTEGER, "16"},
        {"<integer>4294967297</integer>", Value::Type::INTEGER, "1"}, // kept to 32 bits
        {"<real>1.5</real>", Value::Type::DOUBLE, ""},
        {"<string>a &amp; b &lt;c&gt;</string>", Value::Type::STRING, "a & b <c>"},
        {"<string>  spaced  </string>", Value::Type::STRING, "  spaced  "},
        {"<string/>", Value::Type::STRING, ""},
        {"<date>2020-01-01T00:00:00Z</date>", Value::Type::NONE, ""},
        {"<data>AAEC</data>", Value::Type::NONE, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Value v;
        ASSERT_TRUE(readText(wrap(c.body), &v));
        EXPECT_EQ(v.getType(), c.type);
        if (c.type != Value::Type::DOUBLE && c.type != Value::Type::NONE) {
            EXPECT_EQ(v.asString(), c.asText);
        }
    }
    Value real;
    ASSERT_TRUE(readText(wrap("<real>1.5</real>"), &real));
    EXPECT_DOUBLE_EQ(real.asDouble(), 1.5);
}

TEST(PropertyListXml, DictionariesAndArraysNest)
{
    Value v;
    ASSERT_TRUE(readText(wrap("<dict><key>list</key><array><integer>1</integer><dict><key>k</key><string>v</string>"
                              "</dict></array><key>empty</key><dict/></dict>"),
                         &v));
    ASSERT_EQ(v.getType(), Value::Type::MAP);
    const ValueMap& map = v.asValueMap();
    ASSERT_EQ(map.at("list").getType(), Value::Type::VECTOR);
    const ValueVector& list = map.at("list").asValueVector();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].asInt(), 1);
    EXPECT_EQ(list[1].asValueMap().at("k").asString(), "v");
    EXPECT_TRUE(map.at("empty").asValueMap().empty());
}

TEST(PropertyListXml, MalformedListsAreRefused)
{
    std::string deep;
    for (int i = 0; i < 150; ++i) {
        deep += "<array>";
    }
    for (int i = 0; i < 150; ++i) {
        deep += "</array>";
    }
    // Too many to check for duplicates in reasonable time.
    std::string attributes = "<dict";
    for (int i = 0; i < 5000; ++i) {
        attributes += " a" + std::to_string(i) + "='1'";
    }
    attributes += "></dict>";
    const std::string cases[] = {
        "",
        "not xml at all",
        wrap(""),
        wrap("<dict><key>a</key></dict>"),
        wrap("<dict><string>no key</string></dict>"),
        wrap("<integer>seven</integer>"),
        wrap("<real>1.5x</real>"),
        wrap("<unknown/>"),
        wrap("<dict><key>a</key><string>unclosed</dict>"),
        wrap(deep),
        wrap(attributes),
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text.substr(0, 80));
        Value v(1);
        EXPECT_FALSE(readText(text, &v));
        EXPECT_TRUE(v.isNull());
    }
}

TEST(PropertyListBinary, ObjectsBecomeTheirValueTypes)
{
    BinaryPlistBuilder b;
    std::vector<std::pair<std::string, int>> named = {
        {"yes", b.addBool(true)},       {"int8", b.addInt(200, 1)},
        {"int64", b.addInt(-5, 8)},     {"int128", b.addInt(-7, 16)},
        {"float", b.addFloat(0.25f)},   {"double", b.addDouble(2.5)},
        {"ascii", b.addAscii("hello")}, {"utf16", b.addUtf16(u"\u00e9\U0001F600")},
        {"date", b.addDate(0.0)},       {"data", b.addData("xyz")},
        {"null", b.addNull()},
    };
    std::vector<int> many;
    for (int i = 0; i < 20; ++i) {
        many.push_back(b.addInt(i, 1));
    }
    named.push_back({"many", b.addArray(many)});
    std::vector<std::pair<int, int>> entries;
    for (const auto& n : named) {
        entries.push_back({b.addAscii(n.first), n.second});
    }
    int top = b.addDict(entries);
    std::string bytes = b.build(top);

    Value v;
    ASSERT_TRUE(PropertyList::read(bytes.data(), bytes.size(), &v));
    ASSERT_EQ(v.getType(), Value::Type::MAP);
    const ValueMap& m = v.asValueMap();
    EXPECT_EQ(m.at("yes").getType(), Value::Type::BOOLEAN);
    EXPECT_TRUE(m.at("yes").asBool());
    EXPECT_EQ(m.at("int8").getType(), Value::Type::INTEGER);
    EXPECT_EQ(m.at("int8").asInt(), 200);
    EXPECT_EQ(m.at("int64").asInt(), -5);
    EXPECT_EQ(m.at("int128").asInt(), -7);
    EXPECT_EQ(m.at("float").getType(), Value::Type::FLOAT);
    EXPECT_FLOAT_EQ(m.at("float").asFloat(), 0.25f);
    EXPECT_EQ(m.at("double").getType(), Value::Type::DOUBLE);
    EXPECT_DOUBLE_EQ(m.at("double").asDouble(), 2.5);
    EXPECT_EQ(m.at("ascii").asString(), "hello");
    EXPECT_EQ(m.at("utf16").asString(), "\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_TRUE(m.at("date").isNull());
    EXPECT_TRUE(m.at("data").isNull());
    EXPECT_TRUE(m.at("null").isNull());
    ASSERT_EQ(m.at("many").asValueVector().size(), 20u);
    EXPECT_EQ(m.at("many").asValueVector()[19].asInt(), 19);
}

TEST(PropertyListBinary, BrokenListsAreRefusedWithoutHarm)
{
    std::vector<std::pair<const char*, std::string>> cases;
    {
        BinaryPlistBuilder b; // an array that holds itself
        b.addArray({0});
        cases.push_back({"cycle", b.build(0)});
    }
    {
        BinaryPlistBuilder b;
        b.addArray({5});
        cases.push_back({"reference past the objects", b.build(0)});
    }
    {
        BinaryPlistBuilder b;
        b.addAscii("x");
        cases.push_back({"top object out of range", b.build(3)});
    }
    {
        BinaryPlistBuilder b;
        b.addRaw("\x5f\x13\x7f\xff\xff\xff\xff\xff\xff\xff"
                 "abc");
        cases.push_back({"string longer than the file", b.build(0)});
    }
    {
        BinaryPlistBuilder b;
        b.addRaw("\x27");
        cases.push_back({"real of an unknown width", b.build(0)});
    }
    {
        BinaryPlistBuilder b; // each level refers twice to the next: 2^60 leaves
        int next = b.addInt(1, 1);
        for (int i = 0; i < 60; ++i) {
            next = b.addArray({next, next});
        }
        cases.push_back({"exponential sharing", b.build(next)});
    }
    {
        BinaryPlistBuilder b;
        int key = b.addInt(1, 1);
        cases.push_back({"dictionary key that is no text", b.build(b.addDict({{key, key}}))});
    }
    {
        BinaryPlistBuilder b;
        b.addBool(true);
        std::string bytes = b.build(0);
        cases.push_back({"truncated", bytes.substr(0, bytes.size() - 5)});
        std::string badTable = bytes;
        badTable[badTable.size() - 1] = '\x7f'; // offset table past the end
        cases.push_back({"offset table outside", badTable});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Value v(1);
        EXPECT_FALSE(PropertyList::read(c.second.data(), c.second.size(), &v));
        EXPECT_TRUE(v.isNull());
    }
}

TEST(PropertyListBinary, SharedObjectsWithinReasonAreRead)
{
    BinaryPlistBuilder b;
    int key = b.addAscii("name");
    int value = b.addAscii("same");
    int dict = b.addDict({{key, value}});
    int top = b.addArray({dict, dict, dict});
    std::string bytes = b.build(top);
    Value v;
    ASSERT_TRUE(PropertyList::read(bytes.data(), bytes.size(), &v));
    ASSERT_EQ(v.asValueVector().size(), 3u);
    EXPECT_EQ(v.asValueVector()[2].asValueMap().at("name").asString(), "same");
}

TEST(PropertyListWriter, WrittenListsReadBackAsTheSameTree)
{
    ValueMap inner;
    inner["text <&> \"quoted\""] = Value(std::string("a < b && c > d"));
    inner["flag"] = Value(false);
    ValueMap root;
    root["int"] = Value(-42);
    root["unsigned"] = Value(4000000000u);
    root["byte"] = Value(static_cast<unsigned char>(200));
    root["float"] = Value(0.1f);
    root["double"] = Value(1.0 / 3.0);
    root["inf"] = Value(-INFINITY);
    root["inner"] = Value(inner);
    root["list"] = Value(ValueVector{Value(1), Value(std::string("two")), Value(ValueVector{})});

    std::string text;
    ASSERT_TRUE(PropertyList::writeXml(Value(root), &text));
    Value back;
    ASSERT_TRUE(readText(text, &back));
    const ValueMap& m = back.asValueMap();
    EXPECT_EQ(m.at("int").asInt(), -42);
    EXPECT_EQ(m.at("unsigned").getType(), Value::Type::INTEGER); // integers come back as 32-bit ints
    EXPECT_EQ(static_cast<unsigned>(m.at("unsigned").asInt()), 4000000000u);
    EXPECT_EQ(m.at("byte").asInt(), 200);
    EXPECT_EQ(m.at("float").getType(), Value::Type::DOUBLE);
    EXPECT_EQ(static_cast<float>(m.at("float").asDouble()), 0.1f);
    EXPECT_EQ(m.at("double").asDouble(), 1.0 / 3.0);
    EXPECT_TRUE(std::isinf(m.at("inf").asDouble()) && m.at("inf").asDouble() < 0);
    EXPECT_EQ(m.at("inner").asValueMap().at("text <&> \"quoted\"").asString(), "a < b && c > d");
    EXPECT_FALSE(m.at("inner").asValueMap().at("flag").asBool());
    EXPECT_EQ(m.at("list").asValueVector()[1].asString(), "two");

    // The same map always gives the same text.
    std::string again;
    ASSERT_TRUE(PropertyList::writeXml(Value(root), &again));
    EXPECT_EQ(text, again);
}

TEST(PropertyListWriter, ValuesWithoutAListFormFailTheWrite)
{
    ValueMap withNull;
    withNull["deep"] = Value(ValueVector{Value(1), Value()});
    fw::ValueMapIntKey intKeys;
    intKeys[1] = Value(1);
    const Value cases[] = {Value(), Value(withNull), Value(intKeys)};
    for (const auto& v : cases) {
        std::string text = "untouched";
        EXPECT_FALSE(PropertyList::writeXml(v, &text));
        EXPECT_EQ(text, "untouched");
    }
}

} // namespace
