/*
 * Captures what is drawn between beforeDraw and afterDraw into a texture, then draws that texture
 * as a mesh of triangles. Every init overload that succeeds ends in initWithTexture, which stores
 * the texture and sizes, makes the frame buffer and calls the virtual calculateVertexPoints. The
 * two concrete grids fill their arrays there and keep two position arrays: the current one, which
 * setters change and blit draws, and a base one, which changes only on a rebuild or in reuse.
 * Reads and writes go by the size the mesh was built for, because the stored grid size can change
 * without a rebuild.
 */
#include "2d/actions/Grid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>

#include "2d/Camera.h"
#include "2d/actions/Grabber.h"
#include "2d/core/Director.h"
#include "base/Configuration.h"
#include "base/fwCreate.h"
#include "base/fwMacros.h"
#include "base/fwUtils.h"
#include "renderer/GLFrameState.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/VertexStreams.h"

namespace fw {

namespace {

constexpr auto kProjection = MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION;
constexpr auto kModelView = MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW;

// A whole number of at least 1 (NaN and infinities are not).
bool isCount(float value)
{
    // The comparisons are false for NaN, so it is refused without a test of its own; 2.5 fails
    // because its floor is 2. The upper limit also keeps the later casts to int in range.
    return value >= 1.0f && value <= 65536.0f && std::floor(value) == value;
}

// Draws the mesh's triangles from the arrays in client memory: position
// (attribute 0) three floats and texture coordinate (attribute 2) two per
// vertex, no buffer objects bound.
void drawClientArrays(const GLfloat* vertices, const GLfloat* texCoords, const GLushort* indices, GLsizei count)
{
    const std::array<VertexAttribute, 2> attributes{{
        {GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, vertices},
        {GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, texCoords},
    }};
    // The arrays are handed over as bare pointers and GL reads them at the draw call, so they must
    // not be resized or freed between these two calls.
    VertexStreams::pointAtClientMemory(attributes);
    VertexStreams::drawClientElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, indices);
}

constexpr uint32_t kPositionAndTexCoord = GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_TEX_COORD;

} // namespace

// ---------------------------------------------------------------- GridBase

GridBase* GridBase::create(const Size& gridSize)
{
    // The lambda picks one initWithSize overload. Init works on an object already constructed, so
    // its virtual calls reach the overrides of the class being made; from the GridBase constructor
    // they would not.
    return createInitialized<GridBase>([&](GridBase* object) { return object->initWithSize(gridSize); });
}

GridBase* GridBase::create(const Size& gridSize, Texture2D* texture, bool flipped)
{
    return createInitialized<GridBase>(
        [&](GridBase* object) { return object->initWithSize(gridSize, texture, flipped); });
}

// The shader program is not released here because initWithTexture takes no reference to it.
GridBase::~GridBase()
{
    FW_SAFE_RELEASE(_texture);
    FW_SAFE_RELEASE(_grabber);
}

bool GridBase::initWithSize(const Size& gridSize)
{
    return initWithSize(gridSize, Rect::ZERO);
}

bool GridBase::initWithSize(const Size& gridSize, Texture2D* texture, bool flipped)
{
    return initWithSize(gridSize, texture, flipped, Rect::ZERO);
}

bool GridBase::initWithSize(const Size& gridSize, const Rect& rect)
{
    if (!acceptsGridSize(gridSize)) {
        return false;
    }
    const Size window = Director::getInstance()->getWinSizeInPixels();
    // Written as a negated test so that a NaN size is refused as well. The limits make the casts
    // to uint32_t below well defined.
    if (!(window.width >= 1.0f && window.height >= 1.0f && window.width <= 65536.0f && window.height <= 65536.0f)) {
        return false;
    }
    // A window of 480 by 320 pixels gets a texture of 512 by 512, which takes 512 * 512 * 4 =
    // 1048576 bytes. A reported maximum of 0 or less sets no limit.
    const uint32_t width = fwNextPOT(static_cast<uint32_t>(window.width));
    const uint32_t height = fwNextPOT(static_cast<uint32_t>(window.height));
    const int maxSize = Configuration::getInstance()->getMaxTextureSize();
    if (maxSize > 0 && (width > static_cast<uint32_t>(maxSize) || height > static_cast<uint32_t>(maxSize))) {
        return false;
    }
    const size_t length = static_cast<size_t>(width) * height * 4;
    // Zeroed memory makes the texture start out transparent black. The buffer is freed on success
    // and on failure alike, before the result is looked at.
    void* data = std::calloc(length, 1);
    if (data == nullptr) {
        return false;
    }
    auto* texture = new (std::nothrow) Texture2D();
    const bool made = texture && texture->initWithData(data, static_cast<ssize_t>(length), PixelFormat::RGBA8888,
                                                       static_cast<int>(width), static_cast<int>(height), window);
    std::free(data);
    if (!made) {
        FW_SAFE_RELEASE(texture);
        return false;
    }
    // The window size goes along as the content size, since the texture's own pixel size is
    // rounded up and its far edges hold no picture.
    const bool result = initWithTexture(gridSize, texture, false, rect, window);
    texture->release(); // the grid holds the only reference
    return result;
}

