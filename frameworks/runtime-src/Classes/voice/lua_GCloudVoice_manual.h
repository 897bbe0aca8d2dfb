#pragma once

struct lua_State;

// Module "gv": the voice kit's engine, its generated methods and then the
// hand-written ones.
int register_all_fw_zq_gcloud_voice_manual(lua_State* L);
