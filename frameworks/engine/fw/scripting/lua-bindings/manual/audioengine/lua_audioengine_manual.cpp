#include "scripting/lua-bindings/manual/audioengine/lua_audioengine_manual.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "audio/AudioEngine.h"
#include "scripting/lua-bindings/auto/fwexp/audioengine/lua_fw_audioengine_auto.hpp"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

using fw::LuaEngine;
using fw::LuaStack;
using fw::experimental::AudioEngine;
using fw::experimental::AudioProfile;

constexpr const char* kProfileType = "fwexp.AudioProfile";
constexpr const char* kEngineType = "fwexp.AudioEngine";

// ---- fwexp.AudioProfile properties -----------------------------------------
// A write takes the object and the value and does nothing with any other
// count or with a value that does not convert.

AudioProfile* profileAt(lua_State* L, const char* binding)
{
    return fw::luabind::self<AudioProfile>(L, kProfileType, binding).get();
}

bool isWrite(lua_State* L)
{
    return lua_gettop(L) == 2;
}

int lua_get_AudioProfile_name(lua_State* L)
{
    const std::string& name = profileAt(L, "lua_get_AudioProfile_name")->name;
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

// Stores the value of a write in the profile's field when it converts.
template <class T, T AudioProfile::*field, bool (*convert)(lua_State*, int, T*, const char*)>
int setProfileField(lua_State* L, const char* binding)
{
    AudioProfile* profile = profileAt(L, binding);
    T value{};
    if (isWrite(L) && convert(L, 2, &value, "")) {
        profile->*field = std::move(value);
    }
    return 0;
}

int lua_set_AudioProfile_name(lua_State* L)
{
    return setProfileField<std::string, &AudioProfile::name, luaval_to_std_string>(L, "lua_set_AudioProfile_name");
}

int lua_get_AudioProfile_maxInstances(lua_State* L)
{
    lua_pushnumber(L, profileAt(L, "lua_get_AudioProfile_maxInstances")->maxInstances);
    return 1;
}

int lua_set_AudioProfile_maxInstances(lua_State* L)
{
    return setProfileField<unsigned int, &AudioProfile::maxInstances, luaval_to_uint32>(
        L, "lua_set_AudioProfile_maxInstances");
}

int lua_get_AudioProfile_minDelay(lua_State* L)
{
    lua_pushnumber(L, profileAt(L, "lua_get_AudioProfile_minDelay")->minDelay);
    return 1;
}

int lua_set_AudioProfile_minDelay(lua_State* L)
{
    return setProfileField<double, &AudioProfile::minDelay, luaval_to_number>(L, "lua_set_AudioProfile_minDelay");
}

// ---- fwexp.AudioEngine:setFinishCallback -----------------------------------

// One script function given to setFinishCallback, held by the callback the
// engine keeps. It is called at most once. Its reference is dropped after
// that call, or as soon as the engine lets go of the callback without
// calling it (the sound was stopped, uncached or failed, the id was unknown,
// a newer callback replaced it, the engine ended), so no reference stays
// behind in the registry.
class FinishHandler {
public:
    explicit FinishHandler(int handler) : _handler(handler) {}
    ~FinishHandler()
    {
        if (_handler != 0) {
            dropReference(_handler);
        }
    }
    FinishHandler(const FinishHandler&) = delete;
    FinishHandler& operator=(const FinishHandler&) = delete;

    void call(int audioID, const std::string& filePath)
    {
        const int handler = std::exchange(_handler, 0);
        LuaEngine* engine = LuaEngine::peekInstance();
        if (handler == 0 || engine == nullptr || engine->getLuaStack() == nullptr) {
            return;
        }
        LuaStack* stack = engine->getLuaStack();
        stack->pushInt(audioID);
        stack->pushString(filePath.c_str(), static_cast<int>(filePath.size()));
        stack->executeFunctionByHandler(handler, 2);
        dropReference(handler);
    }

private:
    // The reference lives in the Lua engine's state; without an engine that
    // state is gone and so is the reference.
    static void dropReference(int handler)
    {
        if (LuaEngine* engine = LuaEngine::peekInstance()) {
            engine->removeScriptHandler(handler);
        }
    }

    int _handler;
};

int lua_fw_audioengine_AudioEngine_setFinishCallback(lua_State* L)
{
    fw::luabind::requireCount(L, "fwexp.AudioEngine:setFinishCallback", 2, fw::luabind::kStaticEnd);
    // An id that is not a number names no sound: the function is let go at once.
    int audioID = AudioEngine::INVALID_AUDIO_ID;
    luaval_to_int32(L, 2, &audioID, "fwexp.AudioEngine:setFinishCallback");
    const int handler = toluafix_ref_function(L, 3, 0);
    if (handler == 0) {
        // Not a function: nothing could be called, so the sound keeps none.
        AudioEngine::setFinishCallback(audioID, nullptr);
        return 0;
    }
    auto finish = std::make_shared<FinishHandler>(handler);
    AudioEngine::setFinishCallback(audioID,
                                   [finish](int id, const std::string& filePath) { finish->call(id, filePath); });
    return 0;
}

const fw::luamanual::Entry kEngineEntries[] = {
    {"setFinishCallback", lua_fw_audioengine_AudioEngine_setFinishCallback},
};
const fw::luamanual::Entry kAudioProfileFields[] = {
    {"name", lua_get_AudioProfile_name, lua_set_AudioProfile_name},
    {"maxInstances", lua_get_AudioProfile_maxInstances, lua_set_AudioProfile_maxInstances},
    {"minDelay", lua_get_AudioProfile_minDelay, lua_set_AudioProfile_minDelay},
};
const fw::luamanual::ClassRow kAudioRows[] = {
    fw::luamanual::classRow(kProfileType, kAudioProfileFields),
    fw::luamanual::classRow(kEngineType, kEngineEntries),
};

// ---- Profile records the engine frees --------------------------------------
// getDefaultProfile and getProfile hand scripts the engine's own records.
// When end() frees them, every state that registered the module makes the
// user data it holds for them hold null, so that a script still holding one
// gets an error instead of reading freed memory.

fw::luabind::WatchedStates& watchingStates()
{
    static auto* states = new fw::luabind::WatchedStates();
    return *states;
}

void onProfileReleased(AudioProfile* profile)
{
    watchingStates().forget(profile, kProfileType);
}

void watchState(lua_State* L)
{
    watchingStates().watch(L);
    AudioEngine::setProfileReleaseObserver(onProfileReleased);
}

} // namespace

namespace fw::luamanual {

std::vector<std::string> audioEngineHandWrittenNames(const char* luaType)
{
    return methodNames(luaType, kAudioRows);
}

} // namespace fw::luamanual

int register_audioengine_module(lua_State* L)
{
    auto handWritten = [](lua_State* state) {
        fw::luamanual::extendClasses(state, kAudioRows);
        watchState(state);
        return 0;
    };
    return fw::luabind::registerModule(L, {register_all_fw_audioengine, handWritten});
}
