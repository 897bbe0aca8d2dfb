// fw.Label:createWithTTF in its two forms: (text, font file, size [, box,
// horizontal, vertical]) and (TrueType config table, text [, horizontal,
// line width]). The one stored under the name is the font-file form, which
// hands a call that does not fit it to the config form.
#include <string>

#include "2d/text/Label.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"

extern "C" {
#include "lauxlib.h"
}

namespace fw::luamanual {

namespace {

// tolua++'s loose tests: text arguments take strings, numbers and nil;
// numbers take numeric strings; absent optional arguments pass.
bool textLike(lua_State* L, int lo)
{
    return lua_isnil(L, lo) || lua_isstring(L, lo);
}
bool absentOr(lua_State* L, int lo, int (*test)(lua_State*, int))
{
    return lua_gettop(L) < lo || test(L, lo);
}
int isTable(lua_State* L, int lo)
{
    return lua_istable(L, lo);
}
int isNumber(lua_State* L, int lo)
{
    return lua_isnumber(L, lo);
}

std::string textAt(lua_State* L, int lo)
{
    size_t length = 0;
    const char* text = lua_tolstring(L, lo, &length);
    return text ? std::string(text, length) : std::string();
}

// A number argument, truncated (saturating); def when absent, 0 for a value
// that is no number.
int intArgumentOr(lua_State* L, int lo, int def)
{
    if (lua_gettop(L) < lo) {
        return def;
    }
    int value = 0;
    luaval_to_int32(L, lo, &value);
    return value;
}

bool fitsFontFileForm(lua_State* L)
{
    const int top = lua_gettop(L);
    if (top < 4 || top > 7) {
        return false;
    }
    tolua_Error error;
    return tolua_isusertable(L, 1, "fw.Label", 0, &error) && textLike(L, 2) && textLike(L, 3) && lua_isnumber(L, 4) &&
           absentOr(L, 5, isTable) && absentOr(L, 6, isNumber) && absentOr(L, 7, isNumber);
}

int lua_fw_Label_createWithTTFConfig(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc < 2 || argc > 4) {
        return luabind::wrongCount(L, "fw.Label:createWithTTF", argc, 2, luabind::kStaticEnd);
    }
    Label* label = nullptr;
    {
        TTFConfig config;
        std::string text;
        if (!luaval_to_ttfconfig(L, 2, &config, "lua_fw_Label_createWithTTF") ||
            !luaval_to_std_string(L, 3, &text, "lua_fw_Label_createWithTTF")) {
            return 0;
        }
        const int hAlignment = intArgumentOr(L, 4, 1);
        const int maxLineWidth = intArgumentOr(L, 5, 0);
        label = Label::createWithTTF(config, text, static_cast<TextHAlignment>(hAlignment), maxLineWidth);
    }
    object_to_luaval<Label>(L, "fw.Label", label);
    return 1;
}

int lua_fw_Label_createWithTTF(lua_State* L)
{
    if (!fitsFontFileForm(L)) {
        return lua_fw_Label_createWithTTFConfig(L);
    }
    Label* label = nullptr;
    {
        const std::string text = textAt(L, 2);
        const std::string fontFile = textAt(L, 3);
        const float fontSize = static_cast<float>(lua_tonumber(L, 4));
        Size dimensions = Size::ZERO;
        if (lua_istable(L, 5) && !luaval_to_size(L, 5, &dimensions, "lua_fw_Label_createWithTTF")) {
            dimensions = Size::ZERO;
        }
        const int hAlignment = intArgumentOr(L, 6, 0);
        const int vAlignment = intArgumentOr(L, 7, 0);
        label = Label::createWithTTF(text, fontFile, fontSize, dimensions, static_cast<TextHAlignment>(hAlignment),
                                     static_cast<TextVAlignment>(vAlignment));
    }
    object_to_luaval<Label>(L, "fw.Label", label);
    return 1;
}

} // namespace

TableRows labelRows()
{
    return oneMethodRows<lua_fw_Label_createWithTTF>("fw.Label", "createWithTTF");
}

} // namespace fw::luamanual
