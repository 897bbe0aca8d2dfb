#include "scripting/lua-bindings/manual/extension/lua_fw_extension_manual.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "base/NumberCast.h"
#include "base/ScriptSupport.h"
#include "base/fwDictionary.h"
#include "extensions/Particle3D/ParticleSystem3D.h"
#include "extensions/assets-manager/AssetsManager.h"
#include "extensions/assets-manager/AssetsManagerEx.h"
#include "extensions/assets-manager/EventAssetsManagerEx.h"
#include "extensions/assets-manager/EventListenerAssetsManagerEx.h"
#include "extensions/controls/Control.h"
#include "extensions/views/ScrollView.h"
#include "extensions/views/TableView.h"
#include "scripting/lua-bindings/auto/fw/extension/lua_fw_extension_auto.hpp"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

using fw::__Dictionary;
using fw::BasicScriptData;
using fw::CommonScriptData;
using fw::LuaEngine;
using fw::Node;
using fw::Particle3D;
using fw::ParticleSystem3D;
using fw::Ref;
using fw::ScriptEvent;
using fw::ScriptHandlerMgr;
using fw::Size;
using fw::extension::AssetsManager;
using fw::extension::AssetsManagerDelegateProtocol;
using fw::extension::AssetsManagerEx;
using fw::extension::Control;
using fw::extension::EventAssetsManagerEx;
using fw::extension::EventListenerAssetsManagerEx;
using fw::extension::ScrollView;
using fw::extension::ScrollViewDelegate;
using fw::extension::TableView;
using fw::extension::TableViewCell;
using fw::extension::TableViewDataSource;
using fw::extension::TableViewDelegate;
using fw::luabind::self;
using HandlerType = ScriptHandlerMgr::HandlerType;

constexpr const char* kDelegateKey = "TableViewDelegate";
constexpr const char* kDataSourceKey = "TableViewDataSource";
// Where a table view's earlier user object goes when a script delegate
// first needs the dictionary.
constexpr const char* kEarlierUserObjectKey = "UserObject";

// The control events are the bits 0 to 8 of a mask.
constexpr int kControlEventBits = 9;
// Script kinds: 0 scroll, 1 zoom; the table view adds 2 to 8 (cell events and
// its data source's questions); the package manager 0 to 2.
constexpr int kScrollKinds = 2;
constexpr int kTableKinds = 9;
constexpr int kAssetsKinds = 3;

// The registry files handlers under the object's Ref address, which is what
// the script engine names when the object dies.
void* keyOf(Ref* object)
{
    return object;
}

using fw::luabind::argumentCount;

LuaEngine* engine()
{
    return LuaEngine::peekInstance();
}

// The script kind at `index`, offset into the registry's kinds; false when it
// is not a number or names no kind the object reports.
bool handlerKind(lua_State* L, int index, int base, int count, HandlerType* kind)
{
    if (!lua_isnumber(L, index)) {
        return false;
    }
    const double value = lua_tonumber(L, index);
    if (!(value >= 0 && value < count)) {
        return false;
    }
    *kind = static_cast<HandlerType>(base + static_cast<int>(value));
    return true;
}

int invalidArguments(lua_State* L, const char* binding)
{
    return luaL_error(L, "invalid arguments in function '%s'", binding);
}

// ---- adapters ----------------------------------------------------------------
// Each is a Ref first, so the registry key and the object the engine hands
// back are the same address, and lives as long as its owner keeps it.

class LuaScrollViewDelegate : public Ref, public ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView* view) override { notify(view, HandlerType::SCROLLVIEW_SCROLL); }
    void scrollViewDidZoom(ScrollView* view) override { notify(view, HandlerType::SCROLLVIEW_ZOOM); }

private:
    // A plain scroll view's handlers hear an empty event name.
    static void notify(ScrollView* view, HandlerType kind)
    {
        LuaEngine* lua = engine();
        if (!view || !lua) {
            return;
        }
        const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(keyOf(view), kind);
        if (!handler) {
            return;
        }
        CommonScriptData data(handler, "");
        ScriptEvent event(fw::kCommonEvent, &data);
        lua->sendEvent(&event);
    }
};

