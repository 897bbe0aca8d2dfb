/*
 * Draws a tile layer from one vertex buffer with a quad for each drawable cell and an index buffer
 * that is refilled with the cells in view. Quads are grouped into levels by vertex Z, and each
 * level owns a range of index slots, a primitive and, when visible, a render command. Cell edits
 * only set dirty flags; the next draw rebuilds the quads, culls, and uploads indices, in that
 * order, because each step uses the ranges laid down by the one before. A cell asked for as a
 * sprite leaves the quads: its entry in _tiles becomes 0 and _spriteContainer keeps its sprite and
 * GID.
 */
#include "2d/tilemaps/FastTMXLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "2d/Camera.h"
#include "2d/Sprite.h"
#include "2d/core/Director.h"
#include "2d/tilemaps/TMXTileSetup.h"
#include "base/Configuration.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "math/AffineTransform.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Primitive.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/VertexIndexBuffer.h"
#include "renderer/VertexIndexData.h"

namespace fw::experimental {

namespace {

// A 16-bit index reaches 65,536 vertices, four a quad.
constexpr int kQuadsPer16BitIndex = 65536 / 4;

bool wideIndicesSupported()
{
    // Core OpenGL ES 2 draws elements with 8-bit and 16-bit indices only; this extension adds
    // 32-bit ones.
    return Configuration::getInstance()->checkForGLExtension("GL_OES_element_index_uint");
}

// Row-major description of the affine 2D part of a matrix.
Mat4 tileTransform(float a, float b, float tx, float c, float d, float ty)
{
    // The matrix is stored by columns, so a row of the arguments lands in elements 0, 4 and 12 or
    // 1, 5 and 13. A cell (x, y) maps to (a*x + b*y + tx, c*x + d*y + ty).
    Mat4 m = Mat4::IDENTITY;
    m.m[0] = a;
    m.m[4] = b;
    m.m[12] = tx;
    m.m[1] = c;
    m.m[5] = d;
    m.m[13] = ty;
    return m;
}

} // namespace

TMXLayer* TMXLayer::create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    return createInitialized<TMXLayer>(&TMXLayer::initWithTilesetInfo, tilesetInfo, layerInfo, mapInfo);
}

TMXLayer::TMXLayer() = default;

TMXLayer::~TMXLayer()
{
    releaseLevelPrimitives();
    FW_SAFE_RELEASE(_texture);
    FW_SAFE_RELEASE(_vertexBuffer);
    FW_SAFE_RELEASE(_vertexData);
    FW_SAFE_RELEASE(_indexBuffer);
}

