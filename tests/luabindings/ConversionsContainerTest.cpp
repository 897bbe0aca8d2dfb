// Value trees, standard lists and maps to and from Lua tables: the element
// rule, holes, integer keys, tables that contain themselves, and what empty
// values push.
#include "ConversionsTestSupport.h"

#include <climits>

#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

namespace fw::test {
namespace {

// Converts Lua expressions into value trees and standard containers, and pushes C++ values back
// for Lua to check. In the reading direction an expression is evaluated onto the stack, handed to
// a converter and popped again; in the other, popToResult stores the pushed value as the global r,
// which the luaTrue conditions look at. Every test has to leave the Lua stack empty, because the
// read helper and the pushing loop check the exact stack height. Tests that handle the stack
// themselves therefore end with lua_settop to 0.
class ConversionsContainerTest : public ConversionsTest {
protected:
    // Takes any converter with the arguments state, index, target and name. The stack must be
    // empty on entry: after the one pop it has to be empty again, so a converter that leaves
    // something behind fails here. The target is handed over as it is, which lets callers check
    // what a refused read does to old contents.
    template <class T, class Reader>
    bool read(const std::string& expr, Reader reader, T* out)
    {
        pushExpr(expr);
        const bool ok = reader(L(), -1, out, "test");
        lua_pop(L(), 1);
        EXPECT_EQ(lua_gettop(L()), 0);
        return ok;
    }
};

// The elements close up over the hole, so four positions give three values and the 4 ends up at
// index 2. A string is refused as a whole, and the three values from the earlier read stay.
TEST_F(ConversionsContainerTest, VectorSkipsHoles)
{
    ValueVector v;
    ASSERT_TRUE(read("{1, 2, nil, 4}", luaval_to_fwvaluevector, &v));
    EXPECT_EQ(v, (ValueVector{Value(1.0), Value(2.0), Value(4.0)}));
    EXPECT_FALSE(read("'x'", luaval_to_fwvaluevector, &v));
    EXPECT_EQ(v.size(), 3u);
}

// Seven elements give six values, because a function has no value form and is dropped. A table
// with something at index 1 becomes a vector; {} and {k = 'v'} become maps.
TEST_F(ConversionsContainerTest, ElementsFollowTheLuaType)
{
    ValueVector v;
    ASSERT_TRUE(read("{'12', 12, true, print, {}, {5}, {k = 'v'}}", luaval_to_fwvaluevector, &v));
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0], Value("12")); // a numeric string stays a string
    EXPECT_EQ(v[1], Value(12.0));
    EXPECT_EQ(v[2], Value(true));
    EXPECT_EQ(v[3], Value(ValueMap{}));
    EXPECT_EQ(v[4], Value(ValueVector{Value(5.0)}));
    EXPECT_EQ(v[5], Value(ValueMap{{"k", Value("v")}}));
}

// Two of the five entries are lost: the one with a boolean key and the one whose value is a
// function. The number key 3 turns into the text "3".
TEST_F(ConversionsContainerTest, MapOfNestedContainers)
{
    ValueMap m;
    ASSERT_TRUE(read("{a = {1, 2}, b = {x = 1}, [3] = 'n', [true] = 1, c = print}", luaval_to_fwvaluemap, &m));
    EXPECT_EQ(m, (ValueMap{{"a", Value(ValueVector{Value(1.0), Value(2.0)})},
                           {"b", Value(ValueMap{{"x", Value(1.0)}})},
                           {"3", Value("n")}}));
}

