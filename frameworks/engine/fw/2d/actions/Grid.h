// Grids: the meshes a grid node draws its subtree through while a grid effect
// runs. While a grid is active the subtree is captured into the grid's
// texture (through a Grabber's frame buffer) and the texture is then drawn as
// textured triangles whose vertices the grid actions move. Grid3D is one
// continuous mesh of shared points that bends; TiledGrid3D is a mosaic of
// separate quads that move apart.
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <vector>

#include "base/Ref.h"
#include "math/Geometry.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace fw {

class GLProgram;
class Grabber;
class Node;
class Texture2D;

// One tile of a tiled grid: its corners bottom-left, bottom-right, top-left,
// top-right, laid out as in the grid's vertex array.
struct GridTileQuad {
    Vec3 bl;
    Vec3 br;
    Vec3 tl;
    Vec3 tr;
};

class GridBase : public Ref {
public:
    // Null when the grid cannot be made (see initWithSize).
    static GridBase* create(const Size& gridSize);
    static GridBase* create(const Size& gridSize, Texture2D* texture, bool flipped);

    ~GridBase() override;

    // Without a texture the grid makes its own, as large as the window in
    // pixels raised to powers of two. Without a rectangle (the zero one) the
    // mesh covers the texture's content at the origin, in points. False when
    // the grid size is not a whole number of at least one column and row
    // within what the mesh's 16-bit indices can reach, without a texture,
    // or when the texture or the frame buffer cannot be made.
    bool initWithSize(const Size& gridSize);
    bool initWithSize(const Size& gridSize, const Rect& rect);
    bool initWithSize(const Size& gridSize, Texture2D* texture, bool flipped);
    bool initWithSize(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);

    bool isActive() const { return _active; }
    // Switching off applies the director's projection again, undoing the
    // one a capture may have left.
    void setActive(bool active);

    // How many more grid actions shall start from the present deformation.
    int getReuseGrid() const { return _reuseGrid; }
    void setReuseGrid(int reuseGrid) { _reuseGrid = reuseGrid; }
    // The size, step and rectangle setters store only: the mesh is rebuilt
    // by calculateVertexPoints.
    const Size& getGridSize() const { return _gridSize; }
    void setGridSize(const Size& gridSize) { _gridSize = gridSize; }
    const Vec2& getStep() const { return _step; }
    void setStep(const Vec2& step) { _step = step; }
    const Rect& getGridRect() const { return _gridRect; }
    void setGridRect(const Rect& rect) { _gridRect = rect; }
    bool isTextureFlipped() const { return _isTextureFlipped; }
    // Rebuilds the mesh when the value changes.
    void setTextureFlipped(bool flipped);
    Texture2D* getTexture() const { return _texture; }

    // A projection that maps the window's pixels one to one, and an identity
    // model-view.
    void set2DProjection();
    // Starts capturing into the texture, under the 2D projection.
    void beforeDraw();
    // Ends the capture, gives the director its projection and viewport back
    // and draws the texture through the mesh.
    void afterDraw(Node* target);

    virtual void beforeBlit() {}
    virtual void afterBlit() {}
    virtual void blit() {}
    // With a reuse count above 0, the present deformation becomes the shape
    // the next effect starts from, and the count drops by one.
    virtual void reuse() {}
    virtual void calculateVertexPoints() {}

    GridBase() = default;

protected:
    // Whether a mesh of this kind can have the size: whole numbers of
    // columns and rows, at least one of each, and no more points (here, as
    // for a Grid3D, (columns + 1) * (rows + 1)) than 16-bit indices reach.
    virtual bool acceptsGridSize(const Size& gridSize) const;
    // How many tiles the mesh built last holds, capped by the grid size
    // held now: what blit draws.
    std::ptrdiff_t tilesToDraw(std::ptrdiff_t tilesBuilt) const;
    // Whether a mesh can be laid out: there is a texture, and the grid size
    // is one this kind of mesh can have (else the mesh there is stays).
    bool canLayMesh() const;
    // The four corners of cell (x, y) in grid space, from the bottom left:
    // around the cell counter-clockwise, or else row by row.
    void cellCorners(int x, int y, bool around, float xs[4], float ys[4]) const;
    // Writes the mesh point (x, y): its position (z 0) and its texture
    // coordinate.
    void layPoint(float x, float y, GLfloat* vertex, GLfloat* uv) const;

