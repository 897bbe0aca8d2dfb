/*
 * Turns a height image into a ground mesh and draws it in less detail further from the camera.
 * Loading makes one vertex per pixel, cuts the grid into equal chunks with their own vertex
 * buffers, links neighbours and builds a quad tree over them. Drawing queues a command that, when
 * run, picks a level of detail (LOD) for each chunk, hides tree nodes outside the camera's view
 * and draws the rest. Index buffers belong to the terrain, which caches them for chunks to share.
 * _isCameraViewChanged tells chunks when to look at their indices again.
 */
#include "3d/Terrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "2d/Camera.h"
#include "2d/core/Director.h"
#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "platform/Image.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace fw {

namespace {

// A power of two has a single set bit, so clearing its lowest set bit leaves zero: 64 & 63 is 0,
// while 96 & 95 is 64. Zero would pass the bit test too, hence the check that the value is
// positive.
bool isPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Index lists are 16-bit: a chunk, skirts included, must stay within them.
constexpr long long kMaxChunkVertices = 65536;

} // namespace

// ---------------------------------------------------------------- data

Terrain::TerrainData::TerrainData(const std::string& heightMapSrc, const std::string& textureSrc, const Size& chunkSize,
                                  float mapHeight, float mapScale)
    : _chunkSize(chunkSize), _heightMapSrc(heightMapSrc), _mapHeight(mapHeight), _mapScale(mapScale),
      _detailMapAmount(1)
{
    // _alphaMapSrc stays empty here, which makes initTextures load slot 0 alone.
    _detailMaps[0]._detailMapSrc = textureSrc;
}

Terrain::TerrainData::TerrainData(const std::string& heightMapSrc, const std::string& alphaMapSrc,
                                  const DetailMap& detail1, const DetailMap& detail2, const DetailMap& detail3,
                                  const DetailMap& detail4, const Size& chunkSize, float mapHeight, float mapScale)
    : _chunkSize(chunkSize), _heightMapSrc(heightMapSrc), _alphaMapSrc(alphaMapSrc), _mapHeight(mapHeight),
      _mapScale(mapScale), _detailMapAmount(4)
{
    _detailMaps[0] = detail1;
    _detailMaps[1] = detail2;
    _detailMaps[2] = detail3;
    _detailMaps[3] = detail4;
}

// ---------------------------------------------------------------- chunk

TerrainChunk::TerrainChunk(Terrain* terrain, int cellsX, int cellsY)
    : _terrain(terrain), _cellsX(cellsX), _cellsY(cellsY)
{
}

TerrainChunk::~TerrainChunk()
{
    // Only the vertex buffer is the chunk's own. The index buffer named in _chunkIndices may serve
    // other chunks as well, so it is left for the terrain to delete.
    if (_vbo) {
        glDeleteBuffers(1, &_vbo);
    }
}

// Gives the vertices that _vbo holds at the moment: the smoothed copy once smoothForLod has
// uploaded one, otherwise the vertices made by build.
const std::vector<TerrainVertex>& TerrainChunk::getUploadedVertices() const
{
    return _smoothed ? _currentVertices : _originalVertices;
}

// Vertices lie row by row, _cellsX + 1 to a row: with 32 cells a side, row 2, column 3 is 2 * 33 +
// 3 = 69. The cast to 16 bits loses nothing because initHeightMap refuses chunk sizes that need
// more than 65536 vertices.
uint16_t TerrainChunk::vertexAt(int row, int column) const
{
    // Steps that do not divide the chunk stop at its last row and column.
    row = std::min(row, _cellsY);
    // On a chunk 4 cells wide, LOD 3 steps by 8, so column 8 becomes column 4 and the triangle
    // still ends on the chunk's border.
    column = std::min(column, _cellsX);
    return static_cast<uint16_t>(row * (_cellsX + 1) + column);
}

// Copies this chunk's part of the terrain's vertices, so buildVertices and computeNormals must
// have run first. The surface vertices come first in the list and the skirts after them; upload
// and vertexAt both rely on that order.
void TerrainChunk::build(int imageWidth, int imageHeight, int row, int column)
{
    _posX = column;
    _posY = row;
    const int X = _cellsX;
    const int Y = _cellsY;
    _originalVertices.clear();
    _originalVertices.reserve(static_cast<size_t>((X + 1) * (Y + 1) + 2 * (X + 1) + 2 * (Y + 1)));
    // Reads stop at the image's edge: the last chunks of a power-of-two map
    // repeat its last row or column rather than read past it.
    const auto pixelVertex = [&](int r, int c) -> const TerrainVertex& {
        const int y = std::min(row * Y + r, imageHeight - 1);
        const int x = std::min(column * X + c, imageWidth - 1);
        return _terrain->vertexAtPixel(x, y);
    };
    // There is one more vertex than cells each way, so the last row and column take the same
    // pixels as the first ones of the next chunk, and the two surfaces meet. On a 128-pixel map
    // with 32-cell chunks, the chunk in column 3 asks for pixel 128 and gets 127.
    for (int r = 0; r <= Y; ++r) {
        for (int c = 0; c <= X; ++c) {
            _originalVertices.push_back(pixelVertex(r, c));
        }
    }
    if (_terrain->_crackFixMode == Terrain::CrackFixMode::SKIRT) {
        // How far the skirt hangs below the edge, in the vertices' own units: a ratio of 1 and a
        // map scale of 2 give 16.
        const float drop = _terrain->_skirtRatio * _terrain->_terrainData._mapScale * 8.0f;
        const auto lowered = [&](int r, int c) {
            TerrainVertex v = pixelVertex(r, c);
            v.position.y -= drop;
            _originalVertices.push_back(v);
        };
        // Start of each skirt in the vertex list, in the order column X, row Y, column 0, row 0.
        // skirtIndices uses the same order. The offsets can live on the terrain because its chunks
        // all have the same number of cells, so each chunk writes the same four values.
        std::array<int, 4>& offsets = _terrain->_skirtVerticesOffset;
        offsets[0] = static_cast<int>(_originalVertices.size());
        for (int r = 0; r <= Y; ++r) {
            lowered(r, X);
        }
        offsets[1] = static_cast<int>(_originalVertices.size());
        for (int c = 0; c <= X; ++c) {
            lowered(Y, c);
        }
        offsets[2] = static_cast<int>(_originalVertices.size());
        for (int r = 0; r <= Y; ++r) {
            lowered(r, 0);
        }
        offsets[3] = static_cast<int>(_originalVertices.size());
        for (int c = 0; c <= X; ++c) {
            lowered(0, c);
        }
    }
    // The bounds take in the skirts as well, so a chunk is not culled while its skirt could still
    // be in view. Smoothing never takes a vertex outside them, since a smoothed height is a
    // weighted mean of original heights.
    _aabb.reset();
    for (const TerrainVertex& v : _originalVertices) {
        _aabb.updateMinMax(&v.position, 1);
    }
    upload();
}

