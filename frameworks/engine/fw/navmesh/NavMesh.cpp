/*
 * Loads a Detour navigation world from two byte buffers, steps it each frame and draws it for
 * debugging. The off-mesh links are parsed first, because the mesh process given to the tile cache
 * points at them. The set's parameters are then checked, and its tiles are decoded, encoded again
 * and built into the navigation mesh before the crowd and the query are created on it. Agents and
 * obstacles sit in fixed-size slot lists that retain them, and entering or leaving a list also
 * enters or leaves the crowd or the tile cache. A load that fails midway leaves its objects to the
 * destructor.
 */
#include "navmesh/NavMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <DebugDraw.h>
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourDebugDraw.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include "base/fwCreate.h"
#include "navmesh/FastLZ.h"
#include "navmesh/NavMeshAgent.h"
#include "navmesh/NavMeshObstacle.h"
#include "platform/FileUtils.h"

namespace fw {
namespace {

// Handed to the allocator from which Detour's tile cache takes its scratch memory while it builds
// a tile.
constexpr int kAllocatorCapacity = 32000;
// Search nodes the query may use; a Detour search that runs out of them ends with a partial result
// instead of growing.
constexpr int kQueryNodes = 2048;
// The most tiles or obstacles a set may ask tables for; Detour sizes its
// tables from the header, which is outside input. Below 65,536 obstacles the
// id of an obstacle in no tile cache (all bits set) can name none.
constexpr int kMaxTable = 65535;
// Below these, Detour's grids and tile walks grow without bound.
constexpr float kMinTileSize = 0.1f;
constexpr float kMinCellSize = 0.01f;
// Also the largest magnitude finite() accepts for a coordinate.
constexpr float kMaxSize = 1.0e6f;

// Puts the value together byte by byte, lowest first, so neither the host's byte order nor the
// alignment of p matters: 01 02 00 00 gives 0x201, or 513. The caller must know that four bytes
// are there.
uint32_t readU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

int32_t readI32(const uint8_t* p)
{
    return static_cast<int32_t>(readU32(p));
}

// The bits are copied with memcpy, since reading them through a cast pointer would break the
// aliasing rules. NaN and infinity come through unchanged, so validParams has to test the results.
float readF32(const uint8_t* p)
{
    const uint32_t bits = readU32(p);
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

// Stricter than std::isfinite: a finite value beyond kMaxSize in either direction is refused too.
bool finite(float v)
{
    return std::isfinite(v) && std::fabs(v) <= kMaxSize;
}

// Both ends are included, and NaN is refused.
bool within(float v, float lo, float hi)
{
    return std::isfinite(v) && v >= lo && v <= hi;
}

// Runs before Detour sees any value. A grid side stops at 255 because a tile's layer header stores
// it in one byte. The cell size and the cell count must also pass together: 0.01 by 5 cells passes
// each test alone, but the tile would be 0.05 wide, under kMinTileSize.
bool validParams(const dtNavMeshParams& nav, const dtTileCacheParams& tc)
{
    for (int i = 0; i < 3; ++i) {
        if (!finite(nav.orig[i]) || !finite(tc.orig[i])) {
            return false;
        }
    }
    return within(nav.tileWidth, kMinTileSize, kMaxSize) && within(nav.tileHeight, kMinTileSize, kMaxSize) &&
           nav.maxTiles >= 1 && nav.maxTiles <= kMaxTable && nav.maxPolys >= 1 && nav.maxPolys <= kMaxTable &&
           within(tc.cs, kMinCellSize, kMaxSize) && within(tc.ch, kMinCellSize, kMaxSize) && tc.width >= 1 &&
           tc.width <= 255 && tc.height >= 1 && tc.height <= 255 &&
           tc.cs * static_cast<float>(tc.width) >= kMinTileSize &&
           tc.cs * static_cast<float>(tc.height) >= kMinTileSize && within(tc.walkableHeight, 0.0f, kMaxSize) &&
           within(tc.walkableRadius, kMinCellSize, kMaxSize) && within(tc.walkableClimb, 0.0f, kMaxSize) &&
           within(tc.maxSimplificationError, 0.0f, kMaxSize) && tc.maxTiles >= 1 && tc.maxTiles <= kMaxTable &&
           tc.maxObstacles >= 1 && tc.maxObstacles <= kMaxTable;
}

// A compressed tile is checked by decoding it whole, and stored again as
// Detour's own builder writes it: a layer whose header or grid disagrees
// with its data, or whose border cells claim neighbours outside the grid,
// would make Detour read past its buffers while building.
unsigned char* checkedTile(dtTileCacheCompressor* compressor, const uint8_t* data, int size, int* outSize)
{
    // The compressed grids start after the header rounded up to a multiple of four, as Detour lays
    // them out; a size of 54 would become 56.
    const int headerSize = static_cast<int>((sizeof(dtTileCacheLayerHeader) + 3) & ~size_t{3});
    if (size < headerSize) {
        return nullptr;
    }
    // Copied out because a record can start at an address that is not aligned for the struct.
    dtTileCacheLayerHeader header;
    std::memcpy(&header, data, sizeof(header));
    // The used rectangle must lie inside the grid: minx <= maxx < width bounds both ends in x, and
    // the y test does the same.
    if (header.magic != DT_TILECACHE_MAGIC || header.version != DT_TILECACHE_VERSION || header.width == 0 ||
        header.height == 0 || header.minx > header.maxx || header.maxx >= header.width || header.miny > header.maxy ||
        header.maxy >= header.height || header.hmin > header.hmax) {
        return nullptr;
    }
    for (int i = 0; i < 3; ++i) {
        if (!finite(header.bmin[i]) || !finite(header.bmax[i]) || header.bmin[i] > header.bmax[i]) {
            return nullptr;
        }
    }
    const int w = header.width;
    const int h = header.height;
    const int cells = w * h;
    // One byte per cell in three grids laid end to end: heights, areas, connections. A 48 by 48
    // layer has 2,304 cells and needs 6,912 bytes.
    std::vector<unsigned char> grids(static_cast<size_t>(cells) * 3);
    const int got =
        fastlz::decompress(data + headerSize, static_cast<size_t>(size - headerSize), grids.data(), grids.size());
    // A block that decodes short fails here, and so does one that is damaged or too long, as both
    // of those come back as -1.
    if (got != cells * 3) {
        return nullptr;
    }
    unsigned char* heights = grids.data();
    unsigned char* areas = heights + cells;
    unsigned char* cons = areas + cells;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The low four bits say which neighbours can be reached, and those pointing off the
            // grid are cleared. In a larger grid the cell at 0, 0 loses bits 1 and 8, so 0x0F
            // becomes 0x06. The upper four bits, Detour's portal marks, are kept.
            unsigned char& c = cons[x + y * w];
            // Directions 0 to 3 step to x - 1, y + 1, x + 1, y - 1.
            if (x == 0) {
                c &= static_cast<unsigned char>(~1u);
            }
            if (y == h - 1) {
                c &= static_cast<unsigned char>(~2u);
            }
            if (x == w - 1) {
                c &= static_cast<unsigned char>(~4u);
            }
            if (y == 0) {
                c &= static_cast<unsigned char>(~8u);
            }
        }
    }
    // Detour allocates the new tile, and on success the caller owns it and must give it to the
    // tile cache or to dtFree.
    unsigned char* out = nullptr;
    if (dtStatusFailed(dtBuildTileCacheLayer(compressor, &header, heights, areas, cons, &out, outSize))) {
        dtFree(out);
        return nullptr;
    }
    return out;
}

// Any state without its own colour, the empty one included, comes out fully transparent.
unsigned int stateColor(unsigned char state)
{
    switch (state) {
    case DT_OBSTACLE_PROCESSING:
        return duRGBA(255, 255, 0, 128);
    case DT_OBSTACLE_PROCESSED:
        return duRGBA(255, 192, 0, 192);
    case DT_OBSTACLE_REMOVING:
        return duRGBA(220, 0, 0, 128);
    default:
        return duRGBA(0, 0, 0, 0);
    }
}

// The caller picks the alpha, so drawAgents can use one hue for the body at 128 and for the ring
// above it at 192.
unsigned int targetColor(unsigned char targetState, int alpha)
{
    switch (targetState) {
    case DT_CROWDAGENT_TARGET_FAILED:
        return duRGBA(255, 32, 16, alpha);
    case DT_CROWDAGENT_TARGET_REQUESTING:
    case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
        return duRGBA(208, 192, 224, alpha);
    case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
        return duRGBA(173, 109, 237, alpha);
    case DT_CROWDAGENT_TARGET_VELOCITY:
        return duRGBA(141, 237, 109, alpha);
    default:
        return duRGBA(220, 220, 220, alpha);
    }
}

// Reads the three floats of an origin at p; answers where the data goes on.
const uint8_t* readOrigin(const uint8_t* p, float (&origin)[3])
{
    // The array reference fixes the count at three, so the answer is always p + 12: an origin at
    // offset 12 goes on at 24.
    for (float& v : origin) {
        v = readF32(p);
        p += 4;
    }
    return p;
}

// Calls step(dt) on every member in the list's used slots.
template <typename T>
void stepListed(const std::vector<T*>& list, void (T::*step)(float), float dt)
{
    // Free slots are null and skipped. Adding or removing a member writes a slot without resizing
    // the list, so a step that does either leaves this loop's iterators valid.
    for (T* member : list) {
        if (member) {
            (member->*step)(dt);
        }
    }
}

// Puts member in a free slot of the fixed-size list, retained, after
// join(member). A null member, one listed already or a full list changes
// nothing: a member listed twice would step twice a frame and never fully
// leave.
template <typename T, typename Join>
void addToSlots(std::vector<T*>& list, T* member, Join join)
{
    // Before a load has finished the list is empty, so no free slot is found and nothing is added.
    auto slot = std::find(list.begin(), list.end(), nullptr);
    if (!member || slot == list.end() || std::find(list.begin(), list.end(), member) != list.end()) {
        return;
    }
    join(member);
    member->retain();
    *slot = member;
}

// Frees member's slot, after leave(member), and releases it; a member not
// listed changes nothing.
template <typename T, typename Leave>
void removeFromSlots(std::vector<T*>& list, T* member, Leave leave)
{
    // Null is sorted out first, because a search for it would match a free slot.
    auto slot = member ? std::find(list.begin(), list.end(), member) : list.end();
    if (slot == list.end()) {
        return;
    }
    // The member leaves and its slot is cleared before the release, which may drop the last
    // reference and destroy it.
    leave(member);
    *slot = nullptr;
    member->release();
}

} // namespace

