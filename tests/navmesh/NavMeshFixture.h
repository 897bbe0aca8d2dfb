// The test tool that makes navigation files: a tile-cache set built from a
// triangle mesh with Recast's voxel pipeline and Detour's layer builder,
// compressed with our codec, and written in the set's file layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <DetourNavMesh.h>
#include <DetourTileCache.h>

namespace fw::test {

using Bytes = std::vector<uint8_t>;

struct Mesh {
    std::vector<float> verts;
    std::vector<int> tris;
};

// A flat square floor from (0, 0, 0) to (size, 0, size).
Mesh floorMesh(float size);

struct BuildSettings {
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    int tileSize = 32;
    float walkableHeight = 2.0f;
    float walkableRadius = 0.6f;
    float walkableClimb = 0.9f;
    float maxSimplificationError = 1.3f;
    int maxObstacles = 128;
};

struct TileRecord {
    uint32_t ref = 0;
    Bytes data;
};

struct TileCacheSet {
    int32_t magic = 0x54534554;
    int32_t version = 1;
    // Written as the tile count; -1 writes the number of records.
    int32_t tileCount = -1;
    dtNavMeshParams navParams{};
    dtTileCacheParams cacheParams{};
    std::vector<TileRecord> tiles;
};

TileCacheSet buildTileCacheSet(const Mesh& mesh, const BuildSettings& settings = BuildSettings());
Bytes writeTileCacheSet(const TileCacheSet& set);

// A floor of `size` as a written set.
Bytes floorSetFile(float size = 19.2f);

// One "c" row of a geometry file.
std::string connectionRow(float sx, float sy, float sz, float ex, float ey, float ez, float radius, int bidir, int area,
                          int flags);

} // namespace fw::test