bool GridBase::initWithSize(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect)
{
    // initWithTexture uses the texture without a null check, so null has to be stopped here.
    if (texture == nullptr || !acceptsGridSize(gridSize)) {
        return false;
    }
    return initWithTexture(gridSize, texture, flipped, rect, texture->getContentSizeInPixels());
}

// Can run again on a grid already set up: the old texture and grabber are replaced and the grid is
// left inactive with a reuse count of 0. When no frame buffer can be made it still stores
// everything and lays the mesh, but returns false.
bool GridBase::initWithTexture(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect,
                               const Size& contentSizeInPixels)
{
    bool result = true;
    _active = false;
    _reuseGrid = 0;
    _gridSize = gridSize;
    // Retained before the old one is released, so that passing the texture the grid already holds
    // cannot destroy it in between.
    texture->retain();
    FW_SAFE_RELEASE(_texture);
    _texture = texture;
    _isTextureFlipped = flipped;
    _contentSizeInPixels = contentSizeInPixels;

    if (rect.equals(Rect::ZERO)) {
        const float scale = Director::getInstance()->getContentScaleFactor();
        _gridRect = Rect(0.0f, 0.0f, contentSizeInPixels.width / scale, contentSizeInPixels.height / scale);
    } else {
        _gridRect = rect;
    }
    // A rectangle of 480 by 320 under a grid of 15 by 10 gives steps of 32 by 32. acceptsGridSize
    // has ruled out a division by zero.
    _step = Vec2(_gridRect.size.width / _gridSize.width, _gridRect.size.height / _gridSize.height);

    // Cleared to null first, so after a failure the grid has no grabber; beforeDraw and afterDraw
    // then skip the capture calls.
    FW_SAFE_RELEASE_NULL(_grabber);
    auto* grabber = new (std::nothrow) Grabber();
    if (grabber && grabber->getFBO() != 0) {
        _grabber = grabber;
        _grabber->attachTexture(_texture);
    } else {
        FW_SAFE_RELEASE(grabber);
        result = false;
    }

    _shaderProgram = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE);
    // Has to come after the texture, flip, content size, rectangle and step are set, because the
    // mesh is computed from all of them.
    calculateVertexPoints();
    return result;
}

bool GridBase::acceptsGridSize(const Size& gridSize) const
{
    // A grid of 255 by 255 has 256 * 256 = 65536 points, numbered up to 65535, and just fits. One
    // of 256 by 255 has 257 * 256 = 65792 and is refused.
    return isCount(gridSize.width) && isCount(gridSize.height) &&
           (gridSize.width + 1.0f) * (gridSize.height + 1.0f) <= static_cast<float>(Grid3D::MAX_POINTS);
}

// Keeps blit inside the index array when setGridSize was called without a rebuild. With 150 tiles
// built, a size of 5 by 4 draws the first 20 tiles and a size of 20 by 20 still draws 150. A
// product below 1 or NaN draws nothing.
std::ptrdiff_t GridBase::tilesToDraw(std::ptrdiff_t tilesBuilt) const
{
    const float tiles = _gridSize.width * _gridSize.height;
    if (!(tiles >= 1.0f)) {
        return 0;
    }
    return tiles >= static_cast<float>(tilesBuilt) ? tilesBuilt : static_cast<std::ptrdiff_t>(tiles);
}

bool GridBase::canLayMesh() const
{
    return _texture != nullptr && acceptsGridSize(_gridSize);
}

