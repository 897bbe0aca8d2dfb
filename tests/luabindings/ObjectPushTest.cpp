// Engine objects crossing into Lua: one user data per object, typed by its
// most derived registered class, cut off when the object dies.
#include "LuaTestFixture.h"

#include "base/fwArray.h"
#include "base/fwBool.h"
#include "base/fwDouble.h"
#include "base/fwString.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace fw::test {
namespace {

class ObjectPushTest : public LuaStackTest {
protected:
    void SetUp() override
    {
        LuaStackTest::SetUp();
        registerTestClasses();
    }

    // The type name the type table holds for a Lua id ("" when none).
    std::string filedType(int luaId)
    {
        lua_pushstring(L(), TOLUA_REFID_TYPE_MAPPING);
        lua_rawget(L(), LUA_REGISTRYINDEX);
        lua_rawgeti(L(), -1, luaId);
        const char* type = lua_tostring(L(), -1);
        std::string result = type ? type : "";
        lua_pop(L(), 2);
        return result;
    }

    // The tolua++ type name of the value on top, which is popped.
    std::string typeOfTop()
    {
        tolua_typename(L(), -1);
        std::string type = lua_tostring(L(), -1);
        lua_pop(L(), 2);
        return type;
    }
};

TEST_F(ObjectPushTest, SameObjectGivesSameUserData)
{
    auto* sprite = new TestSprite();
    stack()->pushObject(sprite, "fw.Sprite");
    stack()->pushObject(sprite, "fw.Sprite");
    ASSERT_EQ(lua_gettop(L()), 2);
    EXPECT_TRUE(lua_rawequal(L(), 1, 2));
    EXPECT_EQ(*static_cast<void**>(lua_touserdata(L(), 1)), static_cast<void*>(sprite));
    lua_settop(L(), 0);

    EXPECT_EQ(sprite->_luaID, static_cast<int>(sprite->_ID));
    EXPECT_EQ(registryTableSize(TOLUA_REFID_PTR_MAPPING), 1);
    EXPECT_EQ(registryTableSize(TOLUA_REFID_TYPE_MAPPING), 1);
    EXPECT_EQ(registryTableSize(TOLUA_VALUE_ROOT), 1);
    EXPECT_EQ(sprite->getReferenceCount(), 1u); // a push does not retain
    sprite->release();
}

TEST_F(ObjectPushTest, RunTimeClassWinsOverTheDeclaredType)
{
    auto* sprite = new TestSprite();
    stack()->pushObject(sprite, "fw.Node");
    EXPECT_EQ(typeOfTop(), "fw.Sprite");
    EXPECT_EQ(filedType(sprite->_luaID), "fw.Sprite");
    sprite->release();
}

TEST_F(ObjectPushTest, UserDataIsRetypedOnlyTowardsTheMoreDerivedClass)
{
    auto* node = new TestPlainNode(); // not in the run-time type map
    stack()->pushObject(node, "fw.Node");
    EXPECT_EQ(typeOfTop(), "fw.Node");
    stack()->pushObject(node, "fw.Sprite");
    EXPECT_EQ(typeOfTop(), "fw.Sprite");
    stack()->pushObject(node, "fw.Node");
    EXPECT_EQ(typeOfTop(), "fw.Sprite");
    EXPECT_EQ(filedType(node->_luaID), "fw.Node"); // the first push's name stays filed
    EXPECT_EQ(lua_gettop(L()), 0);
    node->release();
}

TEST_F(ObjectPushTest, DeletedObjectLeavesANullUserDataWithoutFields)
{
    auto* sprite = new TestSprite();
    stack()->pushObject(sprite, "fw.Sprite");
    lua_setglobal(L(), "kept");
    run("kept.tag = 5");
    EXPECT_EQ(run("return kept.tag"), 5);

    sprite->release(); // the object's death reaches the stack through the script engine
    EXPECT_EQ(run("return kept.tag == nil"), 1);
    lua_getglobal(L(), "kept");
    ASSERT_TRUE(lua_isuserdata(L(), -1));
    EXPECT_EQ(*static_cast<void**>(lua_touserdata(L(), -1)), nullptr);
    lua_pop(L(), 1);
    EXPECT_EQ(registryTableSize(TOLUA_REFID_PTR_MAPPING), 0);
    EXPECT_EQ(registryTableSize(TOLUA_REFID_TYPE_MAPPING), 0);
    EXPECT_EQ(registryTableSize(TOLUA_VALUE_ROOT), 0);

    // A later object never gets the dead one's user data.
    auto* next = new TestSprite();
    stack()->pushObject(next, "fw.Sprite");
    lua_getglobal(L(), "kept");
    EXPECT_FALSE(lua_rawequal(L(), -1, -2));
    lua_settop(L(), 0);
    next->release();
    EXPECT_TRUE(logLines().empty());
}

TEST_F(ObjectPushTest, PinnedUserDataSurvivesCollection)
{
    auto* sprite = new TestSprite();
    stack()->pushObject(sprite, "fw.Sprite");
    lua_setglobal(L(), "kept");
    run("kept.tag = 9 kept = nil collectgarbage() collectgarbage()");
    stack()->pushObject(sprite, "fw.Sprite");
    lua_setglobal(L(), "kept");
    EXPECT_EQ(run("return kept.tag"), 9);
    sprite->release();
}

TEST_F(ObjectPushTest, RemovalCodes)
{
    auto* sprite = new TestSprite();
    stack()->pushObject(sprite, "fw.Sprite");
    lua_settop(L(), 0);
    const int id = sprite->_luaID;

    EXPECT_EQ(toluafix_remove_object_by_refid(L(), 0), -1);
    EXPECT_EQ(toluafix_remove_object_by_refid(L(), id + 1000), -2);
    EXPECT_EQ(toluafix_remove_object_by_refid(L(), id), 0);
    EXPECT_EQ(toluafix_remove_object_by_refid(L(), id), -2);
    EXPECT_EQ(lua_gettop(L()), 0);
    EXPECT_TRUE(logLines().empty());
    sprite->release();
}

TEST_F(ObjectPushTest, MissingTypeEntryIsLogged)
{
    auto* sprite = new TestSprite();
    stack()->pushObject(sprite, "fw.Sprite");
    lua_settop(L(), 0);
    lua_pushstring(L(), TOLUA_REFID_TYPE_MAPPING);
    lua_rawget(L(), LUA_REGISTRYINDEX);
    lua_pushnil(L());
    lua_rawseti(L(), -2, sprite->_luaID);
    lua_settop(L(), 0);

    EXPECT_EQ(toluafix_remove_object_by_refid(L(), sprite->_luaID), -1);
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_EQ(
        logLines()[0].rfind(
            "[LUA ERROR] remove FWObject with NULL type, refid: " + std::to_string(sprite->_luaID) + ", ptr: ", 0),
        0u);
    EXPECT_EQ(lua_gettop(L()), 0);
    sprite->_luaID = 0; // keep the destructor from asking again
    sprite->release();
}

TEST_F(ObjectPushTest, NothingToPushGivesNil)
{
    auto* plain = new TestPlainNode();
    struct Case {
        const char* name;
        Ref* object;
        const char* type;
    };
    const Case cases[] = {
        {"null object", nullptr, "fw.Node"},
        {"unregistered type", plain, "fw.Unknown"},
        {"no type at all", plain, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stack()->pushObject(c.object, c.type);
        ASSERT_EQ(lua_gettop(L()), 1);
        EXPECT_TRUE(lua_isnil(L(), -1));
        lua_settop(L(), 0);
    }
    EXPECT_EQ(plain->_luaID, 0);
    int dummy = 0;
    EXPECT_EQ(toluafix_pushusertype_fwobject(L(), 1, nullptr, plain, "fw.Node"), -1);
    EXPECT_EQ(toluafix_pushusertype_fwobject(L(), 1, &dummy, nullptr, "fw.Node"), -1);
    EXPECT_EQ(lua_gettop(L()), 2);
    lua_settop(L(), 0);
    plain->release();
}

TEST_F(ObjectPushTest, OpenAgainEmptiesTheTables)
{
    auto* sprite = new TestSprite();
    stack()->pushObject(sprite, "fw.Sprite");
    lua_settop(L(), 0);
    run("function f() end");
    toluafix_open(L());
    EXPECT_EQ(registryTableSize(TOLUA_REFID_PTR_MAPPING), 0);
    EXPECT_EQ(registryTableSize(TOLUA_REFID_TYPE_MAPPING), 0);
    EXPECT_EQ(registryTableSize(TOLUA_REFID_FUNCTION_MAPPING), 0);
    EXPECT_EQ(toluafix_remove_object_by_refid(L(), sprite->_luaID), -2);
    sprite->release();
}

TEST_F(ObjectPushTest, ReturnArrayTakesResultsLastFirst)
{
    auto* node = new TestNode();
    stack()->pushObject(node, "fw.Node");
    lua_setglobal(L(), "obj");
    installTraceback();
    run("function three(x) return 1, 'a', x end\n"
        "function others() return obj, nil, {} end\n"
        "function fails() error('no') end");
    int handlers[3];
    const char* names[3] = {"three", "others", "fails"};
    for (int i = 0; i < 3; ++i) {
        lua_getglobal(L(), names[i]);
        handlers[i] = toluafix_ref_function(L(), 1, 0);
        lua_settop(L(), 0);
    }

    __Array* array = __Array::create();
    stack()->pushString("below the arguments");
    stack()->pushBoolean(true);
    EXPECT_EQ(stack()->executeFunctionReturnArray(handlers[0], 1, 3, *array), 1);
    EXPECT_EQ(lua_gettop(L()), 1); // only what was there before the arguments
    lua_settop(L(), 0);
    ASSERT_EQ(array->count(), 3);
    auto* first = dynamic_cast<__Bool*>(array->getObjectAtIndex(0));
    auto* second = dynamic_cast<__String*>(array->getObjectAtIndex(1));
    auto* third = dynamic_cast<__Double*>(array->getObjectAtIndex(2));
    ASSERT_TRUE(first && second && third);
    EXPECT_TRUE(first->getValue());
    EXPECT_STREQ(second->getCString(), "a");
    EXPECT_EQ(third->getValue(), 1.0);

    array->removeAllObjects();
    EXPECT_EQ(stack()->executeFunctionReturnArray(handlers[1], 0, 3, *array), 1);
    ASSERT_EQ(array->count(), 3);
    auto* table = dynamic_cast<__Bool*>(array->getObjectAtIndex(0));
    auto* nil = dynamic_cast<__Bool*>(array->getObjectAtIndex(1));
    ASSERT_TRUE(table && nil);
    EXPECT_TRUE(table->getValue());
    EXPECT_FALSE(nil->getValue());
    EXPECT_EQ(array->getObjectAtIndex(2), node);

    array->removeAllObjects();
    stack()->pushInt(1);
    EXPECT_EQ(stack()->executeFunctionReturnArray(handlers[2], 1, 1, *array), 0);
    EXPECT_TRUE(endsWith(lastError(), "no"));
    EXPECT_EQ(stack()->executeFunctionReturnArray(handlers[0], 0, 0, *array), 0);
    stack()->pushInt(1);
    EXPECT_EQ(stack()->executeFunctionReturnArray(handlers[0] + 1000, 1, 1, *array), 1);
    EXPECT_EQ(array->count(), 0);
    EXPECT_EQ(lua_gettop(L()), 0);
    node->release();
}

} // namespace
} // namespace fw::test