NavMesh::NavMesh() = default;

NavMesh* NavMesh::create(const std::string& navFilePath, const std::string& geomFilePath)
{
    return createInitialized<NavMesh>(&NavMesh::initWithFilePaths, navFilePath, geomFilePath);
}

NavMesh* NavMesh::createWithData(const uint8_t* navData, size_t navSize, const uint8_t* geomData, size_t geomSize)
{
    return createInitialized<NavMesh>(&NavMesh::initWithData, navData, navSize, geomData, geomSize);
}

NavMesh::~NavMesh()
{
    // Agents and obstacles may outlive the mesh: they leave the crowd and the
    // tile cache first, so none keeps a pointer to what is freed below.
    for (NavMeshAgent*& agent : _agentList) {
        if (agent) {
            agent->leaveCrowd(_crowd);
            agent->setQuery(nullptr);
            agent->release();
            agent = nullptr;
        }
    }
    for (NavMeshObstacle*& obstacle : _obstacleList) {
        if (obstacle) {
            obstacle->leaveTileCache(_tileCache);
            obstacle->release();
            obstacle = nullptr;
        }
    }
    // Detour's free functions accept null, so a load that stopped early is cleaned up here as
    // well. The allocator, compressor and mesh process the tile cache points to are members,
    // destroyed only after this body, so they outlast it.
    dtFreeTileCache(_tileCache);
    dtFreeCrowd(_crowd);
    dtFreeNavMesh(_navMesh);
    dtFreeNavMeshQuery(_navMeshQuery);
}