// Sends the original vertices to a new buffer and forgets everything tied to the previous one. The
// old name in _vbo is overwritten, not deleted, so call this only for a new chunk or, as reload
// does, once the old context has taken its buffers away.
void TerrainChunk::upload()
{
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(TerrainVertex) * _originalVertices.size()),
                 _originalVertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    _smoothed = false;
    _currentVertices.clear();

    // The slope is the surface's own: skirt vertices hang straight below
    // their edge and would make every chunk look like a cliff.
    const size_t core = static_cast<size_t>((_cellsX + 1) * (_cellsY + 1));
    // Both searches start at vertex 0, so a flat chunk ends with the same vertex as lowest and
    // highest, a distance of 0 and therefore a slope of 0 instead of a division by zero.
    size_t lowest = 0;
    size_t highest = 0;
    for (size_t i = 1; i < core; ++i) {
        if (_originalVertices[i].position.y < _originalVertices[lowest].position.y) {
            lowest = i;
        }
        if (_originalVertices[i].position.y > _originalVertices[highest].position.y) {
            highest = i;
        }
    }
    const Vec3& a = _originalVertices[lowest].position;
    const Vec3& b = _originalVertices[highest].position;
    // The slope is the rise from the lowest to the highest vertex over their horizontal distance.
    // A rise of 60 between points 30 apart in x and 40 apart in z gives 60 / 50 = 1.2.
    const float distance = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.z - a.z) * (b.z - a.z));
    _slope = distance > 0.0f ? (b.y - a.y) / distance : 0.0f;
    // -1 matches no real LOD, so the next draw rebuilds the chunk's state even if the camera has
    // not moved. The index buffer is dropped too, because its name may no longer be valid.
    _oldLod = -1;
    _stitchedLod = -1;
    _chunkIndices = ChunkIndexBuffer();
}

// Expects onDraw to have bound the program, enabled the three vertex attributes and chosen the
// LODs of all chunks. Indices are looked at again only after a camera change or on the first draw
// after an upload; otherwise the last buffer is reused.
void TerrainChunk::draw()
{
    if (_terrain->_isCameraViewChanged || _oldLod < 0) {
        if (_terrain->_crackFixMode == Terrain::CrackFixMode::SKIRT) {
            skirtIndices();
        } else {
            // Smoothing changes the vertex buffer and stitching the index buffer. Each keeps its
            // own record of the last LOD it handled, _oldLod and _stitchedLod, so the update of
            // one does not hide the change from the other.
            smoothForLod();
            stitchIndices();
        }
    }
    if (_chunkIndices.indices == 0 || _chunkIndices.size == 0) {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _chunkIndices.indices);
    const GLsizei stride = sizeof(TerrainVertex);
    // While a buffer is bound to GL_ARRAY_BUFFER, the pointer arguments are byte offsets into it.
    // In the same way, the null pointer given to glDrawElements means the start of the bound index
    // buffer.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(TerrainVertex, position)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(TerrainVertex, texcoord)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_NORMAL, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(TerrainVertex, normal)));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_chunkIndices.size), GL_UNSIGNED_SHORT, nullptr);
    if (Renderer* renderer = _terrain->_director->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(_chunkIndices.size);
    }
}

// Replaces the heights of vertices used by a coarse LOD with local averages, so that a steep chunk
// drawn with few vertices still follows its general shape. It does nothing while the LOD stays the
// same, which saves an upload per frame.
void TerrainChunk::smoothForLod()
{
    if (_currentLod == _oldLod) {
        return;
    }
    _oldLod = _currentLod;
    // Only LOD 2 and 3 on steep chunks are smoothed. A slope of exactly 1.2 does not count as
    // steep.
    const bool smooth = _currentLod >= 2 && std::fabs(_slope) > 1.2f;
    if (!smooth) {
        // The buffer already holds the unsmoothed surface unless an earlier
        // LOD smoothed it.
        if (_smoothed) {
            _smoothed = false;
            _currentVertices.clear();
            glBindBuffer(GL_ARRAY_BUFFER, _vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(TerrainVertex) * _originalVertices.size()),
                         _originalVertices.data(), GL_STREAM_DRAW);
        }
        return;
    }
    // Work goes into a copy so that each average reads original heights, never ones already
    // smoothed in this pass.
    _currentVertices = _originalVertices;
    const int X = _cellsX;
    const int Y = _cellsY;
    const int step = 1 << _currentLod;
    const int half = step / 2;
    // Both loops start one step in and stop short of the far edge, so border vertices keep their
    // heights and still agree with the neighbouring chunk's copies.
    for (int i = step; i < Y - step; i += step) {
        for (int j = step; j < X - step; j += step) {
            float sum = 0.0f;
            float weights = 0.0f;
            for (int r = i - half; r < i + half; ++r) {
                for (int c = j - half; c < j + half; ++c) {
                    // The weight falls off linearly from the centre and reaches 0 at a distance of
                    // half. At LOD 2, step is 4 and half is 2: offsets -2, -1, 0 and 1 weigh 0, 1,
                    // 2 and 1 along each axis, so the weights add up to 4 * 4 = 16.
                    const float w = static_cast<float>((half - std::abs(r - i)) * (half - std::abs(c - j)));
                    sum += w * _originalVertices[static_cast<size_t>(r * (X + 1) + c)].position.y;
                    weights += w;
                }
            }
            if (weights > 0.0f) {
                _currentVertices[static_cast<size_t>(i * (X + 1) + j)].position.y = sum / weights;
            }
        }
    }
    _smoothed = true;
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(TerrainVertex) * _currentVertices.size()),
                 _currentVertices.data(), GL_STREAM_DRAW);
}

