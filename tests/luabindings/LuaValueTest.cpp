// LuaValue: ownership of what it holds, and how the stack pushes it.
#include "LuaTestFixture.h"

#include "scripting/lua-bindings/manual/LuaValue.h"

namespace fw::test {
namespace {

TEST(LuaValue, NullTextGivesEmptyString)
{
    // The cast selects the overload that takes a char pointer, which is where a null can come in.
    LuaValue value = LuaValue::stringValue(static_cast<const char*>(nullptr));
    EXPECT_EQ(value.getType(), LuaValueTypeString);
    EXPECT_EQ(value.stringValue(), "");
}

TEST(LuaValue, ObjectValueHoldsOneReferencePerCopy)
{
    auto* node = new TestNode();
    {
        LuaValue first = LuaValue::fwobjectValue(node, "fw.Node");
        // One reference comes from new and one from the value, hence 2; the copy below makes it 3.
        EXPECT_EQ(node->getReferenceCount(), 2u);
        LuaValue second(first);
        EXPECT_EQ(node->getReferenceCount(), 3u);
        EXPECT_EQ(second.getObjectTypename(), "fw.Node");
        LuaValue third = LuaValue::intValue(1);
        third = second;
        LuaValue& alias = third;
        third = alias; // assigning a value to itself keeps its reference
        // The four are the test's own reference plus first, second and third. Overwriting third
        // with a boolean then has to give one back, and leaving the block gives back the other
        // two.
        EXPECT_EQ(node->getReferenceCount(), 4u);
        third = LuaValue::booleanValue(true);
        EXPECT_EQ(node->getReferenceCount(), 3u);
    }
    EXPECT_EQ(node->getReferenceCount(), 1u);
    node->release();
}

TEST(LuaValue, ContainersAreDeepCopies)
{
    LuaValueArray list{LuaValue::stringValue("x"), LuaValue::floatValue(1.5f)};
    LuaValueDict dict;
    dict["list"] = LuaValue::arrayValue(list);
    // Made on the heap so that it can be destroyed before the copy is read; a shared inner list
    // would then be gone.
    LuaValue* original = new LuaValue(LuaValue::dictValue(dict));
    LuaValue copy = *original;
    delete original; // the copy must not share anything with it
    const LuaValueArray& copied = copy.dictValue().at("list").arrayValue();
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied.front().stringValue(), "x");
    EXPECT_FLOAT_EQ(copied.back().floatValue(), 1.5f);
}

class PushLuaValueTest : public LuaStackTest {
protected:
    void SetUp() override
    {
        // The base set-up creates the state that the classes are registered in, so it has to run
        // first.
        LuaStackTest::SetUp();
        registerTestClasses();
    }
};

TEST_F(PushLuaValueTest, EveryKindArrivesAsItsLuaValue)
{
    auto* node = new TestNode();
    LuaValueDict dict;
    dict["i"] = LuaValue::intValue(-3);
    dict["f"] = LuaValue::floatValue(0.5f);
    dict["b"] = LuaValue::booleanValue(true);
    // The explicit length 3 keeps the zero byte, which a plain C string would cut off. The Lua
    // snippet spells it as an escape for the same reason.
    dict["s"] = LuaValue::stringValue(std::string("a\0b", 3));
    dict["a"] = LuaValue::arrayValue({LuaValue::intValue(10), LuaValue::stringValue("y")});
    dict["o"] = LuaValue::fwobjectValue(node, "fw.Node");
    dict["d"] = LuaValue::dictValue({{"k", LuaValue::intValue(1)}});

    stack()->pushLuaValue(LuaValue::dictValue(dict));
    lua_setglobal(L(), "v");
    EXPECT_EQ(run("return v.i == -3 and v.f == 0.5 and v.b == true and v.s == 'a\\0b'"), 1);
    EXPECT_EQ(run("return #v.a == 2 and v.a[1] == 10 and v.a[2] == 'y' and v.d.k == 1"), 1);
    EXPECT_EQ(run("return tolua.type(v.o) == 'fw.Node'"), 1);

    stack()->pushObject(node, "fw.Node");
    lua_getglobal(L(), "v");
    lua_getfield(L(), -1, "o");
    // Index -1 is v.o, -2 is v and -3 is the object just pushed. Raw equality skips metamethods,
    // so it holds only if both pushes gave the same userdata.
    EXPECT_TRUE(lua_rawequal(L(), -1, -3));
    lua_settop(L(), 0);

    stack()->pushLuaValueArray({});
    EXPECT_EQ(lua_objlen(L(), -1), 0u);
    lua_settop(L(), 0);
    node->release();
}

} // namespace
} // namespace fw::test