    bool _active = false;
    int _reuseGrid = 0;
    Size _gridSize;
    Texture2D* _texture = nullptr;
    Vec2 _step;
    Grabber* _grabber = nullptr;
    bool _isTextureFlipped = false;
    GLProgram* _shaderProgram = nullptr;
    int _directorProjection = 0;
    Rect _gridRect;
    // The content of the texture, in pixels: the window for a texture the
    // grid made (whose pixel size is rounded up), else the texture's own.
    Size _contentSizeInPixels;
    // The columns and rows the present mesh arrays were built for; vertex
    // and tile reads and writes stay inside them.
    int _meshColumns = 0;
    int _meshRows = 0;

private:
    bool initWithTexture(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect,
                         const Size& contentSizeInPixels);
};

class Grid3D : public GridBase {
public:
    // The most points a mesh can have: its indices are 16-bit.
    static constexpr int MAX_POINTS = 65536;

    static Grid3D* create(const Size& gridSize);
    static Grid3D* create(const Size& gridSize, const Rect& rect);
    static Grid3D* create(const Size& gridSize, Texture2D* texture, bool flipped);
    static Grid3D* create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);

    // On, the mesh is drawn with depth testing and depth writes (a page
    // curling over itself); the GL's depth state is put back afterwards.
    bool getNeedDepthTestForBlit() const { return _needDepthTestForBlit; }
    void setNeedDepthTestForBlit(bool needDepthTest) { _needDepthTestForBlit = needDepthTest; }

    // Point (x, y), 0 <= x <= columns and 0 <= y <= rows. Reads outside the
    // mesh give the zero vector; writes there are dropped.
    Vec3 getVertex(const Vec2& position) const;
    Vec3 getBaseVertex(const Vec2& position) const;
    void setVertex(const Vec2& position, const Vec3& vertex);

    // The mesh: x, y, z per point and u, v per point, column after column
    // (point (x, y) is number x * (rows + 1) + y), and six indices per tile.
    const std::vector<GLfloat>& getVertices() const { return _vertices; }
    const std::vector<GLfloat>& getBaseVertices() const { return _baseVertices; }
    const std::vector<GLfloat>& getTexCoords() const { return _texCoordinates; }
    const std::vector<GLushort>& getIndices() const { return _indices; }

    void beforeBlit() override;
    void afterBlit() override;
    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    Grid3D() = default;

protected:
    // The first float of the point in the vertex arrays, or -1 off the mesh.
    std::ptrdiff_t vertexOffset(const Vec2& position) const;

    std::vector<GLfloat> _texCoordinates;
    std::vector<GLfloat> _vertices;
    std::vector<GLfloat> _baseVertices;
    std::vector<GLushort> _indices;
    bool _needDepthTestForBlit = false;
    bool _oldDepthTestValue = false;
    bool _oldDepthWriteValue = false;
};

class TiledGrid3D : public GridBase {
public:
    // The most tiles a mosaic can have: four corners each, 16-bit indices.
    static constexpr int MAX_TILES = 16384;

    static TiledGrid3D* create(const Size& gridSize);
    static TiledGrid3D* create(const Size& gridSize, const Rect& rect);
    static TiledGrid3D* create(const Size& gridSize, Texture2D* texture, bool flipped);
    static TiledGrid3D* create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);

    // Tile (x, y), 0 <= x < columns and 0 <= y < rows. Reads outside the
    // mosaic give a quad of zero vectors; writes there are dropped.
    GridTileQuad getTile(const Vec2& position) const;
    GridTileQuad getBaseTile(const Vec2& position) const;
    void setTile(const Vec2& position, const GridTileQuad& quad);

    // Four corners per tile (tile (x, y) is number x * rows + y), each x, y,
    // z and u, v, and six indices per tile.
    const std::vector<GLfloat>& getVertices() const { return _vertices; }
    const std::vector<GLfloat>& getBaseVertices() const { return _baseVertices; }
    const std::vector<GLfloat>& getTexCoords() const { return _texCoordinates; }
    const std::vector<GLushort>& getIndices() const { return _indices; }

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    TiledGrid3D() = default;

protected:
    bool acceptsGridSize(const Size& gridSize) const override;
    // The first float of the tile in the vertex arrays, or -1 off the mosaic.
    std::ptrdiff_t tileOffset(const Vec2& position) const;

    std::vector<GLfloat> _texCoordinates;
    std::vector<GLfloat> _vertices;
    std::vector<GLfloat> _baseVertices;
    std::vector<GLushort> _indices;
};

} // namespace fw
