// The hand-written forms of fw.Sprite (the static create, polygon meshes, the
// two-factor blend function) and the tests that keep the generated batch
// setters from handing the sprite an index or a batch node it cannot use.
#pragma once

#include <sys/types.h>

extern "C" {
#include "lua.h"
}

namespace fw {
class Sprite;
class SpriteBatchNode;
class TextureAtlas;
} // namespace fw

namespace fw::luamanual {

// -1 (no slot) always fits; any other index must be a slot of the sprite's
// texture atlas, where its quad is written on the next update.
bool atlasSlotFits(const Sprite* sprite, ssize_t index);
// Null always may (it leaves batch mode). A batch node must hold the sprite in
// its tree (the sprite keeps an unretained pointer to it) and have a slot for
// the sprite's current atlas index.
bool mayJoinBatch(const Sprite* sprite, const SpriteBatchNode* batchNode);
// Null always may (the sprite then writes no quad). Any other atlas must be
// that of the sprite's batch node, which keeps it alive for the sprite, and
// have a slot for the sprite's current atlas index.
bool mayUseAtlas(const Sprite* sprite, const TextureAtlas* atlas);

} // namespace fw::luamanual
