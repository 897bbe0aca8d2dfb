/*
 * Turns a triangle mesh into the bytes of a tile-cache set. The mesh is cut into square tiles,
 * each is voxelised with Recast, split into layers and compressed through Detour, and the results
 * are gathered as records in a TileCacheSet. Writing is a separate step, so a caller can alter the
 * set in between and get a file that is damaged in one chosen place. Each value goes out through
 * the two small put functions, which fix the byte order whatever the host's is.
 */
#include "NavMeshFixture.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <DetourAlloc.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include "navmesh/NavMeshUtils.h"

namespace fw::test {
namespace {

// Writes the lowest byte first: 1000, which is 0x3E8, becomes E8 03 00 00.
void put32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// Copies the bit pattern instead of converting the number, so a NaN put into a set reaches the
// file as a NaN.
void putF(Bytes& out, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, sizeof(v));
    put32(out, v);
}

} // namespace

Mesh floorMesh(float size)
{
    Mesh mesh;
    mesh.verts = {0, 0, 0, size, 0, 0, size, 0, size, 0, 0, size};
    // Wound so the face looks up.
    mesh.tris = {0, 2, 1, 0, 3, 2};
    return mesh;
}

TileCacheSet buildTileCacheSet(const Mesh& mesh, const BuildSettings& s)
{
    TileCacheSet set;
    const int nverts = static_cast<int>(mesh.verts.size() / 3);
    const int ntris = static_cast<int>(mesh.tris.size() / 3);
    float bmin[3];
    float bmax[3];
    rcCalcBounds(mesh.verts.data(), nverts, bmin, bmax);
    int gw = 0;
    int gh = 0;
    rcCalcGridSize(bmin, bmax, s.cellSize, &gw, &gh);
    // Rounds up, so a partly filled tile at the edge still counts: 64 cells make 2 tiles of 32,
    // and the 30 cells of a 9.0 floor make 1.
    const int tw = (gw + s.tileSize - 1) / s.tileSize;
    const int th = (gh + s.tileSize - 1) / s.tileSize;

    // Height and radius round up and the climb rounds down, so the voxel limits are never looser
    // than the ones asked for. The defaults give 10 cells of height, 4 of climb (from 4.5) and a
    // radius of 2.
    const int walkableHeight = static_cast<int>(std::ceil(s.walkableHeight / s.cellHeight));
    const int walkableClimb = static_cast<int>(std::floor(s.walkableClimb / s.cellHeight));
    const int walkableRadius = static_cast<int>(std::ceil(s.walkableRadius / s.cellSize));
    // Each tile is voxelised with a margin of its neighbours' ground, 5 cells by default. Without
    // it, erosion would take the tile's seam for the edge of the floor and leave a gap between
    // tiles.
    const int border = walkableRadius + 3;

    dtTileCacheParams& tc = set.cacheParams;
    std::memcpy(tc.orig, bmin, sizeof(bmin));
    tc.cs = s.cellSize;
    tc.ch = s.cellHeight;
    tc.width = s.tileSize;
    tc.height = s.tileSize;
    // The agent's sizes are stored in world units here; the rounded cell counts above serve only
    // the Recast calls.
    tc.walkableHeight = s.walkableHeight;
    tc.walkableRadius = s.walkableRadius;
    tc.walkableClimb = s.walkableClimb;
    tc.maxSimplificationError = s.maxSimplificationError;
    // Leaves room for four layers in each tile of the grid, 16 for the 2 × 2 floor.
    tc.maxTiles = tw * th * 4;
    tc.maxObstacles = s.maxObstacles;

    dtNavMeshParams& nav = set.navParams;
    std::memcpy(nav.orig, bmin, sizeof(bmin));
    // The mesh wants its tile size in world units, 32 × 0.3 = 9.6, where the cache takes it in
    // cells.
    nav.tileWidth = s.tileSize * s.cellSize;
    nav.tileHeight = s.tileSize * s.cellSize;
    nav.maxTiles = tc.maxTiles;
    // 14 bits for polygons. With 4 bits for 16 tiles that leaves 14 of a 32-bit reference for the
    // salt; larger grids take from that.
    nav.maxPolys = 1 << 14;

    FastLZCompressor compressor;
    rcContext ctx(false);
    std::vector<unsigned char> areas(static_cast<size_t>(ntris));
    // Starts at 1 because a record with reference 0 ends the reading of a set.
    uint32_t nextRef = 1;
    for (int ty = 0; ty < th; ++ty) {
        for (int tx = 0; tx < tw; ++tx) {
            const float tileWorld = s.tileSize * s.cellSize;
            float tmin[3] = {bmin[0] + tx * tileWorld, bmin[1], bmin[2] + ty * tileWorld};
            float tmax[3] = {bmin[0] + (tx + 1) * tileWorld, bmax[1], bmin[2] + (ty + 1) * tileWorld};
            // Widens the box by the margin on x and z only, to match the grid of 32 + 2 × 5 = 42
            // cells.
            tmin[0] -= border * s.cellSize;
            tmin[2] -= border * s.cellSize;
            tmax[0] += border * s.cellSize;
            tmax[2] += border * s.cellSize;
            const int size = s.tileSize + border * 2;

            rcHeightfield* solid = rcAllocHeightfield();
            rcCreateHeightfield(&ctx, *solid, size, size, tmin, tmax, s.cellSize, s.cellHeight);
            // rcMarkWalkableTriangles sets only the walkable entries, so the others must be
            // cleared first.
            std::fill(areas.begin(), areas.end(), 0);
            rcMarkWalkableTriangles(&ctx, 45.0f, mesh.verts.data(), nverts, mesh.tris.data(), ntris, areas.data());
            rcRasterizeTriangles(&ctx, mesh.verts.data(), nverts, mesh.tris.data(), areas.data(), ntris, *solid,
                                 walkableClimb);
            // This filter can make spans walkable again, so it has to run before the ledge filter,
            // whose result it would otherwise undo.
            rcFilterLowHangingWalkableObstacles(&ctx, walkableClimb, *solid);
            rcFilterLedgeSpans(&ctx, walkableHeight, walkableClimb, *solid);
            rcFilterWalkableLowHeightSpans(&ctx, walkableHeight, *solid);
            rcCompactHeightfield* chf = rcAllocCompactHeightfield();
            rcBuildCompactHeightfield(&ctx, walkableHeight, walkableClimb, *solid, *chf);
            rcFreeHeightField(solid);
            rcErodeWalkableArea(&ctx, walkableRadius, *chf);
            rcHeightfieldLayerSet* layers = rcAllocHeightfieldLayerSet();
            // The margin is dropped here, after erosion has used it, so the layers are tileSize
            // cells wide again.
            rcBuildHeightfieldLayers(&ctx, *chf, border, walkableHeight, *layers);
            rcFreeCompactHeightfield(chf);

            for (int i = 0; i < layers->nlayers; ++i) {
                const rcHeightfieldLayer& layer = layers->layers[i];
                dtTileCacheLayerHeader header{};
                header.magic = DT_TILECACHE_MAGIC;
                header.version = DT_TILECACHE_VERSION;
                header.tx = tx;
                header.ty = ty;
                header.tlayer = i;
                std::memcpy(header.bmin, layer.bmin, sizeof(header.bmin));
                std::memcpy(header.bmax, layer.bmax, sizeof(header.bmax));
                // The header keeps the size and the used bounds in single bytes, so a layer's side
                // must stay below 256 cells.
                header.width = static_cast<unsigned char>(layer.width);
                header.height = static_cast<unsigned char>(layer.height);
                header.minx = static_cast<unsigned char>(layer.minx);
                header.maxx = static_cast<unsigned char>(layer.maxx);
                header.miny = static_cast<unsigned char>(layer.miny);
                header.maxy = static_cast<unsigned char>(layer.maxy);
                header.hmin = static_cast<unsigned short>(layer.hmin);
                header.hmax = static_cast<unsigned short>(layer.hmax);
                unsigned char* data = nullptr;
                int dataSize = 0;
                // Detour allocates the buffer, header first and compressed grids after it. The
                // record takes a copy, so the buffer is freed on each pass. A layer that fails to
                // build adds no record and uses up no reference.
                if (dtStatusSucceed(dtBuildTileCacheLayer(&compressor, &header, layer.heights, layer.areas, layer.cons,
                                                          &data, &dataSize))) {
                    set.tiles.push_back(TileRecord{nextRef++, Bytes(data, data + dataSize)});
                }
                dtFree(data);
            }
            rcFreeHeightfieldLayerSet(layers);
        }
    }
    return set;
}