bool NavMesh::initWithFilePaths(const std::string& navFilePath, const std::string& geomFilePath)
{
    _navFilePath = navFilePath;
    _geomFilePath = geomFilePath;
    FileUtils* files = FileUtils::getInstance();
    // The geometry has to come first: loadTileCacheSet hands _geomData to the mesh process.
    const Data geom = files->getDataFromFile(geomFilePath);
    if (geom.isNull() || !loadOffMeshConnections(geom.getBytes(), static_cast<size_t>(geom.getSize()))) {
        return false;
    }
    const Data nav = files->getDataFromFile(navFilePath);
    return !nav.isNull() && loadTileCacheSet(nav.getBytes(), static_cast<size_t>(nav.getSize()));
}

bool NavMesh::initWithData(const uint8_t* navData, size_t navSize, const uint8_t* geomData, size_t geomSize)
{
    return loadOffMeshConnections(geomData, geomSize) && loadTileCacheSet(navData, navSize);
}

// Only missing or empty data is refused at this point.
bool NavMesh::loadOffMeshConnections(const uint8_t* data, size_t size)
{
    if (!data || size == 0) {
        return false;
    }
    _geomData = std::make_unique<OffMeshConnectionTable>();
    parseOffMeshConnections(data, size, *_geomData);
    return true;
}

