/*
 * Supplies the hand-written Lua entries of fw.Sprite and three tests that decide whether a sprite
 * may take an atlas index, a batch node or an atlas. The tests only read the sprite, its parents
 * and the atlas capacity, so a caller has to ask before it changes the sprite. On the Lua side,
 * create picks a Sprite::create overload by argument count and then by which conversion succeeds,
 * and spriteRows hands both entries over as table rows.
 */
#include "scripting/lua-bindings/manual/fw/sprite_manual.hpp"

#include <string>

#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "2d/autopolygon/fwAutoPolygon.h"
#include "renderer/TextureAtlas.h"
#include "scripting/lua-bindings/auto/lua_fw_sprite_auto.hpp"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_blend_manual.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
}

namespace fw::luamanual {

namespace {

// The polygon record at index 2. Nil passes the object conversion as null,
// but the sprite copies the record it is given, so null is refused too.
PolygonInfo* polygonAt(lua_State* L, const char* binding)
{
    PolygonInfo* info = nullptr;
    if (!luaval_to_object<PolygonInfo>(L, 2, "fw.PolygonInfo", &info, binding)) {
        return nullptr;
    }
    return info;
}

} // namespace

bool atlasSlotFits(const Sprite* sprite, ssize_t index)
{
    if (index == -1) {
        return true;
    }
    const TextureAtlas* atlas = sprite ? sprite->getTextureAtlas() : nullptr;
    // With a capacity of 29, index 28 fits and 29 does not. Without a sprite or an atlas no index
    // but -1 passes.
    return index >= 0 && atlas != nullptr && index < atlas->getCapacity();
}

bool mayJoinBatch(const Sprite* sprite, const SpriteBatchNode* batchNode)
{
    if (batchNode == nullptr) {
        return true;
    }
    if (sprite == nullptr) {
        return false;
    }
    bool inside = false;
    // Starts at the parent and climbs to the root, so a sprite nested below other sprites of the
    // batch counts as inside too.
    for (const Node* node = sprite->getParent(); node != nullptr; node = node->getParent()) {
        if (node == batchNode) {
            inside = true;
            break;
        }
    }
    if (!inside) {
        return false;
    }
    const ssize_t index = sprite->getAtlasIndex();
    // A sprite without a slot has no index to compare, so it passes even when the batch node has
    // no atlas.
    if (index < 0) {
        return true;
    }
    const TextureAtlas* atlas = batchNode->getTextureAtlas();
    return atlas != nullptr && index < atlas->getCapacity();
}

bool mayUseAtlas(const Sprite* sprite, const TextureAtlas* atlas)
{
    if (atlas == nullptr) {
        return true;
    }
    const SpriteBatchNode* batchNode = sprite ? sprite->getBatchNode() : nullptr;
    if (batchNode == nullptr || batchNode->getTextureAtlas() != atlas) {
        return false;
    }
    // A null sprite gave a null batch node and has already returned, so the sprite can be read
    // here.
    const ssize_t index = sprite->getAtlasIndex();
    // Stricter than mayJoinBatch, which lets any negative index through: -2 is refused here.
    return index == -1 || (index >= 0 && index < atlas->getCapacity());
}

namespace {

int lua_fw_Sprite_setBlendFunc_manual(lua_State* L)
{
    return setBlendFuncWithFactors<Sprite>(L, "fw.Sprite", "lua_fw_Sprite_setBlendFunc", lua_fw_Sprite_setBlendFunc);
}

// () an empty (white) sprite; (file) or (polygon record); (file, rect). The
// class table at index 1 is not read.
int lua_fw_Sprite_create(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    // Records that the arguments converted, not that a sprite was made: a null from Sprite::create
    // is still pushed as the result.
    bool matched = false;
    Sprite* sprite = nullptr;
    {
        std::string file;
        if (argc == 0) {
            matched = true;
            sprite = Sprite::create();
        } else if (argc == 1) {
            if (luaval_to_std_string(L, 2, &file, "lua_fw_Sprite_create")) {
                matched = true;
                sprite = Sprite::create(file);
            } else if (PolygonInfo* info = polygonAt(L, "lua_fw_Sprite_create")) {
                matched = true;
                sprite = Sprite::create(*info);
            }
        } else if (argc == 2) {
            Rect rect;
            if (luaval_to_std_string(L, 2, &file, "lua_fw_Sprite_create") &&
                luaval_to_rect(L, 3, &rect, "lua_fw_Sprite_create")) {
                matched = true;
                sprite = Sprite::create(file, rect);
            }
        }
    }
    // Raised once the file name is gone: the error does not return.
    if (!matched) {
        // Reached for a right count too, when a conversion failed, as with a file name followed by
        // something that is no rect.
        return luabind::wrongCount(L, "fw.Sprite:create", argc, 2, luabind::kStaticOverloadEnd);
    }
    object_to_luaval<Sprite>(L, "fw.Sprite", sprite);
    return 1;
}

} // namespace

TableRows spriteRows()
{
    static const Entry kSprite[] = {
        {"setBlendFunc", lua_fw_Sprite_setBlendFunc_manual},
        {"create", lua_fw_Sprite_create},
    };
    static const ClassRow kRows[] = {classRow("fw.Sprite", kSprite)};
    return tableRows(kRows);
}

} // namespace fw::luamanual
