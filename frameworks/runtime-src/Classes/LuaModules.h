// The Lua modules the game's first script stands on, registered into the
// application's Lua state at launch in their fixed order.
#pragma once

#include <functional>

struct lua_State;

// Runs every registration in launch order: the engine's extension modules
// (lua_module_register), the studio's actions, sinew additions and voice
// module, the platform item "IsSupportVoice=1" (which makes the platform
// bridge), the data encoder, "md5Core", the platform bridge's class, the
// event bridge, the battle worker, "cjson" and the socket classes. Module
// `fw` is already in the state: the Lua stack registers it when it builds
// the state.
void registerGameLuaModules(lua_State* L);

// The engine's extension modules: audio, network, scene-builder, atelier, UI,
// extensions, sinew (with the studio's sinew additions), 3D, audio engine,
// 3D physics, navigation mesh.
int lua_module_register(lua_State* L);

// The MD5 library as the global table "md5Core", and the JSON library as the
// global table "cjson".
int register_md5_module(lua_State* L);
int register_cjson_module(lua_State* L);

// Told the name of each registration as it runs (tests); null for none.
void setLuaRegistrationObserver(std::function<void(const char* name)> observer);
