// The table fw.DrawPrimitives: the engine's immediate drawing (points, lines,
// rectangles, polygons, circles, curves, the draw colour and point size) for
// a GL node's draw handler, which runs while the frame is being rendered.
#pragma once

extern "C" {
#include "lua.h"
}

namespace fw::luamanual {

// Stores the 16 functions, in order, into the tolua++ module that is open.
void registerDrawPrimitives(lua_State* L);

} // namespace fw::luamanual