// With steps of 32 and the origin at 0, cell (2, 1) spans x 64 to 96 and y 32 to 64. Going around
// gives (64,32), (96,32), (96,64), (64,64); row by row, the last two change places.
void GridBase::cellCorners(int x, int y, bool around, float xs[4], float ys[4]) const
{
    const float x1 = static_cast<float>(x) * _step.x + _gridRect.origin.x;
    const float x2 = x1 + _step.x;
    const float y1 = static_cast<float>(y) * _step.y + _gridRect.origin.y;
    const float y2 = y1 + _step.y;
    xs[0] = x1;
    xs[1] = x2;
    xs[2] = around ? x2 : x1;
    xs[3] = around ? x1 : x2;
    ys[0] = y1;
    ys[1] = y1;
    ys[2] = y2;
    ys[3] = y2;
}

// Flipping mirrors y within the content height, not the texture's full height, as the content may
// fill only part of the texture. With content 320 high in a texture 512 high, y = 64 gives v = 64
// / 512 = 0.125, or flipped (320 - 64) / 512 = 0.5. The texture must not be null, which canLayMesh
// checks for the callers.
void GridBase::layPoint(float x, float y, GLfloat* vertex, GLfloat* uv) const
{
    vertex[0] = x;
    vertex[1] = y;
    vertex[2] = 0.0f;
    const float v = _isTextureFlipped ? _contentSizeInPixels.height - y : y;
    uv[0] = x / static_cast<float>(_texture->getPixelsWide());
    uv[1] = v / static_cast<float>(_texture->getPixelsHigh());
}

void GridBase::setActive(bool active)
{
    _active = active;
    if (!active) {
        Director* director = Director::getInstance();
        director->setProjection(director->getProjection());
    }
}

void GridBase::setTextureFlipped(bool flipped)
{
    if (_isTextureFlipped != flipped) {
        _isTextureFlipped = flipped;
        // In both concrete grids the rebuild lays the mesh flat and resets the base shape too, so
        // a deformation in progress is lost.
        calculateVertexPoints();
    }
}

void GridBase::set2DProjection()
{
    Director* director = Director::getInstance();
    const Size size = director->getWinSizeInPixels();
    // The identity is loaded first because the next step multiplies into the matrix already there.
    // Nothing is pushed, so the earlier projection comes back only when the director's is applied
    // again.
    director->loadIdentityMatrix(kProjection);
    // A window without pixels has no 2D projection; the identity stays.
    if (size.width > 0.0f && size.height > 0.0f) {
        Mat4 orthoMatrix;
        Mat4::createOrthographicOffCenter(0.0f, size.width, 0.0f, size.height, -1.0f, 1.0f, &orthoMatrix);
        director->multiplyMatrix(kProjection, orthoMatrix);
    }
    director->loadIdentityMatrix(kModelView);
}

void GridBase::beforeDraw()
{
    Director* director = Director::getInstance();
    // Remembered for afterDraw, which applies this projection again. The two calls must come in
    // pairs, with beforeDraw first.
    _directorProjection = static_cast<int>(director->getProjection());
    set2DProjection();
    const Size size = director->getWinSizeInPixels();
    GLFrameState::setViewport({0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height)});
    if (_grabber) {
        _grabber->beginCapture(_texture);
    }
}

void GridBase::afterDraw(Node* /*target*/)
{
    if (_grabber) {
        // The capture ends before the texture is drawn: sampling a texture while it is attached to
        // the bound frame buffer is undefined in GL. The projection and viewport are put back
        // next, so the mesh is drawn under the director's own settings and not the 2D ones.
        _grabber->endCapture(_texture);
    }
    Director* director = Director::getInstance();
    director->setProjection(static_cast<Director::Projection>(_directorProjection));
    director->setViewport();
    Camera::applyDefaultViewport();
    if (_texture) {
        GL::bindTexture2D(_texture);
    }
    beforeBlit();
    blit();
    afterBlit();
}

// ---------------------------------------------------------------- Grid3D

Grid3D* Grid3D::create(const Size& gridSize)
{
    return createInitialized<Grid3D>([&](Grid3D* object) { return object->initWithSize(gridSize); });
}

Grid3D* Grid3D::create(const Size& gridSize, const Rect& rect)
{
    return createInitialized<Grid3D>([&](Grid3D* object) { return object->initWithSize(gridSize, rect); });
}