bool TMXLayer::initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    // A missing tileset is accepted, unlike a missing layer or map: the layer then has no texture
    // and draw returns at once.
    if (!layerInfo || !mapInfo) {
        return false;
    }
    if (tilesetInfo) {
        TextureCache* cache = Director::getInstance()->getTextureCache();
        _texture = cache ? cache->addImage(tilesetInfo->_sourceImage) : nullptr;
        FW_SAFE_RETAIN(_texture);
    }
    _layerName = layerInfo->_name;
    _layerSize = layerInfo->_layerSize;
    // Its own copy: the info (and any other layer made from it) keeps its array.
    if (layerInfo->_tiles && layerInfo->_tileCount > 0) {
        const size_t bytes = static_cast<size_t>(layerInfo->_tileCount) * sizeof(uint32_t);
        _tiles = static_cast<uint32_t*>(std::malloc(bytes));
        // The count is taken over only together with the copied array, so a failed allocation does
        // not leave a count without cells behind it.
        if (_tiles) {
            std::memcpy(_tiles, layerInfo->_tiles, bytes);
            _tileCount = layerInfo->_tileCount;
        }
    }
    _quadsDirty = true;
    setOpacity(layerInfo->_opacity);
    _properties = layerInfo->getProperties();
    setTileSet(tilesetInfo);
    _mapTileSize = mapInfo->getTileSize();
    _layerOrientation = mapInfo->getOrientation();

    // Map sizes and offsets are in pixels and nodes work in points, hence the divisions. A layer
    // of 10 x 8 cells of 32 pixels at scale 2 is 160 x 128 points.
    const float scale = tmx::directorScale();
    const Vec2 offset = tmx::layerOffset(layerInfo->_offset, _mapTileSize, _layerOrientation, 0, 0, 0, false);
    setPosition(offset.x / scale, offset.y / scale);
    setContentSize(
        Size(_layerSize.width * _mapTileSize.width / scale, _layerSize.height * _mapTileSize.height / scale));

    const float w = _mapTileSize.width / scale;
    const float h = _mapTileSize.height / scale;
    // Row 0 is the top row of the map while node y grows upwards, so the first row starts rows - 1
    // cells above the bottom.
    const float offY = h * (_layerSize.height - 1);
    switch (_layerOrientation) {
    case TMXOrientationOrtho:
        // With 8 rows of 32-point cells, cell (2, 0) lands at (64, 224) and row 7 at y 0.
        _tileToNodeTransform = tileTransform(w, 0.0f, 0.0f, 0.0f, -h, offY);
        break;
    case TMXOrientationIso:
        // A step in x moves half a cell right and half a cell down; a step in y moves half a cell
        // left and half a cell down. With 10 columns of 64-point cells, cell (0, 0) starts at x
        // 288.
        _tileToNodeTransform = tileTransform(w / 2, -w / 2, w * (_layerSize.width - 1) / 2, -h / 2, -h / 2, offY);
        break;
    case TMXOrientationHex:
        _tileToNodeTransform = tileTransform(h * 0.8660254f, 0.0f, 0.0f, -h / 2, -h, offY);
        break;
    default:
        _tileToNodeTransform = Mat4::IDENTITY;
        break;
    }
    // A tileset's offset moves its tiles on every kind of map (y grows
    // downwards in the file); quads, positions and culling all go through
    // this transform.
    if (_tileSet) {
        _tileToNodeTransform.m[12] += _tileSet->_tileOffset.x / scale;
        _tileToNodeTransform.m[13] -= _tileSet->_tileOffset.y / scale;
    }

    setGLProgram(GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    // Defaults until setupTiles reads the layer's properties; with them every cell lies at vertex
    // Z 0.
    _vertexZvalue = 0;
    _useAutomaticVertexZ = false;
    return true;
}

void TMXLayer::setupTiles()
{
    // Runs after initWithTilesetInfo, which supplies the tileset, texture and properties, and
    // before the first draw, which divides tile rectangles by this image size to get texture
    // coordinates. Alias parameters select nearest sampling, which keeps neighbouring tiles in the
    // image from blending in at the edges.
    if (_tileSet && _texture) {
        _tileSet->_imageSize = _texture->getContentSizeInPixels();
        _texture->setAliasTexParameters();
    }
    // Vertex Z is baked into the quads and decides their levels, so a value read here calls for a
    // rebuild.
    if (tmx::readVertexZ(_properties, this, &_useAutomaticVertexZ, &_vertexZvalue)) {
        _quadsDirty = true;
    }
}

std::string TMXLayer::getDescription() const
{
    return tmx::layerDescription("FastTMXLayer", _tag, _mapTileSize);
}

int TMXLayer::vertexZForCell(int x, int y) const
{
    // updateTotalQuads asks this once to count the cells of a level and again to place them. Both
    // passes must get the same answer for a cell, or the slot ranges no longer fit.
    return _useAutomaticVertexZ ? tmx::automaticVertexZ(_layerOrientation, _layerSize, x, y, false) : _vertexZvalue;
}

Vec2 TMXLayer::getPositionAt(const Vec2& pos)
{
    // The result is the lower left corner of the cell's quad in node points. A fractional position
    // gives a point between cells, so callers that place sprites pass whole numbers.
    Vec3 p(pos.x, pos.y, 0.0f);
    _tileToNodeTransform.transformPoint(&p);
    return Vec2(p.x, p.y);
}

