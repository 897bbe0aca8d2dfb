#include "scripting/lua-bindings/manual/fw/lua_fw_utils.hpp"

#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "2d/Node.h"
#include "2d/fwUtils2d.h"
#include "base/Console.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
}

namespace {

using fw::LuaEngine;
using fw::LuaStack;

// The script engine's stack when L is its state (or one of its coroutines),
// else null: answers that come later can only be delivered through it.
LuaStack* engineStackFor(lua_State* L)
{
    LuaEngine* engine = LuaEngine::peekInstance();
    LuaStack* stack = engine ? engine->getLuaStack() : nullptr;
    lua_State* main = stack ? stack->getLuaState() : nullptr;
    if (!main || lua_topointer(main, LUA_REGISTRYINDEX) != lua_topointer(L, LUA_REGISTRYINDEX)) {
        return nullptr;
    }
    return stack;
}

// Calls the function held under handler with the nargs values above it,
// protected, under the scripts' traceback; leaves L's stack as it found it
// minus those arguments.
void callHandler(lua_State* L, int handler, int nargs)
{
    const int top = lua_gettop(L) - nargs;
    lua_getglobal(L, "__G__TRACKBACK__");
    int traceback = 0;
    if (lua_isfunction(L, -1)) {
        lua_insert(L, top + 1);
        traceback = top + 1;
    } else {
        lua_pop(L, 1);
    }
    toluafix_push_function_by_refid(L, handler);
    if (lua_isfunction(L, -1)) {
        lua_insert(L, -(nargs + 1));
        lua_pcall(L, nargs, 0, traceback);
    }
    lua_settop(L, top);
}

// A script function given with a request that answers once, later, on the
// main thread. It is called at most once and released afterwards; a request
// dropped unanswered releases it when the last copy of its callback goes.
// Nothing is touched once the Lua state it came from is no longer the script
// engine's, nor from another thread.
class OneShotHandler {
public:
    OneShotHandler(lua_State* L, int lo) : _owner(std::this_thread::get_id())
    {
        _stack = engineStackFor(L);
        if (_stack) {
            _state = _stack->getLuaState();
            _handler = toluafix_ref_function(L, lo, 0);
        }
    }

    ~OneShotHandler() { release(); }

    OneShotHandler(const OneShotHandler&) = delete;
    OneShotHandler& operator=(const OneShotHandler&) = delete;

    // While set, an answer given at once is delivered on the binding's own
    // state (which may be a coroutine) rather than on the main state.
    void setCallingState(lua_State* L) { _callingState = L; }

    // Pushes the arguments with push (which returns their count), calls the
    // function and releases it.
    template <class Push>
    void answer(Push push)
    {
        if (!reachable()) {
            return;
        }
        lua_State* L = _callingState ? _callingState : _state;
        const int top = lua_gettop(L);
        callHandler(L, _handler, push(L));
        lua_settop(L, top);
        release();
    }

private:
    bool reachable() const
    {
        if (_handler == 0 || std::this_thread::get_id() != _owner) {
            return false;
        }
        LuaEngine* engine = LuaEngine::peekInstance();
        return engine && engine->getLuaStack() == _stack && _stack->getLuaState() == _state;
    }

    void release()
    {
        if (reachable()) {
            toluafix_remove_function_by_refid(_state, _handler);
        }
        _handler = 0;
    }

    std::thread::id _owner;
    LuaStack* _stack = nullptr;
    lua_State* _state = nullptr;
    lua_State* _callingState = nullptr;
    int _handler = 0;
};

// A text argument: strings and numbers give their bytes, an absent or nil
// value the empty text. False for any other value.
bool optionalText(lua_State* L, int lo, std::string* out)
{
    const int type = lua_type(L, lo);
    if (type == LUA_TNONE || type == LUA_TNIL) {
        out->clear();
        return true;
    }
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        return false;
    }
    size_t length = 0;
    const char* text = lua_tolstring(L, lo, &length);
    out->assign(text, length);
    return true;
}

} // namespace

