// The hand-written methods of fw.Node (auto/data/node.txt): the script
// handlers of its events and updates, the position as two results, the
// content size and anchor point from two numbers (a failed conversion ends
// the call quietly), the child walk with a Lua match function, and the
// rotation quaternion, whose failed conversion raises the wrong-count text.
#include <string>

#include "2d/Node.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_object_handlers.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
}

namespace {

using fw::Node;
using fw::ScriptHandlerMgr;
using fw::luabind::self;

// Returns the object at index 1 as the one result.
int returnSelf(lua_State* L)
{
    lua_settop(L, 1);
    return 1;
}

// ---- fw.Node ---------------------------------------------------------------

int lua_fw_Node_registerScriptHandler(lua_State* L)
{
    return fw::luamanual::registerObjectHandler<Node>(L, "fw.Node", "lua_fw_Node_registerScriptHandler",
                                                      "fw.Node:registerScriptHandler",
                                                      ScriptHandlerMgr::HandlerType::NODE);
}

int lua_fw_Node_unregisterScriptHandler(lua_State* L)
{
    return fw::luamanual::unregisterObjectHandler<Node>(L, "fw.Node", "lua_fw_Node_unregisterScriptHandler",
                                                        "fw.Node:unregisterScriptHandler",
                                                        ScriptHandlerMgr::HandlerType::NODE);
}

int lua_fw_Node_scheduleUpdateWithPriorityLua(lua_State* L)
{
    auto node = self<Node>(L, "fw.Node", "lua_fw_Node_scheduleUpdateWithPriorityLua");
    fw::luabind::requireCount(L, "fw.Node:scheduleUpdateWithPriorityLua", 2, fw::luabind::kLineEnd);
    const int handler = toluafix_ref_function(L, 2, 0);
    int priority = 0;
    if (!luaval_to_int32(L, 3, &priority, "lua_fw_Node_scheduleUpdateWithPriorityLua")) {
        // Nobody owns the identifier just taken: drop it with the call.
        if (handler != 0) {
            toluafix_remove_function_by_refid(L, handler);
        }
        return 0;
    }
    node->scheduleUpdateWithPriorityLua(handler, priority);
    return 0;
}

int lua_fw_Node_unscheduleUpdate(lua_State* L)
{
    auto node = self<Node>(L, "fw.Node", "lua_fw_Node_unscheduleUpdate");
    fw::luabind::requireCount(L, "fw.Node:unscheduleUpdate", 0, fw::luabind::kLineEnd);
    node->unscheduleUpdate();
    return 0;
}

int lua_fw_Node_getPosition(lua_State* L)
{
    auto node = self<Node>(L, "fw.Node", "lua_fw_Node_getPosition");
    const int argc = lua_gettop(L) - 1;
    if (argc > 2) {
        return luaL_error(L, "%s function in Node has wrong number of arguments: %d, was expecting %d\n",
                          "fw.Node:getPosition", argc, 0);
    }
    // The arguments only seed the out-parameters; the call overwrites both.
    float x = static_cast<float>(tolua_tonumber(L, 2, 0));
    float y = static_cast<float>(tolua_tonumber(L, 3, 0));
    node->getPosition(&x, &y);
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    return 2;
}

// setContentSize and setAnchorPoint: the value from two numbers, or from one
// argument that `read` converts; a failed conversion ends the call quietly.
template <class Value>
int setFromTwoNumbers(lua_State* L, const char* binding, const char* display, void (Node::*set)(const Value&),
                      bool (*read)(lua_State*, int, Value*, const char*))
{
    auto node = self<Node>(L, "fw.Node", binding);
    const int argc = lua_gettop(L) - 1;
    if (argc == 2) {
        double first = 0;
        double second = 0;
        if (!luaval_to_number(L, 2, &first, binding) || !luaval_to_number(L, 3, &second, binding)) {
            return 0;
        }
        (node.get()->*set)(Value(static_cast<float>(first), static_cast<float>(second)));
        return returnSelf(L);
    }
    if (argc == 1) {
        Value value;
        if (!read(L, 2, &value, binding)) {
            return 0;
        }
        (node.get()->*set)(value);
        return returnSelf(L);
    }
    return fw::luabind::wrongCount(L, display, argc, 1, fw::luabind::kMemberEnd);
}

int lua_fw_Node_setContentSize(lua_State* L)
{
    return setFromTwoNumbers<fw::Size>(L, "lua_fw_Node_setContentSize", "fw.Node:setContentSize", &Node::setContentSize,
                                       luaval_to_size);
}

int lua_fw_Node_setAnchorPoint(lua_State* L)
{
    return setFromTwoNumbers<fw::Vec2>(L, "lua_fw_Node_setAnchorPoint", "fw.Node:setAnchorPoint", &Node::setAnchorPoint,
                                       luaval_to_vec2);
}

// Calls the handler with the node; true (or a non-zero number) ends the walk.
// The call is protected and leaves the caller's stack as it found it.
bool callMatchHandler(lua_State* L, int handler, Node* node)
{
    const int top = lua_gettop(L);
    lua_getglobal(L, "__G__TRACKBACK__");
    const int traceback = lua_isfunction(L, -1) ? lua_gettop(L) : 0;
    if (traceback == 0) {
        lua_pop(L, 1);
    }
    toluafix_push_function_by_refid(L, handler);
    bool stop = false;
    if (lua_isfunction(L, -1)) {
        object_to_luaval<Node>(L, "fw.Node", node);
        if (lua_pcall(L, 1, 1, traceback) == 0) {
            if (lua_isnumber(L, -1)) {
                stop = lua_tonumber(L, -1) != 0;
            } else if (lua_isboolean(L, -1)) {
                stop = lua_toboolean(L, -1) != 0;
            }
        }
    }
    lua_settop(L, top);
    return stop;
}

int lua_fw_Node_enumerateChildren(lua_State* L)
{
    auto node = self<Node>(L, "fw.Node", "lua_fw_Node_enumerateChildren");
    fw::luabind::requireCount(L, "enumerateChildren", 2, fw::luabind::kMemberEnd);
    // Strings and numbers give their text; anything else the empty pattern.
    std::string name;
    if (lua_type(L, 2) == LUA_TSTRING || lua_type(L, 2) == LUA_TNUMBER) {
        size_t length = 0;
        const char* text = lua_tolstring(L, 2, &length);
        name.assign(text, length);
    }
    const int handler = toluafix_ref_function(L, 3, 0);
    node->enumerateChildren(name,
                            [L, handler](Node* child) { return handler != 0 && callMatchHandler(L, handler, child); });
    // The function served this one walk.
    if (handler != 0) {
        toluafix_remove_function_by_refid(L, handler);
    }
    return returnSelf(L);
}

int lua_fw_Node_setRotationQuat(lua_State* L)
{
    auto node = self<Node>(L, "fw.Node", "lua_fw_Node_setRotationQuat");
    const int argc = lua_gettop(L) - 1;
    if (argc == 1) {
        fw::Quaternion quat;
        if (luaval_to_quaternion(L, 2, &quat, "lua_fw_Node_setRotationQuat")) {
            node->setRotationQuat(quat);
            return returnSelf(L);
        }
    }
    return fw::luabind::wrongCount(L, "fw.Node:setRotationQuat", argc, 1, fw::luabind::kMemberEnd);
}

} // namespace

namespace fw::luamanual {

TableRows nodeRows()
{
    static const Entry kNode[] = {
        {"registerScriptHandler", lua_fw_Node_registerScriptHandler},
        {"unregisterScriptHandler", lua_fw_Node_unregisterScriptHandler},
        {"scheduleUpdateWithPriorityLua", lua_fw_Node_scheduleUpdateWithPriorityLua},
        {"unscheduleUpdate", lua_fw_Node_unscheduleUpdate},
        {"getPosition", lua_fw_Node_getPosition},
        {"setContentSize", lua_fw_Node_setContentSize},
        {"setAnchorPoint", lua_fw_Node_setAnchorPoint},
        {"enumerateChildren", lua_fw_Node_enumerateChildren},
        {"setRotationQuat", lua_fw_Node_setRotationQuat},
    };
    static const ClassRow kRows[] = {classRow("fw.Node", kNode)};
    return tableRows(kRows);
}

} // namespace fw::luamanual
