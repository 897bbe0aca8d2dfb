// The hook through which the push helpers (tolua_fix) tell the classes'
// method lookup (LuaBindingKit) that a user data gained or lost a peer table:
// the lookup installs itself here when it sets up a state, so the helpers
// never call up into it. Without a hook nothing is told.
#pragma once

struct lua_State;

using toluafix_PeerHook = void (*)(lua_State* L, int index);
void toluafix_set_peer_hook(toluafix_PeerHook hook);