// Adds two triangles for each cell of step by step, both wound to face up and split along the same
// diagonal that computeNormals uses. An empty range, such as the inner grid of a chunk only two
// steps wide, adds nothing.
void TerrainChunk::addGridTriangles(std::vector<uint16_t>& list, int step, int rowFrom, int rowTo, int colFrom,
                                    int colTo) const
{
    for (int r = rowFrom; r < rowTo; r += step) {
        for (int c = colFrom; c < colTo; c += step) {
            list.insert(list.end(), {vertexAt(r, c), vertexAt(r + step, c), vertexAt(r, c + step)});
            list.insert(list.end(), {vertexAt(r, c + step), vertexAt(r + step, c), vertexAt(r + step, c + step)});
        }
    }
}

// Chooses the index list for the stitched mode. Along an edge shared with a coarser chunk it
// leaves out every second border vertex, since the coarser side has no vertex there and the two
// edges would otherwise part.
void TerrainChunk::stitchIndices()
{
    // A missing neighbour counts as LOD -1. That is never coarser than this chunk, so the outer
    // edges of the terrain keep full detail.
    const auto lodOf = [](const TerrainChunk* chunk) { return chunk ? chunk->_currentLod : -1; };
    const std::array<int, 4> neighbors{{lodOf(_left), lodOf(_right), lodOf(_back), lodOf(_front)}};
    // Keyed by the chunk's own LOD as well as its neighbours': a chunk
    // without neighbours must still follow its own LOD.
    if (_stitchedLod == _currentLod && neighbors == _neighborOldLod && _chunkIndices.indices != 0) {
        return;
    }
    _neighborOldLod = neighbors;
    _stitchedLod = _currentLod;
    std::vector<uint16_t>* building = indicesToBuild(_terrain->lookUpStitchIndices(neighbors, _currentLod));
    if (building == nullptr) {
        return;
    }
    std::vector<uint16_t>& list = *building;
    const int X = _cellsX;
    const int Y = _cellsY;
    // s is the vertex spacing at this LOD and n the spacing one level coarser: at LOD 1 they are 2
    // and 4.
    const int s = 1 << _currentLod;
    const int n = 2 * s;
    const auto coarser = [this](const TerrainChunk* chunk) { return chunk && chunk->_currentLod > _currentLod; };
    const auto v = [this](int r, int c) { return vertexAt(r, c); };

    // With no coarser neighbour, each border vertex is needed, and the plain grid covers the whole
    // chunk.
    if (!coarser(_left) && !coarser(_right) && !coarser(_back) && !coarser(_front)) {
        addGridTriangles(list, s, 0, Y, 0, X);
    } else {
        // The inner grid leaves a ring one step wide, which the four edge strips below fill.
        addGridTriangles(list, s, s, Y - s, s, X - s);
        const int start = coarser(_back) ? s : 0;
        const int end = coarser(_front) ? Y - s : Y;
        // Left edge (column 0).
        if (coarser(_left)) {
            for (int r = start; r < end; r += n) {
                list.insert(list.end(), {v(r, s), v(r, 0), v(r + n, 0), v(r, s), v(r + n, 0), v(r + s, s), v(r + s, s),
                                         v(r + n, 0), v(r + n, s)});
            }
        } else {
            for (int r = start; r < end; r += s) {
                list.insert(list.end(), {v(r, s), v(r, 0), v(r + s, 0), v(r, s), v(r + s, 0), v(r + s, s)});
            }
        }
        // Right edge (column X).
        if (coarser(_right)) {
            for (int r = start; r < end; r += n) {
                list.insert(list.end(), {v(r, X), v(r, X - s), v(r + s, X - s), v(r, X), v(r + s, X - s),
                                         v(r + n, X - s), v(r, X), v(r + n, X - s), v(r + n, X)});
            }
        } else {
            for (int r = start; r < end; r += s) {
                list.insert(list.end(), {v(r, X), v(r, X - s), v(r + s, X - s), v(r, X), v(r + s, X - s), v(r + s, X)});
            }
        }
        // Next row (row Y).
        if (coarser(_front)) {
            // Three triangles cover two cells and touch row Y only at columns c and c + n. At LOD
            // 0 that is columns 0, 2, 4 and so on, the same vertices that a neighbour at LOD 1
            // uses on its side of the edge.
            for (int c = 0; c < X; c += n) {
                list.insert(list.end(), {v(Y - s, c), v(Y, c), v(Y - s, c + s), v(Y - s, c + s), v(Y, c), v(Y, c + n),
                                         v(Y - s, c + s), v(Y, c + n), v(Y - s, c + n)});
            }
        } else {
            // The corner cells are left out because the left and right strips run down to row Y
            // when the front neighbour is not coarser. Adding them here would draw them twice.
            for (int c = s; c < X - s; c += s) {
                list.insert(list.end(), {v(Y - s, c), v(Y, c), v(Y - s, c + s), v(Y - s, c + s), v(Y, c), v(Y, c + s)});
            }
        }
        // Previous row (row 0).
        if (coarser(_back)) {
            for (int c = 0; c < X; c += n) {
                list.insert(list.end(), {v(0, c), v(s, c), v(s, c + s), v(0, c), v(s, c + s), v(0, c + n), v(0, c + n),
                                         v(s, c + s), v(s, c + n)});
            }
        } else {
            for (int c = s; c < X - s; c += s) {
                list.insert(list.end(), {v(0, c), v(s, c), v(s, c + s), v(0, c), v(s, c + s), v(0, c + s)});
            }
        }
    }
    // Stored under the chunk's own LOD and its neighbours' LODs, so another chunk in the same
    // situation finds this buffer instead of building it again.
    _chunkIndices = _terrain->insertStitchIndices(neighbors, _currentLod, list);
}

// On a cache hit, takes a copy of the buffer's name and size and returns null, which tells the
// caller that nothing is left to build. Otherwise it hands out an emptied list for the current
// LOD, which the caller must fill and pass to the terrain.
std::vector<uint16_t>* TerrainChunk::indicesToBuild(const ChunkIndexBuffer* cached)
{
    if (cached != nullptr) {
        _chunkIndices = *cached;
        return nullptr;
    }
    std::vector<uint16_t>& list = _lod[static_cast<size_t>(_currentLod)];
    list.clear();
    return &list;
}

