// The GL node's class fw.GLNode and the two tables its handlers draw with,
// fw.DrawPrimitives and the global gl. register_gl_bindings makes all three
// right after module fw; register_glnode_manual_bindings later adds the
// handler functions to fw.GLNode.
#include <new>
#include <typeinfo>

#include "base/fwCreate.h"
#include "renderer/GLProgram.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaPlainClass.h"
#include "scripting/lua-bindings/manual/LuaRegistrations.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/fw/GLNode.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_checked_call.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_drawprimitives_manual.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_gl_manual.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace {

using fw::ScriptHandlerMgr;
using fw::luamanual::raiseFailure;
using fw::luamanual::requireMemberArguments;
using fw::luamanual::requireStaticArguments;

constexpr const char* kLuaType = "fw.GLNode";

// The node of a member call, after its type was checked; raises on a null one
// (a released node's user data holds null).
GLNode* liveSelf(lua_State* L, const char* name)
{
    auto* node = static_cast<GLNode*>(static_cast<fw::Ref*>(tolua_tousertype(L, 1, nullptr)));
    if (!node) {
        luaL_error(L, "invalid 'self' in function '%s'", name);
    }
    return node;
}

// fw.GLNode:create(): a bare node (constructed, not initialised), autoreleased.
int create(lua_State* L)
{
    requireStaticArguments(L, kLuaType, "", "#ferror in function 'create'.");
    auto* node = fw::createAutoreleased<GLNode>();
    if (!node) {
        return 0;
    }
    toluafix_pushusertype_fwobject(L, static_cast<int>(node->_ID), &node->_luaID, node, kLuaType);
    return 1;
}

// Stores the program on the node; the node's own drawing never uses it.
int setShaderProgram(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, kLuaType, 0, &err) || !tolua_isusertype(L, 2, "fw.GLProgram", 0, &err) ||
        !tolua_isnoobj(L, 3, &err)) {
        return raiseFailure(L, "#ferror in function 'setShaderProgram'.", &err);
    }
    GLNode* node = liveSelf(L, "setShaderProgram");
    auto* program = static_cast<fw::GLProgram*>(static_cast<fw::Ref*>(tolua_tousertype(L, 2, nullptr)));
    node->setGLProgram(program);
    return 0;
}

// A second registration replaces the first.
int registerScriptDrawHandler(lua_State* L)
{
    requireMemberArguments(L, kLuaType, "f", "#ferror in function 'registerScriptDrawHandler'.");
    GLNode* node = liveSelf(L, "registerScriptDrawHandler");
    const int handler = toluafix_ref_function(L, 2, 0);
    ScriptHandlerMgr::getInstance()->addObjectHandler(static_cast<fw::Ref*>(node), handler,
                                                      ScriptHandlerMgr::HandlerType::GLNODE_DRAW);
    return 0;
}

int unregisterScriptDrawHandler(lua_State* L)
{
    requireMemberArguments(L, kLuaType, "", "#ferror in function 'unregisterScriptDrawHandler'.");
    GLNode* node = liveSelf(L, "unregisterScriptDrawHandler");
    ScriptHandlerMgr::getInstance()->removeObjectHandler(static_cast<fw::Ref*>(node),
                                                         ScriptHandlerMgr::HandlerType::GLNODE_DRAW);
    return 0;
}

} // namespace

// The class has no collector: its nodes are reference counted, and one that
// Lua's collection deleted would be freed under its owners. It is entered in
// the type-name maps like every bound class, so that a node reaching Lua
// through another binding (a list of children, a parent) comes typed as a GL
// node: object lists leave out objects of classes the maps do not know.
int register_gl_bindings(lua_State* L)
{
    fw::luabind::openModule(L, "fw");
    fw::luabind::registerPlainClass(L, "GLNode", kLuaType, "fw.Node", typeid(GLNode).name(), nullptr,
                                    {{"create", create}, {"setShaderProgram", setShaderProgram}});
    tolua_module(L, "DrawPrimitives", 0);
    tolua_beginmodule(L, "DrawPrimitives");
    fw::luamanual::registerDrawPrimitives(L);
    tolua_endmodule(L);
    tolua_endmodule(L);

    tolua_module(L, "gl", 0);
    tolua_beginmodule(L, "gl");
    fw::luagl::registerFunctions(L);
    tolua_endmodule(L);
    fw::luabind::closeModule(L, "fw");
    return 1;
}

int register_glnode_manual_bindings(lua_State* L)
{
    if (!L) {
        return 0;
    }
    static const fw::luamanual::Entry kHandlers[] = {
        {"registerScriptDrawHandler", registerScriptDrawHandler},
        {"unregisterScriptDrawHandler", unregisterScriptDrawHandler},
    };
    fw::luamanual::extendClass(L, fw::luamanual::classRow(kLuaType, kHandlers));
    return 1;
}
