// SceneBuilder as scripts see it: the reader and animation manager tables,
// the values they refuse, the proxy class that loads documents and wires
// menu and control handlers, and the functions added to the generated
// classes.
#include <string>
#include <vector>

#include "2d/actions/ActionInstant.h"
#include "2d/core/Director.h"
#include "2d/menus/LayerColor.h"
#include "2d/menus/Menu.h"
#include "2d/menus/MenuItem.h"
#include "BindingTestSupport.h"
#include "DirectorFixture.h"
#include "HeadlessGL.h"
#include "HeadlessGLView.h"
#include "SbiWriter.h"
#include "base/AutoreleasePool.h"
#include "editor-support/scenebuilder/SBAnimationManager.h"
#include "editor-support/scenebuilder/SBReader.h"
#include "extensions/controls/ControlButton.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/scenebuilder/SBProxy.h"
#include "scripting/lua-bindings/manual/scenebuilder/lua_fw_scenebuilder_manual.hpp"
#include "tolua++.h"
#include "ui/Scale9Sprite.h"

namespace fw::test {
namespace {

using scenebuilder::SBAnimationManager;
using scenebuilder::SBReader;

// Brings up a headless GL context, the Lua bindings and a director with a view, in that order, and
// takes them down in reverse. Tests mostly create objects in Lua and read them natively with
// global<T>, or go the other way with setGlobal. Refusals are compared through raised, which
// strips the position prefix so that whole messages can be matched exactly.
class SceneBuilderBindingsTest : public BindingTest {
protected:
    void SetUp() override
    {
        // The skip returns before the base SetUp has run, so TearDown must recognise this case and
        // not undo what was never set up.
        if (!gl.open(64, 48)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        BindingTest::SetUp();
        auto* view = new HeadlessGLView();
        view->setFrameSize(64, 48);
        Director::getInstance()->setOpenGLView(view);
        // Gives up the reference that new created, which leaves the view to the director.
        view->release();
    }
    void TearDown() override
    {
        // A missing context means that SetUp skipped; TearDown runs all the same.
        if (!gl.context) {
            return;
        }
        // The scale is process-wide: every test starts from the default.
        SBReader::setResolutionScale(1.0f);
        // The base goes first, so that whatever it frees still finds a live GL context.
        BindingTest::TearDown();
        gl.close();
    }

    // Stores an engine object in a global under its registered Lua type.
    void setGlobal(const char* name, Ref* object, const char* type)
    {
        object_to_luaval(L(), getLuaTypeName(object, type), object);
        lua_setglobal(L(), name);
    }
    template <class T>
    T* global(const char* name)
    {
        lua_getglobal(L(), name);
        // The userdata pointer is untyped, so it goes back through Ref before the cast down to T.
        // That last cast is unchecked: the global must really hold a T.
        auto* result = static_cast<T*>(static_cast<Ref*>(tolua_tousertype(L(), -1, nullptr)));
        lua_pop(L(), 1);
        return result;
    }
    // A one-node document written where the file search finds it.
    void writeDocument(const std::string& name)
    {
        SbiDocument doc;
        doc.root.className = "FWNode";
        const std::vector<uint8_t> bytes = writeSbi(doc);
        // Built from a byte range, so that zero bytes inside the binary document are kept.
        writeFile(name, std::string(bytes.begin(), bytes.end()));
    }

    // The error code raises, past the chunk's position prefix.
    std::string raised(const std::string& code)
    {
        const std::string error = errorOf(code);
        // Lua prefixes a message with the chunk name and line, as in [string "..."]:1: text. The
        // search finds "]:1: " and skips its five characters, leaving the text. It fits errors on
        // the first line of a chunk; when the marker is absent the message comes back whole.
        const size_t at = error.find("]:1: ");
        return at == std::string::npos ? error : error.substr(at + 5);
    }

    HeadlessGL gl;
};

TEST_F(SceneBuilderBindingsTest, ManagerAnswersForUnknownAndEmptyState)
{
    let("m", "fw.SBAnimationManager:new()");
    // Unknown sequences are answered with values, not errors: -1 as the id and 0 as the duration.
    EXPECT_EQ(number("return m:getSequenceId('missing')"), -1);
    EXPECT_EQ(number("return m:getSequenceDuration('missing')"), 0);
    EXPECT_TRUE(isNil("return m:getRunningSequenceName()"));
    EXPECT_TRUE(isNil("return m:getRootNode()"));
    EXPECT_TRUE(boolean("return m:debug() == m"));
    EXPECT_TRUE(boolean("return m:init()"));
    // Nil asks for the root container's size.
    EXPECT_EQ(number("m:setRootContainerSize({width = 30, height = 20})\n"
                     "local s = m:getContainerSize(nil) return s.width * 100 + s.height"),
              3020);
    // Width and height are packed into one number so that a single check covers both: 7 * 100 + 5
    // = 705. With a node given, its own content size counts and not the 30 by 20 root container.
    EXPECT_EQ(number("local n = fw.Node:create() n:setContentSize({width = 7, height = 5})\n"
                     "local s = m:getContainerSize(n) return s.width * 100 + s.height"),
              705);
}

TEST_F(SceneBuilderBindingsTest, SequencesHaveNoLuaFormSoTheListsStayEmpty)
{
    let("m", "fw.SBAnimationManager:new()");
    auto* manager = global<SBAnimationManager>("m");
    ASSERT_NE(manager, nullptr);
    // The list takes its own reference when the sequence is pushed, so the one from new is
    // released on the next line.
    manager->getSequences().pushBack(new scenebuilder::SBSequence());
    manager->getSequences().back()->release();
    EXPECT_EQ(number("return #m:getSequences()"), 0);
    // Anything that is not a sequence is left out of the list.
    EXPECT_EQ(errorOf("m:setSequences({1, 'two', fw.Node:create(), m})"), "");
    // The call succeeds and still replaces the list: the sequence seeded above is gone, and none
    // of the four values took its place.
    EXPECT_TRUE(manager->getSequences().empty());
    // A value that is not a table at all is refused, in contrast to a table with unsuitable
    // entries.
    EXPECT_NE(errorOf("m:setSequences(3)"), "");
}

TEST_F(SceneBuilderBindingsTest, ResolutionScaleIsProcessWide)
{
    EXPECT_TRUE(boolean("return fw.SBReader:setResolutionScale(2) == fw.SBReader"));
    // Set through the class in Lua and read through the class natively, with no reader object
    // involved. TearDown puts the scale back to 1.
    EXPECT_EQ(SBReader::getResolutionScale(), 2.0f);
    EXPECT_EQ(raised("fw.SBReader:setResolutionScale('large')"),
              "invalid arguments in function 'lua_fw_scenebuilder_SBReader_setResolutionScale'");
    // The refused call must not have touched the scale set before.
    EXPECT_EQ(SBReader::getResolutionScale(), 2.0f);
}

TEST_F(SceneBuilderBindingsTest, NewReaderFormsAndTheirRefusals)
{
    let("r", "fw.SBReader:new()");
    EXPECT_EQ(text("return r:getSBRootPath()"), "");
    const Size win = Director::getInstance()->getWinSize();
    // A new reader already has a manager, whose root container is the window's size. Both sides
    // pack width and height the same way, width * 1000 + height.
    EXPECT_EQ(number("local s = r:getActionManager():getRootContainerSize() return s.width * 1000 + s.height"),
              win.width * 1000 + win.height);
    // Copying keeps the root path and makes a manager of its own.
    EXPECT_EQ(text("r:setSBRootPath('art/') return fw.SBReader:new(r):getSBRootPath()"), "art/");
    EXPECT_TRUE(boolean("return fw.SBReader:new(r):getActionManager() ~= r:getActionManager()"));

    // The count text names 0 as expected even though new also accepts a reader to copy, because it
    // describes the form without arguments.
    const std::string expectingZero = wrongCountText("fw.SBReader:SBReader", 1, 0, " \n");
    struct Case {
        const char* code;
        std::string error;
    };
    // Whatever fits no form ends in the same text, with the number of arguments actually given.
    // That includes counts that could be valid with other values.
    const Case cases[] = {
        {"fw.SBReader:new({})", expectingZero},
        // Nothing to copy and no library: nil alone fits no form.
        {"fw.SBReader:new(nil)", expectingZero},
        {"fw.SBReader:new(nil, nil)", wrongCountText("fw.SBReader:SBReader", 2, 0, " \n")},
        {"fw.SBReader:new(nil, nil, nil, nil)", wrongCountText("fw.SBReader:SBReader", 4, 0, " \n")},
        {"fw.SBReader:new(1, 2, 3, 4, 5)", wrongCountText("fw.SBReader:SBReader", 5, 0, " \n")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(raised(c.code), c.error) << c.code;
    }
}

TEST_F(SceneBuilderBindingsTest, ActionManagerRoundTripsAsTheSameObject)
{
    let("r", "fw.SBReader:new()");
    // The manager is kept as the same object and not copied, so the script gets an equal value
    // back.
    EXPECT_TRUE(
        boolean("local m = fw.SBAnimationManager:new() r:setActionManager(m) return r:getActionManager() == m"));
    // Nil is accepted here and leaves the reader without a manager.
    EXPECT_TRUE(isNil("r:setActionManager(nil) return r:getActionManager()"));
    EXPECT_TRUE(isNil("return r.setAnimationManager"));
    EXPECT_TRUE(isNil("return r.getAnimationManager"));
    // The message carries the name of the bound native function, setAnimationManager, although
    // scripts can reach it only as setActionManager; the two checks above show that the native
    // names are absent from Lua.
    EXPECT_EQ(raised("r:setActionManager(r)"),
              "invalid arguments in function 'lua_fw_scenebuilder_SBReader_setAnimationManager'");
}

TEST_F(SceneBuilderBindingsTest, NilWhereAnObjectIsUsedAndIdleReadsRaise)
{
    let("m", "fw.SBAnimationManager:new()");
    let("r", "fw.SBProxy:createSBReader()");
    // The first four calls would use the object they are handed, so nil is refused up front. The
    // last one reads from a document while none is being loaded, and is refused with the same
    // text.
    const std::pair<const char*, const char*> cases[] = {
        {"m:actionForSoundChannel(nil)", "lua_fw_scenebuilder_SBAnimationManager_actionForSoundChannel"},
        {"m:actionForCallbackChannel(nil)", "lua_fw_scenebuilder_SBAnimationManager_actionForCallbackChannel"},
        {"r:readSoundKeyframesForSeq(nil)", "lua_fw_scenebuilder_SBReader_readSoundKeyframesForSeq"},
        {"r:readCallbackKeyframesForSeq(nil)", "lua_fw_scenebuilder_SBReader_readCallbackKeyframesForSeq"},
        {"r:readUTF8()", "lua_fw_scenebuilder_SBReader_readUTF8"},
    };
    for (const auto& [code, binding] : cases) {
        EXPECT_EQ(raised(code), std::string("invalid arguments in function '") + binding + "'") << code;
    }
    // A finished load leaves the reader idle again.
    writeDocument("idle.sbi");
    // The name is given without its extension, and the reader finds idle.sbi.
    EXPECT_FALSE(isNil("return r:load('idle')"));
    EXPECT_NE(errorOf("r:readUTF8()"), "");
}

TEST_F(SceneBuilderBindingsTest, NodeTypeNamesPickTheMostSpecificClass)
{
    struct Case {
        Node* node;
        const char* expected;
    };
    // Types are listed with the name a script gets for them. A plain Control is reported as
    // fw.Layer, the nearest class with a name of its own, and a bare Node matches none and gives
    // the text "No Support" instead of nil.
    const Case cases[] = {
        {MenuItemImage::create(), "fw.MenuItemImage"},
        {MenuItemFont::create("go"), "fw.MenuItemFont"},
        {Menu::create(), "fw.Menu"},
        {extension::ControlButton::create(), "fw.ControlButton"},
        {extension::Control::create(), "fw.Layer"},
        {LayerGradient::create(), "fw.LayerGradient"},
        {ui::Scale9Sprite::create(), "fwui.Scale9Sprite"},
        {Sprite::create(), "fw.Sprite"},
        {Node::create(), "No Support"},
    };
    let("proxy", "fw.SBProxy:create()");
    for (const Case& c : cases) {
        ASSERT_NE(c.node, nullptr) << c.expected;
        // Each node is handed over with the same type argument, fw.Node, so the differing answers
        // come from the objects themselves.
        setGlobal("node", c.node, "fw.Node");
        EXPECT_EQ(text("return proxy:getNodeTypeName(node)"), c.expected);
    }
    EXPECT_TRUE(isNil("return proxy:getNodeTypeName(nil)"));
}

TEST_F(SceneBuilderBindingsTest, CallbacksGoToMenuItemsOrTheMaskedControlEvents)
{
    using Type = ScriptHandlerMgr::HandlerType;
    auto* handlers = ScriptHandlerMgr::getInstance();
    let("proxy", "fw.SBProxy:create()");
    // Lists, in ascending order, the handler types from 1 to 16 that have a handler on the node;
    // an id of 0 means none. The result compares directly with the expected list and also reveals
    // handlers that should not be there.
    auto registered = [&](Node* node) {
        std::vector<int> types;
        for (int type = 1; type <= 16; ++type) {
            if (handlers->getObjectHandler(node, static_cast<Type>(type)) != 0) {
                types.push_back(type);
            }
        }
        return types;
    };
    struct Case {
        Node* node;
        const char* call;
        std::vector<int> types;
    };
    // For controls, each set bit of the mask picks one event, and bit n becomes handler type 7 +
    // n. The mask 0x41 has bits 0 and 6 set, giving types 7 and 13; without a mask the result is
    // type 7 alone. 0x200 is bit 9, past the last event. A menu item ignores the mask and gets
    // type 1, and a plain node gets nothing.
    const Case cases[] = {
        {extension::ControlButton::create(), "proxy:setCallback(node, function() end, 0x41)", {7, 13}},
        {extension::ControlButton::create(), "proxy:setCallback(node, function() end)", {7}},
        // Bits past the ninth name no event.
        {extension::ControlButton::create(), "proxy:setCallback(node, function() end, 0x200)", {}},
        {MenuItemFont::create("go"), "proxy:setCallback(node, function() end, 0x41)", {1}},
        {Node::create(), "proxy:setCallback(node, function() end, 1)", {}},
    };
    for (const Case& c : cases) {
        setGlobal("node", c.node, "fw.Node");
        EXPECT_EQ(errorOf(c.call), "") << c.call;
        EXPECT_EQ(registered(c.node), c.types) << c.call;
    }
    // A nil node is passed over silently, while leaving out the handler raises the count text, as
    // HandWrittenCountTexts shows.
    EXPECT_EQ(errorOf("proxy:setCallback(nil, function() end)"), "");
}

TEST_F(SceneBuilderBindingsTest, DocumentsLoadWithOrWithoutTheProxyAsOwner)
{
    writeDocument("scene.sbi");
    let("proxy", "fw.SBProxy:create()");
    auto* proxy = global<SBProxy>("proxy");
    struct Case {
        const char* code;
        bool owned;
    };
    // The two ways of loading differ in their default: readSBFromFile makes the proxy the owner
    // unless its third argument is false, whereas reader:load has an owner only when one is
    // passed. The reader is assigned without local so that the loop can fetch it afterwards.
    const Case cases[] = {
        {"reader = fw.SBProxy:createSBReader() return proxy:readSBFromFile('scene', reader)", true},
        {"reader = fw.SBProxy:createSBReader() return proxy:readSBFromFile('scene.sbi', reader, false)", false},
        {"reader = fw.SBProxy:createSBReader() return reader:load('scene')", false},
        {"reader = fw.SBProxy:createSBReader() return reader:load('scene', proxy)", true},
        {"reader = fw.SBProxy:createSBReader() return reader:load('scene', proxy, {width = 9, height = 4})", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(attempt(c.code), "") << c.code;
        // attempt leaves the results on the stack, so the loaded node is on top; the stack is
        // cleared before the next row.
        EXPECT_TRUE(lua_isuserdata(L(), -1)) << c.code;
        lua_settop(L(), 0);
        auto* reader = global<SBReader>("reader");
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->getOwner(), c.owned ? static_cast<Ref*>(proxy) : nullptr) << c.code;
    }
    // The third argument sets the root container's size, and it works without an owner too.
    EXPECT_EQ(number("local r = fw.SBProxy:createSBReader() r:load('scene', nil, {width = 9, height = 4})\n"
                     "return r:getActionManager():getRootContainerSize().width"),
              9);
    // Each of these gives nil without raising: an empty or non-text name, no reader, and a file
    // that does not exist.
    const char* const none[] = {
        "return proxy:readSBFromFile('', fw.SBProxy:createSBReader())",
        "return proxy:readSBFromFile({}, fw.SBProxy:createSBReader())",
        "return proxy:readSBFromFile('scene', nil)",
        "return proxy:readSBFromFile('absent', fw.SBProxy:createSBReader())",
        "return fw.SBProxy:createSBReader():load('absent')",
        // A reader made empty has no node loaders to read with.
        "return fw.SBReader:new():load('scene')",
    };
    for (const char* code : none) {
        EXPECT_TRUE(isNil(code)) << code;
    }
}

TEST_F(SceneBuilderBindingsTest, LuaCallbackFunctionObjectsReplaceAndRelease)
{
    let("m", "fw.SBAnimationManager:new()");
    auto* manager = global<SBAnimationManager>("m");
    auto* first = CallFunc::create(nullptr);
    auto* second = CallFunc::create(nullptr);
    // The extra reference keeps first alive whatever the manager does with it, so its count can
    // still be read after it has been replaced.
    first->retain();
    setGlobal("first", first, "fw.CallFunc");
    setGlobal("second", second, "fw.CallFunc");
    // Taken once both Lua globals exist, so that later changes in the count come from the manager
    // alone.
    const unsigned int before = first->getReferenceCount();
    EXPECT_EQ(errorOf("m:setCallFuncForLuaCallbackNamed(first, '1:go')"), "");
    EXPECT_EQ(first->getReferenceCount(), before + 1);
    // Reusing the key replaces the entry and must release the old function: first drops back from
    // before + 1 to before.
    EXPECT_EQ(errorOf("m:setCallFuncForLuaCallbackNamed(second, '1:go')"), "");
    EXPECT_EQ(manager->getKeyframeCallFuncs().at("1:go"), second);
    EXPECT_EQ(first->getReferenceCount(), before);
    // A number key is its text; nil stores nothing.
    EXPECT_EQ(errorOf("m:setCallFuncForLuaCallbackNamed(first, 12)"), "");
    EXPECT_EQ(manager->getKeyframeCallFuncs().at("12"), first);
    EXPECT_NE(errorOf("m:setCallFuncForLuaCallbackNamed(nil, 'x')"), "");
    // The failed call leaves no entry behind, so the look-up gives null.
    EXPECT_EQ(manager->getKeyframeCallFuncs().at("x"), nullptr);
    first->release();
}

TEST_F(SceneBuilderBindingsTest, HandWrittenCountTexts)
{
    let("proxy", "fw.SBProxy:create()");
    let("r", "fw.SBReader:new()");
    let("m", "fw.SBAnimationManager:new()");
    // The spacing is part of the expected text: some messages begin with a space and some have two
    // before "has". Scripts see these texts exactly so, and the comparison covers the whole
    // message after the position prefix.
    const std::pair<const char*, std::string> cases[] = {
        {"fw.SBProxy:create(1)",
         "fw.SBProxy:create function of SBProxy has wrong number of arguments: 1, was expecting 0\n"},
        {"proxy:createSBReader(1)",
         "fw.SBProxy:createSBReader function of SBProxy  has wrong number of arguments: 1, was expecting 0\n"},
        {"proxy:readSBFromFile('a')",
         "fw.SBReader:readSBFromFile function of SBProxy  has wrong number of arguments: 1, was expecting 2\n"},
        {"proxy:getNodeTypeName()", " fw.SBProxy:getNodeTypeName has wrong number of arguments: 0, was expecting 1\n"},
        {"proxy:setCallback(nil)", " fw.SBProxy:setCallback has wrong number of arguments: 1, was expecting 2\n"},
        {"r:load()", "fw.SBReader:load has wrong number of arguments: 0, was expecting 1\n"},
        {"r:load('a', nil, {}, 4)", "fw.SBReader:load has wrong number of arguments: 4, was expecting 1\n"},
        {"m:setCallFuncForLuaCallbackNamed(nil)",
         "fw.SBAnimationManager:setCallFuncForLuaCallbackNamed has wrong number of arguments: 1, was expecting 2\n"},
    };
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(raised(code), expected) << code;
    }
}

TEST_F(SceneBuilderBindingsTest, ProxyIsTypedAndDerivesFromLayer)
{
    EXPECT_EQ(text("return tolua.type(fw.SBProxy:create())"), "fw.SBProxy");
    // Clears the stack so that the value returned next sits at index 1, where the type check looks
    // for it.
    lua_settop(L(), 0);
    ASSERT_EQ(attempt("return fw.SBProxy:create()"), "");
    tolua_Error error;
    // The object's own type is fw.SBProxy, so the check for fw.Layer passes only through the
    // registered inheritance.
    EXPECT_TRUE(tolua_isusertype(L(), 1, "fw.Layer", 0, &error));
    lua_settop(L(), 0);
}

// Uses a bare Lua state without the fixture, so it needs no GL context. With _G set to a number,
// registration has no table to put its classes in. It must still return 1, create no fw global and
// leave the stack exactly as it found it, which the string "kept" makes visible.
TEST(SceneBuilderModuleTest, NonTableGlobalsRegisterNothingAndKeepTheStack)
{
    lua_State* L = luaL_newstate();
    lua_pushnumber(L, 5);
    lua_setglobal(L, "_G");
    lua_pushstring(L, "kept");
    EXPECT_EQ(register_scenebuilder_module(L), 1);
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "kept");
    lua_getglobal(L, "fw");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_close(L);
}

} // namespace
} // namespace fw::test