// Chooses the index list for the skirt mode: the full grid plus a wall hanging from each of the
// four edges. The walls hide gaps between chunks of different LOD, so neighbours play no part and
// one list per LOD serves the whole terrain.
void TerrainChunk::skirtIndices()
{
    if (_currentLod == _oldLod && _chunkIndices.indices != 0) {
        return;
    }
    _oldLod = _currentLod;
    std::vector<uint16_t>* building = indicesToBuild(_terrain->lookUpSkirtIndices(_currentLod));
    if (building == nullptr) {
        return;
    }
    std::vector<uint16_t>& list = *building;
    const int X = _cellsX;
    const int Y = _cellsY;
    const int s = 1 << _currentLod;
    addGridTriangles(list, s, 0, Y, 0, X);
    const std::array<int, 4>& o = _terrain->_skirtVerticesOffset;
    // Limits the position along a skirt just as vertexAt limits rows and columns, so the top and
    // bottom of the wall end at the same place when the step does not divide the chunk.
    const auto at = [](int offset, int i, int last) { return static_cast<uint16_t>(offset + std::min(i, last)); };
    const auto v = [this](int r, int c) { return vertexAt(r, c); };
    // The walls are wound to face away from the chunk, because back faces are culled. This is why
    // the vertex order differs from one edge to the next.
    for (int r = 0; r < Y; r += s) {
        list.insert(list.end(),
                    {v(r, X), v(r + s, X), at(o[0], r, Y), at(o[0], r, Y), v(r + s, X), at(o[0], r + s, Y)});
    }
    for (int c = 0; c < X; c += s) {
        list.insert(list.end(),
                    {v(Y, c), at(o[1], c, X), v(Y, c + s), v(Y, c + s), at(o[1], c, X), at(o[1], c + s, X)});
    }
    for (int r = 0; r < Y; r += s) {
        list.insert(list.end(),
                    {v(r, 0), at(o[2], r, Y), v(r + s, 0), v(r + s, 0), at(o[2], r, Y), at(o[2], r + s, Y)});
    }
    for (int c = 0; c < X; c += s) {
        list.insert(list.end(),
                    {v(0, c + s), at(o[3], c, X), v(0, c), at(o[3], c + s, X), at(o[3], c, X), v(0, c + s)});
    }
    _chunkIndices = _terrain->insertSkirtIndices(_currentLod, list);
}

// ---------------------------------------------------------------- quad tree

TerrainQuadNode::TerrainQuadNode(Terrain* terrain, TerrainQuadNode* parent, int column, int row, int columns, int rows)
    : _parent(parent), _terrain(terrain)
{
    // A leaf stands for exactly one chunk. It holds a plain pointer, as the terrain owns the
    // chunk, and registers itself as the chunk's parent, through which selectChunkLods reads the
    // world bounds.
    if (columns <= 1 && rows <= 1) {
        _isTerminal = true;
        _chunk = terrain->_chunks[static_cast<size_t>(row * terrain->_chunkColumns + column)].get();
        _chunk->_parent = this;
        _localAABB = _chunk->getBounds();
    } else {
        // Split by whole chunks, so every chunk has exactly one leaf whatever
        // the number of chunks a side.
        const int leftColumns = (columns + 1) / 2;
        const int topRows = (rows + 1) / 2;
        const int spans[4][4] = {{column, row, leftColumns, topRows},
                                 {column + leftColumns, row, columns - leftColumns, topRows},
                                 {column, row + topRows, leftColumns, rows - topRows},
                                 {column + leftColumns, row + topRows, columns - leftColumns, rows - topRows}};
        for (size_t i = 0; i < 4; ++i) {
            if (spans[i][2] > 0 && spans[i][3] > 0) {
                _children[i] = std::make_unique<TerrainQuadNode>(terrain, this, spans[i][0], spans[i][1], spans[i][2],
                                                                 spans[i][3]);
                // A child's constructor has already built its whole subtree, so its box is
                // complete and this node's box encloses all chunks below it.
                _localAABB.merge(_children[i]->_localAABB);
            }
        }
    }
    _worldSpaceAABB = _localAABB;
}

TerrainQuadNode::~TerrainQuadNode() = default;

void TerrainQuadNode::draw()
{
    if (!_needDraw) {
        return;
    }
    if (_isTerminal) {
        _chunk->draw();
        return;
    }
    for (auto& child : _children) {
        if (child) {
            child->draw();
        }
    }
}

// Sets the flag on the whole subtree, so no node below keeps an old answer from an earlier camera
// position.
void TerrainQuadNode::resetNeedDraw(bool value)
{
    _needDraw = value;
    for (auto& child : _children) {
        if (child) {
            child->resetNeedDraw(value);
        }
    }
}

// Only ever turns nodes off, so the caller must first set the whole tree to be drawn. A node
// outside the frustum hides its subtree without further tests, because its box encloses those of
// its children.
void TerrainQuadNode::cullByCamera(const Camera* camera)
{
    if (!camera->isVisibleInFrustum(&_worldSpaceAABB)) {
        resetNeedDraw(false);
        return;
    }
    for (auto& child : _children) {
        if (child) {
            child->cullByCamera(camera);
        }
    }
}

void TerrainQuadNode::updateAABB(const Mat4& worldTransform)
{
    // Starts from the local box each time. Transforming the previous world box instead would add
    // up the movements and let the box grow with each rotation.
    _worldSpaceAABB = _localAABB;
    _worldSpaceAABB.transform(worldTransform);
    for (auto& child : _children) {
        if (child) {
            child->updateAABB(worldTransform);
        }
    }
}

// ---------------------------------------------------------------- terrain

Terrain* Terrain::create(const TerrainData& data, CrackFixMode mode)
{
    return createInitialized<Terrain>([&](Terrain* terrain) { return terrain->initWithTerrainData(data, mode); });
}

Terrain::Terrain()
{
    _customCommand.setTransparent(false);
    _customCommand.set3D(true);
}

Terrain::~Terrain()
{
    FW_SAFE_RELEASE(_stateBlock);
    FW_SAFE_RELEASE(_alphaMap);
    FW_SAFE_RELEASE(_lightMap);
    delete _heightMapImage;
    for (Texture2D*& texture : _detailMapTextures) {
        FW_SAFE_RELEASE(texture);
    }
    // Chunks delete their vertex buffers, while the shared index buffers are deleted here, once
    // per cache entry, so no buffer is deleted twice however many chunks used it.
    clearChunks();
    for (StitchedIndices& entry : _chunkLodIndicesSet) {
        glDeleteBuffers(1, &entry.buffer.indices);
    }
    for (SkirtIndices& entry : _chunkLodIndicesSkirtSet) {
        glDeleteBuffers(1, &entry.buffer.indices);
    }
}

