/*
 * Checks that property lists in XML and binary form turn into the right Value trees, and that
 * Value trees turn into the right XML. Reader tests pass text literals or bytes from
 * BinaryPlistBuilder to PropertyList::read, then compare the tree through the one-line form that
 * show gives or through the typed accessors. Refusal tests start from a value that is not null, so
 * they also see that a failed read clears it. Writer tests compare the exact text, read it back,
 * or check that a failed write leaves the output string alone. Every test builds its own input, so
 * their order does not matter.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <map>
#include <string>

#include "BinaryPlistBuilder.h"
#include "LogCapture.h"
#include "platform/ios/PropertyList.h"

using fw::PropertyList;
using fw::Value;
using fw::ValueMap;
using fw::ValueVector;
using fwtest::BinaryPlistBuilder;

namespace {

// The body goes in unescaped, so callers write markup themselves. It may be empty or hold several
// elements, which the refusal cases use to build lists with no value or with two.
std::string wrap(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// The length is passed along with the pointer, so the reader gets the exact extent of the text
// instead of having to look for a terminator.
bool readText(const std::string& text, Value* out)
{
    return PropertyList::read(text.data(), text.size(), out);
}

// A value as one line of text that shows its type: "int 7", "double 1.5",
// "string \"a\"", "[...]", "{key: ...}" with the keys sorted.
std::string show(const Value& v)
{
    // NaN is handled first because to_chars may print its sign or a payload, which differs between
    // platforms. Floats arrive here widened to double, so 0.1f would show the digits of the
    // widened number and not "0.1".
    auto real = [](double d) {
        if (std::isnan(d)) {
            return std::string("nan");
        }
        // Without a format or precision, to_chars writes the shortest digits that read back as the
        // same double, at most 24 characters, so 64 bytes are enough. It writes no terminator;
        // r.ptr marks the end.
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, d);
        return std::string(buf, r.ptr);
    };
    switch (v.getType()) {
    case Value::Type::NONE:
        return "none";
    case Value::Type::BOOLEAN:
        return v.asBool() ? "true" : "false";
    case Value::Type::INTEGER:
        return "int " + std::to_string(v.asInt());
    case Value::Type::FLOAT:
        return "float " + real(v.asFloat());
    case Value::Type::DOUBLE:
        return "double " + real(v.asDouble());
    case Value::Type::STRING:
        return "string \"" + v.asString() + "\"";
    case Value::Type::VECTOR: {
        std::string out = "[";
        for (const Value& item : v.asValueVector()) {
            // A length above 1 means that something already follows the opening bracket, so only
            // the first item goes without a separator.
            out += (out.size() > 1 ? ", " : "") + show(item);
        }
        return out + "]";
    }
    case Value::Type::MAP: {
        // Points into v instead of copying the values, which holds as long as v is not changed.
        // The sorted map fixes the order, so the expected texts do not depend on how ValueMap
        // iterates.
        std::map<std::string, const Value*> sorted;
        for (const auto& item : v.asValueMap()) {
            sorted[item.first] = &item.second;
        }
        std::string out = "{";
        for (const auto& item : sorted) {
            out += (out.size() > 1 ? ", " : "") + item.first + ": " + show(*item.second);
        }
        return out + "}";
    }
    // A type with no case above prints its number. No expected text looks like that, so the
    // comparison fails and names the type.
    default:
        return "other type " + std::to_string(static_cast<int>(v.getType()));
    }
}

// Arrays inside each other, the innermost one empty: nested(2) opens two arrays and then closes
// both. Opening and closing tags are written in separate loops, so no recursion is needed for deep
// cases.
std::string nested(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += "<array>";
    }
    for (int i = 0; i < levels; ++i) {
        text += "</array>";
    }
    return text;
}

// What show prints for nested(levels), for example "[[]]" for 2. The count must not be negative,
// since the cast would turn it into a huge length.
std::string shownNested(int levels)
{
    return std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']');
}

// What each element of an XML list reads as: integers are cut to 32 bits,
// reals are doubles, dates and data have no value form.
TEST(PropertyListXml, ElementsBecomeTheirValueTypes)
{
    // Integers keep their low 32 bits: 4294967297 is 2^32 + 1 and gives 1, 2147483648 is 2^31 and
    // gives the lowest int, and 9223372036854775807 has all low bits set and gives -1. Reals too
    // large for a double become infinite, and those too small become 0. When a dictionary repeats
    // a key, the last value wins. White space around a number is dropped, but in a string it is
    // kept.
    const std::pair<std::string, std::string> cases[] = {
        {"<true/>", "true"},
        {"<false/>", "false"},
        {"<true>ignored</true>", "true"},
        {"<integer>7</integer>", "int 7"},
        {"<integer> -3 </integer>", "int -3"},
        {"<integer>\n\t12\r\n</integer>", "int 12"},
        {"<integer>+5</integer>", "int 5"},
        {"<integer>0x10</integer>", "int 16"},
        {"<integer>0XfF</integer>", "int 255"},
        {"<integer>-0x10</integer>", "int -16"},
        {"<integer><![CDATA[42]]></integer>", "int 42"},
        {"<integer>4294967297</integer>", "int 1"}, // kept to 32 bits
        {"<integer>2147483648</integer>", "int -2147483648"},
        {"<integer>9223372036854775807</integer>", "int -1"},
        {"<integer>-9223372036854775808</integer>", "int 0"},
        // Past the signed range, cut as a binary list's 64 bits are.
        {"<integer>9223372036854775808</integer>", "int 0"},
        {"<integer>18446744073709551615</integer>", "int -1"},
        {"<integer>0xFFFFFFFF00000002</integer>", "int 2"},
        {"<real>1.5</real>", "double 1.5"},
        {"<real> -2.25e2 </real>", "double -225"},
        {"<real>+0.5</real>", "double 0.5"},
        {"<real>.5</real>", "double 0.5"},
        {"<real>5.</real>", "double 5"},
        {"<real>1E3</real>", "double 1000"},
        {"<real>7</real>", "double 7"},
        {"<real>0.1</real>", "double 0.1"},
        {"<real>1e400</real>", "double inf"},
        {"<real>-1e400</real>", "double -inf"},
        {"<real>1e-400</real>", "double 0"},
        {"<real>nan</real>", "double nan"},
        {"<real>+infinity</real>", "double inf"},
        {"<real>-infinity</real>", "double -inf"},
        {"<real>inf</real>", "double inf"},
        {"<real>-inf</real>", "double -inf"},
        {"<real>Infinity</real>", "double inf"},
        {"<string>a &amp; b &lt;c&gt;</string>", "string \"a & b <c>\""},
        {"<string>  spaced  </string>", "string \"  spaced  \""},
        {"<string/>", "string \"\""},
        {"<string><![CDATA[<raw>]]></string>", "string \"<raw>\""},
        {"<string>caf&#233; \xe2\x82\xac</string>", "string \"caf\xc3\xa9 \xe2\x82\xac\""},
        {"<string>line\r\nbreak</string>", "string \"line\nbreak\""},
        {"<string>a<!-- note -->b</string>", "string \"ab\""},
        {"<date>2020-01-01T00:00:00Z</date>", "none"},
        {"<date/>", "none"},
        {"<data>AAEC</data>", "none"},
        {"<data>\n  AAE=\n</data>", "none"},
        {"<data/>", "none"},
        {"<array/>", "[]"},
        {"<dict/>", "{}"},
        {"<array><true/><integer>1</integer><string>s</string><date>x</date></array>",
         "[true, int 1, string \"s\", none]"},
        {"<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>", "{a: int 2}"},
        {"<dict><key></key><string>e</string><key>a&amp;b</key><data>AA==</data></dict>",
         "{: string \"e\", a&b: none}"},
        {"<dict>\n <!-- c --> <key>a</key>\n <true/>\n</dict>", "{a: true}"},
        {"<dict><key>list</key><array><integer>1</integer><dict><key>k</key><real>2</real></dict></array></dict>",
         "{list: [int 1, {k: double 2}]}"},
        {nested(97), shownNested(97)}, // the deepest nesting read
    };
    for (const auto& c : cases) {
        // Cut to 80 characters because the nested case alone is 97 * 15 = 1455 characters long.
        SCOPED_TRACE(c.first.substr(0, 80));
        Value v;
        // Success needs its own check: a refused text leaves v null, which show prints as "none",
        // the same as an accepted date or data element.
        ASSERT_TRUE(readText(wrap(c.first), &v));
        EXPECT_EQ(show(v), c.second);
    }
    // Without the <plist> wrapper the root element is the value.
    Value bare;
    // Called without wrap, so there is neither an XML declaration nor a plist element around the
    // array.
    ASSERT_TRUE(readText("<array><true/></array>", &bare));
    EXPECT_EQ(show(bare), "[true]");
}

// Follows the tree through the accessors instead of show, so that lookup by key and by index is
// covered too.
TEST(PropertyListXml, DictionariesAndArraysNest)
{
    Value v;
    ASSERT_TRUE(readText(wrap("<dict><key>list</key><array><integer>1</integer><dict><key>k</key><string>v</string>"
                              "</dict></array><key>empty</key><dict/></dict>"),
                         &v));
    // The type is asserted before the accessor is used, so a wrong tree ends the test here. The
    // references taken below point into v and must not outlive it.
    ASSERT_EQ(v.getType(), Value::Type::MAP);
    const ValueMap& map = v.asValueMap();
    ASSERT_EQ(map.at("list").getType(), Value::Type::VECTOR);
    const ValueVector& list = map.at("list").asValueVector();
    // Stops the test before list[1] could index past the end.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].asInt(), 1);
    EXPECT_EQ(list[1].asValueMap().at("k").asString(), "v");
    EXPECT_TRUE(map.at("empty").asValueMap().empty());
}

// Each text has to fail as a whole, with no partial tree handed out.
TEST(PropertyListXml, MalformedListsAreRefused)
{
    // Too many to check for duplicates in reasonable time.
    std::string attributes = "<dict";
    for (int i = 0; i < 5000; ++i) {
        // Every name is different, a0 to a4999, so the element holds no duplicate that would be a
        // reason of its own to refuse it.
        attributes += " a" + std::to_string(i) + "='1'";
    }
    attributes += "></dict>";
    // The limits are tried just outside what is accepted: 98 nested arrays where 97 are read, and
    // 2^64 and -2^63 - 1, one past either end of the integers taken. Such an integer fails the
    // list here because it is the only value; inside a container only that entry would be dropped.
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
        wrap(nested(98)),
        wrap(nested(150)),
        wrap(attributes),
        // More than one value, elements inside texts, a lone integer past 64
        // bits, reals the text form of a number does not allow and data that
        // is not Base64: no writer makes these.
        wrap("<string>a</string><string>b</string>"),
        wrap("<string>a<b/>c</string>"),
        wrap("<dict><key>a<b/></key><true/></dict>"),
        wrap("<integer>5<b/></integer>"),
        wrap("<integer>18446744073709551616</integer>"),
        wrap("<integer>-9223372036854775809</integer>"),
        wrap("<real>0x1p3</real>"),
        wrap("<real>\v1</real>"),
        wrap("<real>+-1</real>"),
        wrap("<data>A</data>"),
        wrap("<data>AA<b/></data>"),
        wrap("<date>x<b/></date>"),
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text.substr(0, 80));
        // Starts as 1, so the null check below proves that the failed read cleared the value and
        // did not merely leave it as it was.
        Value v(1);
        EXPECT_FALSE(readText(text, &v));
        EXPECT_TRUE(v.isNull());
    }
}

// One dictionary holds an object of each kind, so a single read covers them all, and the entry
// names tell which kind went wrong.
TEST(PropertyListBinary, ObjectsBecomeTheirValueTypes)
{
    BinaryPlistBuilder b;
    // The second member of each pair is the index the builder gave the object, which containers
    // use to refer to it.
    std::vector<std::pair<std::string, int>> named = {
        {"yes", b.addBool(true)},       {"int8", b.addInt(200, 1)},
        {"int64", b.addInt(-5, 8)},     {"int128", b.addInt(-7, 16)},
        {"float", b.addFloat(0.25f)},   {"double", b.addDouble(2.5)},
        {"ascii", b.addAscii("hello")}, {"utf16", b.addUtf16(u"\u00e9\U0001F600")},
        {"date", b.addDate(0.0)},       {"data", b.addData("xyz")},
        {"null", b.addNull()},
    };
    // Twenty items are more than the 14 whose count fits into the marker byte of a binary list, so
    // the count is stored as a separate integer and that path is read as well.
    std::vector<int> many;
    for (int i = 0; i < 20; ++i) {
        many.push_back(b.addInt(i, 1));
    }
    named.push_back({"many", b.addArray(many)});
    std::vector<std::pair<int, int>> entries;
    for (const auto& n : named) {
        // Keys are objects of their own in a binary list, so each name is added as a string and
        // paired with the index of its value.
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
    // A one-byte integer is unsigned: read as signed, 200 would come out as -56.
    EXPECT_EQ(m.at("int8").asInt(), 200);
    EXPECT_EQ(m.at("int64").asInt(), -5);
    // Stored in 16 bytes, but the value itself fits into 64 bits, so it is read and not left out.
    EXPECT_EQ(m.at("int128").asInt(), -7);
    EXPECT_EQ(m.at("float").getType(), Value::Type::FLOAT);
    EXPECT_FLOAT_EQ(m.at("float").asFloat(), 0.25f);
    EXPECT_EQ(m.at("double").getType(), Value::Type::DOUBLE);
    EXPECT_DOUBLE_EQ(m.at("double").asDouble(), 2.5);
    EXPECT_EQ(m.at("ascii").asString(), "hello");
    // The second character lies above U+FFFF, so it is a surrogate pair in UTF-16 and must be
    // joined into one four-byte UTF-8 sequence, not converted half by half.
    EXPECT_EQ(m.at("utf16").asString(), "\xc3\xa9\xf0\x9f\x98\x80");
    // at() throws for a key that is absent, so these lines also show that entries without a value
    // form stay in the dictionary as null. Integers past 64 bits, by contrast, are dropped along
    // with their key.
    EXPECT_TRUE(m.at("date").isNull());
    EXPECT_TRUE(m.at("data").isNull());
    EXPECT_TRUE(m.at("null").isNull());
    ASSERT_EQ(m.at("many").asValueVector().size(), 20u);
    EXPECT_EQ(m.at("many").asValueVector()[19].asInt(), 19);
}

// Both forms take integers up to 2^64 - 1 and cut them alike; a value past
// 64 bits is left out of its container, which keeps everything else.
TEST(PropertyListBinary, IntegersPastTheSignedRangeReadAsInTheXmlForm)
{
    // The same tree is built twice, here as text and below as objects. The two must be changed
    // together, since one expected result serves both.
    const std::string xml = wrap("<dict><key>max</key><integer>18446744073709551615</integer>"
                                 "<key>name</key><string>n</string>"
                                 "<key>list</key><array><integer>1</integer><integer>18446744073709551616</integer>"
                                 "<integer>-16</integer><dict><key>low</key><integer>-9223372036854775809</integer>"
                                 "<key>min</key><integer>-9223372036854775808</integer></dict></array></dict>");
    BinaryPlistBuilder b;
    // The first argument is the high half. All ones above INT64_MAX is -2^64 + 2^63 - 1 = -2^63 -
    // 1, one below the lowest 64-bit integer.
    const int inner = b.addDict({{b.addAscii("low"), b.addInt128(~uint64_t(0), uint64_t(INT64_MAX))},
                                 {b.addAscii("min"), b.addInt(INT64_MIN)}});
    // The second item is 2^64, the first value too large for 64 bits. The items around it show
    // that the rest of the array survives.
    const int list = b.addArray({b.addInt(1, 1), b.addInt128(1, 0), b.addInt(-16, 8), inner});
    const int top = b.addDict({{b.addAscii("max"), b.addInt128(0, ~uint64_t(0))},
                               {b.addAscii("name"), b.addAscii("n")},
                               {b.addAscii("list"), list}});
    const std::string binary = b.build(top);

    for (const std::string* bytes : {&xml, &binary}) {
        SCOPED_TRACE(bytes == &xml ? "xml" : "binary");
        // Created inside the loop so that the counts below belong to one form at a time.
        fw::test::LogCapture logs;
        Value v;
        ASSERT_TRUE(PropertyList::read(bytes->data(), bytes->size(), &v, "levels.plist"));
        // 2^64 - 1 has all low 32 bits set and is cut to -1; -2^63 has none set and is cut to 0.
        // The keys are in the order show sorts them, not in the order they were written.
        EXPECT_EQ(show(v), "{list: [int 1, int -16, {min: int 0}], max: int -1, name: string \"n\"}");
        EXPECT_EQ(logs.countContaining("PropertyList: levels.plist: at \"list[1]\""), 1u);
        // Paths count positions in the source list: the dictionary is reported as list[3],
        // although it ends up at index 2 once the item before it is gone.
        EXPECT_EQ(logs.countContaining("PropertyList: levels.plist: at \"list[3].low\""), 1u);
        // The total matches the two places above, so nothing else was dropped.
        EXPECT_EQ(logs.countContaining("left out"), 2u);
    }

    // A lone value left out leaves nothing to read.
    BinaryPlistBuilder lone;
    // The value is 2^65, and it is the top object itself, so there is no container that could be
    // kept without it.
    const std::string past = lone.build(lone.addInt128(2, 0));
    Value v(1);
    EXPECT_FALSE(PropertyList::read(past.data(), past.size(), &v));
    EXPECT_TRUE(v.isNull());
}

// Every case must return false and leave null; a reader that trusted the indexes or lengths would
// loop, run out of memory or read outside the buffer.
TEST(PropertyListBinary, BrokenListsAreRefusedWithoutHarm)
{
    std::vector<std::pair<const char*, std::string>> cases;
    {
        BinaryPlistBuilder b; // an array that holds itself
        // The first object added gets index 0, so this array's only item is the array itself.
        b.addArray({0});
        cases.push_back({"cycle", b.build(0)});
    }
    {
        BinaryPlistBuilder b;
        // Index 5 is referred to, but the file holds only object 0.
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
        // The literal is split because a, b and c are hex digits: joined, they would become part
        // of the last escape.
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
        // Only 61 objects are stored, so the file is small, but following each reference anew
        // would visit 2^60 leaves. The reader has to limit the total work, not just the size of
        // the input.
        int next = b.addInt(1, 1);
        for (int i = 0; i < 60; ++i) {
            next = b.addArray({next, next});
        }
        cases.push_back({"exponential sharing", b.build(next)});
    }
    {
        BinaryPlistBuilder b;
        int key = b.addInt(1, 1);
        // The same integer serves as key and value. It is fine as a value, so the key is what
        // makes the list fail.
        cases.push_back({"dictionary key that is no text", b.build(b.addDict({{key, key}}))});
    }
    {
        BinaryPlistBuilder b;
        b.addBool(true);
        std::string bytes = b.build(0);
        // Five bytes off the end leave the fixed-size trailer incomplete, so the positions it
        // holds can no longer be found where they belong.
        cases.push_back({"truncated", bytes.substr(0, bytes.size() - 5)});
        std::string badTable = bytes;
        // The last byte is the lowest one of the table's position, which is stored big-endian.
        // With 0x7f there the position is at least 127, past the end of a file with a single
        // object.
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

// The counterpart of the exponential case: sharing alone is no reason to refuse a list. One
// dictionary is referred to three times, and each reference must give a full copy in the tree.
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

// The reader has fewer number types than Value, so "the same" means equal after a cast: unsigned
// and byte values return as int, floats as double.
TEST(PropertyListWriter, WrittenListsReadBackAsTheSameTree)
{
    ValueMap inner;
    // Markup characters in the key as well as in the text, since both have to be escaped.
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
    // The text holds 4000000000, which the reader cuts to the int -294967296. The cast back to
    // unsigned restores the number, so no bits were lost.
    EXPECT_EQ(static_cast<unsigned>(m.at("unsigned").asInt()), 4000000000u);
    EXPECT_EQ(m.at("byte").asInt(), 200);
    EXPECT_EQ(m.at("float").getType(), Value::Type::DOUBLE);
    // The float is written with the shortest digits that identify it as a float, "0.1". Read as a
    // double that is not exactly 0.1f, but narrowing it gives the same float again.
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

// Pins the layout byte for byte. Keys come out sorted, not in the order they are set here; each
// level below the root adds one tab, while the root itself has none; empty containers are a single
// closed element. Only &, < and > are escaped, quotes are not, and a line break inside a string is
// followed by no indent, since that would change the text.
TEST(PropertyListWriter, TheTextIsLaidOutAsAlways)
{
    ValueMap inner;
    inner["k & <k>"] = Value(std::string("a < b && c > d \"q\" 'a'\ttab\nline caf\xc3\xa9"));
    ValueMap root;
    root["int"] = Value(-42);
    root["unsigned"] = Value(4000000000u);
    root["byte"] = Value(static_cast<unsigned char>(200));
    root["float"] = Value(0.1f);
    root["float big"] = Value(3.4e38f);
    root["float small"] = Value(1e-7f);
    // This is 2^24, written without a point or exponent. The real element around it is what makes
    // it read back as a double and not as an integer.
    root["float whole"] = Value(16777216.0f);
    root["double"] = Value(1.0 / 3.0);
    root["double big"] = Value(1e300);
    root["nan"] = Value(std::nan(""));
    root["inf"] = Value(-INFINITY);
    root["yes"] = Value(true);
    root["no"] = Value(false);
    root["inner"] = Value(inner);
    root["empty map"] = Value(ValueMap{});
    // The inner map appears a second time, one level deeper than under its own key, so the
    // expected text shows the indent following the depth.
    root["list"] = Value(ValueVector{Value(1), Value(std::string("two")), Value(ValueVector{}), Value(inner)});
    std::string text;
    ASSERT_TRUE(PropertyList::writeXml(Value(root), &text));
    EXPECT_EQ(
        text,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n"
        "\t<key>byte</key>\n"
        "\t<integer>200</integer>\n"
        "\t<key>double</key>\n"
        "\t<real>0.3333333333333333</real>\n"
        "\t<key>double big</key>\n"
        "\t<real>1e+300</real>\n"
        "\t<key>empty map</key>\n"
        "\t<dict/>\n"
        "\t<key>float</key>\n"
        "\t<real>0.1</real>\n"
        "\t<key>float big</key>\n"
        "\t<real>3.4e+38</real>\n"
        "\t<key>float small</key>\n"
        "\t<real>1e-07</real>\n"
        "\t<key>float whole</key>\n"
        "\t<real>16777216</real>\n"
        "\t<key>inf</key>\n"
        "\t<real>-infinity</real>\n"
        "\t<key>inner</key>\n"
        "\t<dict>\n"
        "\t\t<key>k &amp; &lt;k&gt;</key>\n"
        "\t\t<string>a &lt; b &amp;&amp; c &gt; d \"q\" 'a'\ttab\n"
        "line caf\xC3\xA9</string>\n"
        "\t</dict>\n"
        "\t<key>int</key>\n"
        "\t<integer>-42</integer>\n"
        "\t<key>list</key>\n"
        "\t<array>\n"
        "\t\t<integer>1</integer>\n"
        "\t\t<string>two</string>\n"
        "\t\t<array/>\n"
        "\t\t<dict>\n"
        "\t\t\t<key>k &amp; &lt;k&gt;</key>\n"
        "\t\t\t<string>a &lt; b &amp;&amp; c &gt; d \"q\" 'a'\ttab\n"
        "line caf\xC3\xA9</string>\n"
        "\t\t</dict>\n"
        "\t</array>\n"
        "\t<key>nan</key>\n"
        "\t<real>nan</real>\n"
        "\t<key>no</key>\n"
        "\t<false/>\n"
        "\t<key>unsigned</key>\n"
        "\t<integer>4000000000</integer>\n"
        "\t<key>yes</key>\n"
        "\t<true/>\n"
        "</dict>\n"
        "</plist>\n");
}

// XML readers turn a carriage return, alone or before a line feed, into a line feed. The writer
// therefore writes it as a character reference, which survives the reading; line feeds and tabs
// can stand as they are.
TEST(PropertyListWriter, EveryTextCharacterComesBack)
{
    ValueMap root;
    root["lines"] = Value(std::string("a\r\nb\rc\n\td"));
    std::string text;
    ASSERT_TRUE(PropertyList::writeXml(Value(root), &text));
    EXPECT_NE(text.find("<string>a&#13;\nb&#13;c\n\td</string>"), std::string::npos) << text;
    Value back;
    ASSERT_TRUE(readText(text, &back));
    EXPECT_EQ(back.asValueMap().at("lines").asString(), "a\r\nb\rc\n\td");

    Value deep(1);
    // 96 arrays around the integer make 97 levels with the integer counted. One more wrap is
    // refused, as the next test shows.
    for (int i = 0; i < 96; ++i) {
        deep = Value(ValueVector{deep});
    }
    EXPECT_TRUE(PropertyList::writeXml(deep, &text)); // the deepest nesting written
}

// A write either succeeds completely or changes nothing, so a caller never ends up with half a
// list in its string.
TEST(PropertyListWriter, ValuesWithoutAListFormFailTheWrite)
{
    ValueMap withNull;
    // The null comes after an item that can be written and two levels down, so the failure must be
    // passed up from inside a partly handled tree.
    withNull["deep"] = Value(ValueVector{Value(1), Value()});
    fw::ValueMapIntKey intKeys;
    intKeys[1] = Value(1);
    Value deep(1);
    // One wrap more than the deepest tree that can be written.
    for (int i = 0; i < 97; ++i) {
        deep = Value(ValueVector{deep});
    }
    ValueMap badKey;
    // The byte 0xff occurs nowhere in UTF-8, so this shows that keys are checked as strictly as
    // string values.
    badKey["\xff"] = Value(1);
    // The two strings fail for different reasons: XML 1.0 has no way to hold the control character
    // 7, not even as a reference, and a lone 0xe9 at the end of a string is an unfinished UTF-8
    // sequence.
    const Value cases[] = {Value(),
                           Value(withNull),
                           Value(intKeys),
                           deep,
                           Value(std::string("bell\x07")),
                           Value(std::string("caf\xe9")),
                           Value(badKey)};
    for (const auto& v : cases) {
        // Filled beforehand, so that both a cleared string and a partly written one would be
        // noticed.
        std::string text = "untouched";
        EXPECT_FALSE(PropertyList::writeXml(v, &text));
        EXPECT_EQ(text, "untouched");
    }
}

} // namespace
