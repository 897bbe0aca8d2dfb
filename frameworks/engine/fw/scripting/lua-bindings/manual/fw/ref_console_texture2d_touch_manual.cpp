// The hand-written methods of auto/data/ref_console_texture2d_touch.txt's
// classes: fw.Texture2D's four sampling parameters, and fw.Console's methods
// that wait, talk to a client's socket or add a command run by a Lua function.
#include <sys/socket.h>

#include <GLES2/gl2.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/Console.h"
#include "renderer/Texture2D.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_script_callbacks.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
}

namespace fw::luamanual {

namespace {

int lua_fw_Texture2D_setTexParameters(lua_State* L)
{
    auto texture = luabind::self<Texture2D>(L, "fw.Texture2D", "lua_fw_Texture2D_setTexParameters");
    fw::luabind::requireCountText(
        L, 4, "'setTexParameters' function of Texture2D wrong number of arguments: %d, was expecting %d\n");
    GLuint values[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        unsigned int value = 0;
        if (!luaval_to_uint32(L, 2 + i, &value)) {
            value = 0;
        }
        values[i] = value;
    }
    texture->setTexParameters(Texture2D::TexParams{values[0], values[1], values[2], values[3]});
    return 0;
}

int lua_fw_Console_wait(lua_State* L)
{
    luabind::self<Console>(L, "fw.Console", "lua_fw_Console_wait");
    luabind::requireCount(L, "fw.Console:wait", 1, luabind::kNoEnd);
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
    luabind::requireCount(L, "fw.Console:send", 2, luabind::kNoEnd);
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
    luabind::requireCount(L, "fw.Console:addCommand", 2, luabind::kNoEnd);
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

} // namespace

TableRows refConsoleTexture2dTouchRows()
{
    static const Entry kTexture2D[] = {{"setTexParameters", lua_fw_Texture2D_setTexParameters}};
    static const Entry kConsole[] = {
        {"wait", lua_fw_Console_wait},
        {"send", lua_fw_Console_send},
        {"addCommand", lua_fw_Console_addCommand},
    };
    static const ClassRow kRows[] = {
        classRow("fw.Texture2D", kTexture2D),
        classRow("fw.Console", kConsole),
    };
    return tableRows(kRows);
}

} // namespace fw::luamanual
