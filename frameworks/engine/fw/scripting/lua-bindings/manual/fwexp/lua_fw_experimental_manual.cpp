// The hand-written functions of module fwexp's fast tile map, video player
// and web view: a tile's id and flags as two results, and the callbacks that
// take script functions.
#include "scripting/lua-bindings/manual/fwexp/lua_fw_experimental_manual.hpp"

#include <cstdint>
#include <string>
#include <type_traits>

#include "2d/tilemaps/FastTMXLayer.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaHandlerCall.h"
#include "scripting/lua-bindings/manual/LuaRegistrations.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "scripting/lua-bindings/manual/ui/lua_fw_ui_manual.hpp"
#include "ui/nativeviews/VideoPlayer.h"
#include "ui/nativeviews/WebView.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

using fw::Ref;
using fw::ScriptHandlerMgr;
using fw::experimental::TMXLayer;
using fw::experimental::ui::VideoPlayer;
using fw::experimental::ui::WebView;
using fw::luabind::self;
using fw::luamanual::callScriptHandler;

using fw::luabind::argumentCount;

// ---- fwexp.TMXLayer:getTileGIDAt -------------------------------------------

// A coordinate or flags argument that is not a number gives no results and
// no error; a cell outside the layer is refused like the generated cell
// functions refuse it.
int lua_fw_experimental_TMXLayer_getTileGIDAt(lua_State* L)
{
    constexpr const char* binding = "lua_fw_experimental_TMXLayer_getTileGIDAt";
    TMXLayer* layer = self<TMXLayer>(L, "fwexp.TMXLayer", binding).get();
    const int argc = argumentCount(L);
    if (argc != 1 && argc != 2) {
        return fw::luabind::wrongCount(L, "fwexp.TMXLayer:getTileGIDAt", argc, 1, fw::luabind::kMemberEnd);
    }
    fw::Vec2 cell;
    int placeholder = 0;
    if (!luaval_to_vec2(L, 2, &cell, binding) || (argc == 2 && !luaval_to_int32(L, 3, &placeholder, binding))) {
        return 0;
    }
    if (!layer->hasCell(cell)) {
        return fw::luabind::invalidArguments(L, binding);
    }
    // The second argument only asks for the flags; its value is not read.
    fw::TMXTileFlags flags = static_cast<fw::TMXTileFlags>(0);
    const uint32_t gid = layer->getTileGIDAt(cell, argc == 2 ? &flags : nullptr);
    lua_pushnumber(L, static_cast<lua_Number>(gid));
    // As a signed word: a horizontal flip (the top bit) reads as negative.
    lua_pushnumber(L, static_cast<lua_Number>(static_cast<int32_t>(static_cast<uint32_t>(flags))));
    return 2;
}

const fw::luamanual::Entry kLayerEntries[] = {
    {"getTileGIDAt", lua_fw_experimental_TMXLayer_getTileGIDAt},
};

// ---- fwexp.VideoPlayer:addEventListener ------------------------------------

// The handler is filed under the player, so it is released with it; a later
// listener replaces the callback.
int lua_fw_experimental_video_VideoPlayer_addEventListener(lua_State* L)
{
    VideoPlayer* player =
        self<VideoPlayer>(L, "fwexp.VideoPlayer", "lua_fw_experimental_video_VideoPlayer_addEventListener").get();
    fw::luabind::requireCount(L, "fwexp.VideoPlayer:addEventListener", 1, fw::luabind::kStaticEnd);
    const int handler = toluafix_ref_function(L, 2, 0);
    player->addEventListener([handler](Ref* sender, VideoPlayer::EventType event) {
        callScriptHandler(handler, [&](lua_State* state) {
            object_to_luaval<Ref>(state, "fw.Ref", sender);
            lua_pushinteger(state, static_cast<int>(event));
            return 2;
        });
    });
    ScriptHandlerMgr::getInstance()->addCustomHandler(static_cast<Ref*>(player), handler);
    return 0;
}

