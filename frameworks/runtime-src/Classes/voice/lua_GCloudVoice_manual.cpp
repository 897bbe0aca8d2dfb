// The engine's methods whose argument rules are not the generated ones:
// optional time-outs and texts read by hand (a failed conversion reports the
// count), the built-in app id and key, out values, the notify object and the
// script handlers.
#include "lua_GCloudVoice_manual.h"

#include <map>
#include <memory>
#include <new>
#include <string>

#include "AppBuildSettings.h"
#include "GCloudVoice.h"
#include "LUA_GcloudVoiceNotify.h"
#include "lua_fw_zq_gcloud_voice_auto.hpp"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

namespace kit = fw::luabind;
using gcloud_voice::IGCloudVoiceEngine;
using gcloud_voice::IGCloudVoiceEngineExtension;

// This string must equal the registry key of the class's table: addMethods looks the table up by
// it, and under any other name it would add nothing and report nothing.
constexpr const char* kEngineType = "gv.IGCloudVoiceEngine";
constexpr const char* kExtensionType = "gv.IGCloudVoiceEngineExtension";

using fw::luabind::argumentCount;

// Reports the count the script really passed, without self, next to the expected one; the caller
// returns the result straight to Lua.
int wrongCount(lua_State* L, const char* display, int expected)
{
    return kit::wrongCount(L, display, argumentCount(L), expected, kit::kMemberEnd);
}

IGCloudVoiceEngine* engineSelf(lua_State* L, const char* binding)
{
    return kit::self<IGCloudVoiceEngine>(L, kEngineType, binding).get();
}

// Reads the arguments from index 2 on; false at the first that does not
// convert. Optional ones keep their value when absent.
struct Reader {
    // The stack that every read indexes; the reader takes values from it without popping them.
    lua_State* L;
    // Index 1 holds the engine the method was called on, so the first argument is at 2.
    int at = 2;
    // Once false it stays false: the && in each read then skips the conversion, so later outputs
    // keep their initial values and one test at the end of the chain is enough.
    bool ok = true;

    Reader& text(std::string& out)
    {
        ok = ok && luaval_to_std_string(L, at++, &out);
        return *this;
    }
    Reader& integer(int& out)
    {
        ok = ok && luaval_to_int32(L, at++, &out);
        return *this;
    }
    // Presence is judged by stack height alone, so an explicit nil counts as given and goes
    // through integer(). With only a file id passed, the top is 2 and the index is 3, so the
    // caller's default stays.
    Reader& optionalInteger(int& out)
    {
        if (lua_gettop(L) >= at) {
            integer(out);
        } else {
            // Steps past the absent argument so that a following optional one is looked for at its
            // own position.
            ++at;
        }
        return *this;
    }
};

// Returns 1 because Lua takes a binding's return value as the number of results on the stack.
int pushCode(lua_State* L, int code)
{
    tolua_pushnumber(L, code);
    return 1;
}

// ---- gv.IGCloudVoiceEngineExtension ----------------------------------------

int lua_IGCloudVoiceEngineExtension_GetFileParam(lua_State* L)
{
    const char* const binding = "lua_IGCloudVoiceEngineExtension_GetFileParam";
    auto* self = kit::self<IGCloudVoiceEngineExtension>(L, kExtensionType, binding).get();
    // Only a missing path is refused here; arguments after the first are ignored.
    if (argumentCount(L) < 1) {
        return wrongCount(L, "gv.IGCloudVoiceEngineExtension:GetFileParam", 1);
    }
    std::string path;
    if (!luaval_to_std_string(L, 2, &path)) {
        return kit::invalidArguments(L, binding);
    }
    // Both start at zero, so a kit call that fails without writing them still gives the script
    // defined numbers after the code.
    unsigned int bytes = 0;
    float seconds = 0.0f;
    const int code = self->GetFileParam(path.c_str(), &bytes, &seconds);
    tolua_pushnumber(L, code);
    tolua_pushnumber(L, bytes);
    tolua_pushnumber(L, seconds);
    // Lua receives three results in push order: code, bytes, seconds.
    return 3;
}

// ---- gv.IGCloudVoiceEngine -------------------------------------------------

int lua_IGCloudVoiceEngine_GetVoiceEngine(lua_State* L)
{
    if (argumentCount(L) != 0) {
        return kit::wrongCount(L, "gv.IGCloudVoiceEngine:GetVoiceEngine", argumentCount(L), 0, kit::kStaticEnd);
    }
    IGCloudVoiceEngine* engine = gcloud_voice::GetVoiceEngine();
    // A missing engine becomes nil, which a script can test before calling methods on it.
    if (engine == nullptr) {
        lua_pushnil(L);
    } else {
        // Pushed as a plain user type, without handing ownership to Lua, so collecting the Lua
        // value does not delete the engine.
        tolua_pushusertype(L, kit::toUserPointer(engine), kEngineType);
    }
    return 1;
}