Grid3D* Grid3D::create(const Size& gridSize, Texture2D* texture, bool flipped)
{
    return createInitialized<Grid3D>([&](Grid3D* object) { return object->initWithSize(gridSize, texture, flipped); });
}

Grid3D* Grid3D::create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect)
{
    return createInitialized<Grid3D>(
        [&](Grid3D* object) { return object->initWithSize(gridSize, texture, flipped, rect); });
}

void Grid3D::calculateVertexPoints()
{
    // A size the mesh cannot have (set since) keeps the mesh there is.
    if (!canLayMesh()) {
        return;
    }
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    const size_t points = static_cast<size_t>(columns + 1) * static_cast<size_t>(rows + 1);
    _vertices.assign(points * 3, 0.0f);
    _texCoordinates.assign(points * 2, 0.0f);
    _indices.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows) * 6, 0);

    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            // Points are numbered column by column. With 10 rows, tile (2, 1) has a = 2 * 11 + 1 =
            // 23, b = 34, c = 35 and d = 24. The casts lose nothing, since canLayMesh has limited
            // the point count to 65536.
            const auto a = static_cast<GLushort>(x * (rows + 1) + y);
            const auto b = static_cast<GLushort>((x + 1) * (rows + 1) + y);
            const auto c = static_cast<GLushort>((x + 1) * (rows + 1) + y + 1);
            const auto d = static_cast<GLushort>(x * (rows + 1) + y + 1);

            // Tiles lie row by row here, unlike the points: with 15 columns, tile (2, 1) starts at
            // index (2 + 15) * 6 = 102. When tilesToDraw caps the count, it is therefore the last
            // rows that go missing.
            GLushort* tile = &_indices[static_cast<size_t>(x + y * columns) * 6];
            tile[0] = a;
            tile[1] = b;
            tile[2] = d;
            tile[3] = b;
            tile[4] = c;
            tile[5] = d;

            float xs[4];
            float ys[4];
            cellCorners(x, y, true, xs, ys);
            // This order must match the counter-clockwise one cellCorners gives. Inner points are
            // shared, so up to four cells write them and the last one stands.
            const GLushort corners[4] = {a, b, c, d};
            for (int i = 0; i < 4; ++i) {
                layPoint(xs[i], ys[i], &_vertices[static_cast<size_t>(corners[i]) * 3],
                         &_texCoordinates[static_cast<size_t>(corners[i]) * 2]);
            }
        }
    }
    _baseVertices = _vertices;
    // Kept apart from the grid size, which a setter can change while the arrays stay as they are.
    _meshColumns = columns;
    _meshRows = rows;
}

// With 10 rows, point (2, 1) starts at float (2 * 11 + 1) * 3 = 69. The offset falls on a point's
// first float when both coordinates are whole numbers. NaN fails the range test and gives -1.
std::ptrdiff_t Grid3D::vertexOffset(const Vec2& position) const
{
    if (!(position.x >= 0.0f && position.y >= 0.0f && position.x <= static_cast<float>(_meshColumns) &&
          position.y <= static_cast<float>(_meshRows))) {
        return -1;
    }
    const auto offset = static_cast<size_t>((position.x * static_cast<float>(_meshRows + 1) + position.y) * 3.0f);
    // Before a mesh is built, (0, 0) passes the range test with 0 columns and 0 rows; this check
    // on the empty array turns it away.
    return offset + 3 <= _vertices.size() ? static_cast<std::ptrdiff_t>(offset) : -1;
}

Vec3 Grid3D::getVertex(const Vec2& position) const
{
    const std::ptrdiff_t at = vertexOffset(position);
    return at < 0 ? Vec3::ZERO : Vec3(_vertices[at], _vertices[at + 1], _vertices[at + 2]);
}

Vec3 Grid3D::getBaseVertex(const Vec2& position) const
{
    const std::ptrdiff_t at = vertexOffset(position);
    return at < 0 ? Vec3::ZERO : Vec3(_baseVertices[at], _baseVertices[at + 1], _baseVertices[at + 2]);
}

// Changes the current shape only; the base shape takes it over when reuse runs with a count above
// 0.
void Grid3D::setVertex(const Vec2& position, const Vec3& vertex)
{
    const std::ptrdiff_t at = vertexOffset(position);
    if (at >= 0) {
        _vertices[at] = vertex.x;
        _vertices[at + 1] = vertex.y;
        _vertices[at + 2] = vertex.z;
    }
}