bool Terrain::initWithTerrainData(const TerrainData& data, CrackFixMode mode)
{
    // These fields must be set before the height map is loaded: heights and positions read
    // _terrainData, and building the chunks reads the skirt ratio and the crack fix mode.
    _skirtRatio = data._skirtHeightRatio;
    _terrainData = data;
    _crackFixMode = mode;
    _isCameraViewChanged = true;
    _chunkSize = data._chunkSize;
    const bool loaded = initHeightMap(data._heightMapSrc);
    // Textures come before properties, because cacheLocations, called from initProperties, depends
    // on the alpha map and the number of detail maps. Only the height map decides the result; a
    // detail texture that cannot be read does not make loading fail.
    initTextures();
    initProperties();
    return loaded;
}

void Terrain::clearChunks()
{
    // The tree goes first because its leaves point at chunks they do not own.
    _quadRoot.reset();
    _chunks.clear();
    _chunkRows = 0;
    _chunkColumns = 0;
}

// Loads the image, checks it, and rebuilds vertices, chunks, neighbour links and tree in that
// order. A false result leaves the terrain empty but usable: it draws nothing and each height is
// 0.
bool Terrain::initHeightMap(const std::string& heightMap)
{
    delete _heightMapImage;
    _heightMapImage = new Image();
    _heightMapImage->initWithImageFile(heightMap);
    // _data points into the image's own memory, so the image has to live as long as heights are
    // read from it.
    _data = _heightMapImage->getData();
    _imageWidth = _heightMapImage->getWidth();
    _imageHeight = _heightMapImage->getHeight();
    switch (_heightMapImage->getRenderFormat()) {
    case PixelFormat::BGRA8888:
    case PixelFormat::RGBA8888:
        _bytesPerPixel = 4;
        break;
    case PixelFormat::RGB888:
        _bytesPerPixel = 3;
        break;
    default:
        _bytesPerPixel = 1;
        break;
    }

    const int cellsX = static_cast<int>(_chunkSize.width);
    const int cellsY = static_cast<int>(_chunkSize.height);
    // Both sides must be powers of two, or both one more than a power of two: 128 by 128 and 129
    // by 129 pass, 128 by 129 does not.
    const bool sidesFit = (isPowerOfTwo(_imageWidth) && isPowerOfTwo(_imageHeight)) ||
                          (isPowerOfTwo(_imageWidth - 1) && isPowerOfTwo(_imageHeight - 1));
    // The length check makes sure that the last pixel can be read at the assumed number of bytes
    // per pixel. A file that gave no pixels is caught by the null test.
    bool accepted = sidesFit && cellsX > 0 && cellsY > 0 && _data != nullptr &&
                    static_cast<long long>(_heightMapImage->getDataLen()) >=
                        static_cast<long long>(_imageWidth) * _imageHeight * _bytesPerPixel;
    const int rows = accepted ? _imageHeight / cellsY : 0;
    const int columns = accepted ? _imageWidth / cellsX : 0;
    const long long skirtVertices =
        _crackFixMode == CrackFixMode::SKIRT ? 2LL * (cellsX + 1) + 2LL * (cellsY + 1) : 0LL;
    // Counted in 64 bits so that a huge chunk size cannot wrap round to a small number. A chunk of
    // 255 by 255 cells has 256 * 256 = 65536 vertices and just fits, but with skirts it needs 1024
    // more and is refused.
    const long long chunkVertices = (static_cast<long long>(cellsX) + 1) * (cellsY + 1) + skirtVertices;
    // The chunk grid must be as many rows as columns. A chunk larger than the image gives a count
    // of 0 and is refused as well.
    accepted =
        accepted && rows > 0 && rows == columns && rows <= kMaxChunksPerSide && chunkVertices <= kMaxChunkVertices;
    if (!accepted) {
        // A refused map leaves a terrain without chunks, which draws nothing
        // and has no heights.
        _data = nullptr;
        _imageWidth = 0;
        _imageHeight = 0;
        _vertices.clear();
        clearChunks();
        return false;
    }

    buildVertices();
    computeNormals();

    clearChunks();
    _chunkRows = rows;
    _chunkColumns = columns;
    _chunks.resize(static_cast<size_t>(rows * columns));
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            auto chunk = std::make_unique<TerrainChunk>(this, cellsX, cellsY);
            chunk->build(_imageWidth, _imageHeight, i, j);
            _chunks[static_cast<size_t>(i * columns + j)] = std::move(chunk);
        }
    }
    // Neighbours are linked in a second pass, once all chunks exist. Back and front are the
    // previous and next row; chunks at the border get null on the outer side.
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            TerrainChunk* chunk = _chunks[static_cast<size_t>(i * columns + j)].get();
            const auto at = [&](int r, int c) {
                return (r >= 0 && r < rows && c >= 0 && c < columns)
                           ? _chunks[static_cast<size_t>(r * columns + c)].get()
                           : nullptr;
            };
            chunk->_left = at(i, j - 1);
            chunk->_right = at(i, j + 1);
            chunk->_back = at(i - 1, j);
            chunk->_front = at(i + 1, j);
        }
    }
    _quadRoot = std::make_unique<TerrainQuadNode>(this, nullptr, 0, 0, columns, rows);
    _quadRoot->updateAABB(_terrainModelMatrix);
    // Each successful load puts the distances back to one, two and three chunk widths, 32, 64 and
    // 96 for a width of 32. Values from setLODDistance must therefore be set again after
    // resetHeightMap.
    _lodDistance = {{_chunkSize.width, 2.0f * _chunkSize.width, 3.0f * _chunkSize.width}};
    return true;
}

// Does no range check; the caller keeps x and y on the image, as TerrainChunk::build does.
const TerrainVertex& Terrain::vertexAtPixel(int x, int y) const
{
    return _vertices[static_cast<size_t>(y * _imageWidth + x)];
}

void Terrain::buildVertices()
{
    _vertices.clear();
    _vertices.reserve(static_cast<size_t>(_imageWidth) * static_cast<size_t>(_imageHeight));
    _minHeight = 99999.0f;
    _maxHeight = -99999.0f;
    const float scale = _terrainData._mapScale;
    for (int i = 0; i < _imageHeight; ++i) {
        for (int j = 0; j < _imageWidth; ++j) {
            const float height = getImageHeight(j, i);
            TerrainVertex v;
            // Centres the mesh on the node's origin. With 128 pixels and a scale of 2, column 0
            // lies at -128 and column 64 at 0. The integer division also keeps 129 pixels
            // symmetric, from -128 to 128.
            v.position = Vec3(j * scale - scale * static_cast<float>(_imageWidth / 2), height,
                              i * scale - scale * static_cast<float>(_imageHeight / 2));
            v.texcoord = Vec2(static_cast<float>(j) / _imageWidth, static_cast<float>(i) / _imageHeight);
            v.normal = Vec3::ZERO;
            _minHeight = std::min(_minHeight, height);
            _maxHeight = std::max(_maxHeight, height);
            _vertices.push_back(v);
        }
    }
}

