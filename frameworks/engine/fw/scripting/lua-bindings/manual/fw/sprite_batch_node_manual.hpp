// The tests that keep the generated bindings of fw.SpriteBatchNode from
// handing the batch node a sprite, an index or an atlas it would use past its
// bounds. A batched sprite keeps unretained pointers to its batch node and to
// the node's atlas, and writes its quad at its atlas index every frame: a
// sprite outside the node's tree, or an index past the atlas, would be
// written through after it is gone or outside the atlas.
#pragma once

#include <sys/types.h>

namespace fw {
class Node;
class Sprite;
class SpriteBatchNode;
class TextureAtlas;
} // namespace fw

namespace fw::luamanual {

// The node lies below the batch node (its parent chain reaches it).
bool inBatchTree(const SpriteBatchNode* batch, const Node* node);
// A sprite of the batch's tree that is not in its atlas yet.
bool mayAppendToBatch(const SpriteBatchNode* batch, const Sprite* sprite);
// A sprite without a parent (and not above the batch node), which the batch
// node adopts, while the atlas has a slot for every sprite it lists (the node
// renumbers and swaps them all within the atlas).
bool mayAddWithoutQuad(const SpriteBatchNode* batch, const Sprite* sprite);
// A sprite whose parent, if it has one, is the batch node or a sprite.
bool mayLocateInBatch(const SpriteBatchNode* batch, const Sprite* sprite);
// A sprite of the batch's tree and an index within or right after the
// quads the atlas holds.
bool mayInsertQuad(const SpriteBatchNode* batch, const Sprite* sprite, ssize_t index);
// A sprite of the batch's tree whose subtree, numbered from the index, keeps
// within the atlas.
bool mayRenumberFrom(const SpriteBatchNode* batch, const Sprite* sprite, ssize_t index);
// The atlas the batch node has, or none (or a new one from an initialiser,
// given as null) while no sprite is in its atlas: those hold the old one.
// Another node's atlas never: each owner keeps quads at indexes of its own.
bool mayReplaceAtlas(const SpriteBatchNode* batch, const TextureAtlas* atlas);
// One of the node's children.
bool isChildIndex(const Node* node, ssize_t index);

} // namespace fw::luamanual
