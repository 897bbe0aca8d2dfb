// Module fw as the stack's start registers it: every class of the module in
// its fixed order, each after its base, the classes not bound yet registered
// bare so that the base chain and the typing of pushed engine objects hold;
// the error texts through inherited functions; the objects that "new" hands
// to Lua's collection.
#include <dirent.h>

#include <cstring>
#include <set>
#include <string>

#include "2d/Node.h"
#include "2d/Sprite.h"
#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "BindingTestSupport.h"
#include "DirectorFixture.h"
#include "base/AutoreleasePool.h"
#include "renderer/RenderState.h"
#include "scripting/lua-bindings/auto/lua_fw_auto.hpp"
#include "scripting/lua-bindings/auto/lua_fw_manifest.hpp"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

namespace fw::test {
namespace {

using luabind::ManifestClass;

// No registration names this class: pushed under the declared type alone.
class UnlistedNode : public Node {
public:
    UnlistedNode() = default;
};

int threadCount()
{
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) {
            count += entry->d_name[0] != '.';
        }
        closedir(tasks);
    }
    return count;
}

class ModuleRegistrationTest : public BindingTest {
protected:
    // The tolua++ type name of the value code gives.
    std::string typeOf(const std::string& code)
    {
        EXPECT_EQ(attempt(code), "") << code;
        tolua_typename(L(), -1);
        std::string type = lua_tostring(L(), -1);
        lua_settop(L(), 0);
        return type;
    }
};

TEST_F(ModuleRegistrationTest, ModuleFwIsAGlobalWhoseClassesReachTheirBasesFunctions)
{
    EXPECT_TRUE(boolean("return type(fw) == 'table' and type(fw.BaseLight) == 'table'"));
    // fw.BaseLight binds none of fw.Node's functions itself; it inherits
    // them from the class table of fw.Node, which inherits from fw.Ref's.
    EXPECT_TRUE(boolean("return rawget(fw.BaseLight, 'getTag') == nil and fw.BaseLight ~= fw.Node"));
    EXPECT_TRUE(boolean("return getmetatable(fw.BaseLight) == fw.Node and getmetatable(fw.Node) == fw.Ref"));
    // An object of the class finds fw.Node's and fw.Ref's functions.
    Node* node = Node::create();
    tolua_pushusertype(L(), static_cast<Ref*>(node), "fw.BaseLight");
    lua_setglobal(L(), "bare");
    EXPECT_EQ(number("bare:setTag(4); return bare:getTag()"), 4);
    EXPECT_EQ(number("bare:retain(); return bare:getReferenceCount()"), 2);
    EXPECT_EQ(errorOf("bare:release()"), "");
}

TEST_F(ModuleRegistrationTest, EveryClassIsRegisteredOnceInItsPlaceAfterItsBase)
{
    const luabind::Manifest& m = luabind::manifest_fw();
    // The 265 of the order, then those registered outside it: the two older
    // labels, and the state block and attribute binding of the render states.
    ASSERT_EQ(m.classCount, 269);
    const struct {
        int place;
        const char* name;
    } anchors[] = {{1, "Ref"},           {5, "Node"},           {16, "Action"},      {99, "DelayTime"},
                   {207, "Follow"},      {227, "ParallaxNode"}, {250, "Sprite"},     {265, "ShatteredTiles3D"},
                   {266, "LabelBMFont"}, {267, "LabelTTF"},     {268, "StateBlock"}, {269, "VertexAttribBinding"}};
    for (const auto& anchor : anchors) {
        EXPECT_STREQ(m.classes[anchor.place - 1].name, anchor.name) << anchor.place;
    }
    std::set<std::string> registered;
    std::set<std::string> baseless;
    for (int i = 0; i < m.classCount; ++i) {
        const ManifestClass& c = m.classes[i];
        SCOPED_TRACE(c.luaType);
        if (*c.base) {
            EXPECT_EQ(registered.count(c.base), 1u) << "its base " << c.base << " comes first";
        } else {
            baseless.insert(c.name);
        }
        EXPECT_TRUE(registered.insert(c.luaType).second) << "listed once";
        // Bound and bare classes alike are filed under the name the compiler
        // gives fw::<Name> (the state block is nested in the render state),
        // so an object of a bare class is typed as it.
        const std::string runtimeName = std::string(c.name) == "StateBlock"
                                            ? typeid(RenderState::StateBlock).name()
                                            : "N2fw" + std::to_string(std::strlen(c.name)) + c.name + "E";
        EXPECT_EQ(std::string(c.runtimeName), runtimeName);
    }
    const std::set<std::string> expected = {
        "Ref",        "TransitionEaseScene", "Director",    "AutoPolygon",  "Application", "AsyncTaskPool", "Device",
        "Properties", "UserDefault",         "PolygonInfo", "ParticleData", "TMXMapInfo",  "FileUtils"};
    EXPECT_EQ(baseless, expected);
    // Native classes are found under their run-time names, bound (fw.Node)
    // or bare (fw.EventDispatcher has no table yet).
    EXPECT_EQ(g_luaType[typeid(Node).name()], "fw.Node");
    EXPECT_EQ(g_luaType[typeid(Sprite).name()], "fw.Sprite");
    EXPECT_EQ(g_luaType[typeid(EventDispatcher).name()], "fw.EventDispatcher");
    EXPECT_EQ(g_typeCast["ParallaxNode"], "fw.ParallaxNode");
}

