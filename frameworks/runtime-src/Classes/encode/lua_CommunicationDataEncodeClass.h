#pragma once

struct lua_State;

// Registers the global class CommunicationDataEncodeClass.
int lua_register_CommunicationDataEncodeClass(lua_State* L);
