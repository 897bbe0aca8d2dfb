// fw.Label:createWithTTF in its two forms: (text, font file, size [, box,
// horizontal, vertical]) and (TrueType config table, text [, horizontal,
// line width]). The one stored under the name is the font-file form, which
// hands a call that does not fit it to the config form.
#pragma once

extern "C" {
#include "lua.h"
}

namespace fw::luamanual {

int lua_fw_Label_createWithTTF(lua_State* L);
int lua_fw_Label_createWithTTFConfig(lua_State* L);

} // namespace fw::luamanual