// ---------------------------------------------------------------- drawing

void TMXLayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!renderer || !_texture) {
        return;
    }
    // Goes first because the rebuild also sets _dirty, which makes the culling below run on the
    // new levels.
    if (_quadsDirty) {
        updateTotalQuads();
    }
    Camera* camera = Camera::getVisitingCamera();
    // The default camera needs a new cull only after its view or projection changed. Any other
    // camera culls on each draw, since the indices may still be those chosen for a different view.
    const bool viewMoved = camera && (camera != Camera::getDefaultCamera() || camera->isViewProjectionUpdated());
    if (flags != 0 || _dirty || viewMoved) {
        cullVisibleTiles(visibleRectInNode(transform));
        updateIndexBufferAndPrimitives();
        _dirty = false;
    }

    size_t commands = 0;
    for (const Level& level : _levels) {
        commands += level.visible > 0 && level.primitive ? 1 : 0;
    }
    // The pool grows and is reused from draw to draw. Each command is allocated on its own, so
    // growing the vector does not move commands whose addresses went to the renderer.
    while (_renderCommands.size() < commands) {
        _renderCommands.push_back(std::make_unique<PrimitiveCommand>());
    }
    const BlendFunc blend =
        _texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    size_t next = 0;
    // Levels stand in ascending vertex Z, as they were made from a std::map. Those with nothing in
    // view get no command, so next counts commands and not levels.
    for (const Level& level : _levels) {
        if (level.visible <= 0 || !level.primitive) {
            continue;
        }
        PrimitiveCommand* command = _renderCommands[next++].get();
        command->init(static_cast<float>(level.z), _texture->getName(), getGLProgramState(), blend, level.primitive,
                      transform, flags);
        renderer->addCommand(command);
    }
}

Rect TMXLayer::visibleRectInNode(const Mat4& transform) const
{
    Director* director = Director::getInstance();
    const Size size = director->getVisibleSize();
    Rect world(director->getVisibleOrigin(), size);
    if (Camera* camera = Camera::getVisitingCamera()) {
        // The camera is taken as the centre of the view: at (480, 320) with a visible size of 960
        // x 640, the rectangle starts at (0, 0).
        world.origin = Vec2(camera->getPositionX() - size.width / 2, camera->getPositionY() - size.height / 2);
    }
    Mat4 inverse = transform;
    // A transform with no inverse, such as one scaled to 0, answers the default rectangle.
    if (!inverse.inverse()) {
        return Rect();
    }
    return RectApplyTransform(world, inverse);
}

void TMXLayer::releaseLevelPrimitives()
{
    // The primitives are retained by hand, so this must run before _levels is cleared or the
    // references are lost.
    for (Level& level : _levels) {
        FW_SAFE_RELEASE_NULL(level.primitive);
    }
}

