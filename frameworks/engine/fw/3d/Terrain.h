// A landscape drawn from a height-map image: one vertex per pixel, cut into
// chunks with their own buffers and level of detail, culled through a quad
// tree, textured by one detail map or up to four blended by an alpha map.
#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "math/AABB.h"
#include "renderer/CustomCommand.h"
#include "renderer/RenderState.h"

namespace fw {

class Image;
class Texture2D;
class Terrain;
class TerrainQuadNode;

// One vertex of the grid (32 bytes): the layout of the chunks' vertex buffers.
struct TerrainVertex {
    Vec3 position;
    Vec2 texcoord;
    Vec3 normal;
};

// An element buffer and how many 16-bit indices it holds.
struct ChunkIndexBuffer {
    GLuint indices = 0;
    uint32_t size = 0;
};

// A block of cells with its own vertex buffer and level of detail.
class TerrainChunk {
public:
    TerrainChunk(Terrain* terrain, int cellsX, int cellsY);
    ~TerrainChunk();
    TerrainChunk(const TerrainChunk&) = delete;
    TerrainChunk& operator=(const TerrainChunk&) = delete;

    const AABB& getBounds() const { return _aabb; }
    int getCurrentLod() const { return _currentLod; }
    float getSlope() const { return _slope; }
    size_t getVertexCount() const { return _originalVertices.size(); }
    uint32_t getIndexCount() const { return _chunkIndices.size; }
    GLuint getIndexBuffer() const { return _chunkIndices.indices; }
    GLuint getVertexBuffer() const { return _vbo; }
    const TerrainVertex& getVertex(size_t i) const { return _originalVertices[i]; }
    // The vertices as last uploaded (smoothed ones included).
    const std::vector<TerrainVertex>& getUploadedVertices() const;

private:
    friend class Terrain;
    friend class TerrainQuadNode;

    void build(int imageWidth, int imageHeight, int row, int column);
    void upload();
    void draw();
    void smoothForLod();
    void stitchIndices();
    void skirtIndices();
    // Takes the cached index list when there is one (null then); else the
    // list of the present LOD, emptied for building.
    std::vector<uint16_t>* indicesToBuild(const ChunkIndexBuffer* cached);
    void addGridTriangles(std::vector<uint16_t>& list, int step, int rowFrom, int rowTo, int colFrom, int colTo) const;
    uint16_t vertexAt(int row, int column) const;

    std::vector<TerrainVertex> _originalVertices;
    GLuint _vbo = 0;
    ChunkIndexBuffer _chunkIndices;
    std::array<std::vector<uint16_t>, 4> _lod;
    AABB _aabb;
    int _currentLod = 0;
    int _oldLod = -1;
    std::array<int, 4> _neighborOldLod{{-1, -1, -1, -1}};
    TerrainChunk* _left = nullptr;
    TerrainChunk* _right = nullptr;
    TerrainChunk* _front = nullptr; // next row
    TerrainChunk* _back = nullptr;  // previous row
    TerrainQuadNode* _parent = nullptr;
    int _posX = 0;
    int _posY = 0;
    Terrain* _terrain;
    int _cellsX;
    int _cellsY;
    float _slope = 0.0f;
    std::vector<TerrainVertex> _currentVertices;
    bool _smoothed = false;
    // The LOD the current stitched list was chosen for.
    int _stitchedLod = -1;
};

// A node of the culling tree over whole chunks.
class TerrainQuadNode {
public:
    // Covers chunk columns [column, column + columns) and rows [row, row + rows).
    TerrainQuadNode(Terrain* terrain, TerrainQuadNode* parent, int column, int row, int columns, int rows);
    ~TerrainQuadNode();
    TerrainQuadNode(const TerrainQuadNode&) = delete;
    TerrainQuadNode& operator=(const TerrainQuadNode&) = delete;

    bool isTerminal() const { return _isTerminal; }
    const AABB& getWorldBounds() const { return _worldSpaceAABB; }
    bool needsDraw() const { return _needDraw; }
    TerrainQuadNode* getChild(int i) const { return _children[static_cast<size_t>(i)].get(); }

private:
    friend class Terrain;

