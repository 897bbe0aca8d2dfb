// The hand-written parts of module fwui driven as the game drives them: a
// widget's touch and click handlers and a check box's selection handler
// called from real touches on a running scene, the handlers' lifetimes in the
// handler registry, a layout parameter's margin as a table, and the focus
// handler that module fw's focus listener gains.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "HeadlessGL.h"
#include "HeadlessGLView.h"
#include "UiScriptTest.h"
#include "base/EventListenerFocus.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "platform/Image.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "ui/Widget.h"

namespace fw::test {
namespace {

namespace fs = std::filesystem;
using Code = EventTouch::EventCode;

// The size serves the GL context, the scene and the turning of touch heights in touch(), which
// must all agree.
constexpr float kWidth = 240.0f;
constexpr float kHeight = 160.0f;

// Tests build widgets in a running scene, send touches through the director's dispatcher and read
// what the Lua handlers wrote to the table `log`. Other helpers count the handlers held for an
// object, so that lifetimes can be checked as well as calls.
class UiEventBindingsTest : public UiScriptTest {
protected:
    void SetUp() override
    {
        if (!gl.open(static_cast<int>(kWidth), static_cast<int>(kHeight))) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        UiScriptTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        scene = runFlatScene(static_cast<int>(kWidth), static_cast<int>(kHeight));
        // Handlers call record() to append a line; a test sets `log` to a new table to start
        // afresh.
        run("log = {}\nfunction record(line) log[#log + 1] = line end");
    }
    void TearDown() override
    {
        if (gl.context) {
            // This is a static switch, not part of a widget, so it would stay on for the tests
            // that follow.
            ui::Widget::enableDpadNavigation(false);
            UiScriptTest::TearDown();
            gl.close();
        }
        // Outside the check for a context, as the folder has its own sign of being in use: it is
        // empty until picture() makes it.
        if (!folder.empty()) {
            // With an error code, remove_all reports a failure there instead of throwing out of
            // TearDown.
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    }

    // One phase of a finger's touch at a point of the view (y from the
    // bottom, as the scene sees it).
    void touch(Code code, float x, float y)
    {
        // Touch positions count from the top, so the height is turned over: y = 70 from the bottom
        // becomes 160 - 70 = 90.
        finger.setTouchInfo(0, x, kHeight - y);
        EventTouch event;
        event.setEventCode(code);
        // The same Touch object serves all phases, so that the dispatcher sees one finger moving
        // and not several.
        event.setTouches({&finger});
        Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    }
    void tap(float x, float y)
    {
        // There is no move between the two, so a touch handler hears kinds 0 and 2 but not 1.
        touch(Code::BEGAN, x, y);
        touch(Code::ENDED, x, y);
    }

    // What the script's handlers recorded, one line each, in order.
    std::string recorded() { return value("table.concat(log, ' | ')"); }

    // A 16 x 16 opaque picture of one colour, written to a scratch folder.
    std::string picture(const std::string& name, unsigned char grey)
    {
        // The first picture makes the folder and later ones share it.
        if (folder.empty()) {
            // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
            char pattern[] = "/tmp/fw-luaui-XXXXXX";
            EXPECT_NE(mkdtemp(pattern), nullptr);
            folder = pattern;
        }
        std::vector<unsigned char> rgba(16 * 16 * 4, grey);
        // Every fourth byte, from index 3 on, is the alpha. It is set to 255 so that `grey`
        // changes the colour alone.
        for (size_t i = 3; i < rgba.size(); i += 4) {
            rgba[i] = 255;
        }
        const std::string path = (folder / name).string();
        auto* image = new Image();
        EXPECT_TRUE(image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), 16, 16, 8) &&
                    image->saveToFile(path, false));
        image->release();
        return path;
    }

    // How many handlers the registry holds for the object.
    static size_t handlersOf(Ref* object)
    {
        // The object's address is only a key here and is not followed, so a test may ask about a
        // widget that is already gone.
        const auto& all = ScriptHandlerMgr::getInstance()->getObjectHandlers();
        auto found = all.find(object);
        return found == all.end() ? 0 : found->second.size();
    }