void Grid3D::beforeBlit()
{
    if (!_needDepthTestForBlit) {
        return;
    }
    // The old values are read before anything is switched on, for afterBlit to restore. The need
    // flag must not change between the two calls, or the restore would be skipped or would use
    // values from an earlier blit.
    _oldDepthTestValue = GLFrameState::isDepthTestEnabled();
    _oldDepthWriteValue = GLFrameState::isDepthWriteEnabled();
    GLFrameState::setDepthTest(true);
    GLFrameState::setDepthWrite(true);
    if (RenderState::StateBlock* defaults = RenderState::StateBlock::getDefault()) {
        defaults->setDepthTest(true);
        defaults->setDepthWrite(true);
    }
}

void Grid3D::afterBlit()
{
    if (!_needDepthTestForBlit) {
        return;
    }
    GLFrameState::setDepthTest(_oldDepthTestValue);
    GLFrameState::setDepthWrite(_oldDepthWriteValue);
    if (RenderState::StateBlock* defaults = RenderState::StateBlock::getDefault()) {
        defaults->setDepthTest(_oldDepthTestValue);
        defaults->setDepthWrite(_oldDepthWriteValue);
    }
}

void Grid3D::blit()
{
    // Six indices make a tile, so a mesh never laid out has 0 tiles and returns here. A grid of 15
    // by 10 draws 150 * 6 = 900 indices.
    const std::ptrdiff_t tiles = tilesToDraw(static_cast<std::ptrdiff_t>(_indices.size() / 6));
    if (tiles == 0 || _shaderProgram == nullptr) {
        return;
    }
    GL::enableVertexAttribs(kPositionAndTexCoord);
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    drawClientArrays(_vertices.data(), _texCoordinates.data(), _indices.data(), static_cast<GLsizei>(tiles * 6));
}

void Grid3D::reuse()
{
    if (_reuseGrid > 0) {
        // The copy needs a base array at least as long as the current one; calculateVertexPoints
        // ensures it by making one from the other. A count of 2 lets two calls copy, and a third
        // does nothing.
        std::copy(_vertices.begin(), _vertices.end(), _baseVertices.begin());
        --_reuseGrid;
    }
}

// ---------------------------------------------------------------- TiledGrid3D

TiledGrid3D* TiledGrid3D::create(const Size& gridSize)
{
    return createInitialized<TiledGrid3D>([&](TiledGrid3D* object) { return object->initWithSize(gridSize); });
}

TiledGrid3D* TiledGrid3D::create(const Size& gridSize, const Rect& rect)
{
    return createInitialized<TiledGrid3D>([&](TiledGrid3D* object) { return object->initWithSize(gridSize, rect); });
}

TiledGrid3D* TiledGrid3D::create(const Size& gridSize, Texture2D* texture, bool flipped)
{
    return createInitialized<TiledGrid3D>(
        [&](TiledGrid3D* object) { return object->initWithSize(gridSize, texture, flipped); });
}

TiledGrid3D* TiledGrid3D::create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect)
{
    return createInitialized<TiledGrid3D>(
        [&](TiledGrid3D* object) { return object->initWithSize(gridSize, texture, flipped, rect); });
}

bool TiledGrid3D::acceptsGridSize(const Size& gridSize) const
{
    // Tiles share no corners, so the limit counts tiles: 128 * 128 = 16384 tiles use 65536 corners
    // and fit. A size of 255 by 255, which Grid3D accepts, is refused here with 65025 tiles.
    return isCount(gridSize.width) && isCount(gridSize.height) &&
           gridSize.width * gridSize.height <= static_cast<float>(MAX_TILES);
}

