// Engine objects as arguments and results: type tests by Lua type name,
// vectors of objects in both directions, and the two type-name maps.
#include "ConversionsTestSupport.h"

#include "base/AutoreleasePool.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

namespace fw::test {
namespace {

// A record that is not reference counted, pushed as "fw.Plain".
struct PlainRecord {
    int value = 0;
};

// Keeps three native objects for the tests: a sprite and a node whose classes are registered with
// Lua, and a plain node whose class is not and which is no TestNode. The plain node serves as the
// object that must be skipped, and as a marker value for arguments that must stay untouched.
class ConversionsObjectTest : public ConversionsTest {
protected:
    void SetUp() override
    {
        ConversionsTest::SetUp();
        // The classes have to be registered before any test pushes an object under their names.
        registerTestClasses();
        // Objects made with new start with one reference, which belongs to the fixture and is
        // given back in TearDown.
        _sprite = new TestSprite();
        _node = new TestNode();
        _plain = new TestPlainNode();
    }

    void TearDown() override
    {
        // Empties the stack while the objects its values point to still exist.
        lua_settop(L(), 0);
        _sprite->release();
        _node->release();
        _plain->release();
        ConversionsTest::TearDown();
    }

    TestSprite* _sprite = nullptr;
    TestNode* _node = nullptr;
    TestPlainNode* _plain = nullptr;
};

// Puts six kinds of value on the stack and reads them under several type names. Nil is accepted as
// a null object; a number, a foreign user data and index 7, above the top, are refused and leave
// the target alone. A script table is read through its ".c_instance" field.
TEST_F(ConversionsObjectTest, ObjectArguments)
{
    object_to_luaval(L(), "fw.Node", _sprite); // 1
    object_to_luaval(L(), "fw.Node", _node);   // 2
    lua_pushnil(L());                          // 3
    lua_pushnumber(L(), 5);                    // 4
    lua_newtable(L());                         // 5: a script class instance wrapping the sprite
    lua_pushvalue(L(), 1);
    lua_setfield(L(), -2, ".c_instance");
    lua_getglobal(L(), "io"); // 6: a user data of another library
    lua_getfield(L(), -1, "stdout");
    // Takes the io table out from under stdout, so that stdout itself lands on index 6.
    lua_remove(L(), -2);

    struct Case {
        int index;
        const char* type;
        bool accepted;
        Ref* expected;
    };
    // The sprite was pushed as "fw.Node" and still passes as "fw.Sprite", while the node at index
    // 2 does not. Index -2 counts from the top of six values and so means the table at 5.
    const Case cases[] = {
        {1, "fw.Node", true, _sprite},   {1, "fw.Sprite", true, _sprite}, {1, "fw.Ref", true, _sprite},
        {2, "fw.Sprite", false, _plain}, {3, "fw.Node", true, nullptr},   {4, "fw.Node", false, _plain},
        {5, "fw.Node", true, _sprite},   {6, "fw.Node", false, _plain},   {7, "fw.Node", false, _plain},
        {-2, "fw.Node", true, _sprite},
    };
    for (const Case& c : cases) {
        TestNode* out = reinterpret_cast<TestNode*>(_plain); // a sentinel only compared
        EXPECT_EQ(luaval_to_object(L(), c.index, c.type, &out), c.accepted) << c.index << " " << c.type;
        EXPECT_EQ(static_cast<void*>(out), static_cast<void*>(c.expected)) << c.index << " " << c.type;
        EXPECT_EQ(lua_gettop(L()), 6);
    }
    EXPECT_TRUE(luaval_is_usertype(L(), 7, "fw.Node", 1)); // an optional argument left out
    EXPECT_FALSE(luaval_is_usertype(L(), 7, "fw.Node", 0));
    EXPECT_TRUE(luaval_is_usertype(L(), 3, "fw.Node", 0));
    // The flag that allows a missing argument doesn't excuse a wrong type: the number still fails.
    EXPECT_FALSE(luaval_is_usertype(L(), 4, "fw.Node", 1));
}

TEST_F(ConversionsObjectTest, ObjectResults)
{
    object_to_luaval<TestNode>(L(), "fw.Node", nullptr);
    EXPECT_TRUE(lua_isnil(L(), -1));
    object_to_luaval(L(), "fw.Node", _sprite);
    tolua_Error err;
    EXPECT_TRUE(tolua_isusertype(L(), -1, "fw.Sprite", 0, &err)); // the most derived registered class
    // Pushing the object also notes its own id as its Lua id.
    EXPECT_EQ(_sprite->_luaID, static_cast<int>(_sprite->_ID));
    lua_settop(L(), 0);

    // A record that isn't reference counted can only be pushed under a registered name;
    // "fw.Unknown" below gives nil.
    tolua_usertype(L(), "fw.Plain");
    PlainRecord record;
    object_to_luaval_nonref(L(), "fw.Plain", &record);
    PlainRecord* back = nullptr;
    EXPECT_TRUE(luaval_to_object(L(), -1, "fw.Plain", &back));
    EXPECT_EQ(back, &record);
    object_to_luaval_nonref(L(), "fw.Unknown", &record);
    EXPECT_TRUE(lua_isnil(L(), -1));
    object_to_luaval_nonref<PlainRecord>(L(), "fw.Plain", nullptr);
    EXPECT_TRUE(lua_isnil(L(), -1));
    // One slot for the record and one for each nil: a failed push still leaves exactly one value.
    EXPECT_EQ(lua_gettop(L()), 3);
}

// The plain node in the middle has no Lua class and is left out. The node moves up to index 2, so
// the table has no hole.
TEST_F(ConversionsObjectTest, VectorResultSkipsUnregisteredClasses)
{
    Vector<Ref*> objects;
    objects.pushBack(_sprite);
    objects.pushBack(_plain);
    objects.pushBack(_node);
    fwvector_to_luaval(L(), objects);
    popToResult();
    // Pushed again so that the check can compare the table's entries with the same objects.
    object_to_luaval(L(), "fw.Sprite", _sprite);
    lua_setglobal(L(), "sprite");
    object_to_luaval(L(), "fw.Node", _node);
    lua_setglobal(L(), "node");
    EXPECT_TRUE(luaTrue("#r == 2 and r[1] == sprite and r[2] == node and r[3] == nil"));
}

TEST_F(ConversionsObjectTest, VectorArgumentTakesObjectsOfTheElementClass)
{
    object_to_luaval(L(), "fw.Sprite", _sprite);
    lua_setglobal(L(), "sprite");
    object_to_luaval(L(), "fw.Node", _node);
    lua_setglobal(L(), "node");
    // Lua sees this object as "fw.Node", yet the TestNode vector below refuses it, so the C++
    // class decides and not the Lua name.
    object_to_luaval(L(), "fw.Node", _plain);
    lua_setglobal(L(), "plain");

    pushExpr("{sprite, 5, node, io.stdout, newproxy(), plain, {}}");
    Vector<TestNode*> nodes;
    ASSERT_TRUE(luaval_to_fwvector(L(), -1, &nodes));
    EXPECT_EQ(nodes.size(), 2);
    EXPECT_EQ(nodes.at(0), _sprite);
    EXPECT_EQ(nodes.at(1), _node);
    // One reference from the fixture and one from the vector make 2.
    EXPECT_EQ(_node->getReferenceCount(), 2u); // the vector retains

    ASSERT_EQ(lua_gettop(L()), 1); // foreign user data leave nothing behind

    Vector<TestSprite*> sprites;
    ASSERT_TRUE(luaval_to_fwvector(L(), -1, &sprites));
    EXPECT_EQ(sprites.size(), 1);
    EXPECT_EQ(sprites.at(0), _sprite);

    // Sprite, node and plain node all derive from Ref, so this element class takes three of the
    // seven entries.
    Vector<Ref*> any;
    ASSERT_TRUE(luaval_to_fwvector(L(), -1, &any));
    EXPECT_EQ(any.size(), 3);
    lua_settop(L(), 0);

    pushExpr("5");
    EXPECT_FALSE(luaval_to_fwvector(L(), -1, &any));
    // A refused argument leaves the vector's earlier contents in place.
    EXPECT_EQ(any.size(), 3);
}

// Both maps are global, and creating another stack empties g_luaType but not g_typeCast.
TEST_F(ConversionsObjectTest, StackInitClearsOnlyTheRunTimeTypeMap)
{
    g_typeCast["Sprite"] = "fw.Sprite";
    // With an empty map from the start, the checks below would pass without any clearing.
    ASSERT_FALSE(g_luaType.empty());
    LuaStack* another = LuaStack::create();
    ASSERT_NE(another, nullptr);
    // Emptied, then refilled by the module registration alone.
    EXPECT_EQ(g_luaType.count(typeid(TestSprite).name()), 0u);
    EXPECT_EQ(g_luaType.count(typeid(TestNode).name()), 0u);
    EXPECT_EQ(g_typeCast["Sprite"], "fw.Sprite");
    PoolManager::getInstance()->getCurrentPool()->clear();
    // Objects of classes no longer mapped go under the name they are pushed as.
    EXPECT_STREQ(getLuaTypeName(static_cast<Ref*>(_sprite), "fw.Node"), "fw.Node");
    // A null object has no name at all, even when a fallback is given.
    EXPECT_EQ(getLuaTypeName<Ref>(nullptr, "fw.Node"), nullptr);
}

} // namespace
} // namespace fw::test
