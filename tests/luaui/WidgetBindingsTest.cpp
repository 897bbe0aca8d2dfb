// The generated tables of the widget, the layout, the layout parameters and
// the layout component as scripts use them: the texts of wrong counts and
// wrong values, values set from Lua read back natively, and objects made by
// "new", which are not initialised, taking every call a script can make.
#include <string>
#include <vector>

#include "UiScriptTest.h"
#include "scripting/lua-bindings/auto/fwui/lua_fw_ui_manifest.hpp"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "ui/Layout.h"
#include "ui/LayoutComponent.h"

namespace fw::test {
namespace {

using luabind::ManifestClass;
using luabind::ManifestMethod;
using luabind::MethodKind;

class WidgetBindingsTest : public UiScriptTest {
protected:
    template <class T>
    T* native(const char* global)
    {
        lua_getglobal(L(), global);
        T* object = nullptr;
        luaval_to_object<T>(L(), -1, "fw.Ref", &object);
        lua_pop(L(), 1);
        return object;
    }
};

TEST_F(WidgetBindingsTest, WrongCountsAndWrongValuesRaiseTheirTexts)
{
    run("w = fwui.Widget:create(); l = fwui.Layout:create(); p = fwui.LinearLayoutParameter:create()\n"
        "c = fwui.LayoutComponent:create(); n = fw.Node:create()");
    struct Case {
        const char* code;
        std::string expected;
    };
    const Case cases[] = {
        // Statics with one count end in a line break and a blank; a dot
        // leaves the class table out of the count.
        {"fwui.LinearLayoutParameter:create(1)", wrongCount("fwui.LinearLayoutParameter:create", 1, 0, "\n ")},
        {"fwui.Widget.create()", wrongCount("fwui.Widget:create", -1, 0, "\n ")},
        {"fwui.LayoutComponent.bindLayoutComponent(n)",
         wrongCount("fwui.LayoutComponent:bindLayoutComponent", 0, 1, "\n ")},
        // Members and "new" end in a blank and a line break.
        {"fwui.Widget:new(1)", wrongCount("fwui.Widget:Widget", 1, 0, " \n")},
        {"w:hitTest({x = 0, y = 0})", wrongCount("fwui.Widget:hitTest", 1, 3, " \n")},
        {"p:setGravity({})", invalidArguments("lua_fw_ui_LinearLayoutParameter_setGravity")},
        {"c:setHorizontalEdge('x')", invalidArguments("lua_fw_ui_LayoutComponent_setHorizontalEdge")},
        {"c:setSize(3)", invalidArguments("lua_fw_ui_LayoutComponent_setSize")},
        {"l:setBackGroundImage({})", invalidArguments("lua_fw_ui_Layout_setBackGroundImage")},
        // Two engine forms: a value no form takes names the smaller count.
        {"l:setBackGroundColor(5)", wrongCount("fwui.Layout:setBackGroundColor", 1, 1, " \n")},
        {"w:updateSizeAndPosition(5)", wrongCount("fwui.Widget:updateSizeAndPosition", 1, 0, " \n")},
        // Objects the engine would have nothing to act on.
        {"fwui.LayoutComponent:bindLayoutComponent(nil)",
         invalidArguments("lua_fw_ui_LayoutComponent_bindLayoutComponent")},
        {"p:copyProperties(nil)", invalidArguments("lua_fw_ui_LayoutParameter_copyProperties")},
        {"w:propagateTouchEvent(0, w, nil)", invalidArguments("lua_fw_ui_Widget_propagateTouchEvent")},
        {"w:interceptTouchEvent(0, nil, nil)", invalidArguments("lua_fw_ui_Widget_interceptTouchEvent")},
        {"w:setLayoutParameter(n)", invalidArguments("lua_fw_ui_Widget_setLayoutParameter")},
        // A member called with a dot, or on what is not a live widget.
        {"fwui.Widget.isEnabled(fwui.Widget)", "invalid 'self' in function 'lua_fw_ui_Widget_isEnabled'"},
        {"fwui.Layout.getRenderFile(w)", "invalid 'self' in function 'lua_fw_ui_Layout_getRenderFile'"},
    };
    for (const Case& c : cases) {
        const std::string error = errorOf(std::string("local r = ") + c.code);
        EXPECT_TRUE(endsWith(error, c.expected)) << c.code << "\n  raised: " << error;
    }
}

TEST_F(WidgetBindingsTest, ValuesSetFromLuaReachTheWidgetAndSettersReturnIt)
{
    run("l = fwui.Layout:create()");
    auto* layout = native<ui::Layout>("l");
    ASSERT_NE(layout, nullptr);

    // Setters chain.
    EXPECT_EQ(value("l:setTouchEnabled(true):setSwallowTouches(false) == l"), "true");
    EXPECT_TRUE(layout->isTouchEnabled());
    EXPECT_FALSE(layout->isSwallowTouches());
    EXPECT_EQ(value("l:setLayoutParameter(nil) == l and l:getLayoutParameter() == nil"), "true");

    // Opacities are read as 16 bits and keep the low byte.
    run("l:setBackGroundColorOpacity(300):setBackGroundImageOpacity(511)");
    EXPECT_EQ(layout->getBackGroundColorOpacity(), 44);
    EXPECT_EQ(layout->getBackGroundImageOpacity(), 255);
    EXPECT_EQ(value("l:getBackGroundColorOpacity()"), "44");

    // One colour is the solid colour, two the gradient's ends.
    run("l:setBackGroundColor({r = 1, g = 2, b = 3})");
    EXPECT_EQ(layout->getBackGroundColor(), Color3B(1, 2, 3));
    run("l:setBackGroundColor({r = 10, g = 20, b = 30}, {r = 40, g = 50, b = 60})");
    EXPECT_EQ(layout->getBackGroundStartColor(), Color3B(10, 20, 30));
    EXPECT_EQ(layout->getBackGroundEndColor(), Color3B(40, 50, 60));
    EXPECT_EQ(layout->getBackGroundColor(), Color3B(1, 2, 3));
    EXPECT_EQ(value("l:getBackGroundEndColor().b"), "60");

    // The image's record: without a source the name is a file.
    EXPECT_EQ(value("string.format('%d [%s] [%s]', l:getRenderFile().type, l:getRenderFile().file, "
                    "l:getRenderFile().plist)"),
              "0 [] []");
    run("l:setBackGroundImage('no-such-panel.png')");
    EXPECT_EQ(value("l:getRenderFile().type .. ' ' .. l:getRenderFile().file"), "0 no-such-panel.png");
    run("l:setBackGroundImage('no-such-frame', 1)");
    EXPECT_EQ(value("l:getRenderFile().type .. ' ' .. l:getRenderFile().file"), "1 no-such-frame");

    EXPECT_EQ(value("l:updateSizeAndPosition() == l and l:updateSizeAndPosition({width = 8, height = 6}) == l"),
              "true");
    EXPECT_EQ(value("fwui.Widget:getCurrentFocusedWidget()"), "nil");
    run("l:setFocusEnabled(true):requestFocus()");
    EXPECT_EQ(value("fwui.Widget:getCurrentFocusedWidget() == l"), "true");
}

TEST_F(WidgetBindingsTest, LayoutParametersKeepTheirKindThroughNewCloneAndCopy)
{
    EXPECT_EQ(value("fwui.LayoutParameter:new():getLayoutType()"), "0");
    EXPECT_EQ(value("fwui.LinearLayoutParameter:new():getLayoutType()"), "1");
    EXPECT_EQ(value("fwui.RelativeLayoutParameter:new():getLayoutType()"), "2");

    run("r = fwui.RelativeLayoutParameter:create():setAlign(13):setRelativeName('me'):setRelativeToWidgetName('it')");
    EXPECT_EQ(typeOf("r:clone()"), "fwui.RelativeLayoutParameter");
    EXPECT_EQ(value("r:clone():getAlign() .. r:clone():getRelativeName() .. r:clone():getRelativeToWidgetName()"),
              "13meit");
    EXPECT_EQ(value("r:createCloneInstance():getAlign()"), "0") << "a fresh parameter of the class";
    run("q = fwui.RelativeLayoutParameter:new():copyProperties(r)");
    EXPECT_EQ(value("q:getRelativeName()"), "me");

    // A linear parameter's clone carries the gravity and the margin.
    run("g = fwui.LinearLayoutParameter:create():setGravity(5)\ng:setMargin({left = 7})\n"
        "w = fwui.Widget:create():setLayoutParameter(g)");
    EXPECT_EQ(typeOf("w:getLayoutParameter()"), "fwui.LinearLayoutParameter");
    EXPECT_EQ(value("w:getLayoutParameter():clone():getGravity() .. ' ' .. g:clone():getMargin().left"), "5 7");
}

TEST_F(WidgetBindingsTest, ALayoutComponentIsBoundOncePerNodeAndKeepsFloats)
{
    run("n = fw.Node:create()");
    EXPECT_EQ(
        value("rawequal(fwui.LayoutComponent:bindLayoutComponent(n), fwui.LayoutComponent:bindLayoutComponent(n))"),
        "true");
    EXPECT_EQ(typeOf("n:getComponent('__ui_layout')"), "fwui.LayoutComponent");
    run("c = fwui.LayoutComponent:bindLayoutComponent(n)");
    EXPECT_EQ(value("c:setPercentWidth(0.5):getPercentWidth()"), "0.5");
    EXPECT_EQ(value("c:setPercentWidth(0.1):getPercentWidth() == 0.1"), "false");
    EXPECT_EQ(value("string.format('%.9g', c:getPercentWidth())"), "0.100000001") << "the nearest float";
    run("c:setHorizontalEdge(2):setRightMargin(4)");
    auto* component = native<ui::LayoutComponent>("c");
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->getHorizontalEdge(), ui::LayoutComponent::HorizontalEdge::Right);
    EXPECT_EQ(component->getRightMargin(), 4.0f);
}

// Every member a script can call without arguments, on objects from "new"
// (no renderers, no attachment) and from "create", must act or do nothing:
// never reach an object that initialisation would have made.
TEST_F(WidgetBindingsTest, EveryCallWithoutArgumentsIsSafeOnObjectsFromNewAndCreate)
{
    const luabind::Manifest& m = luabind::manifest_fw_ui();
    int calls = 0;
    for (int i = 0; i < m.classCount; ++i) {
        const ManifestClass& c = m.classes[i];
        const ManifestMethod* constructor = nullptr;
        const ManifestMethod* creator = nullptr;
        for (int k = 0; k < c.methodCount; ++k) {
            const ManifestMethod& method = c.methods[k];
            if (method.kind == MethodKind::Constructor && method.function) {
                constructor = &method;
            } else if (std::string(method.luaName) == "create" && method.function && (method.accepted & 1u)) {
                creator = &method;
            }
        }
        std::vector<std::string> makers;
        if (constructor) {
            makers.push_back(std::string(c.luaType) + ":new()");
        }
        if (creator) {
            makers.push_back(std::string(c.luaType) + ":create()");
        }
        for (const std::string& maker : makers) {
            // Every class above contributes its members.
            for (const ManifestClass* owner = &c; owner;) {
                for (int k = 0; k < owner->methodCount; ++k) {
                    const ManifestMethod& method = owner->methods[k];
                    if (method.kind != MethodKind::Member || !method.function || !(method.accepted & 1u)) {
                        continue;
                    }
                    const std::string code = "local o = " + maker + "; o:" + method.luaName + "()";
                    EXPECT_EQ(errorOf(code), "") << code;
                    ++calls;
                }
                const ManifestClass* base = nullptr;
                for (int b = 0; b < m.classCount; ++b) {
                    if (std::string(m.classes[b].luaType) == owner->base) {
                        base = &m.classes[b];
                    }
                }
                owner = base;
            }
            drainPool();
        }
    }
    ASSERT_GT(calls, 0);
}

} // namespace
} // namespace fw::test
