// Conversions between Lua values and engine types, and the process-wide maps
// that name the Lua type an engine class is pushed under.
#pragma once

#include <string>
#include <typeinfo>
#include <unordered_map>

#include "base/Ref.h"

// Run-time class name (as typeid spells it, "N2fw4NodeE") to Lua type name
// ("fw.Node"). Filled by every class registration; emptied by the Lua stack's
// init.
extern std::unordered_map<std::string, std::string> g_luaType;
// Class name without namespace ("Node") to Lua type name. Never emptied.
extern std::unordered_map<std::string, std::string> g_typeCast;

// The Lua type name of an object's dynamic class when that class is
// registered, else defaultType; null for a null object.
template <class T>
const char* getLuaTypeName(T* object, const char* defaultType)
{
    if (!object) {
        return nullptr;
    }
    auto found = g_luaType.find(typeid(*object).name());
    return found != g_luaType.end() ? found->second.c_str() : defaultType;
}
