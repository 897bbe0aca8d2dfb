// The engine's older script interface, kept for scripts written against it:
// the global classes FWPoint, FWRect and FWSize (plain tables), FWArray and
// FWString (the older array and string objects), the matrix-stack functions
// kmGLPushMatrix and its kin, the older labels (fw.LabelBMFont, fw.LabelTTF,
// bound from their tables) and a tolua.cast that knows the older names.
#pragma once

#include <cstdint>

extern "C" {
#include "lua.h"
}

namespace fw::luamanual {

// Declare and fill the classes inside the open global module.
void registerFWArray(lua_State* L);
void registerFWString(lua_State* L);

// The largest capacity an older array is made with: a script's capacity is
// room to start with, and a larger one would only reserve memory (the array
// grows as it must).
constexpr int64_t kMaxArrayCapacity = int64_t{1} << 16;

} // namespace fw::luamanual
