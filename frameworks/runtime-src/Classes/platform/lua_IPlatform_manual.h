// The scripts' side of the platform bridge: the global class IPlatform.
#pragma once

struct lua_State;

// The generated class: IPlatform, derived from fw.Ref, with its methods.
int register_all_IPlatform(lua_State* L);
// Adds recharge, invoke and dump to the class registered above; nothing
// when it is not there. They act on the process-wide bridge whatever object
// they are called on.
int register_IPlatform_manual(lua_State* L);