// Adds up the unit normals of the faces round each vertex and normalizes the sum, so each face
// counts the same whatever its area. It works on the whole image before it is cut up, which gives
// neighbouring chunks equal normals on their shared edge and avoids visible seams.
void Terrain::computeNormals()
{
    const int w = _imageWidth;
    const auto addFace = [this](size_t a, size_t b, size_t c) {
        Vec3 normal;
        Vec3::cross(_vertices[b].position - _vertices[a].position, _vertices[c].position - _vertices[a].position,
                    &normal);
        normal.normalize();
        _vertices[a].normal += normal;
        _vertices[b].normal += normal;
        _vertices[c].normal += normal;
    };
    for (int i = 0; i < _imageHeight - 1; ++i) {
        for (int j = 0; j < w - 1; ++j) {
            const size_t k = static_cast<size_t>(i * w + j);
            const size_t row = static_cast<size_t>(w);
            addFace(k, k + row, k + 1);
            addFace(k + 1, k + row, k + row + 1);
        }
    }
    for (TerrainVertex& v : _vertices) {
        v.normal.normalize();
    }
    _indices.clear();
}

// The caller owns the returned texture and has to release it. The result is null only when the
// texture object itself cannot be allocated.
Texture2D* Terrain::loadTexture(const std::string& path, bool mipmaps, GLenum wrap)
{
    // A map that cannot be read leaves an empty texture, drawn as texture 0.
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) {
        return nullptr;
    }
    Image image;
    if (image.initWithImageFile(path) && texture->initWithImage(&image)) {
        const GLuint minFilter = mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
        // The mipmapped filter needs a full chain of levels; without it the texture would be
        // incomplete and could not be sampled properly.
        if (mipmaps) {
            texture->generateMipmap();
        }
        texture->setTexParameters({minFilter, GL_LINEAR, wrap, wrap});
    }
    return texture;
}

void Terrain::initTextures()
{
    for (Texture2D*& texture : _detailMapTextures) {
        FW_SAFE_RELEASE(texture);
    }
    if (_terrainData._alphaMapSrc.empty()) {
        _detailMapTextures[0] = loadTexture(_terrainData._detailMaps[0]._detailMapSrc, true, GL_REPEAT);
    } else {
        FW_SAFE_RELEASE(_alphaMap);
        _alphaMap = loadTexture(_terrainData._alphaMapSrc, false, GL_CLAMP_TO_EDGE);
        const int count = std::clamp(_terrainData._detailMapAmount, 0, 4);
        for (int i = 0; i < count; ++i) {
            _detailMapTextures[i] = loadTexture(_terrainData._detailMaps[i]._detailMapSrc, true, GL_REPEAT);
        }
    }
    setMaxDetailMapAmount(_terrainData._detailMapAmount);
}

bool Terrain::initProperties()
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_3D_TERRAIN);
    if (program) {
        setGLProgramState(GLProgramState::create(program));
    }
    FW_SAFE_RELEASE(_stateBlock);
    _stateBlock = RenderState::StateBlock::create();
    // The retain keeps the state block alive beyond this call and is matched by the release in the
    // destructor or at the next call here.
    FW_SAFE_RETAIN(_stateBlock);
    if (_stateBlock) {
        _stateBlock->setBlend(false);
        _stateBlock->setDepthWrite(true);
        _stateBlock->setDepthTest(true);
        _stateBlock->setCullFace(true);
    }
    setDrawWire(false);
    setIsEnableFrustumCull(true);
    setAnchorPoint(Vec2(0.0f, 0.0f));
    cacheLocations();
    return true;
}

// Needs a program, and must run again whenever the program or the presence of an alpha map
// changes, since different samplers are looked up in each case.
void Terrain::cacheLocations()
{
    GLProgram* program = getGLProgram();
    if (!program) {
        return;
    }
    _positionLocation = program->getAttribLocation("a_position");
    _texcordLocation = program->getAttribLocation("a_texCoord");
    _normalLocation = program->getAttribLocation("a_normal");
    _alphaIsHasAlphaMapLocation = program->getUniformLocation("u_has_alpha");
    _lightMapCheckLocation = program->getUniformLocation("u_has_light_map");
    // -1 is the location that glUniform calls silently ignore, so a uniform that is not looked up,
    // or that the shader lacks, does no harm in onDraw.
    for (int i = 0; i < 4; ++i) {
        _detailMapLocation[i] = -1;
        _detailMapSizeLocation[i] = -1;
    }
    _alphaMapLocation = -1;
    if (_alphaMap) {
        for (int i = 0; i < _maxDetailMapValue; ++i) {
            _detailMapLocation[i] = program->getUniformLocation("u_texture" + std::to_string(i));
            _detailMapSizeLocation[i] = program->getUniformLocation("u_detailSize[" + std::to_string(i) + "]");
        }
        _alphaMapLocation = program->getUniformLocation("u_alphaMap");
    } else {
        _detailMapLocation[0] = program->getUniformLocation("u_texture0");
    }
    _lightMapLocation = program->getUniformLocation("u_lightMap");
    _lightDirLocation = program->getUniformLocation("u_lightDir");
}

void Terrain::onEnter()
{
    Node::onEnter();
    // The node may have been moved or given a new parent since loading, so the culling boxes are
    // brought up to date before the first draw.
    _terrainModelMatrix = getNodeToWorldTransform();
    refreshWorldBounds(_terrainModelMatrix);
    cacheLocations();
}

void Terrain::setLightMap(const std::string& path)
{
    FW_SAFE_RELEASE(_lightMap);
    _lightMap = loadTexture(path, false, GL_REPEAT);
}

void Terrain::setAlphaMap(Texture2D* texture)
{
    assignRetained(_alphaMap, texture);
}

void Terrain::setMaxDetailMapAmount(int count)
{
    // There are four detail slots, and this value bounds the loops over them in cacheLocations and
    // onDraw.
    _maxDetailMapValue = std::clamp(count, 0, 4);
}

// Give the distances in rising order: selectChunkLods takes the first one that is not exceeded, so
// a smaller value after a larger one would never be chosen.
void Terrain::setLODDistance(float lod1, float lod2, float lod3)
{
    _lodDistance = {{lod1, lod2, lod3}};
}

