/*
 * Lets scripts listen to widgets, read and write layout margins, and handle focus changes. Most
 * listener calls follow one path: the script function is stored under an integer handler, a C++
 * callback capturing that number is installed, and the number is filed under the widget. When the
 * event comes, the callback pushes the sender and the event's numbers and calls the function.
 * Focus handlers are filed by kind, and the edit box keeps its own handler. Tables of names and
 * functions drive both the registration and the name list; they extend class tables that the
 * generated code must create first.
 */
#include "scripting/lua-bindings/manual/ui/lua_fw_ui_manual.hpp"

#include <initializer_list>

#include "base/EventListenerFocus.h"
#include "scripting/lua-bindings/auto/fwui/lua_fw_ui_auto.hpp"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaHandlerCall.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "scripting/lua-bindings/manual/ui/LuaUiConversions.h"
#include "ui/LayoutParameter.h"
#include "ui/Widget.h"
#include "ui/nativeviews/EditBox.h"
#include "ui/scrollviews/ListView.h"
#include "ui/scrollviews/PageView.h"
#include "ui/scrollviews/ScrollView.h"
#include "ui/widgets/CheckBox.h"
#include "ui/widgets/RadioButton.h"
#include "ui/widgets/Slider.h"
#include "ui/widgets/TabControl.h"
#include "ui/widgets/TextField.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

using fw::EventListenerFocus;
using fw::LuaEngine;
using fw::LuaStack;
using fw::Ref;
using fw::ScriptHandlerMgr;
using fw::luabind::self;
using fw::ui::CheckBox;
using fw::ui::LayoutParameter;
using fw::ui::Margin;
using fw::ui::RadioButton;
using fw::ui::RadioButtonGroup;
using fw::ui::Slider;
using fw::ui::TabControl;
using fw::ui::Widget;
using HandlerType = ScriptHandlerMgr::HandlerType;

// The registry files handlers under the object's Ref address, which is what
// the script engine names when the object dies.
void* keyOf(Ref* object)
{
    // The argument is converted to Ref before it becomes a void pointer. Passing a widget pointer
    // straight to a void parameter could give another address, and the handlers would not be found
    // when the object dies.
    return object;
}

// Push receives the Lua state, pushes the arguments and returns how many it pushed. That count
// must match, as it tells the call where the arguments begin.
template <class Push>
void callHandler(int handler, Push push)
{
    fw::luamanual::callScriptHandler(handler, push);
}

// A widget event: the sender (typed by its class, declared as `declared`)
// and the event's numbers.
void callWidgetEventHandler(int handler, Ref* sender, const char* declared, std::initializer_list<int> values)
{
    callHandler(handler, [&](lua_State* L) {
        object_to_luaval<Ref>(L, declared, sender);
        for (int value : values) {
            lua_pushinteger(L, value);
        }
        // The sender plus the numbers: a touch event with one number gives 2, a click with an
        // empty list gives 1.
        return 1 + static_cast<int>(values.size());
    });
}

// ---- widget listeners ------------------------------------------------------
// Each call records its handler under the widget as one more custom handler:
// a function replaced in the widget stays referenced until the widget dies,
// which releases them all.

int lua_fw_Widget_addTouchEventListener(lua_State* L)
{
    Widget* widget = self<Widget>(L, "fwui.Widget", "lua_fw_Widget_addTouchEventListener").get();
    fw::luabind::requireCountText(
        L, 1, "'addTouchEventListener' function of Widget has wrong number of arguments: %d, was expecting %d\n");
    // Index 1 is the widget and index 2 the function. A value that is not a function gives 0 here
    // instead of raising an error.
    const int handler = toluafix_ref_function(L, 2, 0);
    // Only the number is captured. The function itself stays in the registry table of handlers, so
    // the callback holds no Lua value that the collector would have to know about.
    widget->addTouchEventListener([handler](Ref* sender, Widget::TouchEventType type) {
        callWidgetEventHandler(handler, sender, "fw.Ref", {static_cast<int>(type)});
    });
    // Without this the function would stay referenced after the widget is gone, since the callback
    // does not release it.
    ScriptHandlerMgr::getInstance()->addCustomHandler(keyOf(widget), handler);
    return 0;
}