// Has two forms chosen by count: one argument is the open id, joined with the app id and key from
// the build settings; three are app id, key and open id in that order. Any other count, 2
// included, is an error.
int lua_IGCloudVoiceEngine_SetAppInfo(lua_State* L)
{
    const char* const binding = "lua_IGCloudVoiceEngine_SetAppInfo";
    IGCloudVoiceEngine* self = engineSelf(L, binding);
    const int argc = argumentCount(L);
    if (argc == 1) {
        std::string openId;
        // The temporary reader lives until the end of the whole condition, so chaining on it and
        // then reading ok is valid.
        if (!Reader{L}.text(openId).ok) {
            return kit::invalidArguments(L, binding);
        }
        return pushCode(
            L, self->SetAppInfo(AppBuildSettings::voiceAppId(), AppBuildSettings::voiceAppKey(), openId.c_str()));
    }
    if (argc == 3) {
        std::string appId, appKey, openId;
        if (!Reader{L}.text(appId).text(appKey).text(openId).ok) {
            return kit::invalidArguments(L, binding);
        }
        return pushCode(L, self->SetAppInfo(appId.c_str(), appKey.c_str(), openId.c_str()));
    }
    // luaL_error does not return to this function. The strings belong to the inner blocks, so none
    // of them is alive when it leaves.
    return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d or %d \n",
                      "gv.IGCloudVoiceEngine:SetAppInfo", argc, 1, 3);
}

// The notify objects handed to the kit, one per engine: a later SetNotify
// frees the one it replaces once the kit holds the new one.
std::map<IGCloudVoiceEngine*, std::unique_ptr<LUA_GcloudVoiceNotify>>& notifiers()
{
    // Allocated once and never deleted, so the notify objects are not destroyed with the program's
    // static objects while the kit may still hold a pointer to one.
    static auto* map = new std::map<IGCloudVoiceEngine*, std::unique_ptr<LUA_GcloudVoiceNotify>>();
    return *map;
}

int lua_IGCloudVoiceEngine_SetNotify(lua_State* L)
{
    IGCloudVoiceEngine* self = engineSelf(L, "lua_IGCloudVoiceEngine_SetNotify");
    if (argumentCount(L) != 0) {
        return luaL_error(
            L, "'setNotify' function of IGCloudVoiceEngine wrong number of arguments: %d, was expecting %d \n",
            argumentCount(L), 0);
    }
    std::unique_ptr<LUA_GcloudVoiceNotify> notify(new (std::nothrow) LUA_GcloudVoiceNotify(self));
    // Without memory the script gets no value at all, and the kit keeps the notify object it had.
    if (!notify) {
        return 0;
    }
    const int code = self->SetNotify(notify.get());
    // The replaced object may be the one delivering this call (a handler
    // that sets a new notify); it touches nothing of itself after its handler
    // returns, so freeing it here is safe.
    notifiers()[self] = std::move(notify);
    return pushCode(L, code);
}

// Runs the shared sequence for methods that return only a code: find the engine, check the count,
// let read fill the caller's variables, then let call pass them to the kit. Both callables capture
// those variables by reference, so a default is simply the value a variable has before read runs.
// A wrong count and a failed conversion give the same message, which names only the required
// count: three arguments to JoinTeamRoom report 3, expecting 1.
template <class Read, class Call>
int withArguments(lua_State* L, const char* method, int required, int most, Read read, Call call)
{
    const std::string binding = std::string("lua_IGCloudVoiceEngine_") + method;
    const std::string display = std::string(kEngineType) + ":" + method;
    IGCloudVoiceEngine* self = engineSelf(L, binding.c_str());
    const int argc = argumentCount(L);
    // The count is tested first, so read never runs on a call that is too short or too long. The
    // callables return the reader by value, a copy, so ok is not read from a parameter that has
    // already gone.
    if (argc < required || argc > most || !read(Reader{L}).ok) {
        return wrongCount(L, display.c_str(), required);
    }
    return pushCode(L, call(self));
}