const TerrainChunk* Terrain::getChunk(int row, int column) const
{
    if (row < 0 || row >= _chunkRows || column < 0 || column >= _chunkColumns) {
        return nullptr;
    }
    return _chunks[static_cast<size_t>(row * _chunkColumns + column)].get();
}

// Reads the first byte of the pixel and maps 0 to 255 onto a range centred on 0. With a map height
// of 100, byte 0 gives -50, 51 gives -30 and 255 gives 50. Coordinates off the image take the
// nearest edge pixel.
float Terrain::getImageHeight(int pixelX, int pixelY) const
{
    if (!_data || _imageWidth <= 0 || _imageHeight <= 0) {
        return 0.0f;
    }
    pixelX = std::clamp(pixelX, 0, _imageWidth - 1);
    pixelY = std::clamp(pixelY, 0, _imageHeight - 1);
    const size_t offset =
        (static_cast<size_t>(pixelX) + static_cast<size_t>(pixelY) * _imageWidth) * static_cast<size_t>(_bytesPerPixel);
    const double mapHeight = _terrainData._mapHeight;
    return static_cast<float>(_data[offset] / 255.0 * mapHeight - 0.5 * mapHeight);
}

// Turns a world position, with z passed as the y of the argument, into fractional pixel
// coordinates by measuring from the map's transformed corner. For an untransformed node with 128
// pixels and a scale of 1, the corner is at -64 and x = 0 gives 64. A refused map has size 0 and
// yields NaN, which getHeight turns away.
Vec2 Terrain::convertToTerrainSpace(const Vec2& worldSpace) const
{
    const Mat4 world = getNodeToWorldTransform();
    const float scale = _terrainData._mapScale;
    Vec3 corner;
    world.transformPoint(Vec3(-_imageWidth * scale * 0.5f, 0.0f, -_imageHeight * scale * 0.5f), &corner);
    Vec3 size;
    world.transformVector(Vec3(_imageWidth * scale, 0.0f, _imageHeight * scale), &size);
    return Vec2((worldSpace.x - corner.x) / size.x * _imageWidth, (worldSpace.y - corner.z) / size.z * _imageHeight);
}

float Terrain::getHeight(float x, float z, Vec3* normal) const
{
    const Vec2 image = convertToTerrainSpace(Vec2(x, z));
    // Also false for NaN, and for a refused map (no pixels).
    const bool inside =
        image.x >= 0.0f && image.y >= 0.0f && image.x < _imageWidth - 1.0f && image.y < _imageHeight - 1.0f;
    if (!inside) {
        if (normal) {
            *normal = Vec3::ZERO;
        }
        return 0.0f;
    }
    const int i = static_cast<int>(image.x);
    const int j = static_cast<int>(image.y);
    const float u = image.x - i;
    const float v = image.y - j;
    const float scaleY = getScaleY();
    const float a = getImageHeight(i, j) * scaleY;
    const float b = getImageHeight(i, j + 1) * scaleY;
    const float c = getImageHeight(i + 1, j) * scaleY;
    const float d = getImageHeight(i + 1, j + 1) * scaleY;
    if (normal) {
        *normal = Vec3(c - b, 2.0f, d - a);
        normal->normalize();
    }
    // Blends the four surrounding pixels by nearness. With u = 0.25 and v = 0.5, a and b weigh
    // 0.375 each and c and d 0.125 each, which add up to 1.
    return (1 - u) * (1 - v) * a + (1 - u) * v * b + u * (1 - v) * c + u * v * d;
}

Vec3 Terrain::getNormal(int pixelX, int pixelY) const
{
    // Kept on the image (reads clamp there anyway) so that the neighbours'
    // coordinates cannot overflow.
    pixelX = std::clamp(pixelX, 0, std::max(_imageWidth - 1, 0));
    pixelY = std::clamp(pixelY, 0, std::max(_imageHeight - 1, 0));
    const float scaleY = getScaleY();
    const float a = getImageHeight(pixelX, pixelY) * scaleY;
    const float b = getImageHeight(pixelX, pixelY + 1) * scaleY;
    const float c = getImageHeight(pixelX + 1, pixelY) * scaleY;
    const float d = getImageHeight(pixelX + 1, pixelY + 1) * scaleY;
    Vec3 normal(c - b, 2.0f, d - a);
    normal.normalize();
    return normal;
}

// Heights come row by row, one per pixel, as loaded: neither the node's scale nor LOD smoothing is
// in them. The list is empty after a refused map.
std::vector<float> Terrain::getHeightData() const
{
    std::vector<float> heights;
    heights.reserve(_vertices.size());
    for (const TerrainVertex& v : _vertices) {
        heights.push_back(v.position.y);
    }
    return heights;
}

void Terrain::resetHeightMap(const std::string& heightMap)
{
    delete _heightMapImage;
    // initHeightMap deletes this pointer again, so it has to be null by then. The cached index
    // buffers can stay, because they depend on the chunk size and LODs but not on heights.
    _heightMapImage = nullptr;
    _data = nullptr;
    _vertices.clear();
    clearChunks();
    initHeightMap(heightMap);
    _isCameraViewChanged = true;
}

void Terrain::reload()
{
    for (auto& chunk : _chunks) {
        // Uploading also makes each chunk forget its index buffer, so the next draw asks the
        // caches, finds them empty and builds new lists in the new context.
        chunk->upload();
    }
    initTextures();
    // The old context took the buffers with it.
    _chunkLodIndicesSet.clear();
    _chunkLodIndicesSkirtSet.clear();
    _isCameraViewChanged = true;
}

void Terrain::refreshWorldBounds(const Mat4& worldTransform)
{
    if (_quadRoot) {
        _quadRoot->updateAABB(worldTransform);
    }
}

// Uses horizontal distance only, so height above the ground does not lower the detail. Chunks
// outside the view get a LOD too, since stitching a visible chunk reads its neighbours' LODs. With
// distances 32, 64 and 96, a chunk at 32 gets LOD 0, one at 70 gets LOD 2 and one beyond 96 gets
// LOD 3.
void Terrain::selectChunkLods(const Vec3& cameraPos)
{
    for (auto& chunk : _chunks) {
        const Vec3 centre = chunk->_parent->getWorldBounds().getCenter();
        const float dx = centre.x - cameraPos.x;
        const float dz = centre.z - cameraPos.z;
        const float distance = std::sqrt(dx * dx + dz * dz);
        int lod = 3;
        for (int i = 0; i < 3; ++i) {
            if (distance <= _lodDistance[static_cast<size_t>(i)]) {
                lod = i;
                break;
            }
        }
        chunk->_currentLod = lod;
    }
}