void TMXLayer::updateTotalQuads()
{
    _quadsDirty = false;
    _dirty = true;
    // Old primitives refer to the present vertex data and index buffer, either of which may be
    // replaced below. Dropping them here makes updateIndexBufferAndPrimitives create new ones on
    // the current buffers.
    releaseLevelPrimitives();
    _levels.clear();
    _totalQuads.clear();
    _quadLevel.clear();

    const int columns = tmx::columns(_layerSize);
    const int rows = tmx::rows(_layerSize);
    const int64_t cells = int64_t(columns) * rows;
    // -1 marks a cell without a quad. If the tile array is shorter than the grid, the table is
    // short as well, and the return below leaves _levels empty so that culling never indexes it.
    _tileToQuadIndex.assign(static_cast<size_t>(std::min<int64_t>(cells, _tileCount)), -1);
    if (!_tileSet || !_tiles || cells > _tileCount) {
        return;
    }

    // Levels first, so each quad knows its level and each level its slots.
    std::map<int, int> levelCounts;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            if (drawable(_tiles[x + int64_t(y) * columns])) {
                ++levelCounts[vertexZForCell(x, y)];
            }
        }
    }
    int slots = 0;
    // Gives each level a contiguous slot range. Counts of 3 at Z -1 and 5 at Z 0 make level 0 with
    // offset 0 and level 1 with offset 3, 8 slots in all.
    for (auto& [z, count] : levelCounts) {
        Level level;
        level.z = z;
        level.offset = slots;
        level.total = count;
        slots += count;
        // From here on the map answers a vertex Z's level.
        count = static_cast<int>(_levels.size());
        _levels.push_back(level);
    }
    _levelCursor.assign(_levels.size(), 0);

    const float scale = tmx::directorScale();
    const float tw = _tileSet->_tileSize.width / scale;
    const float th = _tileSet->_tileSize.height / scale;
    // An image size that is not set is replaced by 1 so that the texture coordinates are never
    // divided by 0.
    const float texWide = _tileSet->_imageSize.width > 0 ? _tileSet->_imageSize.width : 1.0f;
    const float texHigh = _tileSet->_imageSize.height > 0 ? _tileSet->_imageSize.height : 1.0f;
    _totalQuads.reserve(static_cast<size_t>(slots));
    _quadLevel.reserve(static_cast<size_t>(slots));
    const Color4B white(255, 255, 255, 255);

    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const int64_t i = x + int64_t(y) * columns;
            const uint32_t gid = _tiles[i];
            if (!drawable(gid)) {
                continue;
            }
            // Taken before push_back, so the current size is the index this quad is about to get.
            // _quadLevel grows in step and is read with the same index.
            _tileToQuadIndex[static_cast<size_t>(i)] = static_cast<int>(_totalQuads.size());
            const int z = vertexZForCell(x, y);
            _quadLevel.push_back(levelCounts[z]);
            Vec3 p(static_cast<float>(x), static_cast<float>(y), 0.0f);
            _tileToNodeTransform.transformPoint(&p);

            // A diagonal flip exchanges the tile's axes, so its width and height on screen change
            // places: a 32 x 48 tile covers 48 x 32.
            const bool diagonal = gid & TMXTileDiagonalFlag;
            const float ex = diagonal ? th : tw;
            const float ey = diagonal ? tw : th;
            float left = p.x;
            float right = p.x + ex;
            float top = p.y + ey;
            float bottom = p.y;
            // Exchanging the edges mirrors the picture without touching the texture coordinates.
            if (gid & TMXTileHorizontalFlag) {
                std::swap(left, right);
            }
            if (gid & TMXTileVerticalFlag) {
                std::swap(top, bottom);
            }
            const float vz = static_cast<float>(z);
            V3F_C4B_T2F_Quad quad;
            // The corner names do not match the screen: in an unflipped tile bl holds the upper
            // left corner and tl the lower left. The texture coordinates below follow the same
            // pairing, with vT, the top of the tile's image, on bl and br.
            quad.bl.vertices = Vec3(left, top, vz);
            quad.tr.vertices = Vec3(right, bottom, vz);
            // Exchanging the positions of br and tl mirrors the picture across the line from bl to
            // tr, so the image's upper right corner appears at the lower left.
            if (diagonal) {
                quad.br.vertices = Vec3(left, bottom, vz);
                quad.tl.vertices = Vec3(right, top, vz);
            } else {
                quad.br.vertices = Vec3(right, top, vz);
                quad.tl.vertices = Vec3(left, bottom, vz);
            }
            quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors = white;

            const Rect r = _tileSet->getRectForGID(gid);
            // Pixels of the tileset image become fractions of it: a 32-pixel tile at x 64 in an
            // image 256 wide runs from 0.25 to 0.375.
            const float uL = r.origin.x / texWide;
            const float uR = uL + r.size.width / texWide;
            const float vT = r.origin.y / texHigh;
            const float vB = vT + r.size.height / texHigh;
            quad.bl.texCoords = Tex2F(uL, vT);
            quad.br.texCoords = Tex2F(uR, vT);
            quad.tl.texCoords = Tex2F(uL, vB);
            quad.tr.texCoords = Tex2F(uR, vB);
            _totalQuads.push_back(quad);
        }
    }

    const int quads = static_cast<int>(_totalQuads.size());
    if (quads == 0) {
        return;
    }
    // Past 16,384 quads the indices widen to 32 bits; without that the
    // quads beyond the 16-bit reach are left out rather than wrapped.
    const bool wide = quads > kQuadsPer16BitIndex && wideIndicesSupported();
    // With 20,000 quads and no 32-bit indices this is 16,384, and cullVisibleTiles skips quad
    // numbers from there on.
    _addressableQuads = wide ? quads : std::min(quads, kQuadsPer16BitIndex);
    if (quads > _addressableQuads) {
        log("FastTMXLayer: %d quads need 32-bit indices, which this GL lacks; %d are drawn", quads, _addressableQuads);
    }

    const int vertices = quads * 4;
    // A buffer that is already large enough is kept and overwritten, so removing tiles does not
    // reallocate it.
    if (!_vertexBuffer || _vertexBuffer->getVertexNumber() < vertices) {
        FW_SAFE_RELEASE_NULL(_vertexBuffer);
        FW_SAFE_RELEASE_NULL(_vertexData);
        _vertexBuffer = VertexBuffer::create(static_cast<int>(sizeof(V3F_C4B_T2F)), vertices, GL_STATIC_DRAW);
        _vertexData = VertexData::create();
        if (!_vertexBuffer || !_vertexData) {
            FW_SAFE_RELEASE_NULL(_vertexBuffer);
            _vertexData = nullptr;
            _levels.clear();
            return;
        }
        _vertexBuffer->retain();
        _vertexData->retain();
        // The offsets follow the vertex layout: three floats of position fill bytes 0 to 11, four
        // colour bytes 12 to 15, and the texture coordinates start at 16.
        _vertexData->setStream(_vertexBuffer, VertexStreamAttribute(0, GLProgram::VERTEX_ATTRIB_POSITION, GL_FLOAT, 3));
        _vertexData->setStream(_vertexBuffer,
                               VertexStreamAttribute(12, GLProgram::VERTEX_ATTRIB_COLOR, GL_UNSIGNED_BYTE, 4, true));
        _vertexData->setStream(_vertexBuffer,
                               VertexStreamAttribute(16, GLProgram::VERTEX_ATTRIB_TEX_COORD, GL_FLOAT, 2));
    }
    _vertexBuffer->updateVertices(_totalQuads.data(), vertices, 0);

    const int indices = quads * 6;
    // The buffer is replaced when it is too small and also when the index width changes, since one
    // buffer holds one index type.
    if (!_indexBuffer || _indexBuffer->getIndexNumber() < indices || _indexBuffer->is32Bit() != wide) {
        FW_SAFE_RELEASE_NULL(_indexBuffer);
        _indexBuffer = IndexBuffer::create(wide ? IndexBuffer::IndexType::INDEX_TYPE_UINT_32
                                                : IndexBuffer::IndexType::INDEX_TYPE_SHORT_16,
                                           indices, GL_STATIC_DRAW);
        if (!_indexBuffer) {
            _levels.clear();
            return;
        }
        _indexBuffer->retain();
    }
    _wideIndices = wide;
    // Only the array of the width in use is kept; swapping the other with an empty vector gives
    // its memory back, which clear alone need not do.
    if (wide) {
        _indices32.resize(static_cast<size_t>(indices));
        std::vector<uint16_t>().swap(_indices16);
    } else {
        _indices16.resize(static_cast<size_t>(indices));
        std::vector<uint32_t>().swap(_indices32);
    }
}