int lua_fw_Widget_addClickEventListener(lua_State* L)
{
    Widget* widget = self<Widget>(L, "fwui.Widget", "lua_fw_Widget_addClickEventListener").get();
    fw::luabind::requireCountText(
        L, 1, "'addClickEventListener' function of Widget has wrong number of arguments: %d, was expecting %d\n");
    const int handler = toluafix_ref_function(L, 2, 0);
    // A click has no event number, so the list is empty and the function gets the sender alone.
    widget->addClickEventListener([handler](Ref* sender) { callWidgetEventHandler(handler, sender, "fw.Ref", {}); });
    ScriptHandlerMgr::getInstance()->addCustomHandler(keyOf(widget), handler);
    return 0;
}

int lua_fw_CheckBox_addEventListener(lua_State* L)
{
    CheckBox* box = self<CheckBox>(L, "fwui.CheckBox", "lua_fw_CheckBox_addEventListener").get();
    fw::luabind::requireCountText(
        L, 1, "'addEventListener' function of CheckBox has wrong number of arguments: %d, was expecting %d\n");
    const int handler = toluafix_ref_function(L, 2, 0);
    // The function gets the sender and the event type as an integer, so scripts compare it with
    // numbers, not with the C++ enum.
    box->addEventListener([handler](Ref* sender, CheckBox::EventType type) {
        callWidgetEventHandler(handler, sender, "fw.Ref", {static_cast<int>(type)});
    });
    ScriptHandlerMgr::getInstance()->addCustomHandler(keyOf(box), handler);
    return 0;
}

// The slider, the radio buttons and the tab control: one listener each,
// filed like the check box's.
template <class Widget, class Install>
int addListener(lua_State* L, const char* luaType, const char* function, const char* name, const char* className,
                Install install)
{
    // Widget is the template parameter here and hides the ui class of that name, so the pointer
    // has the exact type that the install step expects.
    Widget* widget = self<Widget>(L, luaType, function).get();
    // The text takes the method and class names first, then the given and the expected count. Two
    // arguments to a slider's listener read "'addEventListener' function of Slider has wrong
    // number of arguments: 2, was expecting 1".
    fw::luabind::requireCountText(L, 1, "'%s' function of %s has wrong number of arguments: %d, was expecting %d\n",
                                  name, className);
    const int handler = toluafix_ref_function(L, 2, 0);
    // The caller supplies this step because each widget class has its own callback signature. It
    // only has to connect the handler; storing the function and filing the number are done here.
    install(widget, handler);
    ScriptHandlerMgr::getInstance()->addCustomHandler(keyOf(widget), handler);
    return 0;
}

int lua_fw_Slider_addEventListener(lua_State* L)
{
    // The type is named explicitly, since the compiler cannot deduce the widget class from the
    // arguments. The strings must name the same class, because self checks the script's object
    // against luaType.
    return addListener<Slider>(L, "fwui.Slider", "lua_fw_Slider_addEventListener", "addEventListener", "Slider",
                               [](Slider* slider, int handler) {
                                   slider->addEventListener([handler](Ref* sender, Slider::EventType type) {
                                       callWidgetEventHandler(handler, sender, "fw.Ref", {static_cast<int>(type)});
                                   });
                               });
}

int lua_fw_RadioButton_addEventListener(lua_State* L)
{
    return addListener<RadioButton>(
        L, "fwui.RadioButton", "lua_fw_RadioButton_addEventListener", "addEventListener", "RadioButton",
        [](RadioButton* button, int handler) {
            // This callback hands over a RadioButton instead of a plain Ref, so the sender is
            // declared as fwui.RadioButton.
            button->addEventListener([handler](RadioButton* sender, RadioButton::EventType type) {
                callWidgetEventHandler(handler, sender, "fwui.RadioButton", {static_cast<int>(type)});
            });
        });
}