// Leaves the new buffer bound; onDraw unbinds it at the end of the frame's drawing.
ChunkIndexBuffer Terrain::uploadIndices(const std::vector<uint16_t>& indices)
{
    ChunkIndexBuffer buffer;
    glGenBuffers(1, &buffer.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(uint16_t) * indices.size()), indices.data(),
                 GL_STATIC_DRAW);
    buffer.size = static_cast<uint32_t>(indices.size());
    return buffer;
}

// Returns a pointer into the cache, so copy the entry before the next insert, as indicesToBuild
// does. The key holds no chunk size, which works because a terrain's chunks all share one.
ChunkIndexBuffer* Terrain::lookUpStitchIndices(const std::array<int, 4>& neighborLods, int lod)
{
    for (StitchedIndices& entry : _chunkLodIndicesSet) {
        if (entry.lod == lod && entry.neighborLods == neighborLods) {
            return &entry.buffer;
        }
    }
    return nullptr;
}

ChunkIndexBuffer Terrain::insertStitchIndices(const std::array<int, 4>& neighborLods, int lod,
                                              const std::vector<uint16_t>& indices)
{
    const ChunkIndexBuffer buffer = uploadIndices(indices);
    _chunkLodIndicesSet.push_back({neighborLods, lod, buffer});
    return buffer;
}

ChunkIndexBuffer* Terrain::lookUpSkirtIndices(int lod)
{
    for (SkirtIndices& entry : _chunkLodIndicesSkirtSet) {
        if (entry.lod == lod) {
            return &entry.buffer;
        }
    }
    return nullptr;
}

ChunkIndexBuffer Terrain::insertSkirtIndices(int lod, const std::vector<uint16_t>& indices)
{
    const ChunkIndexBuffer buffer = uploadIndices(indices);
    _chunkLodIndicesSkirtSet.push_back({lod, buffer});
    return buffer;
}

void Terrain::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // A terrain whose map was refused has nothing to draw.
    if (!renderer || !_quadRoot) {
        return;
    }
    // The command runs later, when the renderer gets to it, so the transform is kept in a member
    // rather than referred to through the argument.
    _drawTransform = transform;
    _drawFlags = flags;
    _customCommand.init(0.0f);
    _customCommand.set3D(true);
    _customCommand.setTransparent(false);
    _customCommand.func = [this]() { onDraw(_drawTransform, _drawFlags); };
    renderer->addCommand(&_customCommand);
}

void Terrain::onDraw(const Mat4& transform, uint32_t /*flags*/)
{
    GLProgram* program = getGLProgram();
    if (!_quadRoot || !program) {
        return;
    }
    const Mat4 world = getNodeToWorldTransform();
    // An exact comparison of the bits is enough here: its only purpose is to avoid updating the
    // boxes of the whole tree while the node stands still.
    if (std::memcmp(world.m, _terrainModelMatrix.m, sizeof(world.m)) != 0) {
        _terrainModelMatrix = world;
        refreshWorldBounds(world);
    }

    program->use();
    if (_stateBlock) {
        _stateBlock->bind();
    }
    // Binding vertex array 0 keeps the buffer and attribute settings that follow from being
    // recorded in another object's vertex array.
    GL::bindVAO(0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_TEX_COORD |
                            GL::VERTEX_ATTRIB_FLAG_NORMAL);
    program->setUniformsForBuiltins(transform);
    getGLProgramState()->applyUniforms();
    if (_lightDirLocation >= 0) {
        glUniform3f(_lightDirLocation, _lightDir.x, _lightDir.y, _lightDir.z);
    }

    const auto nameOf = [](const Texture2D* texture) { return texture ? texture->getName() : 0u; };
    // The detail maps use texture units 0 to 3, the alpha map unit 4 and the light map unit 5, so
    // none of them overwrites another.
    if (_alphaMap) {
        for (int i = 0; i < _maxDetailMapValue; ++i) {
            GL::bindTexture2DN(static_cast<GLuint>(i), nameOf(_detailMapTextures[i]));
            glUniform1i(_detailMapLocation[i], i);
            glUniform1f(_detailMapSizeLocation[i], _terrainData._detailMaps[i]._detailMapSize);
        }
        glUniform1i(_alphaIsHasAlphaMapLocation, 1);
        GL::bindTexture2DN(4, _alphaMap->getName());
        glUniform1i(_alphaMapLocation, 4);
    } else {
        GL::bindTexture2DN(0, nameOf(_detailMapTextures[0]));
        glUniform1i(_detailMapLocation[0], 0);
        glUniform1i(_alphaIsHasAlphaMapLocation, 0);
    }
    if (_lightMap) {
        glUniform1i(_lightMapCheckLocation, 1);
        GL::bindTexture2DN(5, _lightMap->getName());
        glUniform1i(_lightMapLocation, 5);
    } else {
        glUniform1i(_lightMapCheckLocation, 0);
    }

    Camera* camera = Camera::getVisitingCamera();
    if (camera) {
        const Mat4& view = camera->getViewMatrix();
        if (std::memcmp(view.m, _camViewMatrix.m, sizeof(view.m)) != 0) {
            _camViewMatrix = view;
            _isCameraViewChanged = true;
        }
    }
    if (_isCameraViewChanged) {
        // The translation part of the camera's world matrix is its position. Without a camera, the
        // LODs are measured from the world origin and culling is skipped.
        const Mat4 cameraWorld = camera ? camera->getNodeToWorldTransform() : Mat4::IDENTITY;
        selectChunkLods(Vec3(cameraWorld.m[12], cameraWorld.m[13], cameraWorld.m[14]));
        // Culling only switches nodes off, so the whole tree is switched on first; otherwise
        // chunks that come back into view would stay hidden.
        _quadRoot->resetNeedDraw(true);
        if (_isEnableFrustumCull && camera) {
            _quadRoot->cullByCamera(camera);
        }
    }
    _quadRoot->draw();
    // Cleared only after the tree has been drawn, because each chunk reads the flag in its own
    // draw to decide whether to update its indices.
    _isCameraViewChanged = false;

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    GL::bindTexture2DN(0, nameOf(_detailMapTextures[0]));
}

} // namespace fw