    void draw();
    void resetNeedDraw(bool value);
    void cullByCamera(const class Camera* camera);
    void updateAABB(const Mat4& worldTransform);

    std::array<std::unique_ptr<TerrainQuadNode>, 4> _children;
    bool _isTerminal = false;
    TerrainChunk* _chunk = nullptr;
    TerrainQuadNode* _parent;
    AABB _localAABB;
    AABB _worldSpaceAABB;
    Terrain* _terrain;
    bool _needDraw = true;
};

class Terrain : public Node {
public:
    enum class CrackFixMode {
        SKIRT = 0,
        STITCH_LOWER = 1,
    };

    struct DetailMap {
        DetailMap() = default;
        explicit DetailMap(const std::string& src, float size = 35.0f) : _detailMapSrc(src), _detailMapSize(size) {}
        std::string _detailMapSrc;
        float _detailMapSize = 35.0f;
    };

    struct TerrainData {
        TerrainData() = default;
        // One detail texture, no alpha map.
        TerrainData(const std::string& heightMapSrc, const std::string& textureSrc,
                    const Size& chunkSize = Size(32, 32), float mapHeight = 2.0f, float mapScale = 0.1f);
        // Up to four detail textures blended by the alpha map.
        TerrainData(const std::string& heightMapSrc, const std::string& alphaMapSrc, const DetailMap& detail1,
                    const DetailMap& detail2, const DetailMap& detail3, const DetailMap& detail4,
                    const Size& chunkSize = Size(32, 32), float mapHeight = 2.0f, float mapScale = 0.1f);

        Size _chunkSize;
        std::string _heightMapSrc;
        std::string _alphaMapSrc;
        DetailMap _detailMaps[4];
        float _mapHeight = 2.0f;
        float _mapScale = 0.1f;
        int _detailMapAmount = 0;
        float _skirtHeightRatio = 1.0f;
    };

    // The grid holds at most this many chunks a side.
    static constexpr int kMaxChunksPerSide = 256;

    // Null when the height map cannot be read or its size is refused.
    static Terrain* create(const TerrainData& data, CrackFixMode mode = CrackFixMode::STITCH_LOWER);

    Terrain();
    ~Terrain() override;

    bool initWithTerrainData(const TerrainData& data, CrackFixMode mode);
    bool initHeightMap(const std::string& heightMap);
    void initTextures();
    bool initProperties();

    void onEnter() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    void setLightDir(const Vec3& lightDir) { _lightDir = lightDir; }
    void setLightMap(const std::string& path);
    void setAlphaMap(Texture2D* texture);
    void setMaxDetailMapAmount(int count);
    void setDrawWire(bool value) { _isDrawWire = value; }
    void setIsEnableFrustumCull(bool value) { _isEnableFrustumCull = value; }
    void setSkirtHeightRatio(float ratio) { _skirtRatio = ratio; }
    void setLODDistance(float lod1, float lod2, float lod3);

    // The height at pixel (x, y); pixels off the image read the nearest edge.
    float getImageHeight(int pixelX, int pixelY) const;
    // The height under world (x, z); 0 and a zero normal off the map.
    float getHeight(float x, float z, Vec3* normal = nullptr) const;
    float getHeight(const Vec2& pos, Vec3* normal = nullptr) const { return getHeight(pos.x, pos.y, normal); }
    Vec3 getNormal(int pixelX, int pixelY) const;
    Vec2 convertToTerrainSpace(const Vec2& worldSpace) const;
    std::vector<float> getHeightData() const;
    float getMinHeight() const { return _minHeight; }
    float getMaxHeight() const { return _maxHeight; }
    Size getTerrainSize() const { return Size(static_cast<float>(_imageWidth), static_cast<float>(_imageHeight)); }

    // Reads another height map; a refused one leaves a terrain that draws nothing.
    void resetHeightMap(const std::string& heightMap);
    // Uploads the chunks and textures again after the GL context was recreated.
    void reload();

