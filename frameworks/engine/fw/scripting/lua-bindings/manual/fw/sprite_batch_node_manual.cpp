/*
 * Decides whether calls on a sprite batch node may go ahead, from its node tree, its descendant
 * list and its texture atlas, and supplies two of its script methods. Two helpers carry the tree
 * tests: one climbs the parent chain to prove membership, the other walks down to count sprites.
 * The tests change nothing, so an answer holds only until the tree or the atlas changes.
 */
#include "scripting/lua-bindings/manual/fw/sprite_batch_node_manual.hpp"

#include <vector>

#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "renderer/TextureAtlas.h"
#include "scripting/lua-bindings/auto/lua_fw_sprite_batch_node_auto.hpp"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_blend_manual.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"

namespace fw::luamanual {

namespace {

// The sprites of the subtree that the batch node numbers: the sprite and
// every sprite below it through sprites.
ssize_t spritesBelow(const Sprite* sprite)
{
    // Starts at 1 for the sprite itself: two child sprites, one with a child sprite of its own,
    // give 4.
    ssize_t count = 1;
    for (const Node* child : sprite->getChildren()) {
        // A child that is not a sprite ends the descent, so sprites beneath it are not counted.
        if (const auto* childSprite = dynamic_cast<const Sprite*>(child)) {
            count += spritesBelow(childSprite);
        }
    }
    return count;
}

// The ancestor lies on the node's parent chain.
bool isBelow(const Node* ancestor, const Node* node)
{
    // The climb starts at the parent, so a node is not below itself.
    for (const Node* parent = node->getParent(); parent != nullptr; parent = parent->getParent()) {
        if (parent == ancestor) {
            return true;
        }
    }
    return false;
}

} // namespace

bool inBatchTree(const SpriteBatchNode* batch, const Node* node)
{
    return batch != nullptr && node != nullptr && isBelow(batch, node);
}

bool mayAppendToBatch(const SpriteBatchNode* batch, const Sprite* sprite)
{
    // inBatchTree goes first because it rejects a null sprite before getBatchNode is called. A
    // sprite already assigned to this batch node is refused.
    return inBatchTree(batch, sprite) && sprite->getBatchNode() != batch;
}

bool mayAddWithoutQuad(const SpriteBatchNode* batch, const Sprite* sprite)
{
    // A sprite above the batch node would become its own ancestor.
    if (batch == nullptr || sprite == nullptr || sprite->getParent() != nullptr || isBelow(sprite, batch)) {
        return false;
    }
    const TextureAtlas* atlas = batch->getTextureAtlas();
    // The strict comparison leaves room for one more sprite: with a capacity of 30, 29 descendants
    // pass and 30 fail.
    return atlas != nullptr && static_cast<ssize_t>(batch->getDescendants().size()) < atlas->getCapacity();
}

bool mayLocateInBatch(const SpriteBatchNode* batch, const Sprite* sprite)
{
    if (sprite == nullptr) {
        return false;
    }
    const Node* parent = sprite->getParent();
    // A sprite without a parent passes even when the batch node is null. Any other parent must be
    // the batch node or a sprite.
    return parent == nullptr || parent == batch || dynamic_cast<const Sprite*>(parent) != nullptr;
}

bool mayInsertQuad(const SpriteBatchNode* batch, const Sprite* sprite, ssize_t index)
{
    if (!inBatchTree(batch, sprite)) {
        return false;
    }
    const TextureAtlas* atlas = batch->getTextureAtlas();
    // An index equal to the quad count is allowed and means the end: with 5 quads, 0 to 5 pass.
    return atlas != nullptr && index >= 0 && index <= atlas->getTotalQuads();
}

bool mayRenumberFrom(const SpriteBatchNode* batch, const Sprite* sprite, ssize_t index)
{
    if (!inBatchTree(batch, sprite) || index < 0) {
        return false;
    }
    const TextureAtlas* atlas = batch->getTextureAtlas();
    // The whole subtree must fit from index on: with a capacity of 10 and 3 sprites, 7 is the last
    // start, using 7, 8 and 9. A subtree larger than the capacity gives a negative limit, which no
    // index meets.
    return atlas != nullptr && index <= atlas->getCapacity() - spritesBelow(sprite);
}

bool mayReplaceAtlas(const SpriteBatchNode* batch, const TextureAtlas* atlas)
{
    if (batch == nullptr) {
        return false;
    }
    // Passing the current atlas again is allowed, null is allowed only while there are no
    // descendants, and a different atlas is refused.
    return atlas == batch->getTextureAtlas() || (atlas == nullptr && batch->getDescendants().empty());
}

bool isChildIndex(const Node* node, ssize_t index)
{
    return node != nullptr && index >= 0 && index < static_cast<ssize_t>(node->getChildrenCount());
}

namespace {

int lua_fw_SpriteBatchNode_getDescendants(lua_State* L)
{
    // The batch node keeps the sprites.
    return luabind::pushListResult<SpriteBatchNode>(L, "fw.SpriteBatchNode", "lua_fw_SpriteBatchNode_getDescendants",
                                                    "fw.SpriteBatchNode:getDescendants", "fw.Sprite",
                                                    [](SpriteBatchNode* batch) { return batch->getDescendants(); });
}

int lua_fw_SpriteBatchNode_setBlendFunc_manual(lua_State* L)
{
    return setBlendFuncWithFactors<SpriteBatchNode>(L, "fw.SpriteBatchNode", "lua_fw_SpriteBatchNode_setBlendFunc",
                                                    lua_fw_SpriteBatchNode_setBlendFunc);
}

} // namespace

TableRows spriteBatchNodeRows()
{
    static const Entry kSpriteBatchNode[] = {
        {"getDescendants", lua_fw_SpriteBatchNode_getDescendants},
        {"setBlendFunc", lua_fw_SpriteBatchNode_setBlendFunc_manual},
    };
    static const ClassRow kRows[] = {classRow("fw.SpriteBatchNode", kSpriteBatchNode)};
    return tableRows(kRows);
}

} // namespace fw::luamanual