void TMXLayer::cullVisibleTiles(const Rect& rect)
{
    // Reset before the early return, so that no level keeps a count from an earlier view.
    for (Level& level : _levels) {
        level.visible = 0;
    }
    if (_levels.empty() || !_tileSet) {
        return;
    }
    const float scale = tmx::directorScale();
    Rect visible(rect.origin.x, rect.origin.y, rect.size.width * scale, rect.size.height * scale);
    const float mw = _mapTileSize.width / scale;
    const float mh = _mapTileSize.height / scale;
    const float tw = _tileSet->_tileSize.width / scale;
    const float th = _tileSet->_tileSize.height / scale;

    // The rectangle in cells; a cell's quad rises one cell above its
    // coordinate, hence the extra row.
    const Mat4 nodeToTile = _tileToNodeTransform.getInversed();
    const Rect cells = RectApplyTransform(visible, nodeToTile);
    // For an orthogonal map at scale 1 with 8 rows of 32-point cells, a view of (0, 0, 320, 128)
    // gives cells with origin (0, 3) and size (10, 4). That yields x0 0, width 10, y0 4 and height
    // 4, so rows 4 to 7 are taken; row 3 starts exactly at the view's upper edge.
    const double x0 = std::floor(cells.origin.x);
    const double y0 = std::floor(cells.origin.y + 1.0);
    const double width = std::ceil(double(cells.origin.x) + cells.size.width) - std::floor(cells.origin.x);
    const double height =
        std::ceil(double(cells.origin.y) + 1.0 + cells.size.height) - std::floor(cells.origin.y + 1.0);

    // Tiles larger than a cell reach into the view from cells outside it.
    const float m = std::max(tw, th);
    // On an orthogonal map 64-point tiles on 32-point cells add one column and one row, and tiles
    // no larger than the cell add none. On an isometric map the excess is turned into cell units
    // first, and only the extent of the result counts, not its origin.
    int extraColumns = 0;
    int extraRows = 0;
    if (_layerOrientation == TMXOrientationOrtho) {
        extraColumns = std::max(0, tmx::toInt(std::ceil(m / mw) - 1));
        extraRows = std::max(0, tmx::toInt(std::ceil(m / mh) - 1));
    } else if (_layerOrientation == TMXOrientationIso) {
        const Rect overflow =
            RectApplyTransform(Rect(0, 0, std::max(0.0f, m - mw), std::max(0.0f, m - mh)), nodeToTile);
        extraColumns = tmx::toInt(std::ceil(overflow.origin.x + overflow.size.width) - std::floor(overflow.origin.x));
        extraRows = tmx::toInt(std::ceil(overflow.origin.y + overflow.size.height) - std::floor(overflow.origin.y));
    }

    const int columns = tmx::columns(_layerSize);
    const int rows = tmx::rows(_layerSize);
    // Both ends are held to the grid, which keeps the cell index inside the table. A view that
    // lies off the map leaves a begin not below its end, and the loops do nothing.
    const int yBegin = tmx::toInt(std::max(y0 - extraRows, 0.0));
    const int yEnd = tmx::toInt(std::min(extraRows + y0 + height, static_cast<double>(rows)));
    const int xBegin = tmx::toInt(std::max(x0 - extraColumns, 0.0));
    const int xEnd = tmx::toInt(std::min(extraColumns + x0 + width, static_cast<double>(columns)));

    // Each cursor starts at its level's first slot and moves on by one for each visible quad, so
    // visible indices are packed at the front of the range. It cannot run into the next level, as
    // a level has a slot for each of its quads.
    for (size_t l = 0; l < _levels.size(); ++l) {
        _levelCursor[l] = _levels[l].offset;
    }
    for (int y = yBegin; y < yEnd; ++y) {
        for (int x = xBegin; x < xEnd; ++x) {
            const int64_t i = x + int64_t(y) * columns;
            const int quad = _tileToQuadIndex[static_cast<size_t>(i)];
            if (quad < 0 || quad >= _addressableQuads || _tiles[i] == 0) {
                continue;
            }
            const int slot = _levelCursor[static_cast<size_t>(_quadLevel[static_cast<size_t>(quad)])]++;
            // Quad 5 owns vertices 20 to 23 and gets the triangles 20, 21, 22 and 23, 22, 21,
            // which share the edge between 21 and 22.
            const uint32_t b = static_cast<uint32_t>(quad) * 4;
            const uint32_t six[6] = {b, b + 1, b + 2, b + 3, b + 2, b + 1};
            if (_wideIndices) {
                std::copy(six, six + 6, _indices32.begin() + slot * 6);
            } else {
                for (int k = 0; k < 6; ++k) {
                    _indices16[static_cast<size_t>(slot) * 6 + k] = static_cast<uint16_t>(six[k]);
                }
            }
        }
    }
    for (size_t l = 0; l < _levels.size(); ++l) {
        // A level at offset 3 whose cursor ended at 5 has 2 visible quads, in slots 3 and 4.
        _levels[l].visible = _levelCursor[l] - _levels[l].offset;
    }
}