class LuaTableViewDelegate : public Ref, public TableViewDelegate {
public:
    void scrollViewDidScroll(ScrollView* view) override { notify(view, nullptr, HandlerType::SCROLLVIEW_SCROLL); }
    void scrollViewDidZoom(ScrollView* view) override { notify(view, nullptr, HandlerType::SCROLLVIEW_ZOOM); }
    void cellTouched(TableView* table, TableViewCell* cell) override
    {
        notifyCell(table, cell, HandlerType::TABLECELL_TOUCHED);
    }
    void cellHighlighted(TableView* table, TableViewCell* cell) override
    {
        notifyCell(table, cell, HandlerType::TABLECELL_HIGHLIGHT);
    }
    void cellUnhighlighted(TableView* table, TableViewCell* cell) override
    {
        notifyCell(table, cell, HandlerType::TABLECELL_UNHIGHLIGHT);
    }
    void cellWillRecycle(TableView* table, TableViewCell* cell) override
    {
        notifyCell(table, cell, HandlerType::TABLECELL_WILL_RECYCLE);
    }

private:
    static void notifyCell(TableView* table, TableViewCell* cell, HandlerType kind)
    {
        if (table && cell) {
            notify(table, cell, kind);
        }
    }
    static void notify(ScrollView* view, TableViewCell* cell, HandlerType kind)
    {
        LuaEngine* lua = engine();
        if (!view || !lua) {
            return;
        }
        fw::TableViewHandlerData record(static_cast<Ref*>(cell));
        BasicScriptData data(keyOf(view), &record);
        lua->handleEvent(kind, &data);
    }
};

class LuaTableViewDataSource : public Ref, public TableViewDataSource {
public:
    Size tableCellSizeForIndex(TableView* table, ssize_t idx) override
    {
        Size size = Size::ZERO;
        long long index = idx;
        ask(table, &index, HandlerType::TABLECELL_SIZE_FOR_INDEX, 2, [&](lua_State* L) {
            size.width = finite(lua_tonumber(L, -2));
            size.height = finite(lua_tonumber(L, -1));
        });
        return size;
    }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override
    {
        TableViewCell* cell = nullptr;
        long long index = idx;
        ask(table, &index, HandlerType::TABLECELL_AT_INDEX, 1, [&](lua_State* L) {
            // Only a cell is a cell: anything else leaves the place empty.
            TableViewCell* given = nullptr;
            if (!lua_isnil(L, -1) && luaval_to_object<TableViewCell>(L, lua_gettop(L), "fw.TableViewCell", &given)) {
                cell = given;
            }
        });
        return cell;
    }
    ssize_t numberOfCellsInTableView(TableView* table) override
    {
        ssize_t count = 0;
        ask(table, nullptr, HandlerType::TABLEVIEW_CELL_COUNT, 1, [&](lua_State* L) {
            const double value = lua_tonumber(L, -1);
            // A count the table could not hold (negative, not a number, past
            // what an index reaches) is no cells.
            if (value >= 1 && value < 2147483648.0) {
                count = static_cast<ssize_t>(value);
            }
        });
        return count;
    }

private:
    static float finite(double value) { return std::isfinite(value) && value > 0 ? static_cast<float>(value) : 0.0f; }
    // The handler's results are read and the stack put back as it was: the
    // question may come while a binding's values are on it.
    template <class Read>
    static void ask(TableView* table, long long* index, HandlerType kind, int results, Read read)
    {
        LuaEngine* lua = engine();
        if (!table || !lua) {
            return;
        }
        lua_State* L = lua->getLuaStack()->getLuaState();
        const int top = lua_gettop(L);
        fw::TableViewHandlerData record(index);
        BasicScriptData data(keyOf(table), &record);
        lua->handleEvent(kind, &data, results, [&](lua_State* state, int) { read(state); });
        lua_settop(L, top);
    }
};

