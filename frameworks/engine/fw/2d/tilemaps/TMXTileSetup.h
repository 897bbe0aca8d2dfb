// What both tile-layer kinds do alike: the content scale, the layer offset,
// the automatic vertex Z of a cell, the flips and turns of a tile sprite, the
// alpha-tested program of depth-sorted layers and the vertex Z property; and
// how every tile-map part answers for a property.
#pragma once

#include <cstdint>
#include <string>

#include "2d/tilemaps/TMXCells.h"
#include "base/Value.h"
#include "math/Geometry.h"
#include "math/Vec2.h"

namespace fw {

class Node;
class Sprite;
class TMXTilesetInfo;

namespace tmx {

// The running director's content scale; 1 when it is not positive, so a
// layer never divides by zero.
float directorScale();

// A layer's offset in tiles turned into pixels. `allOrientations` false
// places only orthogonal and isometric layers (the fast layer's rule).
Vec2 layerOffset(const Vec2& offset, const Size& tileSize, int orientation, int staggerAxis, int staggerIndex,
                 int hexSideLength, bool allOrientations = true);

// The vertex Z of a cell of a layer whose Z follows its rows (or, on
// isometric maps, its diagonals). `rowsForOthers` gives hexagonal and
// staggered layers the row rule, else 0.
int automaticVertexZ(int orientation, const Size& layerSize, int x, int y, bool rowsForOthers);

// Anchors, flips and turns a tile sprite for the flip bits of its GID and
// gives it the layer's opacity; its position is set by the caller.
void orientTileSprite(Sprite* sprite, uint32_t gid, uint8_t opacity);

// Switches the node to the alpha-tested program, whose cut-off is `alpha`.
void useAlphaTestProgram(Node* node, float alpha);

// Reads a layer's "fw_vertexz" property: "automatic" sets `automatic` and
// switches `layer` to the alpha-tested program (cut off at "fw_alpha_func",
// else 0); any other value is the layer's fixed vertex Z. False, with
// nothing touched, when the layer has no such property.
bool readVertexZ(const ValueMap& properties, Node* layer, bool* automatic, int* value);

// The value stored under `key`, or a null value when there is none: how
// layers, object groups and maps answer for their properties.
template <class Map, class Key>
Value valueOrNull(const Map& map, const Key& key)
{
    auto it = map.find(key);
    return it != map.end() ? it->second : Value();
}

// "<kind | tag = T, size = W,H>", the description of a tile layer.
std::string layerDescription(const char* kind, int tag, const Size& mapTileSize);

// The tileset's rectangle of a tile in points (its pixels over `scale`); an
// empty rectangle without a tileset.
Rect tileRectInPoints(const TMXTilesetInfo* tileset, uint32_t gid, float scale);

// What setting a cell's tile needs no writing for, settled alike by both
// layers: a cell outside the layer (a negative `index`) and the same tile
// with the same flips again are left alone, and gid 0 removes the tile.
// False when the caller must write `gid | flags` at `index`.
template <class Layer>
bool tileEditSettled(Layer& layer, int64_t index, const Vec2& pos, uint32_t gid, TMXTileFlags flags)
{
    if (index < 0) {
        return true;
    }
    TMXTileFlags currentFlags = static_cast<TMXTileFlags>(0);
    if (layer.getTileGIDAt(pos, &currentFlags) == gid && currentFlags == flags) {
        return true;
    }
    if (gid == 0) {
        layer.removeTileAt(pos);
        return true;
    }
    return false;
}

} // namespace tmx
} // namespace fw