void TMXLayer::updateIndexBufferAndPrimitives()
{
    // Counts the bytes of this call alone, so it stays 0 when nothing is visible.
    _indexBytesUploaded = 0;
    if (!_indexBuffer || !_vertexData) {
        return;
    }
    const int indexSize = _indexBuffer->getSizePerIndex();
    for (Level& level : _levels) {
        if (level.visible <= 0) {
            continue;
        }
        // Six indices a slot: a level at offset 3 with 2 visible quads uploads 12 indices starting
        // at index 18. The rest of its range keeps old values, which are not drawn because the
        // primitive's count ends before them.
        const int first = level.offset * 6;
        const int count = level.visible * 6;
        const void* data = _wideIndices ? static_cast<const void*>(_indices32.data() + first)
                                        : static_cast<const void*>(_indices16.data() + first);
        _indexBuffer->updateIndices(data, count, first);
        _indexBytesUploaded += static_cast<size_t>(count) * static_cast<size_t>(indexSize);
        // Made when a level first has something in view and kept until the next rebuild; later
        // culls change only its start and count.
        if (!level.primitive) {
            level.primitive = Primitive::create(_vertexData, _indexBuffer, GL_TRIANGLES);
            FW_SAFE_RETAIN(level.primitive);
        }
        if (level.primitive) {
            level.primitive->setStart(first);
            level.primitive->setCount(count);
        }
    }
}

