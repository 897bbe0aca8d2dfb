/*
 * Pins down how Value converts between its types, copies, moves, compares and prints. Scalar and
 * text conversions are checked at the points where they wrap, saturate or truncate. The tree tests
 * build nested maps and vectors with makeTree, change or move one, and compare it with an
 * untouched or freshly built tree. Other code may depend on these exact results, such as the
 * number of decimals in a string, so a changed expectation here is a change of behaviour.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "base/Value.h"
#include "base/fwUtils.h"

using fw::Value;
using fw::ValueMap;
using fw::ValueMapIntKey;
using fw::ValueVector;

namespace {

// Builds {list: [true, "x"], inner: {n: 7}} anew on each call, so a second call gives an
// independent tree to compare a changed or moved one with.
Value makeTree()
{
    ValueVector list;
    list.emplace_back(true);
    list.emplace_back("x");
    ValueMap inner;
    inner["n"] = Value(7);
    ValueMap root;
    root["list"] = Value(list);
    root["inner"] = Value(inner);
    return Value(root);
}

} // namespace

TEST(ValueTest, TextToBoolIsFalseOnlyForZeroAndFalse)
{
    struct Case {
        const char* text;
        bool expected;
    };
    // The whole text is compared, not its numeric value: "0.0" and " 0" are true, and so is the
    // empty string.
    const Case cases[] = {
        {"", true},    {"False", true}, {"no", true}, {"1", true},
        {"0.0", true}, {" 0", true},    {"0", false}, {"false", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Value(c.text).asBool(), c.expected) << '"' << c.text << '"';
    }
}

TEST(ValueTest, TextToNumbersReadsTheLeadingNumber)
{
    EXPECT_EQ(Value("12abc").asInt(), 12);
    EXPECT_EQ(Value("abc").asInt(), 0);
    EXPECT_EQ(Value("-7").asInt(), -7);
    // The number is read first and then cut to its low eight bits: 300 - 256 = 44.
    EXPECT_EQ(Value("300").asByte(), 44);
    EXPECT_EQ(Value("-1").asUnsignedInt(), 4294967295u);
    EXPECT_EQ(Value("4294967296").asUnsignedInt(), 0u); // low 32 bits
    EXPECT_FLOAT_EQ(Value("3.14159265").asFloat(), 3.1415926f);
    // Digits past the seventh decimal are lost even for a double: the trailing 5 is gone.
    EXPECT_DOUBLE_EQ(Value("3.14159265").asDouble(), 3.1415926);
    EXPECT_DOUBLE_EQ(Value("2.5e3").asDouble(), 2500.0);
}

TEST(ValueTest, ScalarConversionsFollowTheirTypes)
{
    EXPECT_EQ(Value(300).asByte(), 44);
    EXPECT_EQ(Value(-1).asUnsignedInt(), 4294967295u);
    EXPECT_EQ(Value(4294967295u).asInt(), -1);
    // A byte is unsigned, so 200 does not turn into -56.
    EXPECT_EQ(Value(static_cast<unsigned char>(200)).asInt(), 200);
    // Truncation goes toward zero; rounding down would give -4.
    EXPECT_EQ(Value(-3.7).asInt(), -3);
    EXPECT_EQ(Value(3.99f).asUnsignedInt(), 3u);
    EXPECT_EQ(Value(true).asInt(), 1);
    EXPECT_FLOAT_EQ(Value(false).asFloat(), 0.0f);
    EXPECT_DOUBLE_EQ(Value(0.25f).asDouble(), 0.25);
    EXPECT_TRUE(Value(0.5f).asBool());
    EXPECT_FALSE(Value(0.0).asBool());
    // Containers convert to zero or false whatever they hold; this one is not even empty.
    EXPECT_EQ(Value(ValueVector{Value(1)}).asInt(), 0);
    EXPECT_FALSE(Value(ValueMap{}).asBool());
    EXPECT_DOUBLE_EQ(Value().asDouble(), 0.0);
}

TEST(ValueTest, FloatingTruncationSaturatesAndNanGivesZero)
{
    // In C++ a cast from a floating value that does not fit the integer type is undefined, so the
    // range has to be checked before the cast.
    EXPECT_EQ(Value(1e20f).asInt(), INT_MAX);
    EXPECT_EQ(Value(-1e20).asInt(), INT_MIN);
    EXPECT_EQ(Value(-5.0).asUnsignedInt(), 0u);
    EXPECT_EQ(Value(1e12).asUnsignedInt(), UINT_MAX);
    EXPECT_EQ(Value(std::nan("")).asInt(), 0);
    EXPECT_EQ(Value(std::numeric_limits<float>::quiet_NaN()).asByte(), 0);
    // Bytes wrap where the wider types saturate: 300.7 is truncated to 300 and then cut to 44, not
    // limited to 255.
    EXPECT_EQ(Value(300.7f).asByte(), 44);
}

TEST(ValueTest, AsStringByType)
{
    // A byte turns into the character with that code, not into the digits "65".
    EXPECT_EQ(Value(static_cast<unsigned char>(65)).asString(), "A");
    // A float prints seven decimals and a double sixteen, trailing zeros included.
    EXPECT_EQ(Value(1.5f).asString(), "1.5000000");
    EXPECT_EQ(Value(0.1).asString(), "0.1000000000000000");
    EXPECT_EQ(Value(-12).asString(), "-12");
    EXPECT_EQ(Value(4000000000u).asString(), "4000000000");
    EXPECT_EQ(Value(true).asString(), "true");
    EXPECT_EQ(Value(false).asString(), "false");
    EXPECT_EQ(Value(ValueVector{Value(1)}).asString(), "");
    EXPECT_EQ(Value().asString(), "");
}

TEST(ValueTest, NullTextIsEmptyString)
{
    // The cast selects the text constructor; a null pointer gives an empty STRING, not a NONE
    // value.
    Value v(static_cast<const char*>(nullptr));
    EXPECT_EQ(v.getType(), Value::Type::STRING);
    EXPECT_EQ(v.asString(), "");
    // Makes v an integer first, so that the null assignment has to switch the type as well.
    v = 3;
    v = static_cast<const char*>(nullptr);
    EXPECT_EQ(v.getType(), Value::Type::STRING);
    EXPECT_EQ(v.asString(), "");
}

TEST(ValueTest, MoveLeavesSourceNoneAndCopyIsDeep)
{
    Value a = makeTree();
    Value b(a);
    // The changes go two levels down, where a copy that shared its containers would alter a as
    // well.
    b.asValueMap()["list"].asValueVector().emplace_back(3);
    b.asValueMap()["inner"].asValueMap()["n"] = 8;
    EXPECT_EQ(a.asValueMap().at("list").asValueVector().size(), 2u);
    EXPECT_EQ(a.asValueMap().at("inner").asValueMap().at("n").asInt(), 7);
    EXPECT_NE(a, b);

    Value c(std::move(a));
    // Reading a after the move is intended: a moved-from Value is guaranteed to be NONE.
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(a.getType(), Value::Type::NONE);
    EXPECT_EQ(c, makeTree());

    Value d(5);
    d = std::move(c);
    EXPECT_TRUE(c.isNull());
    EXPECT_EQ(d, makeTree());
}

TEST(ValueTest, AssignmentSwitchesTypeAndKeepsSameTypeInPlace)
{
    Value v("text");
    v = 2.5f;
    EXPECT_EQ(v.getType(), Value::Type::FLOAT);
    v = ValueVector{Value(1), Value(2)};
    EXPECT_EQ(v.getType(), Value::Type::VECTOR);
    // Assigning the same type replaces the content and does not append: one element is left, not
    // three.
    v = ValueVector{Value(3)};
    ASSERT_EQ(v.asValueVector().size(), 1u);
    EXPECT_EQ(v.asValueVector()[0].asInt(), 3);
    v = ValueMapIntKey{{4, Value("four")}};
    EXPECT_EQ(v.getType(), Value::Type::INT_KEY_MAP);
    EXPECT_EQ(v.asIntKeyMap().at(4).asString(), "four");
    v = 7u;
    EXPECT_EQ(v.getType(), Value::Type::UNSIGNED);
    v = 0.5;
    EXPECT_EQ(v.getType(), Value::Type::DOUBLE);
    v.clear();
    EXPECT_TRUE(v.isNull());
}

// Assigning a part of a tree to the tree itself must not read what the
// assignment has already released.
TEST(ValueTest, AssigningFromInsideOwnTreeIsSafe)
{
    Value v = makeTree();
    // The source is a child of the map that v gives up on becoming a VECTOR, so it has to be taken
    // out before the map is released.
    v = v.asValueMap()["list"];
    ASSERT_EQ(v.getType(), Value::Type::VECTOR);
    EXPECT_EQ(v.asValueVector().size(), 2u);

    v = v.asValueVector()[1];
    EXPECT_EQ(v.asString(), "x");

    Value w = makeTree();
    w = std::move(w.asValueMap()["inner"]);
    EXPECT_EQ(w.asValueMap().at("n").asInt(), 7);

    Value x = makeTree();
    // Here source and target are both maps, so v's type does not change, but the source still
    // lives inside the map being overwritten.
    x = x.asValueMap()["inner"].asValueMap();
    EXPECT_EQ(x.asValueMap().at("n").asInt(), 7);

    Value y = makeTree();
    y = y.asValueMap()["list"].asValueVector()[1].asString().c_str();
    EXPECT_EQ(y.asString(), "x");

    Value z = makeTree();
    z = z.asValueMap(); // its own container: nothing happens
    EXPECT_EQ(z, makeTree());
}

TEST(ValueTest, Equality)
{
    // Floats compare with a small tolerance: a difference of about 1e-7 is equal, one of 1e-4 is
    // not.
    EXPECT_EQ(Value(0.1f), Value(0.1000001f));
    EXPECT_NE(Value(0.1f), Value(0.1001f));
    // The types must match before the values are looked at, so 1 differs from 1.0f and from 1u.
    EXPECT_NE(Value(1), Value(1.0f));
    EXPECT_NE(Value(1), Value(1u));
    EXPECT_EQ(Value(), Value());
    EXPECT_EQ(Value(ValueMap{}), Value(ValueMap{}));
    EXPECT_EQ(Value("ab"), Value(std::string("ab")));
    EXPECT_NE(Value("ab"), Value("abc"));
    EXPECT_EQ(Value(1e300), Value(1e300));
    // For doubles the tolerance is far tighter: 1e-15 already counts as a difference.
    EXPECT_NE(Value(1.0), Value(1.0 + 1e-15));

    ValueMap small{{"a", Value(1)}};
    ValueMap large{{"a", Value(1)}, {"b", Value(2)}};
    // Checked in both directions, since walking only the keys of the left map would find the small
    // one equal to the large one.
    EXPECT_NE(Value(small), Value(large));
    EXPECT_NE(Value(large), Value(small));
    // Same size and same value under another key, so comparing sizes and values alone is not
    // enough.
    ValueMap otherKey{{"b", Value(1)}};
    EXPECT_NE(Value(small), Value(otherKey));

    EXPECT_NE(Value(ValueVector{Value(1), Value(2)}), Value(ValueVector{Value(2), Value(1)}));
    EXPECT_EQ(Value(ValueMapIntKey{{1, Value("a")}}), Value(ValueMapIntKey{{1, Value("a")}}));
    EXPECT_NE(Value(ValueMapIntKey{{1, Value("a")}}), Value(ValueMapIntKey{{2, Value("a")}}));
}

TEST(ValueTest, DescriptionOfScalarsAndTrees)
{
    EXPECT_EQ(Value().getDescription(), "\n\n");
    EXPECT_EQ(Value(5).getDescription(), "\n5\n");

    ValueMap m;
    m["a"] = Value(1);
    m["list"] = Value(ValueVector{Value(true)});
    const std::string aLine = "\ta: 1\n";
    // A nested container starts on its own line one tab deeper, and vector elements are labelled
    // with their index.
    const std::string listLines = "\tlist: \n\t[\n\t\t0: true\n\t]\n";
    const std::string d = Value(m).getDescription();
    // Either order of the two entries is accepted, so the test does not depend on how the map
    // iterates.
    EXPECT_TRUE(d == "\n{\n" + aLine + listLines + "}\n" || d == "\n{\n" + listLines + aLine + "}\n") << d;

    EXPECT_EQ(Value(ValueMapIntKey{{3, Value("x")}}).getDescription(), "\n{\n\t3: x\n}\n");
    EXPECT_EQ(Value(ValueVector{}).getDescription(), "\n[\n]\n");
}

TEST(ValueTest, SharedEmptyConstants)
{
    EXPECT_TRUE(Value::Null.isNull());
    EXPECT_TRUE(fw::ValueVectorNull.empty());
    EXPECT_TRUE(fw::ValueMapNull.empty());
    EXPECT_TRUE(fw::ValueMapIntKeyNull.empty());
}