namespace fw::luamanual {

// ---- fw.utils ----------------------------------------------------------------

int tolua_fw_utils_captureScreen(lua_State* L)
{
    std::string fileName;
    if (!optionalText(L, 3, &fileName)) {
        return luabind::invalidArguments(L, "tolua_fw_utils_captureScreen");
    }
    auto handler = std::make_shared<OneShotHandler>(L, 2);
    utils::captureScreen(
        [handler](bool succeeded, const std::string& outputFile) {
            handler->answer([&](lua_State* state) {
                lua_pushboolean(state, succeeded);
                lua_pushlstring(state, outputFile.data(), outputFile.size());
                return 2;
            });
        },
        fileName);
    return 0;
}

int tolua_fw_utils_findChildren(lua_State* L)
{
    // A missing, released or foreign object would be walked as a node.
    Node* node = nullptr;
    std::string name;
    if (!luaval_to_object<Node>(L, 2, "fw.Node", &node, "tolua_fw_utils_findChildren") || !node ||
        !optionalText(L, 3, &name)) {
        return luabind::invalidArguments(L, "tolua_fw_utils_findChildren");
    }
    const Vector<Node*> found = utils::findChildren(*node, name);
    lua_newtable(L);
    int index = 1;
    for (Node* child : found) {
        if (child) {
            lua_pushinteger(L, index++);
            object_to_luaval<Node>(L, "fw.Node", child);
            lua_rawset(L, -3);
        }
    }
    return 1;
}

// ---- Global matrix functions ---------------------------------------------------
// A failed conversion or an unknown argument count ends the call with no
// result and no error.

int tolua_fw_mat4_getInversed(lua_State* L)
{
    Mat4 matrix;
    if (!luaval_to_mat4(L, 1, &matrix, "mat4_getInversed")) {
        return 0;
    }
    mat4_to_luaval(L, matrix.getInversed());
    return 1;
}

int tolua_fw_mat4_transformVector(lua_State* L)
{
    const int top = lua_gettop(L);
    Mat4 matrix;
    if (top == 2 || top == 3) {
        Vec4 vector;
        if (!luaval_to_mat4(L, 1, &matrix, "mat4_transformVector") ||
            !luaval_to_vec4(L, 2, &vector, "mat4_transformVector")) {
            return 0;
        }
        Vec4 result;
        matrix.transformVector(vector, &result);
        vec4_to_luaval(L, result);
        return 1;
    }
    if (top == 5 || top == 6) {
        if (!luaval_to_mat4(L, 1, &matrix, "mat4_transformVector")) {
            return 0;
        }
        Vec3 result;
        matrix.transformVector(static_cast<float>(lua_tonumber(L, 2)), static_cast<float>(lua_tonumber(L, 3)),
                               static_cast<float>(lua_tonumber(L, 4)), static_cast<float>(lua_tonumber(L, 5)), &result);
        vec3_to_luaval(L, result);
        return 1;
    }
    return 0;
}

int tolua_fw_mat4_decompose(lua_State* L)
{
    Mat4 matrix;
    if (!luaval_to_mat4(L, 1, &matrix, "mat4_decompose")) {
        return 0;
    }
    // Each component is asked for by a value that converts (its contents are
    // not used) and left out by an explicit nil; an absent one is no nil.
    Vec3 scale;
    Quaternion rotation;
    Vec3 translation;
    const bool wantScale = !lua_isnil(L, 2);
    const bool wantRotation = !lua_isnil(L, 3);
    const bool wantTranslation = !lua_isnil(L, 4);
    if ((wantScale && !luaval_to_vec3(L, 2, &scale, "mat4_decompose")) ||
        (wantRotation && !luaval_to_quaternion(L, 3, &rotation, "mat4_decompose")) ||
        (wantTranslation && !luaval_to_vec3(L, 4, &translation, "mat4_decompose"))) {
        return 0;
    }
    if (!wantScale && !wantRotation && !wantTranslation) {
        return 0;
    }
    matrix.decompose(wantScale ? &scale : nullptr, wantRotation ? &rotation : nullptr,
                     wantTranslation ? &translation : nullptr);
    lua_newtable(L);
    if (wantScale) {
        lua_pushliteral(L, "scale");
        vec3_to_luaval(L, scale);
        lua_rawset(L, -3);
    }
    if (wantRotation) {
        lua_pushliteral(L, "rotation");
        quaternion_to_luaval(L, rotation);
        lua_rawset(L, -3);
    }
    if (wantTranslation) {
        lua_pushliteral(L, "translation");
        vec3_to_luaval(L, translation);
        lua_rawset(L, -3);
    }
    return 1;
}

int tolua_fw_mat4_multiply(lua_State* L)
{
    Mat4 a;
    Mat4 b;
    if (!luaval_to_mat4(L, 1, &a, "mat4_multiply") || !luaval_to_mat4(L, 2, &b, "mat4_multiply")) {
        return 0;
    }
    mat4_to_luaval(L, a * b);
    return 1;
}

int tolua_fw_mat4_translate(lua_State* L)
{
    Mat4 matrix;
    Vec3 offset;
    if (lua_gettop(L) != 2 || !luaval_to_mat4(L, 1, &matrix, "mat4_translate") ||
        !luaval_to_vec3(L, 2, &offset, "mat4_translate")) {
        return 0;
    }
    matrix.translate(offset);
    mat4_to_luaval(L, matrix);
    return 1;
}

int tolua_fw_mat4_createRotationZ(lua_State* L)
{
    Mat4 matrix;
    if (lua_gettop(L) != 2 || !luaval_to_mat4(L, 1, &matrix, "mat4_createRotationZ")) {
        return 0;
    }
    Mat4 rotation;
    Mat4::createRotationZ(static_cast<float>(lua_tonumber(L, 2)), &rotation);
    mat4_to_luaval(L, rotation);
    return 1;
}

int tolua_fw_mat4_setIdentity(lua_State* L)
{
    Mat4 matrix;
    if (lua_gettop(L) != 1 || !luaval_to_mat4(L, 1, &matrix, "mat4_setIdentity")) {
        return 0;
    }
    mat4_to_luaval(L, Mat4::IDENTITY);
    return 1;
}

int tolua_fw_mat4_createTranslation(lua_State* L)
{
    const int top = lua_gettop(L);
    Vec3 offset;
    if (top == 1) {
        if (!luaval_to_vec3(L, 1, &offset, "mat4_createTranslation")) {
            return 0;
        }
    } else if (top == 3) {
        offset.set(static_cast<float>(lua_tonumber(L, 1)), static_cast<float>(lua_tonumber(L, 2)),
                   static_cast<float>(lua_tonumber(L, 3)));
    } else {
        return 0;
    }
    Mat4 matrix;
    Mat4::createTranslation(offset, &matrix);
    mat4_to_luaval(L, matrix);
    return 1;
}

int tolua_fw_mat4_createRotation(lua_State* L)
{
    const int top = lua_gettop(L);
    Mat4 matrix;
    if (top == 2) {
        Vec3 axis;
        if (!luaval_to_vec3(L, 1, &axis, "mat4_createRotation")) {
            return 0;
        }
        Mat4::createRotation(axis, static_cast<float>(tolua_tonumber(L, 2, 0)), &matrix);
    } else if (top == 1) {
        Quaternion quat;
        if (!luaval_to_quaternion(L, 1, &quat, "mat4_createRotation")) {
            return 0;
        }
        Mat4::createRotation(quat, &matrix);
    } else {
        return 0;
    }
    mat4_to_luaval(L, matrix);
    return 1;
}

int tolua_fw_vec3_cross(lua_State* L)
{
    const int top = lua_gettop(L);
    if (top != 2 && top != 3) {
        return 0;
    }
    Vec3 a;
    Vec3 b;
    Vec3 unused;
    if (!luaval_to_vec3(L, 1, &a, "vec3_cross") || !luaval_to_vec3(L, 2, &b, "vec3_cross") ||
        (top == 3 && !luaval_to_vec3(L, 3, &unused, "vec3_cross"))) {
        return 0;
    }
    Vec3 result;
    Vec3::cross(a, b, &result);
    vec3_to_luaval(L, result);
    return 1;
}

// ---- fw.Console ----------------------------------------------------------------

int lua_fw_Console_wait(lua_State* L)
{
    luabind::self<Console>(L, "fw.Console", "lua_fw_Console_wait");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        return luabind::wrongCount(L, "fw.Console:wait", argc, 1, luabind::kNoEnd);
    }
    int seconds = 0;
    if (!luaval_to_int32(L, 2, &seconds, "lua_fw_Console_wait")) {
        return 0;
    }
    if (seconds > 0) {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
    }
    return 0;
}