// ---------------------------------------------------------------- cells

uint32_t TMXLayer::getTileGIDAt(const Vec2& pos, TMXTileFlags* flags)
{
    const int64_t index = cellIndexOf(pos);
    uint32_t value = index >= 0 ? _tiles[index] : 0;
    // A 0 in _tiles can also mean that the cell is held by a sprite, whose GID and flip flags are
    // kept in _spriteContainer.
    if (index >= 0 && value == 0) {
        auto it = _spriteContainer.find(index);
        if (it != _spriteContainer.end()) {
            value = it->second.second;
        }
    }
    return tmx::splitGID(value, flags);
}

Sprite* TMXLayer::getTileAt(const Vec2& pos)
{
    const int64_t index = cellIndexOf(pos);
    if (index < 0) {
        return nullptr;
    }
    TMXTileFlags flags = static_cast<TMXTileFlags>(0);
    const uint32_t gid = getTileGIDAt(pos, &flags);
    if (gid == 0) {
        return nullptr;
    }
    // Asking twice for the same cell answers the same sprite.
    auto it = _spriteContainer.find(index);
    if (it != _spriteContainer.end()) {
        return it->second.first;
    }
    // A tile the tileset cannot draw has no picture to show.
    if (!_texture || !drawable(gid)) {
        return nullptr;
    }
    Sprite* sprite =
        Sprite::createWithTexture(_texture, tmx::tileRectInPoints(_tileSet, gid, tmx::directorScale()), false);
    if (!sprite) {
        return nullptr;
    }
    const int x = static_cast<int>(pos.x);
    const int y = static_cast<int>(pos.y);
    sprite->setAnchorPoint(Vec2(0.0f, 0.0f));
    sprite->setPosition(getPositionAt(Vec2(static_cast<float>(x), static_cast<float>(y))));
    sprite->setPositionZ(static_cast<float>(vertexZForCell(x, y)));
    sprite->setOpacity(getOpacity());
    // The cell index serves as the tag too, and removeChild uses that tag to find the cell again.
    addChild(sprite, static_cast<int>(index), static_cast<int>(index));
    _spriteContainer[index] = {sprite, gid | flags};
    // The sprite now stands for the cell. Without clearing the entry and rebuilding, the quad
    // would be drawn along with it.
    if (_tiles[index] != 0) {
        _tiles[index] = 0;
        _quadsDirty = true;
        _dirty = true;
    }
    return sprite;
}