int lua_fw_RadioButtonGroup_addEventListener(lua_State* L)
{
    return addListener<RadioButtonGroup>(
        L, "fwui.RadioButtonGroup", "lua_fw_RadioButtonGroup_addEventListener", "addEventListener", "RadioButtonGroup",
        [](RadioButtonGroup* group, int handler) {
            // Does not go through callWidgetEventHandler, because the button may be null and the
            // index and type follow it.
            group->addEventListener([handler](RadioButton* selected, int index, RadioButtonGroup::EventType type) {
                // No button selected arrives as nil.
                callHandler(handler, [&](lua_State* state) {
                    if (selected) {
                        object_to_luaval<Ref>(state, "fwui.RadioButton", selected);
                    } else {
                        // The nil keeps the argument places fixed: the index is the second
                        // argument and the type the third, with or without a button.
                        lua_pushnil(state);
                    }
                    lua_pushinteger(state, index);
                    lua_pushinteger(state, static_cast<int>(type));
                    return 3;
                });
            });
        });
}

// The function gets the tab index and the event type but no sender. A script that needs the
// control has to capture it itself.
int lua_fw_TabControl_setTabChangedEventListener(lua_State* L)
{
    return addListener<TabControl>(L, "fwui.TabControl", "lua_fw_TabControl_setTabChangedEventListener",
                                   "setTabChangedEventListener", "TabControl", [](TabControl* control, int handler) {
                                       control->setTabChangedEventListener(
                                           [handler](int index, TabControl::EventType type) {
                                               callHandler(handler, [&](lua_State* state) {
                                                   lua_pushinteger(state, index);
                                                   lua_pushinteger(state, static_cast<int>(type));
                                                   return 2;
                                               });
                                           });
                                   });
}

// ---- layout parameter margin -----------------------------------------------

int lua_fw_LayoutParameter_setMargin(lua_State* L)
{
    LayoutParameter* parameter =
        self<LayoutParameter>(L, "fwui.LayoutParameter", "lua_fw_LayoutParameter_setMargin").get();
    fw::luabind::requireCountText(
        L, 1, "'setMargin' function of LayoutParameter has wrong number of arguments: %d, was expecting %d\n");
    // The margin is filled from the table alone, not from the parameter's present one. A table
    // with only left = 5 therefore sets 5, 0, 0, 0 and clears the other three edges.
    Margin margin;
    luaval_to_margin(L, 2, &margin);
    parameter->setMargin(margin);
    return 0;
}

int lua_fw_LayoutParameter_getMargin(lua_State* L)
{
    LayoutParameter* parameter =
        self<LayoutParameter>(L, "fwui.LayoutParameter", "lua_fw_LayoutParameter_getMargin").get();
    fw::luabind::requireCountText(
        L, 0, "'getMargin' function of LayoutParameter has wrong number of arguments: %d, was expecting %d\n");
    // The script gets a new table holding copies of the edges. Changing it has no effect on the
    // layout until it is passed to setMargin.
    const Margin margin = parameter->getMargin();
    margin_to_luaval(L, margin);
    return 1;
}

// ---- focus listener --------------------------------------------------------

// Calls the focus handler with the widget losing the focus and the one
// getting it (nil for none), through the main Lua state.
void installFocusCallback(EventListenerFocus* listener, int handler)
{
    // Assigning replaces the callback set before. Only the number is captured, so the handler must
    // stay referenced for as long as this callback can run; both callers file it under the
    // listener for that.
    listener->onFocusChanged = [handler](Ref* lost, Ref* got) {
        callHandler(handler, [&](lua_State* L) {
            object_to_luaval<Ref>(L, "fwui.Widget", lost);
            object_to_luaval<Ref>(L, "fwui.Widget", got);
            // Both places are always pushed, the loser first, so the function can tell the two
            // widgets apart by position.
            return 2;
        });
    };
}

// Gives the copy a reference of its own to the source's focus handler, so
// that it keeps working after the source is gone.
void cloneFocusHandler(EventListenerFocus* source, EventListenerFocus* copy)
{
    ScriptHandlerMgr* registry = ScriptHandlerMgr::getInstance();
    // 0 means that the source has no focus handler. The copy then stays without a callback, as it
    // also does when there is no engine.
    const int handler = registry->getObjectHandler(keyOf(source), HandlerType::FOCUS);
    LuaEngine* engine = LuaEngine::peekInstance();
    if (handler == 0 || !engine) {
        return;
    }
    // Gives the same function a second number. If the source holds 7 and the copy gets 9,
    // releasing 7 with the source leaves 9 working. Sharing 7 would leave the copy calling a
    // handler that is gone.
    const int own = engine->reallocateScriptHandler(handler);
    if (own <= 0) {
        return;
    }
    // Filed under the copy, so that this reference is released with the copy and not with the
    // source.
    registry->addObjectHandler(keyOf(copy), own, HandlerType::FOCUS);
    installFocusCallback(copy, own);
}

