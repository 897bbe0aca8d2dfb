// The Lua modules the game's first script stands on, registered into the
// application's Lua state at launch in their fixed order.
#pragma once

struct lua_State;

// Runs every registration in launch order: the engine's extension modules
// first, then the studio's modules. Module `fw` is already in the state: the
// Lua stack registers it when it builds the state.
void registerGameLuaModules(lua_State* L);

// The engine's extension modules (audio, network, scene-builder, atelier,
// UI, extensions, sinew, 3D, audio engine, 3D physics, navigation mesh).
int lua_module_register(lua_State* L);