void TMXLayer::setTileGID(uint32_t gid, const Vec2& pos, TMXTileFlags flags)
{
    const int64_t index = cellIndexOf(pos);
    if (tmx::tileEditSettled(*this, index, pos, gid, flags)) {
        return;
    }
    const uint32_t g = gid | flags;
    auto it = _spriteContainer.find(index);
    // A cell held by a sprite is changed on the sprite and in its stored GID, so the quads need no
    // rebuild. Any other cell is written to _tiles and drawn from the next rebuild.
    if (getTileGIDAt(pos) != 0 && it != _spriteContainer.end()) {
        Sprite* sprite = it->second.first;
        if (_tileSet) {
            const Rect rect = tmx::tileRectInPoints(_tileSet, gid, tmx::directorScale());
            sprite->setTextureRect(rect, false, rect.size);
        }
        reorderChild(sprite, static_cast<int>(index));
        if (flags != 0) {
            // The casts drop fractions, so (2.7, 3.2) addresses cell (2, 3) and the sprite lands
            // on a cell corner.
            const Vec2 cell(static_cast<float>(static_cast<int>(pos.x)), static_cast<float>(static_cast<int>(pos.y)));
            setupTileSprite(sprite, cell, g);
        }
        it->second.second = g;
    } else if (_tiles[index] != g) {
        _tiles[index] = g;
        _quadsDirty = true;
        _dirty = true;
    }
}

void TMXLayer::removeTileAt(const Vec2& pos)
{
    const int64_t index = cellIndexOf(pos);
    if (index < 0 || getTileGIDAt(pos) == 0) {
        return;
    }
    // The tile lives either in _tiles or in a sprite, so both places are cleared; removeChild also
    // erases the container entry.
    if (_tiles[index] != 0) {
        _tiles[index] = 0;
        _quadsDirty = true;
        _dirty = true;
    }
    auto it = _spriteContainer.find(index);
    if (it != _spriteContainer.end()) {
        removeChild(it->second.first, true);
    }
}

void TMXLayer::setupTileSprite(Sprite* sprite, const Vec2& pos, uint32_t gid)
{
    if (!sprite) {
        return;
    }
    // pos must be a whole cell, since the position is computed from it unrounded while vertex Z
    // uses the truncated cell.
    sprite->setPosition(getPositionAt(pos));
    sprite->setPositionZ(static_cast<float>(vertexZForCell(static_cast<int>(pos.x), static_cast<int>(pos.y))));
    tmx::orientTileSprite(sprite, gid, getOpacity());
}

void TMXLayer::removeChild(Node* child, bool cleanup)
{
    if (!child) {
        return;
    }
    // The pointer is compared as well as the tag, so another child that happens to carry a cell's
    // number does not erase that cell's entry. The entry goes before the base call, which may free
    // the child.
    auto it = _spriteContainer.find(child->getTag());
    if (it != _spriteContainer.end() && it->second.first == child) {
        _spriteContainer.erase(it);
    }
    Node::removeChild(child, cleanup);
}

void TMXLayer::removeAllChildrenWithCleanup(bool cleanup)
{
    // The sprites go with the children; their cells stay empty.
    _spriteContainer.clear();
    Node::removeAllChildrenWithCleanup(cleanup);
}

} // namespace fw::experimental