class LuaAssetsManagerDelegateProtocol : public Ref, public AssetsManagerDelegateProtocol {
public:
    // Scripts never hold the adapter, so its handlers are not dropped with a
    // script object: they go here, before another object can take this
    // address and hear them.
    ~LuaAssetsManagerDelegateProtocol() override
    {
        if (LuaEngine* lua = engine()) {
            lua->removeScriptObjectByObject(this);
        }
    }

    void onError(AssetsManager::ErrorCode errorCode) override
    {
        notify(HandlerType::ASSETS_ERROR, static_cast<int>(errorCode));
    }
    void onProgress(int percent) override { notify(HandlerType::ASSETS_PROGRESS, percent); }
    void onSuccess() override { notify(HandlerType::ASSETS_SUCCESS, 0); }

private:
    void notify(HandlerType kind, int value)
    {
        LuaEngine* lua = engine();
        if (!lua) {
            return;
        }
        fw::AssetsManagerHandlerData record(value);
        BasicScriptData data(keyOf(this), &record);
        lua->handleEvent(kind, &data);
    }
};

// ---- controls ------------------------------------------------------------------

int lua_fw_Control_registerControlEventHandler(lua_State* L)
{
    Control* control = self<Control>(L, "fw.Control", "lua_fw_extension_Control_registerControlEventHandler").get();
    fw::luabind::requireCountText(L, 2, "%s function of Control has wrong number of arguments: %d, was expecting %d\n",
                                  "fw.Control:registerControlEventHandler");
    if (!lua_isfunction(L, 2) || !lua_isnumber(L, 3)) {
        return invalidArguments(L, "lua_fw_extension_Control_registerControlEventHandler");
    }
    const int mask = fw::saturatingCast<int>(lua_tonumber(L, 3));
    // One reference per kind: dropping one kind must leave the others'
    // function in place.
    for (int bit = 0; bit < kControlEventBits; ++bit) {
        if (mask & (1 << bit)) {
            const int handler = toluafix_ref_function(L, 2, 0);
            ScriptHandlerMgr::getInstance()->addObjectHandler(
                keyOf(control), handler,
                static_cast<HandlerType>(static_cast<int>(HandlerType::CONTROL_EVENT_0) + bit));
        }
    }
    return 0;
}

int lua_fw_Control_unregisterControlEventHandler(lua_State* L)
{
    Control* control = self<Control>(L, "fw.Control", "lua_fw_extension_Control_unregisterControlEventHandler").get();
    fw::luabind::requireCountText(L, 1, "%s function of Control  has wrong number of arguments: %d, was expecting %d\n",
                                  "fw.Control:unregisterControlEventHandler");
    if (!lua_isnumber(L, 2)) {
        return invalidArguments(L, "lua_fw_extension_Control_unregisterControlEventHandler");
    }
    const int mask = fw::saturatingCast<int>(lua_tonumber(L, 2));
    for (int bit = 0; bit < kControlEventBits; ++bit) {
        if (mask & (1 << bit)) {
            ScriptHandlerMgr::getInstance()->removeObjectHandler(
                keyOf(control), static_cast<HandlerType>(static_cast<int>(HandlerType::CONTROL_EVENT_0) + bit));
            break;
        }
    }
    return 0;
}

// ---- package hot update ----------------------------------------------------------