int lua_fw_Console_send(lua_State* L)
{
    luabind::self<Console>(L, "fw.Console", "lua_fw_Console_send");
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) {
        return luabind::wrongCount(L, "fw.Console:send", argc, 2, luabind::kNoEnd);
    }
    int fd = 0;
    std::string text;
    if (!luaval_to_int32(L, 2, &fd, "lua_fw_Console_send") ||
        !luaval_to_std_string(L, 3, &text, "lua_fw_Console_send")) {
        return 0;
    }
    // A client that left must not end the process with SIGPIPE, and one that
    // stops reading must not stall the main loop: such text is lost.
    ssize_t ignored = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    (void)ignored;
    return 0;
}

int lua_fw_Console_addCommand(lua_State* L)
{
    auto console = luabind::self<Console>(L, "fw.Console", "lua_fw_Console_addCommand");
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) {
        return luabind::wrongCount(L, "fw.Console:addCommand", argc, 2, luabind::kNoEnd);
    }
    ValueMap description;
    if (luaval_to_fwvaluemap(L, 2, &description, "lua_fw_Console_addCommand")) {
        auto text = [&description](const char* key) {
            auto found = description.find(key);
            return found != description.end() ? found->second.asString() : std::string();
        };
        const std::string name = text("name");
        const std::string help = text("help");
        const int handler = toluafix_ref_function(L, 3, 0);
        const auto type = ScriptHandlerMgr::getInstance()->addCustomHandler(console.get(), handler);

        // Commands run on the console's listener thread, and Lua belongs to
        // the main thread: the call is made there, and the listener waits
        // for it, so the client's prompt follows what the handler sent. By
        // then the Lua state or the console's handler may be gone: the
        // registry entry under the console and the engine's state are
        // checked before the call.
        LuaStack* stack = engineStackFor(L);
        lua_State* state = stack ? stack->getLuaState() : nullptr;
        void* key = console.get();
        Console* target = console.get();
        const std::thread::id mainThread = std::this_thread::get_id();
        target->addCommand(Console::Command(
            name, help, [target, key, handler, type, stack, state, mainThread](int fd, const std::string& args) {
                auto call = [key, handler, type, stack, state, fd, args] {
                    LuaEngine* engine = LuaEngine::peekInstance();
                    if (!state || !engine || engine->getLuaStack() != stack || stack->getLuaState() != state ||
                        ScriptHandlerMgr::getInstance()->getObjectHandler(key, type) != handler) {
                        return;
                    }
                    const int top = lua_gettop(state);
                    lua_pushnumber(state, fd);
                    lua_pushlstring(state, args.data(), args.size());
                    callHandler(state, handler, 2);
                    lua_settop(state, top);
                };
                if (std::this_thread::get_id() == mainThread) {
                    call();
                } else {
                    target->runInMainThreadAndWait(call);
                }
            }));
    }
    lua_settop(L, 1);
    return 1;
}

