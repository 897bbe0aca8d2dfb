// Script arguments are outside input: every Lua-to-native converter is fed
// random values (odd numbers, binary strings, nested, cyclic and metatable'd
// tables, foreign user data) under the sanitizers. Each must return without
// harm and leave the stack as it found it; an error raised by a script's own
// metamethod may pass through.
#include "ConversionsTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "2d/text/TTFConfig.h"
#include "editor-support/atelier/ActionTimeline/AnimationInfo.h"
#include "navmesh/NavMeshAgentParameters.h"
#include "physics/PhysicsMaterial.h"
#include "platform/FontDefinition.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/physics3d/lua_fw_physics3d_manual.hpp"

namespace fw::test {
namespace {

// Set by the protected function when a converter leaves the stack changed.
std::string s_unbalanced;

// Compares the stack height around one call and notes the call's text. It does not assert, because
// it runs inside lua_pcall; the test reads s_unbalanced after the call has come back. If several
// converters are unbalanced, the last one is named. The converter's result is dropped, since
// refusing a random value is as good an outcome as accepting it.
#define FW_CHECK_BALANCED(call)                                                                                        \
    do {                                                                                                               \
        const int before = lua_gettop(L);                                                                              \
        (void)(call);                                                                                                  \
        if (lua_gettop(L) != before) {                                                                                 \
            s_unbalanced = #call;                                                                                      \
        }                                                                                                              \
    } while (0)

// Pushes a converter's result back and drops it: pushing odd numbers (NaN,
// infinities) must work too.
#define FW_PUSH_AND_DROP(call)                                                                                         \
    do {                                                                                                               \
        call;                                                                                                          \
        lua_pop(L, 1);                                                                                                 \
    } while (0)

// Runs every converter on the value at index 1.
int convertEverything(lua_State* L)
{
    // The targets that have no constructor of their own start with set values, because a converter
    // may refuse the value and leave its target as it was.
    int i = 0;
    unsigned int u = 0;
    uint16_t u16 = 0;
    unsigned short us = 0;
    long l = 0;
    ssize_t ss = 0;
    unsigned long ul = 0;
    double d = 0;
    bool b = false;
    std::string s;
    FW_CHECK_BALANCED(luaval_to_int32(L, 1, &i));
    FW_CHECK_BALANCED(luaval_to_uint32(L, 1, &u));
    FW_CHECK_BALANCED(luaval_to_uint16(L, 1, &u16));
    FW_CHECK_BALANCED(luaval_to_ushort(L, 1, &us));
    FW_CHECK_BALANCED(luaval_to_long(L, 1, &l));
    FW_CHECK_BALANCED(luaval_to_ssize(L, 1, &ss));
    FW_CHECK_BALANCED(luaval_to_ulong(L, 1, &ul));
    FW_CHECK_BALANCED(luaval_to_number(L, 1, &d));
    FW_CHECK_BALANCED(luaval_to_boolean(L, 1, &b));
    FW_CHECK_BALANCED(luaval_to_std_string(L, 1, &s));

    Vec2 v2;
    Vec3 v3;
    Vec4 v4;
    Quaternion q;
    Size size;
    Rect rect;
    Color3B c3;
    Color4B c4;
    Color4F c4f;
    BlendFunc blend{0, 0};
    Texture2D::TexParams sampling{};
    PhysicsMaterial material;
    AffineTransform transform{};
    Mat4 matrix;
    atelier::timeline::AnimationInfo info;
    TTFConfig ttf;
    NavMeshAgentParameters agent;
    FW_CHECK_BALANCED(luaval_to_vec2(L, 1, &v2));
    FW_CHECK_BALANCED(luaval_to_vec3(L, 1, &v3));
    FW_CHECK_BALANCED(luaval_to_vec4(L, 1, &v4));
    FW_CHECK_BALANCED(luaval_to_quaternion(L, 1, &q));
    FW_CHECK_BALANCED(luaval_to_size(L, 1, &size));
    FW_CHECK_BALANCED(luaval_to_rect(L, 1, &rect));
    FW_CHECK_BALANCED(luaval_to_color3b(L, 1, &c3));
    FW_CHECK_BALANCED(luaval_to_color4b(L, 1, &c4));
    FW_CHECK_BALANCED(luaval_to_color4f(L, 1, &c4f));
    FW_CHECK_BALANCED(luaval_to_blendfunc(L, 1, &blend));
    FW_CHECK_BALANCED(luaval_to_texparams(L, 1, &sampling));
    FW_CHECK_BALANCED(luaval_to_physics_material(L, 1, &material));
    FW_CHECK_BALANCED(luaval_to_affinetransform(L, 1, &transform));
    FW_CHECK_BALANCED(luaval_to_mat4(L, 1, &matrix));
    FW_CHECK_BALANCED(luaval_to_animationInfo(L, 1, &info));
    FW_CHECK_BALANCED(luaval_to_ttfconfig(L, 1, &ttf));
    FW_CHECK_BALANCED(luaval_to_navmeshagentparam(L, 1, &agent));
    Physics3DRigidBodyDescriptor bodyDescriptor;
    Physics3DWorld::HitResult hit;
    FW_CHECK_BALANCED(luaval_to_Physics3DRigidBodyDescriptor(L, 1, &bodyDescriptor));
    FW_CHECK_BALANCED(luaval_to_Physics3DHitResult(L, 1, &hit));
    // These run whether or not the matching read succeeded; after a refusal they push the initial
    // values. The converters take the absolute index 1, so what is pushed above it does not
    // disturb them.
    FW_PUSH_AND_DROP(vec2_to_luaval(L, v2));
    FW_PUSH_AND_DROP(vec4_to_luaval(L, v4));
    FW_PUSH_AND_DROP(rect_to_luaval(L, rect));
    FW_PUSH_AND_DROP(color4f_to_luaval(L, c4f));
    FW_PUSH_AND_DROP(mat4_to_luaval(L, matrix));
    FW_PUSH_AND_DROP(affinetransform_to_luaval(L, transform));
    FW_PUSH_AND_DROP(ttfconfig_to_luaval(L, ttf));

    Value value;
    ValueVector vector;
    ValueMap map;
    ValueMapIntKey intKeys;
    ValueVector args;
    std::vector<std::string> texts;
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<Vec3> points3;
    std::unordered_map<std::string, std::string> pairs;
    FW_CHECK_BALANCED(luaval_to_fwvalue(L, 1, &value));
    FW_CHECK_BALANCED(luaval_to_fwvaluevector(L, 1, &vector));
    FW_CHECK_BALANCED(luaval_to_fwvaluemap(L, 1, &map));
    FW_CHECK_BALANCED(luaval_to_fwvaluemapintkey(L, 1, &intKeys));
    // The 3 matches the three arguments the test hands to lua_pcall, so this reader has more than
    // the value at index 1 to work on.
    FW_CHECK_BALANCED(luaval_to_fwvaluevector_args(L, 3, &args));
    FW_CHECK_BALANCED(luaval_to_std_vector_string(L, 1, &texts));
    FW_CHECK_BALANCED(luaval_to_std_vector_int(L, 1, &ints));
    FW_CHECK_BALANCED(luaval_to_std_vector_float(L, 1, &floats));
    FW_CHECK_BALANCED(luaval_to_std_vector_vec3(L, 1, &points3));
    FW_CHECK_BALANCED(luaval_to_std_map_string_string(L, 1, &pairs));
    Vec2* points = nullptr;
    int count = 0;
    FW_CHECK_BALANCED(luaval_to_array_of_vec2(L, 1, &points, &count));
    // The caller frees the array. The pointer starts as null, so this is harmless when the reader
    // allocated nothing.
    delete[] points;
    FW_PUSH_AND_DROP(fwvalue_to_luaval(L, value));
    FW_PUSH_AND_DROP(fwvaluemapintkey_to_luaval(L, intKeys));

    Ref* object = nullptr;
    TestNode* node = nullptr;
    Vector<TestNode*> nodes;
    // The sprite and the node are pushed under the name fw.Node, so one of these reads asks for
    // that very name and the other for a different one. The pointers are not dereferenced here.
    FW_CHECK_BALANCED(luaval_to_object(L, 1, "fw.Ref", &object));
    FW_CHECK_BALANCED(luaval_to_object(L, 1, "fw.Node", &node));
    FW_CHECK_BALANCED(luaval_to_fwvector(L, 1, &nodes));
    FW_PUSH_AND_DROP(fwvector_to_luaval(L, nodes));

    // Last, as it raises on values that cannot be indexed.
    FontDefinition font;
    FW_CHECK_BALANCED(luaval_to_fontdefinition(L, 1, &font));
    FW_PUSH_AND_DROP(fontdefinition_to_luaval(L, font));
    return 0;
}

// Holds the random generator, two native objects and the push helpers. pushRandomValue and
// pushRandomString each add exactly one value to the stack, and the code that builds the tables
// and the call arguments counts on that.
class ConversionsRandomTest : public ConversionsTest {
protected:
    void SetUp() override
    {
        ConversionsTest::SetUp();
        registerTestClasses();
        // Both objects exist before the script below is checked, so TearDown has something to
        // release even when that check fails.
        _sprite = new TestSprite();
        _node = new TestNode();
        // Script helpers for the odd values: metatables whose lookups compute
        // or fail, and a coroutine.
        ASSERT_EQ(run("function computed(n) return setmetatable({}, {__index = function(t, k) return n end}) end\n"
                      "function failing() return setmetatable({}, {__index = function() error('no field') end}) end\n"
                      "function thread() return coroutine.create(function() end) end\n"
                      "function withSelf(t) t.self = t t[#t + 1] = t return t end"),
                  0);
    }

