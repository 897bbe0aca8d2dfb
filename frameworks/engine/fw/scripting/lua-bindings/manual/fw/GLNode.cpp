/*
 * Drawing takes two steps through state kept in the node: draw stores the transform and flags and
 * queues the command, and runDrawHandler receives them when the command runs. A second draw before
 * that overwrites the first one's values.
 */
#include "scripting/lua-bindings/manual/fw/GLNode.h"

#include "renderer/Renderer.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

GLNode::GLNode()
{
    // Bound once: re-binding per frame would allocate, the transform does not
    // fit a function object's own room.
    _customCommand.func = [this] { runDrawHandler(_drawTransform, _drawFlags); };
}

GLNode::~GLNode() = default;

void GLNode::draw(fw::Renderer* renderer, const fw::Mat4& transform, uint32_t flags)
{
    _customCommand.init(getGlobalZOrder());
    _drawTransform = transform;
    _drawFlags = flags;
    renderer->addCommand(&_customCommand);
}

void GLNode::runDrawHandler(const fw::Mat4& transform, uint32_t flags)
{
    // Looked up when the command runs, so a handler set or removed after draw still counts.
    const int handler = fw::ScriptHandlerMgr::getInstance()->getObjectHandler(
        static_cast<fw::Ref*>(this), fw::ScriptHandlerMgr::HandlerType::GLNODE_DRAW);
    if (handler == 0) {
        return;
    }
    fw::LuaEngine* engine = fw::LuaEngine::peekInstance();
    if (!engine) {
        return;
    }
    fw::LuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    lua_createtable(L, 16, 0);
    // Lua arrays start at 1: m[0] becomes entry 1, m[15] entry 16.
    for (int i = 0; i < 16; ++i) {
        stack->pushFloat(transform.m[i]);
        lua_rawseti(L, -2, i + 1);
    }
    stack->pushInt(static_cast<int>(flags));
    // The 2 counts the arguments pushed above, table first, then flags.
    stack->executeFunctionByHandler(handler, 2);
    stack->clean();
}
