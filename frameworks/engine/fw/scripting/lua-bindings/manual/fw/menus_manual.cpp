// The hand-written forms of the menus (auto/data/menus.txt): the item
// creators, the tap handler a script gives an item, and the creators and grid
// layouts that take their items or counts as separate arguments. Scripts give
// an item its action as a tap handler; the creators here make items without a
// native callback.
#include <string>

#include "2d/menus/Menu.h"
#include "2d/menus/MenuItem.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_arguments.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_object_handlers.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
}

namespace fw::luamanual {

namespace {

using luabind::self;

// A string argument; nil, and anything that has no text, give "".
std::string textAt(lua_State* L, int lo)
{
    // A number gives its text too, and lua_tostring turns that stack slot itself into a string.
    // The result is built from a C string, so it ends at the first zero byte.
    const char* text = lua_isnil(L, lo) ? nullptr : lua_tostring(L, lo);
    return text ? text : "";
}

// Shared last step of the creators: it pushes the object under the given Lua class name and
// returns the result count. T is deduced from the pointer, so the name passed has to match the
// class that was created.
template <class T>
int pushResult(lua_State* L, const char* luaType, T* object)
{
    object_to_luaval<T>(L, luaType, object);
    return 1;
}

// The counts from index 2 on as values, each read as an integer by the menu.
template <void (Menu::*Align)(const ValueVector&)>
int alignWithCounts(lua_State* L, const char* binding, const char* countText)
{
    auto menu = self<Menu>(L, "fw.Menu", binding);
    const int argc = lua_gettop(L) - 1;
    if (argc < 1) {
        return luaL_error(L, countText, argc, 1);
    }
    ValueVector counts;
    // If the counts do not convert, the menu keeps its present layout and the call ends with no
    // result.
    if (luaval_to_fwvaluevector_args(L, argc, &counts, binding)) {
        (menu.get()->*Align)(counts);
    }
    return 0;
}

// The handler is kept under the item's address and the MENU_ITEM type, so registering again
// replaces the earlier function, and passing something that is not a function leaves the item
// without one.
int lua_fw_MenuItem_registerScriptTapHandler(lua_State* L)
{
    return registerObjectHandler<MenuItem>(L, "fw.MenuItem", "lua_fw_MenuItem_registerScriptTapHandler",
                                           "fw.MenuItem:registerScriptTapHandler",
                                           ScriptHandlerMgr::HandlerType::MENU_ITEM);
}

// The type must be the same one used at registration, since the registry looks a handler up by
// object and type together.
int lua_fw_MenuItem_unregisterScriptTapHandler(lua_State* L)
{
    return unregisterObjectHandler<MenuItem>(L, "fw.MenuItem", "lua_fw_MenuItem_unregisterScriptTapHandler",
                                             "fw.MenuItem:unregisterScriptTapHandler",
                                             ScriptHandlerMgr::HandlerType::MENU_ITEM);
}

int lua_fw_MenuItemImage_create(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    // The class table is at index 1, so fw.MenuItemImage:create(a, b) has an argc of 2 and its
    // strings at 2 and 3. A single string fits no case and raises the count error.
    switch (argc) {
    case 0:
        return pushResult(L, "fw.MenuItemImage", MenuItemImage::create());
    case 2:
        return pushResult(L, "fw.MenuItemImage", MenuItemImage::create(textAt(L, 2), textAt(L, 3)));
    case 3:
        return pushResult(L, "fw.MenuItemImage", MenuItemImage::create(textAt(L, 2), textAt(L, 3), textAt(L, 4)));
    default:
        return luabind::wrongCount(L, "fw.MenuItemImage:create", argc, 0, luabind::kLineEnd);
    }
}

int lua_fw_MenuItemLabel_create(lua_State* L)
{
    luabind::requireCount(L, "fw.MenuItemLabel:create", 1, luabind::kLineEnd);
    // The type is checked before objectAt reads the argument, so a value that is no node is
    // refused and does not reach the label.
    if (!takesAs<Node>(L, 2)) {
        return luabind::invalidArguments(L, "lua_fw_MenuItemLabel_create");
    }
    return pushResult(L, "fw.MenuItemLabel", MenuItemLabel::create(objectAt<Node>(L, 2)));
}

int lua_fw_MenuItemFont_create(lua_State* L)
{
    luabind::requireCount(L, "fw.MenuItemFont:create", 1, luabind::kLineEnd);
    return pushResult(L, "fw.MenuItemFont", MenuItemFont::create(textAt(L, 2)));
}

int lua_fw_MenuItemSprite_create(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 2 && argc != 3) {
        return luabind::wrongCount(L, "fw.MenuItemSprite:create", argc, 3, luabind::kLineEnd);
    }
    // The check starts at index 2 and runs before any object is read, so it covers the optional
    // third node as well.
    if (!allTakeAs<Node>(L, 2)) {
        return luabind::invalidArguments(L, "lua_fw_MenuItemSprite_create");
    }
    // The third argument is at index 4; with two arguments there is nothing there, and the sprite
    // item gets a null disabled node.
    Node* disabled = argc == 3 ? objectAt<Node>(L, 4) : nullptr;
    return pushResult(L, "fw.MenuItemSprite",
                      MenuItemSprite::create(objectAt<Node>(L, 2), objectAt<Node>(L, 3), disabled));
}

int lua_fw_MenuItemToggle_create(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc < 1) {
        return luabind::wrongCount(L, "fw.MenuItemToggle:create", argc, 1, luabind::kLineEnd);
    }
    // The items are checked together before the toggle is created, so a wrong one does not leave a
    // half-filled toggle.
    if (!allTakeAs<MenuItem>(L, 2)) {
        return luabind::invalidArguments(L, "lua_fw_MenuItemToggle_create");
    }
    MenuItemToggle* toggle = MenuItemToggle::create();
    if (!toggle) {
        return 0;
    }
    // Items are added in argument order, which fixes their indices: for create(a, b, c), a is 0, b
    // is 1 and c is 2.
    for (MenuItem* item : objectsFrom<MenuItem>(L)) {
        toggle->addSubItem(item);
    }
    // Selecting comes after the loop because index 0 refers to the first item added, so the toggle
    // starts on the script's first argument.
    toggle->setSelectedIndex(0);
    return pushResult(L, "fw.MenuItemToggle", toggle);
}