int tolua_fw_EventListenerFocus_create(lua_State* L)
{
    fw::luabind::requireCount(L, "fw.EventListenerFocus:create", 0, fw::luabind::kLineEnd);
    EventListenerFocus* listener = EventListenerFocus::create();
    // A failed creation returns no value, which a script reads as nil.
    if (!listener) {
        return 0;
    }
    object_to_luaval<EventListenerFocus>(L, "fw.EventListenerFocus", listener);
    return 1;
}

int tolua_fw_EventListenerFocus_registerScriptHandler(lua_State* L)
{
    EventListenerFocus* listener =
        self<EventListenerFocus>(L, "fw.EventListenerFocus", "tolua_fw_EventListenerFocus_registerScriptHandler").get();
    fw::luabind::requireCount(L, "fw.EventListenerFocus:registerScriptHandler", 1, fw::luabind::kLineEnd);
    const int handler = toluafix_ref_function(L, 2, 0);
    // Filed by kind, unlike the widgets' custom handlers, because clone has to find this very
    // handler again by listener and kind.
    ScriptHandlerMgr::getInstance()->addObjectHandler(keyOf(listener), handler, HandlerType::FOCUS);
    installFocusCallback(listener, handler);
    return 0;
}

int tolua_fw_EventListenerFocus_clone(lua_State* L)
{
    // The C++ pointer is fetched at the start, so the work below does not depend on the script's
    // object staying on the stack.
    EventListenerFocus* source =
        self<EventListenerFocus>(L, "fw.EventListenerFocus", "tolua_fw_EventListenerFocus_clone").get();
    fw::luabind::requireCount(L, "fw.EventListenerFocus:clone", 0, fw::luabind::kLineEnd);
    EventListenerFocus* copy = EventListenerFocus::create();
    if (!copy) {
        return 0;
    }
    // Taking the new reference empties the stack; the copy is pushed after.
    cloneFocusHandler(source, copy);
    object_to_luaval<EventListenerFocus>(L, "fw.EventListenerFocus", copy);
    return 1;
}

// ---- registration ----------------------------------------------------------

using fw::luamanual::ClassRow;
using fw::luamanual::classRow;
using fw::luamanual::Entry;

// Each entry pairs a script name with its C function. The tables below are used for registration
// and for uiHandWrittenNames alike, so a method needs just one entry to appear in both.
const Entry kWidget[] = {
    {"addTouchEventListener", lua_fw_Widget_addTouchEventListener},
    {"addClickEventListener", lua_fw_Widget_addClickEventListener},
};
const Entry kCheckBox[] = {{"addEventListener", lua_fw_CheckBox_addEventListener}};
const Entry kSlider[] = {{"addEventListener", lua_fw_Slider_addEventListener}};
const Entry kRadioButton[] = {{"addEventListener", lua_fw_RadioButton_addEventListener}};
const Entry kRadioButtonGroup[] = {{"addEventListener", lua_fw_RadioButtonGroup_addEventListener}};
// The method has its own name here, where the other widget tables use addEventListener.
const Entry kTabControl[] = {{"setTabChangedEventListener", lua_fw_TabControl_setTabChangedEventListener}};
const Entry kLayoutParameter[] = {
    {"setMargin", lua_fw_LayoutParameter_setMargin},
    {"getMargin", lua_fw_LayoutParameter_getMargin},
};
// Not part of kUiRows: this class belongs to module fw, and its row is stored by the last step of
// register_ui_module.
const Entry kEventListenerFocus[] = {
    {"create", tolua_fw_EventListenerFocus_create},
    {"registerScriptHandler", tolua_fw_EventListenerFocus_registerScriptHandler},
    {"clone", tolua_fw_EventListenerFocus_clone},
};