// A key is read as an optional sign and the digits up to the first other character: '12x' gives
// 12, while 'x' gives 0. Leading space is not skipped, so ' 5' gives 0 as well. Numbers too large
// for an int stop at INT_MAX or INT_MIN.
TEST_F(ConversionsContainerTest, IntegerKeysComeFromTheKeysText)
{
    struct Case {
        const char* expr;
        ValueMapIntKey expected;
    };
    const Case cases[] = {
        {"{[1] = 'a', [2] = 'b'}", {{1, Value("a")}, {2, Value("b")}}},
        {"{['07'] = true}", {{7, Value(true)}}},
        {"{['12x'] = 1}", {{12, Value(1.0)}}},
        {"{x = 1}", {{0, Value(1.0)}}},
        {"{['-3'] = 1, ['+4'] = 2}", {{-3, Value(1.0)}, {4, Value(2.0)}}},
        {"{['99999999999'] = 1, ['-99999999999'] = 2}", {{INT_MAX, Value(1.0)}, {INT_MIN, Value(2.0)}}},
        {"{[' 5'] = 1}", {{0, Value(1.0)}}},
    };
    for (const Case& c : cases) {
        // A fresh map for each row keeps entries of an earlier row from hiding a missing one.
        ValueMapIntKey m;
        ASSERT_TRUE(read(c.expr, luaval_to_fwvaluemapintkey, &m)) << c.expr;
        EXPECT_EQ(m, c.expected) << c.expr;
    }
}

TEST_F(ConversionsContainerTest, TableInsideItselfEndsTheWalk)
{
    // The table holds itself at index 2, under "self", and again inside the table at index 3. Each
    // of these links back to a table still being walked is dropped, so the vector is 1 followed by
    // a vector with only 'x'.
    run("loop = {1} loop[2] = loop loop.self = loop loop[3] = {loop, 'x'}");
    lua_getglobal(L(), "loop");
    ValueVector v;
    ASSERT_TRUE(luaval_to_fwvaluevector(L(), -1, &v));
    EXPECT_EQ(v, (ValueVector{Value(1.0), Value(ValueVector{Value("x")})}));
    ValueMap m;
    ASSERT_TRUE(luaval_to_fwvaluemap(L(), -1, &m));
    EXPECT_EQ(m.count("self"), 0u);
    EXPECT_EQ(m.count("1"), 1u);
    Value value;
    ASSERT_TRUE(luaval_to_fwvalue(L(), -1, &value));
    // The table has both list and named entries; the value at index 1 decides that it is read as a
    // vector.
    EXPECT_EQ(value.getType(), Value::Type::VECTOR);
    lua_settop(L(), 0);

    // Nesting far deeper than any real data still returns.
    run("deep = {} local t = deep for i = 1, 5000 do t[1] = {} t = t[1] end");
    lua_getglobal(L(), "deep");
    ASSERT_TRUE(luaval_to_fwvalue(L(), -1, &value));
    // Only the outermost kind is checked, so the test leaves open how many of the 5000 levels come
    // back.
    EXPECT_EQ(value.getType(), Value::Type::VECTOR);
    lua_settop(L(), 0);
}

// A C function for scripts: it converts its first argument and returns the number of elements. The
// converter's own answer is ignored, so a refused argument would count as 0.
int readVectorOfFirstArgument(lua_State* L)
{
    ValueVector v;
    luaval_to_fwvaluevector(L, 1, &v);
    lua_pushinteger(L, static_cast<lua_Integer>(v.size()));
    return 1;
}

TEST_F(ConversionsContainerTest, ErrorOfAScriptMetamethodPassesThrough)
{
    // The walk holds native memory when the script's error unwinds it; the
    // leak checker watches that it is freed.
    lua_pushcfunction(L(), readVectorOfFirstArgument);
    lua_setglobal(L(), "readVector");
    // The faulty table stands last, so the string and the nested list before it are already
    // converted when its __index raises the error.
    EXPECT_EQ(run("local bad = setmetatable({}, {__index = function() error('no field') end}) "
                  "local ok, err = pcall(readVector, {'text', {1, 2}, bad}) "
                  "return (not ok and string.find(err, 'no field', 1, true)) and 1 or 0"),
              1);
    // After the caught error the same function still gives a normal count.
    EXPECT_EQ(run("return readVector({'a', 'b'})"), 2);
}

// Functions and nil are accepted but leave the target alone, which the starting text "keep" makes
// visible. The length 3 is passed for "a\0b" because a plain C string would end at the zero.
TEST_F(ConversionsContainerTest, SingleValues)
{
    Value value("keep");
    ASSERT_TRUE(read("print", luaval_to_fwvalue, &value));
    EXPECT_EQ(value, Value("keep"));
    ASSERT_TRUE(read("nil", luaval_to_fwvalue, &value));
    EXPECT_EQ(value, Value("keep"));
    ASSERT_TRUE(read("'a\\0b'", luaval_to_fwvalue, &value));
    EXPECT_EQ(value, Value(std::string("a\0b", 3)));
    ASSERT_TRUE(read("2.5", luaval_to_fwvalue, &value));
    EXPECT_EQ(value, Value(2.5));
    ASSERT_TRUE(read("false", luaval_to_fwvalue, &value));
    EXPECT_EQ(value, Value(false));
}