// The layout is little-endian: magic at 0, version at 4, tile count at 8, mesh parameters from 12
// to 39 and tile-cache parameters from 40 to 91. Tile records follow, each a 4-byte reference, a
// 4-byte size and that many bytes of data.
bool NavMesh::loadTileCacheSet(const uint8_t* data, size_t size)
{
    // A set shorter than its header is refused, not read past.
    if (!data || size < kSetHeaderSize) {
        return false;
    }
    if (readI32(data) != kSetMagic || readI32(data + 4) != kSetVersion) {
        return false;
    }
    const int32_t tileCount = readI32(data + 8);
    dtNavMeshParams navParams;
    const uint8_t* p = readOrigin(data + 12, navParams.orig);
    navParams.tileWidth = readF32(p);
    navParams.tileHeight = readF32(p + 4);
    navParams.maxTiles = readI32(p + 8);
    navParams.maxPolys = readI32(p + 12);
    dtTileCacheParams tcParams;
    p = readOrigin(data + 40, tcParams.orig);
    tcParams.cs = readF32(p);
    tcParams.ch = readF32(p + 4);
    tcParams.width = readI32(p + 8);
    tcParams.height = readI32(p + 12);
    tcParams.walkableHeight = readF32(p + 16);
    tcParams.walkableRadius = readF32(p + 20);
    tcParams.walkableClimb = readF32(p + 24);
    tcParams.maxSimplificationError = readF32(p + 28);
    tcParams.maxTiles = readI32(p + 32);
    tcParams.maxObstacles = readI32(p + 36);
    // Checked before any Detour object exists, since the init calls below allocate their tables
    // from these numbers.
    if (!validParams(navParams, tcParams)) {
        return false;
    }

    _navMesh = dtAllocNavMesh();
    if (!_navMesh || dtStatusFailed(_navMesh->init(&navParams))) {
        return false;
    }
    _tileCache = dtAllocTileCache();
    if (!_tileCache) {
        return false;
    }
    // The tile cache keeps plain pointers to these three, so they are members and must not be
    // replaced while it lives.
    _allocator = std::make_unique<LinearAllocator>(kAllocatorCapacity);
    _compressor = std::make_unique<FastLZCompressor>();
    _meshProcess = std::make_unique<MeshProcess>(_geomData.get());
    if (dtStatusFailed(_tileCache->init(&tcParams, _allocator.get(), _compressor.get(), _meshProcess.get()))) {
        return false;
    }

    // Offset of the next record. It never passes size, so the unsigned size - at below cannot
    // wrap.
    size_t at = kSetHeaderSize;
    // The stored count is only an upper limit: zero or less loads no tile, and one too large stops
    // where the bytes do.
    for (int32_t i = 0; i < tileCount; ++i) {
        // A record cut by the end of the file ends the tiles.
        if (size - at < 8) {
            break;
        }
        const uint32_t ref = readU32(data + at);
        const int32_t dataSize = readI32(data + at + 4);
        // The stored reference is only tested for zero, as the tile cache hands out its own. The
        // size must fit in what is left: with at = 92 in a 200-byte set, 100 is accepted and 101
        // ends the loading.
        if (ref == 0 || dataSize <= 0 || static_cast<size_t>(dataSize) > size - at - 8) {
            break;
        }
        int tileSize = 0;
        unsigned char* tile = checkedTile(_compressor.get(), data + at + 8, dataSize, &tileSize);
        // Moved on before the tile is judged, so a damaged one is skipped and the next record is
        // still found.
        at += 8 + static_cast<size_t>(dataSize);
        if (!tile) {
            ++_skippedTiles;
            continue;
        }
        dtCompressedTileRef tileRef = 0;
        // With DT_COMPRESSEDTILE_FREE_DATA the tile cache owns the bytes from the moment it
        // accepts them.
        if (dtStatusFailed(_tileCache->addTile(tile, tileSize, DT_COMPRESSEDTILE_FREE_DATA, &tileRef))) {
            // Refused tiles stay ours to free.
            dtFree(tile);
            ++_skippedTiles;
            continue;
        }
        // Built at once instead of through update, so the tiles are in place before the crowd and
        // the query start. Detour calls the mesh process from inside this build.
        if (tileRef) {
            _tileCache->buildNavMeshTile(tileRef, _navMesh);
        }
        ++_loadedTiles;
    }

    _crowd = dtAllocCrowd();
    // The walkable radius serves as the largest agent radius, from which Detour sizes its
    // neighbour grid and the box it searches for a polygon near a point.
    if (!_crowd || !_crowd->init(kMaxAgents, tcParams.walkableRadius, _navMesh)) {
        return false;
    }
    _navMeshQuery = dtAllocNavMeshQuery();
    if (!_navMeshQuery || dtStatusFailed(_navMeshQuery->init(_navMesh, kQueryNodes))) {
        return false;
    }
    // Filled last, so members can be added only to a mesh that loaded completely. The lengths
    // match the capacities of the crowd and the tile cache.
    _agentList.assign(kMaxAgents, nullptr);
    _obstacleList.assign(static_cast<size_t>(tcParams.maxObstacles), nullptr);
    return true;
}