// With only a room given, the time-out stays 10000 milliseconds.
int lua_IGCloudVoiceEngine_JoinTeamRoom(lua_State* L)
{
    std::string room;
    int timeout = 10000;
    // The kit gets a pointer into the local string, which is valid only until this function
    // returns.
    return withArguments(
        L, "JoinTeamRoom", 1, 2, [&](Reader r) { return r.text(room).optionalInteger(timeout); },
        [&](IGCloudVoiceEngine* e) { return e->JoinTeamRoom(room.c_str(), timeout); });
}

// Only the time-out may be left out; room, text and number are required, hence 3 to 4 arguments.
int lua_IGCloudVoiceEngine_JoinTeamRoomEx(lua_State* L)
{
    std::string room, text;
    int number = 0, timeout = 10000;
    return withArguments(
        L, "JoinTeamRoomEx", 3, 4,
        [&](Reader r) { return r.text(room).text(text).integer(number).optionalInteger(timeout); },
        [&](IGCloudVoiceEngine* e) { return e->JoinTeamRoomEx(room.c_str(), text.c_str(), number, timeout); });
}

// The role has no default for scripts: its 0 is only a starting value, as a call with fewer than
// two arguments is refused.
int lua_IGCloudVoiceEngine_JoinNationalRoom(lua_State* L)
{
    std::string room;
    int role = 0, timeout = 10000;
    return withArguments(
        L, "JoinNationalRoom", 2, 3, [&](Reader r) { return r.text(room).integer(role).optionalInteger(timeout); },
        [&](IGCloudVoiceEngine* e) { return e->JoinNationalRoom(room.c_str(), role, timeout); });
}

// Scripts pass room, role, text, number and time-out, the same order as the kit's own parameters;
// the read chain must keep it, since positions come from the order of the reads.
int lua_IGCloudVoiceEngine_JoinNationalRoomEx(lua_State* L)
{
    std::string room, text;
    int role = 0, number = 0, timeout = 10000;
    return withArguments(
        L, "JoinNationalRoomEx", 4, 5,
        [&](Reader r) { return r.text(room).integer(role).text(text).integer(number).optionalInteger(timeout); },
        [&](IGCloudVoiceEngine* e) {
            return e->JoinNationalRoomEx(room.c_str(), role, text.c_str(), number, timeout);
        });
}

// Nothing is required, so a bare call leaves just the engine on the stack and the default time-out
// is used.
int lua_IGCloudVoiceEngine_ApplyMessageKey(lua_State* L)
{
    int timeout = 10000;
    return withArguments(
        L, "ApplyMessageKey", 0, 1, [&](Reader r) { return r.optionalInteger(timeout); },
        [&](IGCloudVoiceEngine* e) { return e->ApplyMessageKey(timeout); });
}

int lua_IGCloudVoiceEngine_ApplyMessageKeyEx(lua_State* L)
{
    std::string text;
    int number = 0, timeout = 10000;
    return withArguments(
        L, "ApplyMessageKeyEx", 2, 3, [&](Reader r) { return r.text(text).integer(number).optionalInteger(timeout); },
        [&](IGCloudVoiceEngine* e) { return e->ApplyMessageKeyEx(text.c_str(), number, timeout); });
}

// The optional values are positional: a language can be given only after a time-out. A file id and
// 5000 give a time-out of 5000 and language 0. The default wait is 60000 milliseconds here,
// against 10000 for joining and keys.
int lua_IGCloudVoiceEngine_SpeechToText(lua_State* L)
{
    std::string fileId;
    int timeout = 60000, language = 0;
    return withArguments(
        L, "SpeechToText", 1, 3,
        [&](Reader r) { return r.text(fileId).optionalInteger(timeout).optionalInteger(language); },
        [&](IGCloudVoiceEngine* e) { return e->SpeechToText(fileId.c_str(), timeout, language); });
}

// Takes a file path where SpeechToText takes a file id; as there, passing a language means passing
// the time-out too, so all five arguments.
int lua_IGCloudVoiceEngine_SpeechToTextEx(lua_State* L)
{
    std::string path, text;
    int number = 0, timeout = 60000, language = 0;
    return withArguments(
        L, "SpeechToTextEx", 3, 5,
        [&](Reader r) {
            return r.text(path).text(text).integer(number).optionalInteger(timeout).optionalInteger(language);
        },
        [&](IGCloudVoiceEngine* e) {
            return e->SpeechToTextEx(path.c_str(), text.c_str(), number, timeout, language);
        });
}