    // Fetches a script's global as a C++ pointer, or null if it doesn't convert. The check is made
    // against fw.Ref, not against T, so the caller must name the right type. No reference is
    // taken: the object lives only as long as something else holds it.
    template <class T>
    T* native(const char* global)
    {
        lua_getglobal(L(), global);
        T* object = nullptr;
        luaval_to_object<T>(L(), -1, "fw.Ref", &object);
        // Takes the global off again, leaving the Lua stack as it was.
        lua_pop(L(), 1);
        return object;
    }

    HeadlessGL gl;
    Scene* scene = nullptr;
    Touch finger;
    fs::path folder;
};

// A touchable 40 x 40 layout whose lower left corner is at (100, 60).
const char* const kPanel = "panel = fwui.Layout:create()\n"
                           "panel:setContentSize({width = 40, height = 40})\n"
                           "panel:setPosition(100, 60)\n"
                           "panel:setTouchEnabled(true)\n"
                           "scene:addChild(panel)\n";

TEST_F(UiEventBindingsTest, TouchPhasesThenTheClickReachTheScriptFunctions)
{
    run(kPanel);
    // select('#', ...) counts results, so it tells no result, "0", from a returned nil, which
    // would be "1".
    EXPECT_EQ(
        value("select('#', panel:addTouchEventListener(function(sender, kind)\n"
              "  record(tolua.type(sender) .. ' ' .. kind .. (rawequal(sender, panel) and '' or ' from elsewhere'))\n"
              "end))"),
        "0")
        << "no result, not even the widget";
    // The handler asks for a second argument to show that a click passes only the sender: `extra`
    // is recorded as nil.
    run("panel:addClickEventListener(function(sender, extra) record('click ' .. tolua.type(sender) .. ' ' .. "
        "tostring(extra)) end)");
    // The panel covers 100 to 140 across and 60 to 100 up, so all three points are inside. The
    // kinds are 0 for began, 1 for moved and 2 for ended, and the click follows the end.
    touch(Code::BEGAN, 110, 70);
    touch(Code::MOVED, 115, 75);
    touch(Code::ENDED, 115, 75);
    EXPECT_EQ(recorded(), "fwui.Layout 0 | fwui.Layout 1 | fwui.Layout 2 | click fwui.Layout nil");

    // A release outside the widget cancels: no click.
    run("log = {}");
    touch(Code::BEGAN, 110, 70);
    touch(Code::MOVED, 10, 10);
    // The finger's phase is ENDED, but at (10, 10) it is off the panel, so the handler gets kind
    // 3.
    touch(Code::ENDED, 10, 10);
    EXPECT_EQ(recorded(), "fwui.Layout 0 | fwui.Layout 1 | fwui.Layout 3");
}

TEST_F(UiEventBindingsTest, AReplacedHandlerIsNoLongerCalledButHeldUntilTheWidgetDies)
{
    run(kPanel);
    // Later counts are compared with this one, so references held by the state itself don't
    // matter.
    const int before = functionReferences();
    run("panel:addTouchEventListener(function(_, kind) record('first ' .. kind) end)");
    run("panel:addTouchEventListener(function(_, kind) record('second ' .. kind) end)");
    run("panel:addClickEventListener(function() record('click') end)");
    auto* panel = native<ui::Widget>("panel");
    ASSERT_NE(panel, nullptr);
    // Two touch handlers and one click handler: the first touch handler is no longer called but
    // still counts.
    EXPECT_EQ(handlersOf(panel), 3u) << "one custom handler per call";
    // Each of the three keeps its Lua function referenced, the replaced one included.
    EXPECT_EQ(functionReferences(), before + 3);
    tap(110, 70);
    EXPECT_EQ(recorded(), "second 0 | second 2 | click");

    // A value that is no function takes the place of the click handler and
    // calls nothing.
    run("log = {}\npanel:addClickEventListener(42)");
    // The touch handler is still in place; only the click line is missing.
    tap(110, 70);
    EXPECT_EQ(recorded(), "second 0 | second 2");

    // Both holders have to let go, the scene and the Lua global. Draining the pool then settles
    // the releases still pending, and the widget dies.
    run("panel:removeFromParent(); panel = nil");
    drainPool();
    EXPECT_EQ(functionReferences(), before);
    // `panel` points to a dead widget by now and may only be used as a key.
    EXPECT_EQ(handlersOf(panel), 0u);
}

TEST_F(UiEventBindingsTest, ACheckBoxTellsItsHandlerWhetherATapTickedItOrNot)
{
    // The two pictures become the box and its tick, in different greys.
    const std::string box = picture("box.png", 200);
    const std::string cross = picture("cross.png", 40);
    run("box = fwui.CheckBox:create('" + box + "', '" + cross +
        "')\nbox:setPosition(60, 60)\nscene:addChild(box)\n"
        "box:addEventListener(function(sender, kind) record(tolua.type(sender) .. ' ' .. kind .. ' ' .. "
        "tostring(sender:isSelected())) end)");
    // The handler runs after the state has changed: the first tap reports kind 0 with isSelected()
    // already true, the second kind 1 with false.
    tap(60, 60);
    tap(60, 60);
    EXPECT_EQ(recorded(), "fwui.CheckBox 0 true | fwui.CheckBox 1 false");
    EXPECT_TRUE(
        endsWith(errorOf("box:addEventListener()"),
                 "'addEventListener' function of CheckBox has wrong number of arguments: 0, was expecting 1\n"));
}

TEST_F(UiEventBindingsTest, AMarginTravelsAsATableOfFourEdges)
{
    run("p = fwui.LinearLayoutParameter:create()");
    struct Case {
        const char* margin;
        const char* edges;
    };
    // An edge that is missing or no number becomes 0, and nothing is kept from the margin before:
    // the fourth row has no bottom and gets 0, not the 4 of the third. Text that reads as a number
    // is converted. The last row shows that metamethods are honoured, since its edges are the
    // lengths of the names: left 4, top 3, right 5, bottom 6.
    const Case cases[] = {
        {"{}", "0 0 0 0"},
        {"{left = 5}", "5 0 0 0"},
        {"{left = 1, top = 2, right = 3, bottom = 4}", "1 2 3 4"},
        {"{left = '1.5', top = 'x', right = true}", "1.5 0 0 0"},
        {"setmetatable({}, {__index = function(_, edge) return #edge end})", "4 3 5 6"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(std::string("select('#', p:setMargin(") + c.margin + "))"), "0") << "no result";
        EXPECT_EQ(value("string.format('%g %g %g %g', p:getMargin().left, p:getMargin().top, p:getMargin().right, "
                        "p:getMargin().bottom)"),
                  c.edges)
            << c.margin;
    }
    // The table holds the four edges and no other key.
    EXPECT_EQ(value("(function() local n = 0 for _ in pairs(p:getMargin()) do n = n + 1 end return n end)()"), "4");
    // Lua compares tables by identity, so being unequal means that two were made. Changing a
    // returned table does not change the margin of the next one.
    EXPECT_EQ(value("p:getMargin() ~= p:getMargin()"), "true") << "a new table each time";

    // A margin of 5 passes the count check and fails only when Lua tries to read an edge from it.
    // A wrong self is refused both as nil and as an object of another class, here a layout
    // parameter given to a Widget method.
    const struct {
        const char* code;
        const char* error;
    } errors[] = {
        {"p:setMargin()",
         "'setMargin' function of LayoutParameter has wrong number of arguments: 0, was expecting 1\n"},
        {"p:getMargin(1)",
         "'getMargin' function of LayoutParameter has wrong number of arguments: 1, was expecting 0\n"},
        {"p:setMargin(5)", "attempt to index a number value"},
        {"fwui.LayoutParameter.getMargin(nil)", "invalid 'self' in function 'lua_fw_LayoutParameter_getMargin'"},
        {"fwui.Widget.addTouchEventListener(p, print)",
         "invalid 'self' in function 'lua_fw_Widget_addTouchEventListener'"},
        {"fwui.Widget:create():addClickEventListener()",
         "'addClickEventListener' function of Widget has wrong number of arguments: 0, was expecting 1\n"},
    };
    for (const auto& e : errors) {
        const std::string error = errorOf(e.code);
        // The text is looked for anywhere, because Lua may add its own words before or after it.
        EXPECT_NE(error.find(e.error), std::string::npos) << e.code << "\n  raised: " << error;
    }
}

TEST_F(UiEventBindingsTest, TheFocusHandlerHearsEachMoveAndItsCloneOutlivesTheSource)
{
    // Either widget can be nil, so the handler tests each before asking for its name.
    run("l = fw.EventListenerFocus:create()\n"
        "l:registerScriptHandler(function(lost, got)\n"
        "  record(tostring(lost and lost:getName()) .. '>' .. tostring(got and got:getName()) .. ' ' .. "
        "tolua.type(got))\n"
        "end)\n"
        "scene:getEventDispatcher():addEventListenerWithFixedPriority(l, 1)\n"
        "a = fwui.Widget:create(); a:setName('a'); scene:addChild(a)\n"
        "b = fwui.Layout:create(); b:setName('b'); scene:addChild(b)");
    // The call that moved the focus still returns its widget.
    EXPECT_EQ(value("a:requestFocus() == a"), "true");
    EXPECT_EQ(value("b:requestFocus() == b"), "true");
    // Nothing had the focus before the first move, hence the nil. The widget that gains it arrives
    // as its real class, Layout for `b`.
    EXPECT_EQ(recorded(), "nil>a fwui.Widget | a>b fwui.Layout");

    // The clone holds a reference of its own to the same function.
    run("c = l:clone()\nscene:getEventDispatcher():addEventListenerWithFixedPriority(c, 2)\n"
        "scene:getEventDispatcher():removeEventListener(l)\nl = nil\nlog = {}");
    auto* clone = native<EventListenerFocus>("c");
    ASSERT_NE(clone, nullptr);
    // Cloning registered a handler for the clone itself, under its own key in the registry.
    EXPECT_EQ(handlersOf(clone), 1u);
    drainPool(); // the source goes, and its reference with it
    run("a:requestFocus()");
    // One line, not two: only the clone still listens, and its function works although the source
    // is gone.
    EXPECT_EQ(recorded(), "b>a fwui.Widget");

    // A clone of a listener without a handler has none.
    run("bare = fw.EventListenerFocus:create():clone()");
    auto* bare = native<EventListenerFocus>("bare");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(handlersOf(bare), 0u);
    // The C++ callback is unset too, so the clone has nothing to call.
    EXPECT_FALSE(bare->onFocusChanged);

    // Nil is a legal widget for the event, as when no widget had the focus before.
    EXPECT_EQ(typeOf("fw.EventFocus:new(nil, a)"), "fw.EventFocus");
    const struct {
        const char* code;
        const char* error;
    } errors[] = {
        {"fw.EventListenerFocus:create(1)",
         "fw.EventListenerFocus:create has wrong number of arguments: 1, was expecting 0\n"},
        {"c:registerScriptHandler()",
         "fw.EventListenerFocus:registerScriptHandler has wrong number of arguments: 0, was expecting 1\n"},
        {"c:clone(1)", "fw.EventListenerFocus:clone has wrong number of arguments: 1, was expecting 0\n"},
        {"fw.EventFocus:new(1, 2)", "invalid arguments in function 'lua_fw_EventFocus_constructor'"},
        // The event keeps its widgets as Refs; a node that is no widget is still refused.
        {"fw.EventFocus:new(nil, fw.Node:create())", "invalid arguments in function 'lua_fw_EventFocus_constructor'"},
    };
    for (const auto& e : errors) {
        // The message after << is built only on failure, and it then runs the code a second time
        // to show the error.
        EXPECT_TRUE(endsWith(errorOf(e.code), e.error)) << e.code << "\n  raised: " << errorOf(e.code);
    }
}

} // namespace
} // namespace fw::test