void NavMesh::update(float dt)
{
    // The order matters: the first steps push node positions and move requests in, the crowd then
    // moves its agents, and the last steps bring the results back to the nodes.
    stepListed(_agentList, &NavMeshAgent::beforeCrowdStep, dt);
    stepListed(_obstacleList, &NavMeshObstacle::beforeCrowdStep, dt);
    if (_crowd) {
        _crowd->update(dt, nullptr);
    }
    if (_tileCache) {
        // Runs after the crowd, so a changed obstacle affects steering from the next update on.
        // Detour rebuilds at most one tile per call, so an obstacle over several tiles takes
        // several frames.
        _tileCache->update(dt, _navMesh);
    }
    stepListed(_agentList, &NavMeshAgent::afterCrowdStep, dt);
    stepListed(_obstacleList, &NavMeshObstacle::afterCrowdStep, dt);
}

void NavMesh::addNavMeshAgent(NavMeshAgent* agent)
{
    addToSlots(_agentList, agent, [this](NavMeshAgent* added) {
        added->joinCrowd(_crowd);
        added->setQuery(_navMeshQuery);
    });
}

void NavMesh::removeNavMeshAgent(NavMeshAgent* agent)
{
    removeFromSlots(_agentList, agent, [this](NavMeshAgent* leaving) {
        leaving->leaveCrowd(_crowd);
        // The query is freed with the mesh, so an agent that has left must not keep it.
        leaving->setQuery(nullptr);
    });
}

void NavMesh::addNavMeshObstacle(NavMeshObstacle* obstacle)
{
    addToSlots(_obstacleList, obstacle, [this](NavMeshObstacle* added) { added->joinTileCache(_tileCache); });
}

void NavMesh::removeNavMeshObstacle(NavMeshObstacle* obstacle)
{
    removeFromSlots(_obstacleList, obstacle, [this](NavMeshObstacle* leaving) { leaving->leaveTileCache(_tileCache); });
}

void NavMesh::debugDraw(Renderer* renderer)
{
    if (!_isDebugDrawEnabled) {
        return;
    }
    // Enable drawing only on a mesh that loaded: the mesh, the query and the link table are all
    // dereferenced from here on.
    _debugDraw.reset();
    drawObstacles();
    // Depth writing is off for the overlapping, mostly translucent shapes that follow, and is
    // turned on again before the draw.
    _debugDraw.depthMask(false);
    // The query is passed for the closed-list flag, which highlights the polygons its last search
    // visited.
    duDebugDrawNavMeshWithClosedList(&_debugDraw, *_navMesh, *_navMeshQuery,
                                     DU_DRAWNAVMESH_OFFMESHCONS | DU_DRAWNAVMESH_CLOSEDLIST);
    drawAgents();
    drawOffMeshConnections();
    _debugDraw.depthMask(true);
    _debugDraw.draw(renderer);
}

