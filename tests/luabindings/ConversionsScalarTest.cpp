// Lua numbers, booleans and strings read as engine scalars: what each reader
// accepts, how numbers are truncated and saturated, and that a refused value
// leaves the out-value alone.
#include "ConversionsTestSupport.h"

#include <climits>
#include <cstdint>

#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

namespace fw::test {
namespace {

// Evaluates Lua expressions onto the stack, hands the value to one converter, and compares both
// the converter's answer and the out-value with a row of a table. The out-value starts as a
// sentinel, so a refused row passes only if the converter wrote nothing. The read helper pops what
// it pushed, which lets the rows of a table run one after another on an empty stack. The last two
// tests leave the helper aside and call converters with stack indexes of their own.
class ConversionsScalarTest : public ConversionsTest {
protected:
    // Reads the expression's value with a converter into an out-value that
    // starts as sentinel; returns the converter's answer.
    template <class T, class Reader>
    bool read(const std::string& expr, Reader reader, T* out, T sentinel)
    {
        *out = sentinel;
        pushExpr(expr);
        const bool ok = reader(L(), -1, out, "test");
        lua_pop(L(), 1);
        // Zero here means two things: the stack was empty before the call, and the converter left
        // no temporary value behind.
        EXPECT_EQ(lua_gettop(L()), 0);
        return ok;
    }
};

template <class T>
struct Case {
    const char* expr;
    bool accepted;
    T expected; // the sentinel when refused
};

TEST_F(ConversionsScalarTest, Int32)
{
    // The sentinel must differ from each accepted result below, or a refused value could pass for
    // a converted one.
    const int s = 77;
    // Exactly 2^31 after truncation keeps its bits and becomes INT_MIN, with or without a
    // fraction. From 2147483649 on the value saturates at INT_MAX, and NaN becomes 0. Strings
    // count as numbers when Lua can parse them, spaces and hex included.
    const Case<int> cases[] = {
        {"4294967295", true, INT_MAX},
        {"2147483648", true, INT_MIN}, // the bit pattern of a colour
        {"2147483648.75", true, INT_MIN},
        {"2147483649", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"-1e300", true, INT_MIN},
        {"1/0", true, INT_MAX},
        {"-1/0", true, INT_MIN},
        {"0/0", true, 0},
        {"-2.9", true, -2},
        {"2.9", true, 2},
        {"'12'", true, 12},
        {"' 0x10 '", true, 16},
        {"true", false, s},
        {"nil", false, s},
        {"'x'", false, s},
        {"{}", false, s},
    };
    for (const auto& c : cases) {
        int out = 0;
        EXPECT_EQ(read(c.expr, luaval_to_int32, &out, s), c.accepted) << c.expr;
        EXPECT_EQ(out, c.expected) << c.expr;
    }
}

TEST_F(ConversionsScalarTest, Unsigned32And16)
{
    // Unlike Int32 there is no bit pattern case: anything below zero becomes 0, and 2^32 already
    // saturates at 4294967295.
    const Case<unsigned int> u32[] = {
        {"4294967295", true, 4294967295u},
        {"4294967296", true, 4294967295u},
        {"-5", true, 0u},
        {"3.7", true, 3u},
        {"0/0", true, 0u},
        {"false", false, 9u},
    };
    for (const auto& c : u32) {
        unsigned int out = 0;
        EXPECT_EQ(read(c.expr, luaval_to_uint32, &out, 9u), c.accepted) << c.expr;
        EXPECT_EQ(out, c.expected) << c.expr;
    }
    // Sixteen-bit reads keep the low 16 bits instead of saturating: 70000 - 65536 = 4464, and -1
    // gives 65535. 1e300 also ends at 65535, which is what the low half of INT_MAX, 0x7FFFFFFF,
    // holds.
    const Case<uint16_t> u16[] = {
        {"70000", true, 4464},  {"-1", true, 65535}, {"65536", true, 0}, {"2147483648", true, 0},
        {"1e300", true, 65535}, {"'7'", true, 7},    {"{}", false, 9},
    };
    for (const auto& c : u16) {
        uint16_t out = 0;
        EXPECT_EQ(read(c.expr, luaval_to_uint16, &out, uint16_t(9)), c.accepted) << c.expr;
        EXPECT_EQ(out, c.expected) << c.expr;
        // The same rows go through the second 16-bit converter, so the two cannot drift apart.
        unsigned short outShort = 0;
        EXPECT_EQ(read(c.expr, luaval_to_ushort, &outShort, static_cast<unsigned short>(9)), c.accepted);
        EXPECT_EQ(outShort, c.expected) << c.expr;
    }
}

TEST_F(ConversionsScalarTest, SixtyFourBit)
{
    // 2^63 is one above LONG_MAX and saturates, while -2^63 is LONG_MIN itself. 2^53 + 1 has no
    // double of its own, so Lua has rounded it before the converter runs.
    const Case<long> signedCases[] = {
        {"9007199254740993", true, 9007199254740992L}, // the double's own value
        {"1e19", true, LONG_MAX},
        {"-1e19", true, LONG_MIN},
        {"2^63", true, LONG_MAX},
        {"-2^63", true, LONG_MIN},
        {"0/0", true, 0},
        {"-7.5", true, -7},
        {"'x'", false, 5},
    };
    for (const auto& c : signedCases) {
        long out = 0;
        EXPECT_EQ(read(c.expr, luaval_to_long, &out, 5L), c.accepted) << c.expr;
        EXPECT_EQ(out, c.expected) << c.expr;
        ssize_t outSize = 0;
        EXPECT_EQ(read(c.expr, luaval_to_ssize, &outSize, ssize_t(5)), c.accepted) << c.expr;
        EXPECT_EQ(outSize, c.expected) << c.expr;
    }
    // 2^63 still fits an unsigned long and comes out exact; saturation starts at 2^64.
    const Case<unsigned long> unsignedCases[] = {
        {"-3", true, 0UL},         {"1e20", true, ULONG_MAX}, {"2^64", true, ULONG_MAX},
        {"2^63", true, 1UL << 63}, {"0/0", true, 0UL},        {"nil", false, 5UL},
    };
    for (const auto& c : unsignedCases) {
        unsigned long out = 0;
        EXPECT_EQ(read(c.expr, luaval_to_ulong, &out, 5UL), c.accepted) << c.expr;
        EXPECT_EQ(out, c.expected) << c.expr;
    }
}

TEST_F(ConversionsScalarTest, NumberIsTheDoubleItself)
{
    double out = 0;
    EXPECT_TRUE(read("'1.5'", luaval_to_number, &out, 9.0));
    EXPECT_EQ(out, 1.5);
    EXPECT_TRUE(read("1e300", luaval_to_number, &out, 9.0));
    EXPECT_EQ(out, 1e300);
    EXPECT_FALSE(read("true", luaval_to_number, &out, 9.0));
    EXPECT_EQ(out, 9.0);
}

TEST_F(ConversionsScalarTest, BooleanAcceptsOnlyBooleansAndNil)
{
    // The sentinel is true, so the rows for nil and false prove a write, while the refused rows
    // must stay true. The number 0 is refused although Lua treats it as true in a condition.
    const Case<bool> cases[] = {
        {"nil", true, false}, {"true", true, true},    {"false", true, false},
        {"0", false, true},   {"'true'", false, true}, {"{}", false, true},
    };
    for (const auto& c : cases) {
        bool out = false;
        EXPECT_EQ(read(c.expr, luaval_to_boolean, &out, true), c.accepted) << c.expr;
        EXPECT_EQ(out, c.expected) << c.expr;
    }
}

TEST_F(ConversionsScalarTest, StdString)
{
    // The row with an embedded zero byte needs the constructor with a length, as the plain one
    // would stop after "a". Nil is accepted and overwrites "keep" with an empty string.
    const Case<std::string> cases[] = {
        {"12.5", true, "12.5"}, {"nil", true, ""},       {"'a\\0b'", true, std::string("a\0b", 3)},
        {"''", true, ""},       {"true", false, "keep"}, {"{}", false, "keep"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(read(c.expr, luaval_to_std_string, &out, std::string("keep")), c.accepted) << c.expr;
        EXPECT_EQ(out, c.expected) << c.expr;
    }
}

TEST_F(ConversionsScalarTest, NumberArgumentStaysANumber)
{
    lua_pushnumber(L(), 3);
    std::string text;
    ASSERT_TRUE(luaval_to_std_string(L(), 1, &text));
    EXPECT_EQ(text, "3");
    // lua_tolstring turns a number into a string in its stack slot, which would change the
    // caller's argument; the slot must still hold a number after the read.
    EXPECT_EQ(lua_type(L(), 1), LUA_TNUMBER);
    lua_settop(L(), 0);
}

TEST_F(ConversionsScalarTest, IndexOutsideTheStackOrNoStateIsRefused)
{
    lua_pushnumber(L(), 1);
    int i = 5;
    bool b = true;
    std::string s = "keep";
    // With one value on the stack, 2 and 3 lie above the top and -2 lies below the bottom.
    EXPECT_FALSE(luaval_to_int32(L(), 2, &i));
    EXPECT_FALSE(luaval_to_int32(L(), -2, &i));
    EXPECT_FALSE(luaval_to_boolean(L(), 2, &b)); // nothing there is not nil
    EXPECT_FALSE(luaval_to_std_string(L(), 3, &s));
    EXPECT_FALSE(luaval_to_int32(L(), 1, nullptr));
    EXPECT_FALSE(luaval_to_int32(nullptr, 1, &i));
    EXPECT_EQ(i, 5);
    EXPECT_TRUE(b);
    EXPECT_EQ(s, "keep");
    // The same value read through a valid index succeeds, so the refusals above came from the
    // index or the null pointer.
    EXPECT_TRUE(luaval_to_int32(L(), -1, &i));
    EXPECT_EQ(i, 1);
    lua_settop(L(), 0);
}

} // namespace
} // namespace fw::test