// The count here includes the class table: Menu:create() has a top of 1 and gives an empty menu,
// and Menu:create(a, b) has a top of 3 and gives a menu of two items. A top of 0 means the
// function was called with a dot and no arguments, which is refused with a reported count of -1.
int lua_fw_Menu_create(lua_State* L)
{
    const int top = lua_gettop(L);
    if (top == 0) {
        return luaL_error(L, "create wrong number of arguments: %d, was expecting %d\n", top - 1, 0);
    }
    if (!allTakeAs<MenuItem>(L, 2)) {
        return luabind::invalidArguments(L, "lua_fw_Menu_create");
    }
    Menu* menu = top == 1 ? Menu::create() : Menu::createWithArray(objectsFrom<MenuItem>(L));
    return pushResult(L, "fw.Menu", menu);
}

// Each argument is one count, so alignItemsInRows(3, 2) hands the menu a list of two values, 3 and
// 2, in that order. At least one is needed.
int lua_fw_Menu_alignItemsInRows(lua_State* L)
{
    return alignWithCounts<&Menu::alignItemsInRowsWithArray>(
        L, "lua_fw_Menu_alignItemsInRows",
        "'alignItemsInRows' has wrong number of arguments in tolua_fw_Menu_alignItemsInRows: %d, was expecting %d\n");
}

int lua_fw_Menu_alignItemsInColumns(lua_State* L)
{
    return alignWithCounts<&Menu::alignItemsInColumnsWithArray>(
        L, "lua_fw_Menu_alignItemsInColumns",
        "'alignItemsInColumns' has wrong number of arguments in tolua_fw_Menu_alignItemsInColumns: %d, was "
        "expecting %d\n");
}

} // namespace

// Lists which Lua method name of which class leads to which function above. Those functions are
// local to this source, so a new one can be called from scripts only once it has an entry here.
// The arrays are static so that rows referring to them stay valid after the return.
TableRows menusRows()
{
    static const Entry kMenuItem[] = {
        {"registerScriptTapHandler", lua_fw_MenuItem_registerScriptTapHandler},
        {"unregisterScriptTapHandler", lua_fw_MenuItem_unregisterScriptTapHandler},
    };
    static const Entry kMenuItemImage[] = {{"create", lua_fw_MenuItemImage_create}};
    static const Entry kMenuItemLabel[] = {{"create", lua_fw_MenuItemLabel_create}};
    static const Entry kMenuItemFont[] = {{"create", lua_fw_MenuItemFont_create}};
    static const Entry kMenuItemSprite[] = {{"create", lua_fw_MenuItemSprite_create}};
    static const Entry kMenuItemToggle[] = {{"create", lua_fw_MenuItemToggle_create}};
    static const Entry kMenu[] = {
        {"create", lua_fw_Menu_create},
        {"alignItemsInRows", lua_fw_Menu_alignItemsInRows},
        {"alignItemsInColumns", lua_fw_Menu_alignItemsInColumns},
    };
    // Each method array needs its own row under the class name its functions check for or create;
    // an array without a row would not be part of the result.
    static const ClassRow kRows[] = {
        classRow("fw.MenuItem", kMenuItem),
        classRow("fw.MenuItemImage", kMenuItemImage),
        classRow("fw.MenuItemLabel", kMenuItemLabel),
        classRow("fw.MenuItemFont", kMenuItemFont),
        classRow("fw.MenuItemSprite", kMenuItemSprite),
        classRow("fw.MenuItemToggle", kMenuItemToggle),
        classRow("fw.Menu", kMenu),
    };
    return tableRows(kRows);
}

} // namespace fw::luamanual