const fw::luamanual::Entry kVideoEntries[] = {
    {"addEventListener", lua_fw_experimental_video_VideoPlayer_addEventListener},
};

// ---- fwexp.WebView load callbacks ------------------------------------------

int callWebViewHandler(int handler, WebView* sender, const std::string& url)
{
    return callScriptHandler(handler, [&](lua_State* state) {
        object_to_luaval<WebView>(state, "fwexp.WebView", sender);
        lua_pushlstring(state, url.data(), url.size());
        return 2;
    });
}

// Reads the handler argument, files it under the web view (so it is released
// with it) and gives the view a callback of the setter's kind that calls it.
// A callback that answers lets the load go ahead only when the handler
// answers true or a number other than 0; no answer refuses it.
template <class Callback>
int setWebViewHandler(lua_State* L, const char* display, const char* binding, void (WebView::*set)(const Callback&))
{
    WebView* view = self<WebView>(L, "fwexp.WebView", binding).get();
    fw::luabind::requireCount(L, display, 1, fw::luabind::kStaticEnd);
    const int handler = toluafix_ref_function(L, 2, 0);
    ScriptHandlerMgr::getInstance()->addCustomHandler(static_cast<Ref*>(view), handler);
    (view->*set)([handler](WebView* sender, const std::string& url) {
        if constexpr (std::is_same<typename Callback::result_type, bool>::value) {
            return callWebViewHandler(handler, sender, url) != 0;
        } else {
            callWebViewHandler(handler, sender, url);
        }
    });
    return 0;
}

int lua_fw_experimental_webview_WebView_setOnShouldStartLoading(lua_State* L)
{
    return setWebViewHandler(L, "fwexp.WebView:setOnShouldStartLoading",
                             "lua_fw_experimental_webview_WebView_setOnShouldStartLoading",
                             &WebView::setOnShouldStartLoading);
}

int lua_fw_experimental_webview_WebView_setOnDidFinishLoading(lua_State* L)
{
    return setWebViewHandler(L, "fwexp.WebView:setOnDidFinishLoading",
                             "lua_fw_experimental_webview_WebView_setOnDidFinishLoading",
                             &WebView::setOnDidFinishLoading);
}

int lua_fw_experimental_webview_WebView_setOnDidFailLoading(lua_State* L)
{
    return setWebViewHandler(L, "fwexp.WebView:setOnDidFailLoading",
                             "lua_fw_experimental_webview_WebView_setOnDidFailLoading", &WebView::setOnDidFailLoading);
}

const fw::luamanual::Entry kWebViewEntries[] = {
    {"setOnShouldStartLoading", lua_fw_experimental_webview_WebView_setOnShouldStartLoading},
    {"setOnDidFinishLoading", lua_fw_experimental_webview_WebView_setOnDidFinishLoading},
    {"setOnDidFailLoading", lua_fw_experimental_webview_WebView_setOnDidFailLoading},
};

const fw::luamanual::ClassRow kRows[] = {
    fw::luamanual::classRow("fwexp.TMXLayer", kLayerEntries),
    fw::luamanual::classRow("fwexp.VideoPlayer", kVideoEntries),
    fw::luamanual::classRow("fwexp.WebView", kWebViewEntries),
};

} // namespace

namespace fw::luamanual {

std::vector<std::string> experimentalHandWrittenNames(const char* luaType)
{
    return methodNames(luaType, kRows);
}

} // namespace fw::luamanual

int register_all_fw_experimental_manual(lua_State* L)
{
    if (L) {
        fw::luamanual::extendClass(L, kRows[0]);
    }
    return 0;
}

int register_all_fw_experimental_video_manual(lua_State* L)
{
    if (L) {
        fw::luamanual::extendClass(L, kRows[1]);
    }
    return 0;
}

int register_all_fw_experimental_webview_manual(lua_State* L)
{
    if (L) {
        fw::luamanual::extendClass(L, kRows[2]);
    }
    return 0;
}