int lua_fw_AssetsManager_setDelegate(lua_State* L)
{
    AssetsManager* manager =
        self<AssetsManager>(L, "fw.AssetsManager", "lua_fw_extension_AssetsManager_setDelegate").get();
    fw::luabind::requireCount(L, "fw.AssetsManager:setDelegate", 2, fw::luabind::kLineEnd);
    HandlerType kind;
    if (!lua_isfunction(L, 2) ||
        !handlerKind(L, 3, static_cast<int>(HandlerType::ASSETS_PROGRESS), kAssetsKinds, &kind)) {
        return invalidArguments(L, "lua_fw_extension_AssetsManager_setDelegate");
    }
    // One adapter per manager: later calls only add handlers to it. The
    // manager's user object holds it; a delegate the manager made itself
    // stays the manager's to delete.
    auto* adapter = dynamic_cast<LuaAssetsManagerDelegateProtocol*>(manager->getDelegate());
    if (!adapter) {
        adapter = new LuaAssetsManagerDelegateProtocol();
        manager->setUserObject(adapter);
        manager->setDelegate(adapter);
        adapter->release();
    }
    ScriptHandlerMgr::getInstance()->addObjectHandler(keyOf(adapter), toluafix_ref_function(L, 2, 0), kind);
    return 0;
}

// ---- scroll view -------------------------------------------------------------------

int lua_fw_ScrollView_setDelegate(lua_State* L)
{
    ScrollView* view = self<ScrollView>(L, "fw.ScrollView", "lua_fw_extension_ScrollView_setDelegate").get();
    fw::luabind::requireCountText(
        L, 0, "'setDelegate' function of ScrollView wrong number of arguments: %d, was expecting %d\n");
    auto* adapter = new LuaScrollViewDelegate();
    view->setDelegate(adapter);
    // The user object keeps the adapter; an earlier one goes with it.
    view->setUserObject(adapter);
    adapter->release();
    return 0;
}

int registerViewHandler(lua_State* L, Ref* view, int kinds, const char* display, const char* countText,
                        const char* binding)
{
    fw::luabind::requireCountText(L, 2, countText, display);
    HandlerType kind;
    if (!lua_isfunction(L, 2) || !handlerKind(L, 3, static_cast<int>(HandlerType::SCROLLVIEW_SCROLL), kinds, &kind)) {
        return invalidArguments(L, binding);
    }
    ScriptHandlerMgr::getInstance()->addObjectHandler(keyOf(view), toluafix_ref_function(L, 2, 0), kind);
    return 0;
}

int unregisterViewHandler(lua_State* L, Ref* view, int kinds, const char* display, const char* countText,
                          const char* binding)
{
    fw::luabind::requireCountText(L, 1, countText, display);
    HandlerType kind;
    if (!handlerKind(L, 2, static_cast<int>(HandlerType::SCROLLVIEW_SCROLL), kinds, &kind)) {
        return invalidArguments(L, binding);
    }
    ScriptHandlerMgr::getInstance()->removeObjectHandler(keyOf(view), kind);
    return 0;
}

int lua_fw_ScrollView_registerScriptHandler(lua_State* L)
{
    const char* binding = "lua_fw_extension_ScrollView_registerScriptHandler";
    ScrollView* view = self<ScrollView>(L, "fw.ScrollView", binding).get();
    return registerViewHandler(L, view, kScrollKinds, "fw.ScrollView:registerScriptHandler",
                               "%s function of ScrollView has wrong number of arguments: %d, was expecting %d\n",
                               binding);
}

int lua_fw_ScrollView_unregisterScriptHandler(lua_State* L)
{
    const char* binding = "lua_fw_extension_ScrollView_unregisterScriptHandler";
    ScrollView* view = self<ScrollView>(L, "fw.ScrollView", binding).get();
    return unregisterViewHandler(L, view, kScrollKinds, "fw.ScrollView:unregisterScriptHandler",
                                 "%s function of ScrollView  has wrong number of arguments: %d, was expecting %d\n",
                                 binding);
}

// ---- table view ----------------------------------------------------------------------

// The table's dictionary of script adapters, made its user object on first
// need. An earlier user object of another kind is kept in it.
__Dictionary* adapterDictionary(TableView* table)
{
    Ref* current = table->getUserObject();
    if (auto* dictionary = dynamic_cast<__Dictionary*>(current)) {
        return dictionary;
    }
    __Dictionary* dictionary = __Dictionary::create();
    if (!dictionary) {
        return nullptr;
    }
    if (current) {
        dictionary->setObject(current, kEarlierUserObjectKey);
    }
    table->setUserObject(dictionary);
    return dictionary;
}

