// fw.SimpleAudioEngine for scripts: registered into module fw when the
// application registers its modules, first of them.
#pragma once

struct lua_State;

// Registers the class when the global table exists. Returns 1.
int register_resonance_module(lua_State* L);