TEST_F(ModuleRegistrationTest, RegisterAllFwReturnsOneAndLeavesTheStackAsItFoundIt)
{
    lua_State* fresh = luaL_newstate();
    ASSERT_NE(fresh, nullptr);
    luaL_openlibs(fresh);
    lua_pushinteger(fresh, 7);
    lua_pushliteral(fresh, "below");
    EXPECT_EQ(register_all_fw(fresh), 1);
    EXPECT_EQ(lua_gettop(fresh), 2);
    EXPECT_STREQ(lua_tostring(fresh, 2), "below");
    lua_getglobal(fresh, "fw");
    ASSERT_TRUE(lua_istable(fresh, -1));
    lua_getfield(fresh, -1, "ShatteredTiles3D");
    EXPECT_TRUE(lua_istable(fresh, -1));
    lua_close(fresh);
    EXPECT_EQ(g_luaType[typeid(Node).name()], "fw.Node");
}

TEST_F(ModuleRegistrationTest, InheritedFunctionsKeepTheirOwnTextsOnABareClass)
{
    // An object typed fw.BaseLight: fw.Node's bindings accept it as their
    // self and raise with their own names.
    Node* node = Node::create();
    tolua_pushusertype(L(), static_cast<Ref*>(node), "fw.BaseLight");
    lua_setglobal(L(), "bare");
    EXPECT_TRUE(endsWith(errorOf("bare:getTag(1)"), wrongCountText("fw.Node:getTag", 1, 0, " \n")));
    EXPECT_TRUE(endsWith(errorOf("bare:setTag('four')"), "invalid arguments in function 'lua_fw_Node_setTag'"));
    // addChild is overloaded: a failed conversion ends in the wrong-count text.
    const std::string overloaded = errorOf("bare:addChild('child')");
    EXPECT_TRUE(endsWith(overloaded, wrongCountText("fw.Node:addChild", 1, 3, " \n"))) << overloaded;
    EXPECT_EQ(overloaded.find("invalid arguments"), std::string::npos);
    // Statics are not inherited by name: a class without its own create has none.
    EXPECT_TRUE(boolean("return fw.BaseLight.create == nil"));
}

TEST_F(ModuleRegistrationTest, EngineObjectsArriveUnderTheirMostDerivedRegisteredClass)
{
    Node* parent = Node::create();
    auto* sprite = new Sprite();
    sprite->autorelease();
    auto* unlisted = new UnlistedNode();
    unlisted->autorelease();
    parent->addChild(sprite, 0, 1);
    parent->addChild(unlisted, 0, 2);
    parent->addChild(Node::create(), 0, 3);
    stack()->pushObject(parent, "fw.Node");
    lua_setglobal(L(), "parent");

    EXPECT_EQ(typeOf("return parent:getChildByTag(1)"), "fw.Sprite");
    EXPECT_EQ(typeOf("return parent:getChildByTag(2)"), "fw.Node") << "the declared type";
    EXPECT_TRUE(isNil("return parent:getParent()"));
    EXPECT_TRUE(isNil("return parent:getChildByTag(9)"));
    // The array leaves the unlisted class out without a hole.
    EXPECT_TRUE(boolean("local c = parent:getChildren()\n"
                        "return #c == 2 and c[1] == parent:getChildByTag(1) and c[2] == parent:getChildByTag(3)"));
    EXPECT_TRUE(boolean("return tolua.type(parent:getChildren()[1]) == 'fw.Sprite'"));

    // The first push filed the sprite under its Lua id, which is its unique id.
    EXPECT_EQ(sprite->_luaID, static_cast<int>(sprite->_ID));
    lua_pushstring(L(), TOLUA_REFID_PTR_MAPPING);
    lua_rawget(L(), LUA_REGISTRYINDEX);
    lua_rawgeti(L(), -1, sprite->_luaID);
    EXPECT_EQ(lua_touserdata(L(), -1), static_cast<void*>(static_cast<Ref*>(sprite)));
    lua_pushstring(L(), TOLUA_REFID_TYPE_MAPPING);
    lua_rawget(L(), LUA_REGISTRYINDEX);
    lua_rawgeti(L(), -1, sprite->_luaID);
    EXPECT_STREQ(lua_tostring(L(), -1), "fw.Sprite");
    lua_settop(L(), 0);

    // A service of a bare class arrives as that class too.
    EXPECT_EQ(typeOf("return parent:getEventDispatcher()"), "fw.EventDispatcher");
}

TEST_F(ModuleRegistrationTest, NewOfAClassWithoutReferenceCountGivesAnObjectThatCollectionDestroys)
{
    EXPECT_EQ(typeOf("return fw.PolygonInfo:new()"), "fw.PolygonInfo");
    EXPECT_EQ(typeOf("return fw.AutoPolygon:new('no-such-image.png')"), "fw.AutoPolygon");
    EXPECT_TRUE(
        endsWith(errorOf("fw.AutoPolygon:new({})"), "invalid arguments in function 'lua_fw_AutoPolygon_constructor'"));

    // A pool runs three worker threads; its destructor joins them.
    const int before = threadCount();
    let("pool", "fw.AsyncTaskPool:new()");
    EXPECT_EQ(typeOf("return pool"), "fw.AsyncTaskPool");
    EXPECT_EQ(threadCount(), before + 3);
    EXPECT_EQ(errorOf("pool = nil; collectgarbage('collect'); collectgarbage('collect')"), "");
    EXPECT_EQ(threadCount(), before);
    EXPECT_EQ(typeOf("return fw.ParticleData:new()"), "fw.ParticleData");
}

} // namespace
} // namespace fw::test