// setDelegate and setDataSource: the table gets a new script adapter through
// `install`, kept alive by the table's dictionary under `key`.
template <class Adapter, class Role>
int setTableAdapter(lua_State* L, void (TableView::*install)(Role*), const char* method, const char* binding,
                    const char* key)
{
    TableView* table = self<TableView>(L, "fw.TableView", binding).get();
    fw::luabind::requireCountText(L, 0, "'%s' function of TableView wrong number of arguments: %d, was expecting %d\n",
                                  method);
    __Dictionary* dictionary = adapterDictionary(table);
    if (!dictionary) {
        return 0;
    }
    auto* adapter = new Adapter();
    (table->*install)(adapter);
    dictionary->setObject(adapter, key);
    adapter->release();
    return 0;
}

int lua_fw_TableView_setDelegate(lua_State* L)
{
    return setTableAdapter<LuaTableViewDelegate>(L, &TableView::setDelegate, "setDelegate",
                                                 "lua_fw_extension_TableView_setDelegate", kDelegateKey);
}

int lua_fw_TableView_setDataSource(lua_State* L)
{
    return setTableAdapter<LuaTableViewDataSource>(L, &TableView::setDataSource, "setDataSource",
                                                   "lua_fw_extension_TableView_setDataSource", kDataSourceKey);
}

int lua_fw_TableView_create(lua_State* L)
{
    const char* binding = "lua_fw_extension_TableView_create";
    const int argc = argumentCount(L);
    if (argc != 1 && argc != 2) {
        return luaL_error(L, "'create' function of TableView wrong number of arguments: %d, was expecting %d\n", argc,
                          1);
    }
    Size size;
    Node* container = nullptr;
    if (!luaval_to_size(L, 2, &size, binding) ||
        (argc == 2 && !luaval_to_object<Node>(L, 3, "fw.Node", &container, binding))) {
        return invalidArguments(L, binding);
    }
    auto* source = new LuaTableViewDataSource();
    TableView* table = argc == 2 ? TableView::create(source, size, container) : TableView::create(source, size);
    if (!table) {
        source->release();
        return 0;
    }
    __Dictionary* dictionary = __Dictionary::create();
    if (!dictionary) {
        // Nothing would hold the data source: the table must not keep it.
        table->setDataSource(nullptr);
        source->release();
        return 0;
    }
    dictionary->setObject(source, kDataSourceKey);
    source->release();
    table->setUserObject(dictionary);
    table->reloadData();
    object_to_luaval<TableView>(L, "fw.TableView", table);
    return 1;
}

int lua_fw_TableView_registerScriptHandler(lua_State* L)
{
    const char* binding = "lua_fw_extension_TableView_registerScriptHandler";
    TableView* table = self<TableView>(L, "fw.TableView", binding).get();
    return registerViewHandler(L, table, kTableKinds, "fw.TableView:registerScriptHandler",
                               "%s has wrong number of arguments: %d, was expecting %d\n", binding);
}

int lua_fw_TableView_unregisterScriptHandler(lua_State* L)
{
    const char* binding = "lua_fw_extension_TableView_unregisterScriptHandler";
    TableView* table = self<TableView>(L, "fw.TableView", binding).get();
    return unregisterViewHandler(L, table, kTableKinds, "fw.TableView:unregisterScriptHandler",
                                 "%s has wrong number of arguments: %d, was expecting %d\n", binding);
}

// ---- hot-update listener ---------------------------------------------------------------

