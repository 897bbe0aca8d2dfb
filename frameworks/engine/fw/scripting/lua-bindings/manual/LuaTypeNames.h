// The process-wide maps that name the Lua type an engine class is pushed
// under, filled by the class registrations and read by every object push.
#pragma once

#include <string>
#include <typeinfo>
#include <unordered_map>

// Run-time class name (as typeid spells it, "N2fw4NodeE") to Lua type name
// ("fw.Node"). Filled by every class registration; emptied by the Lua stack's
// init.
extern std::unordered_map<std::string, std::string> g_luaType;
// Class name without namespace ("Node") to Lua type name. Never emptied.
extern std::unordered_map<std::string, std::string> g_typeCast;

namespace fw::luaconv {
// The Lua type registered for a run-time class name, or null. Every object
// push looks one up, and run-time names are often longer than a short
// string's buffer, so the key goes into a per-thread buffer that is reused
// instead of a new string each time.
inline const std::string* registeredLuaType(const char* runtimeName)
{
    thread_local std::string key;
    key.assign(runtimeName);
    auto found = g_luaType.find(key);
    return found != g_luaType.end() ? &found->second : nullptr;
}
} // namespace fw::luaconv

// The Lua type name of an object's dynamic class when that class is
// registered, else defaultType; null for a null object.
template <class T>
const char* getLuaTypeName(T* object, const char* defaultType)
{
    if (!object) {
        return nullptr;
    }
    const std::string* found = fw::luaconv::registeredLuaType(typeid(*object).name());
    return found ? found->c_str() : defaultType;
}
