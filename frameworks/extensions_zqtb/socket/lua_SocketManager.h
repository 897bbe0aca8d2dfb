// The scripts' SocketManager and SocketListener.
#pragma once

struct lua_State;

int register_all_SocketManager(lua_State* L);
int register_all_SocketListener(lua_State* L);