// Reading starts at stack index 2, since index 1 belongs to the object or class. Four arguments
// give three values because the function is dropped, and a count of 0 is refused. The second read
// gives three again, not six, so the target is replaced and not added to.
TEST_F(ConversionsContainerTest, CallArguments)
{
    lua_pushnil(L()); // the object or class slot
    lua_pushstring(L(), "a");
    lua_pushnumber(L(), 2);
    lua_pushcfunction(L(), lua_gettop);
    lua_pushboolean(L(), 1);
    ValueVector args;
    EXPECT_FALSE(luaval_to_fwvaluevector_args(L(), 0, &args));
    ASSERT_TRUE(luaval_to_fwvaluevector_args(L(), 4, &args));
    EXPECT_EQ(args, (ValueVector{Value("a"), Value(2.0), Value(true)}));
    ASSERT_TRUE(luaval_to_fwvaluevector_args(L(), 100, &args)); // a count past the stack reads what is there
    EXPECT_EQ(args.size(), 3u);
    EXPECT_EQ(lua_gettop(L()), 5);
    lua_settop(L(), 0);
}

// Elements that don't fit the list's type are skipped and don't spoil the rest. For ints '2'
// counts as 2, 3.9 is cut to 3, and 1e300 and minus infinity stop at the ends of the range.
// Missing vector fields become 0, and a map entry survives only if its key and its value are each
// a string or a number.
TEST_F(ConversionsContainerTest, StandardLists)
{
    std::vector<int> ints;
    ASSERT_TRUE(read("{1, '2', 'x', 3.9, 1e300, -1/0}", luaval_to_std_vector_int, &ints));
    EXPECT_EQ(ints, (std::vector<int>{1, 2, 3, INT_MAX, INT_MIN}));

    std::vector<std::string> texts;
    ASSERT_TRUE(read("{'a', 1, true, {}, 'b\\0c'}", luaval_to_std_vector_string, &texts));
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "1", std::string("b\0c", 3)}));

    std::vector<float> floats;
    ASSERT_TRUE(read("{0.5, '1.5', false}", luaval_to_std_vector_float, &floats));
    EXPECT_EQ(floats, (std::vector<float>{0.5f, 1.5f}));

    std::vector<Vec3> points;
    ASSERT_TRUE(read("{{x = 1}, 5, {z = '3'}}", luaval_to_std_vector_vec3, &points));
    EXPECT_EQ(points, (std::vector<Vec3>{Vec3(1, 0, 0), Vec3(0, 0, 3)}));

    std::unordered_map<std::string, std::string> pairs;
    ASSERT_TRUE(read("{a = 'b', [1] = 2, c = true, [false] = 'x'}", luaval_to_std_map_string_string, &pairs));
    EXPECT_EQ(pairs, (std::unordered_map<std::string, std::string>{{"a", "b"}, {"1", "2"}}));

    EXPECT_FALSE(read("5", luaval_to_std_vector_int, &ints));
    // One nil lies on the stack, so index 2 below points past the top and must be refused.
    lua_pushnil(L());
    EXPECT_FALSE(luaval_to_std_vector_string(L(), 2, &texts)); // above the top
    lua_settop(L(), 0);
}