int lua_fw_EventListenerAssetsManagerEx_create(lua_State* L)
{
    const char* binding = "lua_fw_extension_EventListenerAssetsManagerEx_create";
    fw::luabind::requireCount(L, "create", 2, fw::luabind::kMemberEnd);
    AssetsManagerEx* manager = nullptr;
    if (lua_isnil(L, 2) || !luaval_to_object<AssetsManagerEx>(L, 2, "fw.AssetsManagerEx", &manager, binding) ||
        !manager || !lua_isfunction(L, 3)) {
        return invalidArguments(L, binding);
    }
    const int handler = toluafix_ref_function(L, 3, 0);
    // The event goes to the function as its one argument; the stack is put
    // back as it was, as a report can come while a binding runs (a manager
    // that finds no local manifest reports it at once).
    auto callback = [handler](EventAssetsManagerEx* event) {
        LuaEngine* lua = engine();
        if (!lua) {
            return;
        }
        fw::LuaStack* stack = lua->getLuaStack();
        lua_State* state = stack->getLuaState();
        const int top = lua_gettop(state);
        if (stack->pushFunctionByHandler(handler)) {
            object_to_luaval<EventAssetsManagerEx>(state, "fw.EventAssetsManagerEx", event);
            stack->executeFunction(1);
        }
        lua_settop(state, top);
    };
    EventListenerAssetsManagerEx* listener = EventListenerAssetsManagerEx::create(manager, callback);
    if (!listener) {
        if (fw::ScriptEngineProtocol* scripts = fw::ScriptEngineManager::peekScriptEngine()) {
            scripts->removeScriptHandler(handler);
        }
        return 0;
    }
    // The function lives as long as the listener.
    ScriptHandlerMgr::getInstance()->addCustomHandler(keyOf(listener), handler);
    object_to_luaval<EventListenerAssetsManagerEx>(L, "fw.EventListenerAssetsManagerEx", listener);
    return 1;
}

// ---- the 3D particle system's pool ---------------------------------------------------------
// The pool is a member of its system, not an object of its own: a pool
// value holds the system, retained, and reads the pool through it, so it
// never outlives what it reads.

constexpr const char* kParticlePoolType = "fw.ParticlePool";

struct ParticlePoolValue {
    ParticleSystem3D* system;
};

// The pool value at index 1, or null when it is something else or has been
// collected.
ParticlePoolValue* particlePool(lua_State* L)
{
    auto* value = static_cast<ParticlePoolValue*>(lua_touserdata(L, 1));
    if (!value || !lua_getmetatable(L, 1)) {
        return nullptr;
    }
    luaL_getmetatable(L, kParticlePoolType);
    const bool ours = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return ours && value->system ? value : nullptr;
}

// The collector hands the system's reference to the autorelease pool: no
// destructor runs inside the collector.
int collectParticlePool(lua_State* L)
{
    if (ParticlePoolValue* value = particlePool(L)) {
        value->system->autorelease();
        value->system = nullptr;
    }
    return 0;
}

void setFloatField(lua_State* L, const char* key, float value)
{
    lua_pushnumber(L, static_cast<lua_Number>(value));
    lua_setfield(L, -2, key);
}

// One table per active particle, in activation order: its position,
// orientation, colour, texture corners and size.
int lua_fw_ParticlePool_getActiveDataList(lua_State* L)
{
    ParticlePoolValue* value = particlePool(L);
    if (!value) {
        return luaL_error(L, "invalid 'self' in function '%s'", "lua_fw_extension_ParticlePool_getActiveDataList");
    }
    fw::luabind::requireCount(L, "fw.ParticlePool:getActiveDataList", 0, fw::luabind::kMemberEnd);
    const auto& active = value->system->getParticlePool().getActiveParticleList();
    lua_createtable(L, static_cast<int>(std::min<size_t>(active.size(), INT_MAX)), 0);
    int index = 1;
    for (const Particle3D* particle : active) {
        lua_createtable(L, 0, 8);
        vec3_to_luaval(L, particle->position);
        lua_setfield(L, -2, "position");
        quaternion_to_luaval(L, particle->orientation);
        lua_setfield(L, -2, "orientation");
        vec4_to_luaval(L, particle->color);
        lua_setfield(L, -2, "color");
        vec2_to_luaval(L, particle->uvLeftBottom);
        lua_setfield(L, -2, "uvLeftBottom");
        vec2_to_luaval(L, particle->uvRightTop);
        lua_setfield(L, -2, "uvRightTop");
        setFloatField(L, "width", particle->width);
        setFloatField(L, "height", particle->height);
        setFloatField(L, "depth", particle->depth);
        lua_rawseti(L, -2, index++);
    }
    return 1;
}

