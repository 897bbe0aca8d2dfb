// The hand-written method of fw.TextureCache (auto/data/texture_cache.txt):
// addImageAsync, which answers through a Lua function once the texture is
// loaded.
#include <memory>
#include <string>

#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_arguments.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_script_callbacks.hpp"

extern "C" {
#include "lauxlib.h"
}

namespace fw::luamanual {

namespace {

int lua_fw_TextureCache_addImageAsync(lua_State* L)
{
    auto cache = luabind::self<TextureCache>(L, "fw.TextureCache", "lua_fw_TextureCache_addImageAsync");
    fw::luabind::requireCountText(L, 2,
                                  "%s function of TextureCache has wrong number of arguments: %d, was expecting %d\n",
                                  "fw.TextureCache:addImageAsync");
    std::string path;
    if (!optionalText(L, 2, &path)) {
        return luabind::invalidArguments(L, "lua_fw_TextureCache_addImageAsync");
    }
    // Shared because the callback below must be copyable and may run after this function has
    // returned; its captured copy then keeps the handler alive.
    auto handler = std::make_shared<OneShotHandler>(L, 3);
    // A cached or missing file answers inside this call.
    handler->setCallingState(L);
    cache->addImageAsync(path, [handler](Texture2D* texture) {
        // The inner function pushes the arguments for the script function onto the state it is
        // given, not onto L, and returns how many it pushed.
        handler->answer([texture](lua_State* state) {
            object_to_luaval<Texture2D>(state, "fw.Texture2D", texture);
            return 1;
        });
    });
    // Only an answer given during addImageAsync may use L. A later one comes when this call is
    // over and L, possibly a coroutine, may be gone, so the state has to be cleared before
    // returning.
    handler->setCallingState(nullptr);
    return 0;
}

} // namespace

TableRows textureCacheRows()
{
    return oneMethodRows<lua_fw_TextureCache_addImageAsync>("fw.TextureCache", "addImageAsync");
}

} // namespace fw::luamanual