Bytes writeTileCacheSet(const TileCacheSet& set)
{
    Bytes out;
    put32(out, static_cast<uint32_t>(set.magic));
    put32(out, static_cast<uint32_t>(set.version));
    // A count of 0 or more is written as it stands, even when it doesn't match the records; a
    // negative one is replaced by their number.
    put32(out, static_cast<uint32_t>(set.tileCount >= 0 ? set.tileCount : static_cast<int32_t>(set.tiles.size())));
    const dtNavMeshParams& n = set.navParams;
    for (float f : n.orig) {
        putF(out, f);
    }
    putF(out, n.tileWidth);
    putF(out, n.tileHeight);
    put32(out, static_cast<uint32_t>(n.maxTiles));
    put32(out, static_cast<uint32_t>(n.maxPolys));
    const dtTileCacheParams& c = set.cacheParams;
    for (float f : c.orig) {
        putF(out, f);
    }
    putF(out, c.cs);
    putF(out, c.ch);
    put32(out, static_cast<uint32_t>(c.width));
    put32(out, static_cast<uint32_t>(c.height));
    putF(out, c.walkableHeight);
    putF(out, c.walkableRadius);
    putF(out, c.walkableClimb);
    putF(out, c.maxSimplificationError);
    put32(out, static_cast<uint32_t>(c.maxTiles));
    put32(out, static_cast<uint32_t>(c.maxObstacles));
    for (const TileRecord& tile : set.tiles) {
        // Records follow each other without padding, 8 bytes and then the data, so a reader finds
        // the next one only through this size.
        put32(out, tile.ref);
        put32(out, static_cast<uint32_t>(tile.data.size()));
        out.insert(out.end(), tile.data.begin(), tile.data.end());
    }
    return out;
}

Bytes floorSetFile(float size)
{
    return writeTileCacheSet(buildTileCacheSet(floorMesh(size)));
}

std::string connectionRow(float sx, float sy, float sz, float ex, float ey, float ez, float radius, int bidir, int area,
                          int flags)
{
    char row[256];
    // %g keeps six significant digits, so finer values are rounded. Ten numbers at their longest
    // still fit the buffer.
    std::snprintf(row, sizeof(row), "c %g %g %g  %g %g %g %g %d %d %d\n", sx, sy, sz, ex, ey, ez, radius, bidir, area,
                  flags);
    return row;
}

} // namespace fw::test