void TiledGrid3D::calculateVertexPoints()
{
    if (!canLayMesh()) {
        return;
    }
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    const size_t tiles = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    _vertices.assign(tiles * 4 * 3, 0.0f);
    _texCoordinates.assign(tiles * 4 * 2, 0.0f);
    _indices.assign(tiles * 6, 0);

    GLfloat* vertex = _vertices.data();
    GLfloat* uv = _texCoordinates.data();
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            float xs[4];
            float ys[4];
            // Row by row order gives bottom-left, bottom-right, top-left, top-right, the order in
            // which readTile and setTile take the corners. Both pointers simply run on, so tiles
            // are stored column by column.
            cellCorners(x, y, false, xs, ys);
            for (int i = 0; i < 4; ++i) {
                layPoint(xs[i], ys[i], vertex, uv);
                vertex += 3;
                uv += 2;
            }
        }
    }
    for (size_t i = 0; i < tiles; ++i) {
        // Tile number 21 starts at corner 84 and gets the triangles 84, 85, 86 and 85, 86, 87,
        // which share the diagonal from bottom-right to top-left.
        const auto first = static_cast<GLushort>(i * 4);
        GLushort* tile = &_indices[i * 6];
        tile[0] = first;
        tile[1] = static_cast<GLushort>(first + 1);
        tile[2] = static_cast<GLushort>(first + 2);
        tile[3] = static_cast<GLushort>(first + 1);
        tile[4] = static_cast<GLushort>(first + 2);
        tile[5] = static_cast<GLushort>(first + 3);
    }
    _baseVertices = _vertices;
    _meshColumns = columns;
    _meshRows = rows;
}

// With 10 rows, tile (2, 1) is number 21 and starts at float 21 * 12 = 252. The upper bounds are
// exclusive, unlike those for points, as there is one more line of points than of tiles each way.
std::ptrdiff_t TiledGrid3D::tileOffset(const Vec2& position) const
{
    if (!(position.x >= 0.0f && position.y >= 0.0f && position.x < static_cast<float>(_meshColumns) &&
          position.y < static_cast<float>(_meshRows))) {
        return -1;
    }
    const auto offset = static_cast<size_t>((static_cast<float>(_meshRows) * position.x + position.y) * 4.0f * 3.0f);
    return offset + 12 <= _vertices.size() ? static_cast<std::ptrdiff_t>(offset) : -1;
}

namespace {

// Reads 12 floats from the given place; tileOffset has made sure that many are there.
GridTileQuad readTile(const GLfloat* at)
{
    return GridTileQuad{Vec3(at[0], at[1], at[2]), Vec3(at[3], at[4], at[5]), Vec3(at[6], at[7], at[8]),
                        Vec3(at[9], at[10], at[11])};
}

} // namespace

GridTileQuad TiledGrid3D::getTile(const Vec2& position) const
{
    const std::ptrdiff_t at = tileOffset(position);
    return at < 0 ? GridTileQuad{} : readTile(&_vertices[at]);
}

GridTileQuad TiledGrid3D::getBaseTile(const Vec2& position) const
{
    const std::ptrdiff_t at = tileOffset(position);
    return at < 0 ? GridTileQuad{} : readTile(&_baseVertices[at]);
}

void TiledGrid3D::setTile(const Vec2& position, const GridTileQuad& quad)
{
    const std::ptrdiff_t at = tileOffset(position);
    if (at < 0) {
        return;
    }
    GLfloat* out = &_vertices[at];
    // The corners go out in the order readTile reads them; changing one means changing the other
    // and the layout in calculateVertexPoints.
    for (const Vec3* corner : {&quad.bl, &quad.br, &quad.tl, &quad.tr}) {
        *out++ = corner->x;
        *out++ = corner->y;
        *out++ = corner->z;
    }
}

void TiledGrid3D::blit()
{
    // Tiles are in column order here, so a count capped by a smaller grid size leaves out the last
    // columns.
    const std::ptrdiff_t tiles = tilesToDraw(static_cast<std::ptrdiff_t>(_indices.size() / 6));
    if (tiles == 0 || _shaderProgram == nullptr) {
        return;
    }
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    GL::enableVertexAttribs(kPositionAndTexCoord);
    drawClientArrays(_vertices.data(), _texCoordinates.data(), _indices.data(), static_cast<GLsizei>(tiles * 6));
    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(1);
        // Counts six vertices per tile, as many as the indices drawn, though only four corners are
        // stored: 150 tiles add 900.
        renderer->addDrawnVertices(static_cast<uint64_t>(tiles * 6));
    }
}

void TiledGrid3D::reuse()
{
    if (_reuseGrid > 0) {
        // Both arrays have the same length from the last rebuild. The current shape stays as it
        // is; only the base moves up to it.
        std::copy(_vertices.begin(), _vertices.end(), _baseVertices.begin());
        --_reuseGrid;
    }
}

} // namespace fw