// On success the converter allocates the array and the caller owns it, hence the delete[] here.
TEST_F(ConversionsContainerTest, ArrayOfVec2)
{
    Vec2* points = nullptr;
    int count = -1;
    pushExpr("{{x = 1}, {y = 2}}");
    ASSERT_TRUE(luaval_to_array_of_vec2(L(), -1, &points, &count));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(points[0], Vec2(1, 0));
    EXPECT_EQ(points[1], Vec2(0, 2));
    delete[] points;
    lua_settop(L(), 0);

    // An empty table is accepted and yet sets neither pointer nor count, so a caller needs its own
    // starting values. Unlike in the lists above, one wrong element refuses the whole table.
    const struct {
        const char* expr;
        bool accepted;
    } untouched[] = {{"{}", true}, {"{{x = 1}, 5}", false}, {"5", false}};
    for (const auto& c : untouched) {
        Vec2* kept = nullptr;
        int keptCount = -1;
        pushExpr(c.expr);
        EXPECT_EQ(luaval_to_array_of_vec2(L(), -1, &kept, &keptCount), c.accepted) << c.expr;
        EXPECT_EQ(kept, nullptr) << c.expr;
        EXPECT_EQ(keptCount, -1) << c.expr;
        lua_settop(L(), 0);
    }
}

// An empty value inside a vector is left out and the next one moves up, so 'x' arrives at index 2.
// Integer keys are pushed as text: 5 is found under '5' and not under the number.
TEST_F(ConversionsContainerTest, PushedValues)
{
    struct Case {
        const char* what;
        Value value;
        const char* check;
    };
    const Case cases[] = {
        {"empty", Value(), "r == nil"},
        {"byte", Value(static_cast<unsigned char>(200)), "r == 200"},
        {"unsigned", Value(4000000000u), "r == 4000000000"},
        {"integer", Value(-3), "r == -3"},
        {"float", Value(0.5f), "r == 0.5"},
        {"text", Value(std::string("a\0b", 3)), "r == 'a\\0b'"},
        {"boolean", Value(false), "r == false"},
        {"vector", Value(ValueVector{Value(1), Value(), Value("x")}), "#r == 2 and r[1] == 1 and r[2] == 'x'"},
        {"map", Value(ValueMap{{"a", Value(1)}, {"gone", Value()}}), "r.a == 1 and r.gone == nil"},
        {"int keys", Value(ValueMapIntKey{{5, Value(1)}, {-3, Value(2)}}),
         "rawget(r, 5) == nil and r['5'] == 1 and r['-3'] == 2"},
    };
    for (const Case& c : cases) {
        fwvalue_to_luaval(L(), c.value);
        ASSERT_EQ(lua_gettop(L()), 1) << c.what; // one result for every kind
        popToResult();
        EXPECT_TRUE(luaTrue(c.check)) << c.what;
    }
}

// Integer keys survive the round trip because they are pushed as text and the reader parses that
// text again.
TEST_F(ConversionsContainerTest, PushedContainersReadBackTheSame)
{
    const ValueMap map{{"list", Value(ValueVector{Value(1.0), Value("two"), Value(true)})},
                       {"nested", Value(ValueMap{{"k", Value(0.25)}})}};
    fwvaluemap_to_luaval(L(), map);
    ValueMap back;
    ASSERT_TRUE(luaval_to_fwvaluemap(L(), -1, &back));
    EXPECT_EQ(back, map);
    lua_settop(L(), 0);

    const ValueMapIntKey intKeys{{5, Value("five")}, {-12, Value(1.0)}};
    fwvaluemapintkey_to_luaval(L(), intKeys);
    ValueMapIntKey intBack;
    ASSERT_TRUE(luaval_to_fwvaluemapintkey(L(), -1, &intBack));
    EXPECT_EQ(intBack, intKeys);
    lua_settop(L(), 0);

    std_vector_string_to_luaval(L(), {"a", "b"});
    std_vector_float_to_luaval(L(), {0.5f});
    std_vector_vec3_to_luaval(L(), {Vec3(1, 2, 3)});
    fwvaluevector_to_luaval(L(), {Value(1), Value("x")});
    // Globals are set from the top of the stack down, so the names come in the reverse order of
    // the pushes, and the string list, pushed first, is left for r.
    lua_setglobal(L(), "values");
    lua_setglobal(L(), "vec3s");
    lua_setglobal(L(), "floats");
    popToResult();
    EXPECT_TRUE(luaTrue("#r == 2 and r[2] == 'b' and floats[1] == 0.5 and vec3s[1].z == 3 and "
                        "values[1] == 1 and values[2] == 'x'"));
}

} // namespace
} // namespace fw::test