    void TearDown() override
    {
        // A failed assertion can leave values on the stack. They are dropped before the native
        // references are given up, and the base fixture is torn down last, mirroring SetUp.
        lua_settop(L(), 0);
        _sprite->release();
        _node->release();
        ConversionsTest::TearDown();
    }

    // Picks one of three sources with equal chance: a list of boundary values, a raw bit pattern,
    // or an ordinary fraction.
    double randomNumber()
    {
        // Values around the points where conversions go wrong: 2147483648 is one above the largest
        // int32, 2147483647.5 fits only once its fraction is cut, -2147483649 is one below the
        // smallest. 4294967296 is 2^32, the two large values are 2^63 and 2^64, 70000 is too big
        // for 16 bits, 1e308 is finite as a double but not as a float, and 1e-310 is subnormal.
        static const double special[] = {
            0.0,
            -0.0,
            std::numeric_limits<double>::quiet_NaN(),
            std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(),
            1e308,
            -1e308,
            2147483648.0,
            2147483647.5,
            -2147483649.0,
            4294967296.0,
            9.2233720368547758e18,
            1.8446744073709552e19,
            70000,
            -1,
            0.5,
            1e-310,
            65535.9,
        };
        switch (_rng() % 3) {
        case 0:
            return special[_rng() % (sizeof special / sizeof special[0])];
        case 1: {
            // Two 32-bit draws fill the 64 bits of a double, so NaNs, subnormals and huge
            // exponents can turn up. memcpy reinterprets the bits without breaking the aliasing
            // rules.
            uint64_t bits = (static_cast<uint64_t>(_rng()) << 32) | _rng();
            double value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        default:
            // The divisor lies between 1 and 100, so it is never zero. A draw of 0xFFFFFFFF
            // becomes -1, and with a remainder of 3 the result is -1 / 4 = -0.25.
            return static_cast<double>(static_cast<int32_t>(_rng())) / ((_rng() % 100) + 1);
        }
    }

    void pushRandomString()
    {
        static const char* const numeric[] = {"12", " 0x7fffffff ", "1e400", "-0", "nan",          "inf",
                                              "07", "12x",          "",      "x",  "-99999999999", "3.9"};
        // Half of the strings look like numbers or nearly so, because Lua turns numeric strings
        // into numbers on request: " 0x7fffffff " converts despite its spaces, "12x" does not.
        if (_rng() % 2) {
            lua_pushstring(L(), numeric[_rng() % (sizeof numeric / sizeof numeric[0])]);
            return;
        }
        // Zero to eleven arbitrary bytes. They may include zero bytes, so the length is passed
        // along below; lua_pushstring would stop at the first zero.
        std::string bytes(_rng() % 12, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(_rng() % 256);
        }
        lua_pushlstring(L(), bytes.data(), bytes.size());
    }

    // Calls a global function with the top args values and leaves its single result in their
    // place. With args = 1 the stack goes from [n, f] to [f, n] through the insert at -2, which is
    // the order lua_pcall needs. With args = 0 the insert moves nothing.
    void callGlobal(const char* name, int args)
    {
        lua_getglobal(L(), name);
        lua_insert(L(), -1 - args);
        ASSERT_EQ(lua_pcall(L(), args, 1, 0), 0);
    }

    // Pushes one random value. depth limits the nesting: each level passes depth - 1 on, and at 0
    // the table case cannot be drawn, which ends the recursion.
    void pushRandomValue(int depth)
    {
        // Field names that record readers look up. With purely random keys, nearly all reads would
        // find the field missing and stop at its default.
        static const char* const fieldNames[] = {"x",
                                                 "y",
                                                 "z",
                                                 "w",
                                                 "width",
                                                 "height",
                                                 "r",
                                                 "g",
                                                 "b",
                                                 "a",
                                                 "src",
                                                 "dst",
                                                 "minFilter",
                                                 "wrapT",
                                                 "density",
                                                 "tx",
                                                 "ty",
                                                 "name",
                                                 "startIndex",
                                                 "fontFilePath",
                                                 "fontSize",
                                                 "glyphs",
                                                 "customGlyphs",
                                                 "radius",
                                                 "updateFlags",
                                                 "fontName",
                                                 "fontFillColor",
                                                 "fontDimensions",
                                                 "shadowEnabled",
                                                 "shadowOffset",
                                                 "shadowBlur",
                                                 "strokeEnabled",
                                                 "strokeColor",
                                                 "strokeSize",
                                                 "fontAlignmentH",
                                                 "distanceFieldEnabled"};
        // Kinds 8 to 11 all land in the default case, so a third of the values are tables while
        // depth is above 0. Numbers own two kinds and come up twice as often as strings.
        const unsigned kind = _rng() % (depth > 0 ? 12 : 8);
        switch (kind) {
        case 0:
            lua_pushnil(L());
            break;
        case 1:
            lua_pushboolean(L(), static_cast<int>(_rng() % 2));
            break;
        case 2:
        case 3:
            lua_pushnumber(L(), randomNumber());
            break;
        case 4:
            pushRandomString();
            break;
        case 5: {
            switch (_rng() % 5) {
            case 0:
                object_to_luaval(L(), "fw.Node", _sprite);
                break;
            case 1:
                object_to_luaval(L(), "fw.Node", _node);
                break;
            case 2:
                // A real address, but one that was never pushed as an instance of a registered
                // class.
                lua_pushlightuserdata(L(), this);
                break;
            case 3:
                lua_newuserdata(L(), 3); // too small to hold a pointer
                break;
            default:
                // A full userdata that belongs to Lua's own io library and carries that library's
                // metatable. The io table beneath it is removed so that one value remains.
                lua_getglobal(L(), "io");
                lua_getfield(L(), -1, "stdout");
                lua_remove(L(), -2);
                break;
            }
            break;
        }
        case 6:
            // Leaves either the function itself or, half of the time, a new coroutine. The
            // coroutine is pushed above the function, which is then removed.
            lua_getglobal(L(), _rng() % 2 ? "print" : "thread");
            if (_rng() % 2) {
                callGlobal("thread", 0);
                lua_remove(L(), -2);
            }
            break;
        case 7:
            // Both helpers return an empty table. Any field read through computed gives the same
            // number, while any such read through failing raises an error, so the readers meet
            // script code in the middle of a conversion.
            if (_rng() % 2) {
                lua_pushnumber(L(), randomNumber());
                callGlobal("computed", 1);
            } else {
                callGlobal("failing", 0);
            }
            break;
        default: {
            lua_newtable(L());
            // Zero to 17 entries, a range that takes in the 16 a matrix needs as well as one too
            // few and one too many. Entries that come out as nil leave holes.
            const int arrayLength = static_cast<int>(_rng() % 18);
            for (int i = 1; i <= arrayLength; ++i) {
                pushRandomValue(depth - 1);
                lua_rawseti(L(), -2, i);
            }
            const int fields = static_cast<int>(_rng() % 8);
            for (int i = 0; i < fields; ++i) {
                if (_rng() % 4 == 0) {
                    // lua_rawset raises an error for a nil or NaN key. This code runs outside any
                    // lua_pcall, so such an error would end the whole test program.
                    pushRandomValue(0); // any key; nil and NaN keys are dropped
                    if (lua_isnil(L(), -1) || (lua_isnumber(L(), -1) && std::isnan(lua_tonumber(L(), -1)))) {
                        lua_pop(L(), 1);
                        continue;
                    }
                } else {
                    lua_pushstring(L(), fieldNames[_rng() % (sizeof fieldNames / sizeof fieldNames[0])]);
                }
                pushRandomValue(depth - 1);
                // Pops the key and the value and leaves the table on top. A repeated key
                // overwrites the earlier value.
                lua_rawset(L(), -3);
            }
            // One table in eight is made to contain itself, under self and as one more array
            // entry. withSelf returns the table it was given, so the stack still holds one value.
            // A reader that recurses has to cope with the cycle.
            if (_rng() % 8 == 0) {
                callGlobal("withSelf", 1);
            }
            break;
        }
        }
    }

    // The fixed seed gives the generator the same sequence in each run, so a failing round can be
    // met again.
    std::mt19937 _rng{20240611u};
    TestSprite* _sprite = nullptr;
    TestNode* _node = nullptr;
};

TEST_F(ConversionsRandomTest, EveryReaderSurvivesRandomValues)
{
    int raised = 0;
    for (int round = 0; round < 3000; ++round) {
        s_unbalanced.clear();
        // lua_pcall expects the function below its arguments. The first value becomes index 1,
        // which nearly all converters read, so it gets the deepest nesting.
        lua_pushcfunction(L(), convertEverything);
        pushRandomValue(3);
        pushRandomValue(1); // more call arguments for the argument reader
        pushRandomValue(1);
        // No results are asked for, so success leaves the stack empty. On an error the message
        // replaces the function and its arguments and has to be popped.
        if (lua_pcall(L(), 3, 0, 0) != 0) {
            ++raised; // an indexing error or a failing metamethod
            lua_pop(L(), 1);
        }
        // This is checked after a raised error too, since a converter that ran before the error
        // may already have been noted.
        ASSERT_TRUE(s_unbalanced.empty()) << "round " << round << ": " << s_unbalanced;
        ASSERT_EQ(lua_gettop(L()), 0) << "round " << round;
        if (round % 100 == 0) {
            // A full collection now and then reclaims the dropped tables and user data while the
            // sprite and the node are still alive.
            lua_gc(L(), LUA_GCCOLLECT, 0);
        }
    }
    // At least one error shows that the raising paths were reached; at least one round without an
    // error shows that convertEverything also ran to its end.
    EXPECT_GT(raised, 0);
    EXPECT_LT(raised, 3000);
}

} // namespace
} // namespace fw::test

#undef FW_CHECK_BALANCED
#undef FW_PUSH_AND_DROP
