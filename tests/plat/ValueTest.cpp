/*
 * Pins down how a plat::Value holding null, a number, text, data, an array or a dictionary
 * converts, prints, compares and is looked up. The first two tests run tables of a value and its
 * expected results; the rest check single cases. The tests share no state, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <climits>

#include "plat/Value.h"

using plat::Value;

namespace {

TEST(Value, ReadingsOfNumbersAndTexts)
{
    struct Case {
        Value value;
        bool asBool;
        int64_t asInteger;
        double asDouble;
    };
    // The integer reading of a text stops at the first character that is no digit, while the
    // double reading takes the fraction and exponent: "2.5e1" gives 2 and 25.0. Numbers too large
    // for int64_t clamp to INT64_MAX. "YES" is true yet reads as 0, and data or an array reads as
    // false and zero even when not empty.
    const Case cases[] = {
        {Value(true), true, 1, 1.0},
        {Value(0), false, 0, 0.0},
        {Value(-7), true, -7, -7.0},
        {Value(2.9), true, 2, 2.9},
        {Value(1e300), true, INT64_MAX, 1e300},
        {Value("YES"), true, 0, 0.0},
        {Value("true"), true, 0, 0.0},
        {Value("no"), false, 0, 0.0},
        {Value("  -0042x"), true, -42, -42.0},
        {Value("000"), false, 0, 0.0},
        {Value("99999999999999999999"), true, INT64_MAX, 1e20},
        {Value("2.5e1"), true, 2, 25.0},
        {Value(""), false, 0, 0.0},
        {Value(), false, 0, 0.0},
        {Value::data("1"), false, 0, 0.0},
        {Value::array({1}), false, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.description());
        EXPECT_EQ(c.value.boolValue(), c.asBool);
        EXPECT_EQ(c.value.integerValue(), c.asInteger);
        EXPECT_DOUBLE_EQ(c.value.doubleValue(), c.asDouble);
    }
}

TEST(Value, PrintedForms)
{
    // Data prints in hex with a space after four bytes, so five bytes give "<0abc0102 03>".
    const std::pair<Value, std::string> cases[] = {
        {Value(), "<null>"},
        {Value(true), "1"},
        {Value(-12), "-12"},
        {Value(0.5), "0.5"},
        {Value(3.0), "3"},
        {Value("text"), "text"},
        {Value::data(std::string("\x0a\xbc\x01\x02\x03", 5)), "<0abc0102 03>"},
        {Value::array({1, "a b"}), "(\n    1,\n    \"a b\"\n)"},
        {Value::dict({{"k", Value::dict({{"n", 1}})}}), "{\n    k = {\n        n = 1;\n    };\n}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.first.description(), c.second);
    }
    // A null pointer and a stored null print differently.
    EXPECT_EQ(plat::describe(nullptr), "(null)");
    Value null;
    EXPECT_EQ(plat::describe(&null), "<null>");
}

TEST(Value, UnsignedNumbersPastTheIntegersBecomeDoubles)
{
    EXPECT_TRUE(Value(size_t(5)).isInteger());
    EXPECT_TRUE(Value(~0ull).isReal());
    // 2^64 - 1 has no exact double; both sides round to 2^64.
    EXPECT_EQ(Value(~0ull).doubleValue(), 18446744073709551615.0);
}

TEST(Value, NumbersEqualByValueOtherTypesByContent)
{
    EXPECT_EQ(Value(4), Value(4.0));
    EXPECT_EQ(Value(true), Value(1));
    EXPECT_NE(Value(4), Value("4"));
    // Equality goes down into containers, so 1 matches 1.0 at either depth.
    EXPECT_EQ(Value::array({1, Value::dict({{"a", 2.0}})}), Value::array({1.0, Value::dict({{"a", 2}})}));
    EXPECT_NE(Value::data("x"), Value("x"));
    EXPECT_NE(Value(), Value(0));
}

TEST(Value, LookupsTellMissingFromStoredNull)
{
    Value d = Value::dict({{"null", Value()}, {"s", "x"}, {"n", 1}});
    ASSERT_NE(d.find("null"), nullptr);
    EXPECT_TRUE(d.find("null")->isNull());
    EXPECT_EQ(d.find("gone"), nullptr);
    EXPECT_EQ(*d.findString("s"), "x");
    EXPECT_EQ(d.findString("n"), nullptr);
    EXPECT_EQ(Value("not a dict").find("s"), nullptr);

    Value v = 5;
    v.set("k", 1); // a value of another type becomes a dictionary
    EXPECT_TRUE(v.isDict());
    v.erase("k");
    // Erasing the last key leaves an empty dictionary; the 5 does not come back.
    EXPECT_EQ(v.size(), 0u);
}

} // namespace