// In registration order.
const ClassRow kUiRows[] = {
    classRow("fwui.Widget", kWidget),           classRow("fwui.CheckBox", kCheckBox),
    classRow("fwui.Slider", kSlider),           classRow("fwui.RadioButtonGroup", kRadioButtonGroup),
    classRow("fwui.TabControl", kTabControl),   classRow("fwui.LayoutParameter", kLayoutParameter),
    classRow("fwui.RadioButton", kRadioButton),
};
// Stored last, by register_ui_module itself.
const ClassRow kFocusRow = classRow("fw.EventListenerFocus", kEventListenerFocus);
// The text field's, the scroll, list and page views' listeners and the edit
// box's script handler (defined at the end of this file), stored after the
// rows above.
fw::luamanual::TableRows viewListenerRows();

} // namespace

// Works in two steps because the second group of rows is defined further down and is reached
// through viewListenerRows. uiHandWrittenNames walks the groups in the same order, so a change
// here has to be made there too.
int register_all_fw_ui_manual(lua_State* L)
{
    fw::luamanual::extendClasses(L, kUiRows);
    const fw::luamanual::TableRows more = viewListenerRows();
    fw::luamanual::extendClasses(L, more.rows, more.count);
    return 0;
}

int register_ui_module(lua_State* L)
{
    // The focus listener of module fw gains its script handler; this clone
    // stands before the one it inherits.
    auto focus = [](lua_State* state) {
        // Captures nothing, so it can be used as a plain registration function, and its stores
        // come after all the other steps.
        fw::luamanual::extendClass(state, kFocusRow);
        return 0;
    };
    // The video player and the web view need fwui.Widget.
    return fw::luabind::registerModule(
        L, {register_all_fw_ui, register_all_fw_ui_manual, register_all_fw_experimental_video,
            register_all_fw_experimental_video_manual, register_all_fw_experimental_webview,
            register_all_fw_experimental_webview_manual, focus});
}

namespace fw::luamanual {

// Collects names from the same three groups that the registration stores. For
// "fw.EventListenerFocus" the first two add nothing and the last gives create,
// registerScriptHandler and clone; for "fwui.ListView" the names come from the second.
std::vector<std::string> uiHandWrittenNames(const char* luaType)
{
    std::vector<std::string> names = methodNames(luaType, kUiRows);
    const fw::luamanual::TableRows more = viewListenerRows();
    appendMethodNames(&names, luaType, more.rows, more.count);
    appendMethodNames(&names, luaType, &kFocusRow, 1);
    return names;
}

} // namespace fw::luamanual

// ---- text field, scroll, list and page view listeners; edit box handler ---