void NavMesh::drawObstacles()
{
    for (NavMeshObstacle* obstacle : _obstacleList) {
        if (!obstacle) {
            continue;
        }
        // Gives null for an id that names no obstacle or one whose slot has been reused, so such
        // an obstacle is not drawn.
        const dtTileCacheObstacle* ob = _tileCache->getObstacleByRef(obstacle->getObstacleID());
        if (!ob || ob->state == DT_OBSTACLE_EMPTY) {
            continue;
        }
        float bmin[3];
        float bmax[3];
        _tileCache->getObstacleBounds(ob, bmin, bmax);
        const unsigned int col = stateColor(ob->state);
        duDebugDrawCylinder(&_debugDraw, bmin[0], bmin[1], bmin[2], bmax[0], bmax[1], bmax[2], col);
        duDebugDrawCylinderWire(&_debugDraw, bmin[0], bmin[1], bmin[2], bmax[0], bmax[1], bmax[2], duDarkenCol(col),
                                2.0f);
    }
}

void NavMesh::drawAgents()
{
    // Two passes, so the rings and arrows of the second are added after the bodies of all agents.
    for (NavMeshAgent* agent : _agentList) {
        const dtCrowdAgent* ag =
            agent && agent->getAgentIndex() >= 0 ? _crowd->getAgent(agent->getAgentIndex()) : nullptr;
        if (!ag || !ag->active) {
            continue;
        }
        const float r = agent->getRadius();
        const float h = agent->getHeight();
        const float* pos = ag->npos;
        duDebugDrawCircle(&_debugDraw, pos[0], pos[1], pos[2], r, duRGBA(0, 0, 0, 32), 2.0f);
        // The bottom is raised by a tenth of the radius, 0.06 for a radius of 0.6, which lifts it
        // off the ground circle.
        duDebugDrawCylinder(&_debugDraw, pos[0] - r, pos[1] + r * 0.1f, pos[2] - r, pos[0] + r, pos[1] + h, pos[2] + r,
                            targetColor(ag->targetState, 128));
    }
    for (NavMeshAgent* agent : _agentList) {
        const dtCrowdAgent* ag =
            agent && agent->getAgentIndex() >= 0 ? _crowd->getAgent(agent->getAgentIndex()) : nullptr;
        if (!ag || !ag->active) {
            continue;
        }
        // The sizes here are the crowd's own copy, while the first pass uses the component's; the
        // two differ between a setter call and the next sync.
        const float height = ag->params.height;
        const float radius = ag->params.radius;
        const float* pos = ag->npos;
        const float* vel = ag->vel;
        duDebugDrawCircle(&_debugDraw, pos[0], pos[1] + height, pos[2], radius, targetColor(ag->targetState, 192),
                          2.0f);
        // Velocity is in units per second, so the tip marks where the agent would be one second
        // from now.
        duDebugDrawArrow(&_debugDraw, pos[0], pos[1] + height, pos[2], pos[0] + vel[0], pos[1] + height + vel[1],
                         pos[2] + vel[2], 0.0f, 0.4f, duRGBA(0, 0, 0, 160), 2.0f);
    }
}

void NavMesh::drawOffMeshConnections()
{
    const OffMeshConnectionTable& table = *_geomData;
    const unsigned int conColor = duRGBA(192, 0, 128, 192);
    const unsigned int baseColor = duRGBA(0, 0, 0, 64);
    _debugDraw.begin(DU_DRAW_LINES, 2.0f);
    for (int i = 0; i < table.count; ++i) {
        // Each link takes six floats, start point then end point, so link 2 begins at index 12.
        const float* v = &table.endpoints[i * 6];
        const float r = table.radii[i];
        // Line vertices go in pairs: these four make one post, 0.2 high, at each end.
        _debugDraw.vertex(v[0], v[1], v[2], baseColor);
        _debugDraw.vertex(v[0], v[1] + 0.2f, v[2], baseColor);
        _debugDraw.vertex(v[3], v[4], v[5], baseColor);
        _debugDraw.vertex(v[3], v[4] + 0.2f, v[5], baseColor);
        duAppendCircle(&_debugDraw, v[0], v[1] + 0.1f, v[2], r, baseColor);
        duAppendCircle(&_debugDraw, v[3], v[4] + 0.1f, v[5], r, baseColor);
        // Bit 0 of the direction marks a two-way link, which gets an arrowhead at its start as
        // well as its end. The arc's height is a quarter of the link's length, so a level link 4
        // long rises 1 in the middle.
        duAppendArc(&_debugDraw, v[0], v[1], v[2], v[3], v[4], v[5], 0.25f, (table.directions[i] & 1) ? 0.6f : 0.0f,
                    0.6f, conColor);
    }
    _debugDraw.end();
}

} // namespace fw
