// One TMX layer drawn without sprites: every drawable cell is a quad in one
// vertex buffer, and each time the view or the tiles change an index buffer
// is refilled with just the quads inside the visible rectangle, grouped by
// vertex Z, so each vertex-Z level draws with one primitive command. Cells
// asked for as sprites (getTileAt) leave the quad set and become children.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "2d/Node.h"
#include "2d/tilemaps/TMXLayerData.h"
#include "2d/tilemaps/TMXMapInfo.h"
#include "base/Value.h"
#include "math/Mat4.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/VertexTypes.h"

namespace fw {

class IndexBuffer;
class Primitive;
class Sprite;
class Texture2D;
class VertexBuffer;
class VertexData;

namespace experimental {

class TMXLayer : public Node, public tmx::TileLayerData {
public:
    // Never null but for a failed allocation; a layer without a loadable
    // tileset image draws nothing.
    static TMXLayer* create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

    TMXLayer();

    // False only without a layer or map info.
    bool initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    void setupTiles();

    // The node position of a cell's quad, in points.
    Vec2 getPositionAt(const Vec2& tileCoordinate);
    // 0 for empty cells and cells outside the layer; a cell turned into a
    // sprite answers the sprite's tile.
    uint32_t getTileGIDAt(const Vec2& tileCoordinate, TMXTileFlags* flags = nullptr);
    // The cell as a child sprite (the same one on later calls); its quad
    // leaves the layer at the next draw. Null for empty cells and outside.
    Sprite* getTileAt(const Vec2& tileCoordinate);
    void setTileGID(uint32_t gid, const Vec2& tileCoordinate, TMXTileFlags flags = static_cast<TMXTileFlags>(0));
    void removeTileAt(const Vec2& tileCoordinate);
    void setupTileSprite(Sprite* sprite, const Vec2& pos, uint32_t gid);

    std::string getDescription() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    ~TMXLayer() override;

    // The quads of one vertex Z: slots [offset, offset + total) of the index
    // buffer, of which the first `visible` hold visible quads after a cull.
    struct Level {
        int z = 0;
        int offset = 0;
        int total = 0;
        int visible = 0;
        Primitive* primitive = nullptr;
    };

    int vertexZForCell(int x, int y) const;
    // Rebuilds every quad from the tiles and uploads the vertices.
    void updateTotalQuads();
    // Fills the index slots of the quads inside the rectangle (node points).
    void cullVisibleTiles(const Rect& visibleRect);
    // Uploads the filled index ranges and points each level's primitive at
    // its range.
    void updateIndexBufferAndPrimitives();
    Rect visibleRectInNode(const Mat4& transform) const;
    void releaseLevelPrimitives();

    Texture2D* _texture = nullptr;
    // Cells turned into child sprites: the sprite and the cell's tile id.
    std::map<int64_t, std::pair<Sprite*, uint32_t>> _spriteContainer;
    int _vertexZvalue = 0;
    bool _useAutomaticVertexZ = false;
    Mat4 _tileToNodeTransform;
    bool _quadsDirty = true;
    bool _dirty = true;

    // Quad of each cell (-1 for none), quads in cell order, and the level of
    // each quad.
    std::vector<int> _tileToQuadIndex;
    std::vector<V3F_C4B_T2F_Quad> _totalQuads;
    std::vector<int> _quadLevel;
    // Levels in ascending vertex Z; cursors are the next free slot of each
    // during a cull.
    std::vector<Level> _levels;
    std::vector<int> _levelCursor;
    // Six indices a quad slot, 16-bit while the vertices fit, else 32-bit.
    bool _wideIndices = false;
    std::vector<uint16_t> _indices16;
    std::vector<uint32_t> _indices32;
    // Quads past this one cannot be addressed by the index type in use.
    int _addressableQuads = 0;

    std::vector<std::unique_ptr<PrimitiveCommand>> _renderCommands;
    VertexBuffer* _vertexBuffer = nullptr;
    VertexData* _vertexData = nullptr;
    IndexBuffer* _indexBuffer = nullptr;

    // Bytes of indices uploaded by the last visible-set rebuild.
    size_t _indexBytesUploaded = 0;

private:
    TMXLayer(const TMXLayer&) = delete;
    TMXLayer& operator=(const TMXLayer&) = delete;
};

} // namespace experimental
} // namespace fw