namespace {

using fw::ui::EditBox;
using fw::ui::ListView;
using fw::ui::PageView;
using fw::ui::ScrollView;
using fw::ui::TextField;

// The sender and the event's number, for every listener of this block.
template <class Type>
auto senderAndType(int handler)
{
    // Type appears only in the lambda's signature, so it cannot be deduced from the handler and
    // each caller has to name it. It makes the callback fit the event enum of the chosen widget.
    return [handler](Ref* sender, Type type) {
        callWidgetEventHandler(handler, sender, "fw.Ref", {static_cast<int>(type)});
    };
}

int lua_fw_TextField_addEventListener(lua_State* L)
{
    // The work is split in two: addListener checks, stores and files, and the small lambda only
    // picks the event enum.
    return addListener<TextField>(
        L, "fwui.TextField", "lua_fw_TextField_addEventListener", "addEventListener", "TextField",
        [](TextField* field, int handler) { field->addEventListener(senderAndType<TextField::EventType>(handler)); });
}

// The page events; the page view also takes back its own scroll callback,
// replacing one a script set through addScrollViewEventListener.
int lua_fw_PageView_addEventListener(lua_State* L)
{
    return addListener<PageView>(
        L, "fwui.PageView", "lua_fw_PageView_addEventListener", "addEventListener", "PageView",
        [](PageView* view, int handler) { view->addEventListener(senderAndType<PageView::EventType>(handler)); });
}

int lua_fw_ScrollView_addEventListener(lua_State* L)
{
    // Registered for the scroll view class. The list view has separate entries for its own events
    // and for its scroll events.
    return addListener<ScrollView>(
        L, "fwui.ScrollView", "lua_fw_ScrollView_addEventListener", "addEventListener", "ScrollView",
        [](ScrollView* view, int handler) { view->addEventListener(senderAndType<ScrollView::EventType>(handler)); });
}

// A list view's own field answers with the list events (selection)...
int lua_fw_ListView_addEventListener(lua_State* L)
{
    // Calls through the ListView type with its own event enum, which selects the list's listener
    // and not the scroll view's.
    return addListener<ListView>(
        L, "fwui.ListView", "lua_fw_ListView_addEventListener", "addEventListener", "ListView",
        [](ListView* view, int handler) { view->addEventListener(senderAndType<ListView::EventType>(handler)); });
}

// ...and this one with its scroll events, through the scroll view's virtual
// listener (on a page view, the one its page events come from).
int lua_fw_ListView_addScrollViewEventListener(lua_State* L)
{
    return addListener<ListView>(L, "fwui.ListView", "lua_fw_ListView_addScrollViewEventListener",
                                 "addScrollViewEventListener", "ListView", [](ListView* view, int handler) {
                                     // The cast reaches the scroll view's function by name, as the
                                     // list's own addEventListener hides it. Being virtual, it
                                     // still runs the version that belongs to the object's real
                                     // class.
                                     static_cast<ScrollView*>(view)->addEventListener(
                                         senderAndType<ScrollView::EventType>(handler));
                                 });
}

// Shared by both edit box calls, which pass their full script name for the first place; the two
// counts follow.
constexpr const char* kEditBoxCountText =
    "%s function of EditBox  has wrong number of arguments: %d, was expecting %d\n";

// The edit box holds its one handler itself and releases it when replaced,
// unregistered or deleted.
int lua_fw_EditBox_registerScriptEditBoxHandler(lua_State* L)
{
    EditBox* box = self<EditBox>(L, "fwui.EditBox", "lua_fw_EditBox_registerScriptEditBoxHandler").get();
    fw::luabind::requireCountText(L, 1, kEditBoxCountText, "fwui.EditBox:registerScriptEditBoxHandler");
    // The number is not filed with ScriptHandlerMgr as the listeners above are. The box releases
    // it itself, and filing it too would give one reference two owners.
    box->registerScriptEditBoxHandler(toluafix_ref_function(L, 2, 0));
    return 0;
}

int lua_fw_EditBox_unregisterScriptEditBoxHandler(lua_State* L)
{
    EditBox* box = self<EditBox>(L, "fwui.EditBox", "lua_fw_EditBox_unregisterScriptEditBoxHandler").get();
    fw::luabind::requireCountText(L, 0, kEditBoxCountText, "fwui.EditBox:unregisterScriptEditBoxHandler");
    // Takes no handler number, since the box knows the one it holds.
    box->unregisterScriptEditBoxHandler();
    return 0;
}

const Entry kTextField[] = {{"addEventListener", lua_fw_TextField_addEventListener}};
const Entry kScrollView[] = {{"addEventListener", lua_fw_ScrollView_addEventListener}};
// Two entries for one class, because a list view reports selection and scrolling through separate
// listeners. Setting one leaves the other in place.
const Entry kListView[] = {
    {"addEventListener", lua_fw_ListView_addEventListener},
    {"addScrollViewEventListener", lua_fw_ListView_addScrollViewEventListener},
};
const Entry kPageView[] = {{"addEventListener", lua_fw_PageView_addEventListener}};
// Setting and removing are separate calls here, while the listener tables above only offer a way
// to set.
const Entry kEditBox[] = {
    {"registerScriptEditBoxHandler", lua_fw_EditBox_registerScriptEditBoxHandler},
    {"unregisterScriptEditBoxHandler", lua_fw_EditBox_unregisterScriptEditBoxHandler},
};

// In registration order.
const ClassRow kViewListenerRows[] = {
    classRow("fwui.TextField", kTextField), classRow("fwui.ScrollView", kScrollView),
    classRow("fwui.ListView", kListView),   classRow("fwui.PageView", kPageView),
    classRow("fwui.EditBox", kEditBox),
};

// Lets code above the table reach it through the declaration near the first rows. The result
// refers to the array and does not copy it, which works because the array lasts as long as the
// program. A class row added to the array is picked up by both the registration and the name list.
fw::luamanual::TableRows viewListenerRows()
{
    return fw::luamanual::tableRows(kViewListenerRows);
}

} // namespace
