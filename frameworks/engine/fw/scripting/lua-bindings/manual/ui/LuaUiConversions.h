// The widget records that reach scripts as tables: an image's source record
// ({type=, file=, plist=}) and a layout parameter's margin ({left=, top=,
// right=, bottom=}).
#pragma once

#include "ui/LayoutParameter.h"
#include "ui/Widget.h"

struct lua_State;

// type is the texture source as a number (0 an image file, 1 a sprite
// frame), file the image's name, plist the sprite sheet's (empty when the
// widget does not know it).
void textureresource_to_luaval(lua_State* L, const fw::ui::TextureResource& resource);

// A new table with the four edges, set in the order left, top, right, bottom.
void margin_to_luaval(lua_State* L, const fw::ui::Margin& margin);
// Each edge read by name with ordinary indexing (metamethods apply); a
// missing edge, or one that is not a number, reads 0. A value that cannot be
// indexed raises Lua's indexing error, so call it only inside a Lua call.
void luaval_to_margin(lua_State* L, int lo, fw::ui::Margin* margin);
