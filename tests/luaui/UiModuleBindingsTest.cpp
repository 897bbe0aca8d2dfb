// Module fwui as the launch registers it: its classes in their fixed order,
// each after its base, the classes not bound yet registered bare; widgets
// reaching scripts under their own classes; the registrar's behaviour on an
// unusual state.
#include <cstring>
#include <set>
#include <string>
#include <typeinfo>

#include "2d/Node.h"
#include "UiScriptTest.h"
#include "scripting/lua-bindings/auto/fwui/lua_fw_ui_manifest.hpp"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "ui/Helper.h"
#include "ui/LayoutBoxes.h"
#include "ui/LayoutComponent.h"
#include "ui/Scale9Sprite.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/CheckBox.h"

extern "C" {
#include "lauxlib.h"
#include "lualib.h"
}

namespace fw::test {
namespace {

using luabind::ManifestClass;

// A node class no registration names.
class StrayNode : public Node {
public:
    StrayNode() = default;
};

// The inherited SetUp has already registered the module once and checked that the Lua stack is
// empty, so the tests here start from a finished fwui.
class UiModuleBindingsTest : public UiScriptTest {};

TEST_F(UiModuleBindingsTest, EveryClassIsRegisteredOnceInItsPlaceAfterItsBase)
{
    const luabind::Manifest& m = luabind::manifest_fw_ui();
    EXPECT_STREQ(m.module, "fwui");
    EXPECT_STREQ(m.name, "fw_ui");
    // Asserted rather than expected, because the anchors below index up to classes[34], which a
    // shorter list would not have.
    ASSERT_EQ(m.classCount, 35);
    const struct {
        // Counted from 1, so place 35 is read from classes[34].
        int place;
        const char* name;
        // The full Lua name with its module, or an empty string for a class without a base.
        const char* base;
    } anchors[] = {{1, "Widget", "fw.ProtectedNode"},
                   {2, "Layout", "fwui.Widget"},
                   {10, "Scale9Sprite", "fw.Sprite"},
                   {11, "RichElement", "fw.Ref"},
                   {18, "ListView", "fwui.ScrollView"},
                   {21, "LayoutComponent", "fw.Component"},
                   {22, "Button", "fwui.Widget"},
                   {29, "PageView", "fwui.ListView"},
                   {30, "Helper", ""},
                   {35, "RelativeLayoutParameter", "fwui.LayoutParameter"}};
    for (const auto& anchor : anchors) {
        EXPECT_STREQ(m.classes[anchor.place - 1].name, anchor.name) << anchor.place;
        EXPECT_STREQ(m.classes[anchor.place - 1].base, anchor.base) << anchor.place;
    }
    // Bases that belong to module fw count as registered from the start. None of them may appear
    // in the manifest itself, since its insert below would then fail.
    std::set<std::string> registered = {"fw.ProtectedNode", "fw.Sprite", "fw.Ref", "fw.Component"};
    for (int i = 0; i < m.classCount; ++i) {
        const ManifestClass& c = m.classes[i];
        SCOPED_TRACE(c.luaType);
        if (*c.base) {
            // The set holds the seeds and the names from earlier turns of the loop: PageView, at
            // place 29, passes because ListView went in at place 18.
            EXPECT_EQ(registered.count(c.base), 1u) << "its base " << c.base << " comes first";
        }
        // The second member is false when the name is already in the set, so this line both
        // records the class for those that follow and catches a duplicate.
        EXPECT_TRUE(registered.insert(c.luaType).second) << "listed once";
        // Bound and bare alike under the name the compiler gives fw::ui::<Name>.
        EXPECT_EQ(std::string(c.runtimeName), "N2fw2ui" + std::to_string(std::strlen(c.name)) + c.name + "E");
    }
    // The helper stands alone: no base, nothing to construct.
    EXPECT_EQ(value("getmetatable(fwui.Helper) == getmetatable(fw.Ref) and fwui.Helper.new == nil"), "true");
    // A class table has the class table of its base as its metatable, here one from the other
    // module.
    EXPECT_EQ(value("fwui.Widget.new ~= nil and getmetatable(fwui.Widget) == fw.ProtectedNode"), "true");
}

TEST_F(UiModuleBindingsTest, BothTypeNameMapsNameTheWidgetClassesBoundOrBare)
{
    // Bound (Widget, Button) and bare (Scale9Sprite, HBox, Helper) alike.
    const struct {
        const char* runtimeName;
        const char* name;
    } classes[] = {
        {typeid(ui::Widget).name(), "Widget"},
        {typeid(ui::Button).name(), "Button"},
        {typeid(ui::Scale9Sprite).name(), "Scale9Sprite"},
        {typeid(ui::HBox).name(), "HBox"},
        {typeid(ui::Helper).name(), "Helper"},
        {typeid(ui::LayoutComponent).name(), "LayoutComponent"},
    };
    for (const auto& c : classes) {
        // This map is keyed by the compiler's type name, the next one by the short class name;
        // both must lead to the same Lua type.
        EXPECT_EQ(g_luaType[c.runtimeName], std::string("fwui.") + c.name) << c.name;
        EXPECT_EQ(g_typeCast[c.name], std::string("fwui.") + c.name) << c.name;
    }
}

TEST_F(UiModuleBindingsTest, EngineObjectsArriveUnderTheirMostDerivedWidgetClass)
{
    ui::Layout* panel = ui::Layout::create();
    // The three children share z-order 0 and carry the tags 1 to 3, by which the snippets below
    // fetch them.
    panel->addChild(ui::Button::create(), 0, 1);
    auto* stray = new StrayNode();
    // The reference from new goes to the pool, while the panel holds its own from addChild.
    stray->autorelease();
    panel->addChild(stray, 0, 2);
    panel->addChild(ui::CheckBox::create(), 0, 3);
    // All three globals are declared as plain nodes, so a more exact type in the checks below has
    // to come from the object itself.
    setGlobal("panel", panel, "fw.Node");
    setGlobal("box", ui::HBox::create(), "fw.Node");
    setGlobal("nine", ui::Scale9Sprite::create(), "fw.Node");

    EXPECT_EQ(typeOf("panel"), "fwui.Layout");
    EXPECT_EQ(typeOf("box"), "fwui.HBox") << "a class without a table of its own yet";
    EXPECT_EQ(typeOf("nine"), "fwui.Scale9Sprite");
    EXPECT_EQ(typeOf("fwui.Layout:createInstance()"), "fwui.Layout") << "declared fw.Ref";
    // clone is declared to give a widget; it gives the clone's class.
    EXPECT_EQ(typeOf("panel:getChildByTag(1):clone()"), "fwui.Button");
    // The dot call hands the check box to the clone found in Widget's table, so the result's class
    // does not follow from the table used.
    EXPECT_EQ(typeOf("fwui.Widget.clone(panel:getChildByTag(3))"), "fwui.CheckBox");
    // The node without a registered class takes no place in the array.
    EXPECT_EQ(value("#panel:getChildren()"), "2");
    // The check box is the third child but stands at index 2: the array closes the gap the stray
    // node leaves, as a hole would cut a Lua sequence short.
    EXPECT_EQ(value("tolua.type(panel:getChildren()[1]) .. ' ' .. tolua.type(panel:getChildren()[2])"),
              "fwui.Button fwui.CheckBox");
}

TEST_F(UiModuleBindingsTest, RegisteringAgainChangesNothingAndAStateWithoutGlobalsGetsNothing)
{
    // Keeps the class table from the first registration, to tell below whether the second one
    // replaced it.
    run("before = fwui.Widget");
    ASSERT_EQ(register_ui_module(L()), 1);
    EXPECT_EQ(lua_gettop(L()), 0);
    EXPECT_EQ(value("fwui.Widget == before"), "true");
    EXPECT_EQ(value("getmetatable(fwui.Button) == fwui.Widget"), "true");
    EXPECT_EQ(typeOf("fwui.Button:create()"), "fwui.Button");
    EXPECT_EQ(typeOf("fw.EventListenerFocus:create()"), "fw.EventListenerFocus");

    // A state of its own, apart from the fixture's engine, so it has to be closed by hand at the
    // end.
    lua_State* bare = luaL_newstate();
    ASSERT_NE(bare, nullptr);
    luaL_openlibs(bare);
    // Overwrites the field named _G inside the globals table. The table itself stays in use, so
    // globals can still be read and set, but looking up _G by name now gives a number.
    luaL_dostring(bare, "_G._G = 5");
    // A marker under the call: a top of 1 afterwards shows that the registrar left nothing behind
    // and took nothing that was not its own.
    lua_pushliteral(bare, "below");
    EXPECT_EQ(register_ui_module(bare), 1);
    EXPECT_EQ(lua_gettop(bare), 1);
    // Reads the real globals table, not the overwritten field, so nil means that no module table
    // was made.
    lua_getglobal(bare, "fwui");
    EXPECT_TRUE(lua_isnil(bare, -1));
    lua_close(bare);
}

} // namespace
} // namespace fw::test