// Declares the pool's type: its metatable, named so that tolua.type reads
// "fw.ParticlePool", with the collector and the one method.
void registerParticlePoolType(lua_State* L)
{
    if (!luaL_newmetatable(L, kParticlePoolType)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushcfunction(L, collectParticlePool);
    lua_setfield(L, -2, "__gc");
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, lua_fw_ParticlePool_getActiveDataList);
    lua_setfield(L, -2, "getActiveDataList");
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, -1);
    lua_pushstring(L, kParticlePoolType);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
}

int lua_fw_ParticleSystem3D_getParticlePool(lua_State* L)
{
    ParticleSystem3D* system =
        self<ParticleSystem3D>(L, "fw.ParticleSystem3D", "lua_fw_extension_ParticleSystem3D_getParticlePool").get();
    fw::luabind::requireCount(L, "fw.ParticleSystem3D:getParticlePool", 0, fw::luabind::kMemberEnd);
    registerParticlePoolType(L);
    auto* value = static_cast<ParticlePoolValue*>(lua_newuserdata(L, sizeof(ParticlePoolValue)));
    value->system = system;
    system->retain();
    luaL_getmetatable(L, kParticlePoolType);
    lua_setmetatable(L, -2);
    return 1;
}

// ---- registration ------------------------------------------------------------------------

using fw::luamanual::ClassRow;
using fw::luamanual::classRow;
using fw::luamanual::Entry;

const Entry kControl[] = {
    {"registerControlEventHandler", lua_fw_Control_registerControlEventHandler},
    {"unregisterControlEventHandler", lua_fw_Control_unregisterControlEventHandler},
};
const Entry kAssetsManager[] = {{"setDelegate", lua_fw_AssetsManager_setDelegate}};
const Entry kScrollView[] = {
    {"setDelegate", lua_fw_ScrollView_setDelegate},
    {"registerScriptHandler", lua_fw_ScrollView_registerScriptHandler},
    {"unregisterScriptHandler", lua_fw_ScrollView_unregisterScriptHandler},
};
const Entry kTableView[] = {
    {"setDelegate", lua_fw_TableView_setDelegate},
    {"setDataSource", lua_fw_TableView_setDataSource},
    {"create", lua_fw_TableView_create},
    {"registerScriptHandler", lua_fw_TableView_registerScriptHandler},
    {"unregisterScriptHandler", lua_fw_TableView_unregisterScriptHandler},
};
const Entry kEventListenerAssetsManagerEx[] = {{"create", lua_fw_EventListenerAssetsManagerEx_create}};
const Entry kParticleSystem3D[] = {{"getParticlePool", lua_fw_ParticleSystem3D_getParticlePool}};

// In registration order.
const ClassRow kExtensionRows[] = {
    classRow("fw.Control", kControl),
    classRow("fw.AssetsManager", kAssetsManager),
    classRow("fw.ScrollView", kScrollView),
    classRow("fw.TableView", kTableView),
    classRow("fw.EventListenerAssetsManagerEx", kEventListenerAssetsManagerEx),
    classRow("fw.ParticleSystem3D", kParticleSystem3D),
};

} // namespace

int register_extension_manual_bindings(lua_State* L)
{
    fw::luamanual::extendClasses(L, kExtensionRows);
    registerParticlePoolType(L);
    return 0;
}

int register_extension_module(lua_State* L)
{
    return fw::luabind::registerModule(L, {register_all_fw_extension, register_extension_manual_bindings});
}

namespace fw::luamanual {

std::vector<std::string> extensionHandWrittenNames(const char* luaType)
{
    return methodNames(luaType, kExtensionRows);
}

} // namespace fw::luamanual