    // Inspection.
    int getChunkRows() const { return _chunkRows; }
    int getChunkColumns() const { return _chunkColumns; }
    const TerrainChunk* getChunk(int row, int column) const;
    const TerrainQuadNode* getQuadRoot() const { return _quadRoot.get(); }
    const std::array<float, 3>& getLODDistances() const { return _lodDistance; }
    bool isDrawWire() const { return _isDrawWire; }
    size_t getCachedIndexBufferCount() const { return _chunkLodIndicesSet.size() + _chunkLodIndicesSkirtSet.size(); }

private:
    friend class TerrainChunk;
    friend class TerrainQuadNode;

    struct StitchedIndices {
        std::array<int, 4> neighborLods;
        int lod;
        ChunkIndexBuffer buffer;
    };
    struct SkirtIndices {
        int lod;
        ChunkIndexBuffer buffer;
    };

    void onDraw(const Mat4& transform, uint32_t flags);
    void buildVertices();
    void computeNormals();
    void clearChunks();
    void cacheLocations();
    void selectChunkLods(const Vec3& cameraPos);
    void refreshWorldBounds(const Mat4& worldTransform);
    const TerrainVertex& vertexAtPixel(int x, int y) const;
    ChunkIndexBuffer* lookUpStitchIndices(const std::array<int, 4>& neighborLods, int lod);
    ChunkIndexBuffer insertStitchIndices(const std::array<int, 4>& neighborLods, int lod,
                                         const std::vector<uint16_t>& indices);
    ChunkIndexBuffer* lookUpSkirtIndices(int lod);
    ChunkIndexBuffer insertSkirtIndices(int lod, const std::vector<uint16_t>& indices);
    static ChunkIndexBuffer uploadIndices(const std::vector<uint16_t>& indices);
    Texture2D* loadTexture(const std::string& path, bool mipmaps, GLenum wrap);

    std::vector<StitchedIndices> _chunkLodIndicesSet;
    std::vector<SkirtIndices> _chunkLodIndicesSkirtSet;
    Mat4 _camViewMatrix;
    bool _isCameraViewChanged = true;
    TerrainData _terrainData;
    bool _isDrawWire = false;
    const unsigned char* _data = nullptr;
    std::array<float, 3> _lodDistance{{64, 128, 192}};
    Texture2D* _detailMapTextures[4] = {nullptr, nullptr, nullptr, nullptr};
    Texture2D* _alphaMap = nullptr;
    Texture2D* _lightMap = nullptr;
    Vec3 _lightDir{-1.0f, -1.0f, 0.0f};
    CustomCommand _customCommand;
    std::unique_ptr<TerrainQuadNode> _quadRoot;
    // Row by row; the grid holds at most kMaxChunksPerSide a side.
    std::vector<std::unique_ptr<TerrainChunk>> _chunks;
    int _chunkRows = 0;
    int _chunkColumns = 0;
    std::vector<TerrainVertex> _vertices;
    std::vector<uint32_t> _indices;
    int _imageWidth = 0;
    int _imageHeight = 0;
    Size _chunkSize;
    bool _isEnableFrustumCull = true;
    int _maxDetailMapValue = 0;
    Image* _heightMapImage = nullptr;
    int _bytesPerPixel = 1;
    Mat4 _terrainModelMatrix;
    GLint _positionLocation = -1;
    GLint _texcordLocation = -1;
    GLint _normalLocation = -1;
    float _maxHeight = -99999.0f;
    float _minHeight = 99999.0f;
    CrackFixMode _crackFixMode = CrackFixMode::STITCH_LOWER;
    float _skirtRatio = 1.0f;
    std::array<int, 4> _skirtVerticesOffset{{0, 0, 0, 0}};
    GLint _detailMapLocation[4] = {-1, -1, -1, -1};
    GLint _alphaMapLocation = -1;
    GLint _alphaIsHasAlphaMapLocation = -1;
    GLint _lightMapCheckLocation = -1;
    GLint _lightMapLocation = -1;
    GLint _detailMapSizeLocation[4] = {-1, -1, -1, -1};
    GLint _lightDirLocation = -1;
    RenderState::StateBlock* _stateBlock = nullptr;
    // What the queued command draws with (kept here so queueing copies nothing).
    Mat4 _drawTransform;
    uint32_t _drawFlags = 0;
};

} // namespace fw