// ---- fw.TextureCache -----------------------------------------------------------

int lua_fw_TextureCache_addImageAsync(lua_State* L)
{
    auto cache = luabind::self<TextureCache>(L, "fw.TextureCache", "lua_fw_TextureCache_addImageAsync");
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) {
        return luaL_error(L, "%s function of TextureCache has wrong number of arguments: %d, was expecting %d\n",
                          "fw.TextureCache:addImageAsync", argc, 2);
    }
    std::string path;
    if (!optionalText(L, 2, &path)) {
        return luabind::invalidArguments(L, "lua_fw_TextureCache_addImageAsync");
    }
    auto handler = std::make_shared<OneShotHandler>(L, 3);
    // A cached or missing file answers inside this call.
    handler->setCallingState(L);
    cache->addImageAsync(path, [handler](Texture2D* texture) {
        handler->answer([texture](lua_State* state) {
            object_to_luaval<Texture2D>(state, "fw.Texture2D", texture);
            return 1;
        });
    });
    handler->setCallingState(nullptr);
    return 0;
}

} // namespace fw::luamanual

// ---- Registration ----------------------------------------------------------------

int register_utils_bindings(lua_State* L)
{
    if (!L) {
        return 0;
    }
    using namespace fw::luamanual;
    tolua_open(L);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "fw", 0);
    tolua_beginmodule(L, "fw");
    tolua_module(L, "utils", 0);
    tolua_beginmodule(L, "utils");
    tolua_function(L, "captureScreen", tolua_fw_utils_captureScreen);
    tolua_function(L, "findChildren", tolua_fw_utils_findChildren);
    tolua_endmodule(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 0;
}

int register_math_bindings(lua_State* L)
{
    if (!L) {
        return 0;
    }
    using namespace fw::luamanual;
    const luaL_Reg functions[] = {
        {"mat4_getInversed", tolua_fw_mat4_getInversed},
        {"mat4_transformVector", tolua_fw_mat4_transformVector},
        {"mat4_decompose", tolua_fw_mat4_decompose},
        {"mat4_multiply", tolua_fw_mat4_multiply},
        {"mat4_translate", tolua_fw_mat4_translate},
        {"mat4_createRotationZ", tolua_fw_mat4_createRotationZ},
        {"mat4_setIdentity", tolua_fw_mat4_setIdentity},
        {"mat4_createTranslation", tolua_fw_mat4_createTranslation},
        {"mat4_createRotation", tolua_fw_mat4_createRotation},
        {"vec3_cross", tolua_fw_vec3_cross},
    };
    for (const luaL_Reg& function : functions) {
        lua_pushcfunction(L, function.func);
        lua_setglobal(L, function.name);
    }
    return 0;
}