int lua_IGCloudVoiceEngine_RegisterScriptHandler(lua_State* L)
{
    IGCloudVoiceEngine* self = engineSelf(L, "lua_IGCloudVoiceEngine_RegisterScriptHandler");
    int type = 0;
    // The type is converted before the function is referenced, so a refused call leaves no
    // reference behind.
    if (argumentCount(L) != 2 || !luaval_to_int32(L, 2, &type)) {
        return kit::wrongCount(L, "IGCloudVoiceEngine:registerScriptHandler", argumentCount(L), 2, "\n");
    }
    // A value that is not a function is stored as 0, which silences the type.
    const int handler = toluafix_ref_function(L, 3, 0);
    // Handlers are filed under the engine's pointer and the type, so removal needs the same pair.
    // The number is cast as it is; scripts must pass a value of HandlerType.
    fw::ScriptHandlerMgr::getInstance()->addObjectHandler(self, handler,
                                                          static_cast<fw::ScriptHandlerMgr::HandlerType>(type));
    return 0;
}

// Needs only the type, as the manager finds the handler by engine and type; returns nothing to
// Lua.
int lua_IGCloudVoiceEngine_UnregisterScriptHandler(lua_State* L)
{
    IGCloudVoiceEngine* self = engineSelf(L, "lua_IGCloudVoiceEngine_UnregisterScriptHandler");
    int type = 0;
    if (argumentCount(L) != 1 || !luaval_to_int32(L, 2, &type)) {
        return kit::wrongCount(L, "gv.IGCloudVoiceEngine:unregisterScriptHandler", argumentCount(L), 1, "\n");
    }
    fw::ScriptHandlerMgr::getInstance()->removeObjectHandler(self,
                                                             static_cast<fw::ScriptHandlerMgr::HandlerType>(type));
    return 0;
}

// Adds functions to a class table that is already in the registry; a type that is not there is
// passed over silently.
void addMethods(lua_State* L, const char* luaType, const kit::Method* methods, size_t count)
{
    lua_pushstring(L, luaType);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        for (size_t i = 0; i < count; ++i) {
            lua_pushstring(L, methods[i].name);
            lua_pushcfunction(L, methods[i].function);
            // With name and function on top, the table is third from the top. The raw set replaces
            // an existing entry of the same name and pops both, leaving the table on top for the
            // next round.
            lua_rawset(L, -3);
        }
    }
    // Removes the table, or the nil found in its place, so the stack ends at the height it had.
    lua_pop(L, 1);
}

} // namespace

int register_all_fw_zq_gcloud_voice_manual(lua_State* L)
{
    if (L == nullptr) {
        return 0;
    }
    // Checks that the state has a usable global table before anything is registered; the value is
    // popped at once, whichever way the test goes.
    lua_getglobal(L, "_G");
    const bool haveGlobals = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!haveGlobals) {
        return 0;
    }
    // Must come before the addMethods calls: they only fill tables that exist, and a hand-written
    // method has to be set last to win over a generated one of the same name.
    register_all_fw_zq_gcloud_voice(L);

    static const kit::Method engine[] = {
        {"GetVoiceEngine", lua_IGCloudVoiceEngine_GetVoiceEngine},
        {"SetAppInfo", lua_IGCloudVoiceEngine_SetAppInfo},
        {"SetNotify", lua_IGCloudVoiceEngine_SetNotify},
        {"JoinTeamRoom", lua_IGCloudVoiceEngine_JoinTeamRoom},
        {"JoinTeamRoomEx", lua_IGCloudVoiceEngine_JoinTeamRoomEx},
        {"JoinNationalRoom", lua_IGCloudVoiceEngine_JoinNationalRoom},
        {"JoinNationalRoomEx", lua_IGCloudVoiceEngine_JoinNationalRoomEx},
        {"ApplyMessageKey", lua_IGCloudVoiceEngine_ApplyMessageKey},
        {"ApplyMessageKeyEx", lua_IGCloudVoiceEngine_ApplyMessageKeyEx},
        {"SpeechToText", lua_IGCloudVoiceEngine_SpeechToText},
        {"SpeechToTextEx", lua_IGCloudVoiceEngine_SpeechToTextEx},
        {"RegisterScriptHandler", lua_IGCloudVoiceEngine_RegisterScriptHandler},
        {"UnregisterScriptHandler", lua_IGCloudVoiceEngine_UnregisterScriptHandler},
    };
    // Kept apart from the engine's list because it goes into the table of the extension type,
    // whose self check uses kExtensionType.
    static const kit::Method extension[] = {
        {"GetFileParam", lua_IGCloudVoiceEngineExtension_GetFileParam},
    };
    addMethods(L, kEngineType, engine, sizeof engine / sizeof engine[0]);
    addMethods(L, kExtensionType, extension, sizeof extension / sizeof extension[0]);
    return 1;
}
