// The navigation world of one scene: Detour's navigation mesh loaded from a
// tile-cache set, the tile cache that cuts dynamic obstacles out of it, the
// crowd that steers the agents, and the query they path with. The scene
// steps it once per frame and draws it for its debug camera.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "2d/ScenePhysics.h"
#include "navmesh/NavMeshDebugDraw.h"
#include "navmesh/NavMeshUtils.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;
class dtTileCache;

namespace fw {

class NavMeshAgent;
class NavMeshObstacle;

class NavMesh : public SceneNavMesh {
public:
    // The tile-cache set's leading magic ("TEST") and version.
    static constexpr int kSetMagic = 'T' << 24 | 'S' << 16 | 'E' << 8 | 'T';
    static constexpr int kSetVersion = 1;
    static constexpr size_t kSetHeaderSize = 92;
    static constexpr int kMaxAgents = 128;

    // Autoreleased and fully loaded, or null.
    static NavMesh* create(const std::string& navFilePath, const std::string& geomFilePath);
    // The same from the two files' bytes.
    static NavMesh* createWithData(const uint8_t* navData, size_t navSize, const uint8_t* geomData, size_t geomSize);

    ~NavMesh() override;

    bool initWithFilePaths(const std::string& navFilePath, const std::string& geomFilePath);

    void update(float dt) override;
    void debugDraw(Renderer* renderer) override;
    void setDebugDrawEnable(bool enable) { _isDebugDrawEnabled = enable; }
    bool isDebugDrawEnabled() const { return _isDebugDrawEnabled; }

    void addNavMeshAgent(NavMeshAgent* agent);
    void removeNavMeshAgent(NavMeshAgent* agent);
    void addNavMeshObstacle(NavMeshObstacle* obstacle);
    void removeNavMeshObstacle(NavMeshObstacle* obstacle);

    dtNavMesh* getDetourNavMesh() const { return _navMesh; }
    dtNavMeshQuery* getQuery() const { return _navMeshQuery; }
    dtCrowd* getCrowd() const { return _crowd; }
    dtTileCache* getTileCache() const { return _tileCache; }
    const OffMeshConnectionTable* getOffMeshConnections() const { return _geomData.get(); }
    const std::vector<NavMeshAgent*>& getAgents() const { return _agentList; }
    const std::vector<NavMeshObstacle*>& getObstacles() const { return _obstacleList; }
    const NavMeshDebugDraw& getDebugDraw() const { return _debugDraw; }
    const std::string& getNavFilePath() const { return _navFilePath; }
    const std::string& getGeomFilePath() const { return _geomFilePath; }
    // Tiles the set held that loaded, and those skipped as damaged.
    int getLoadedTileCount() const { return _loadedTiles; }
    int getSkippedTileCount() const { return _skippedTiles; }

    // Bare, for the script binding's "new"; create gives a ready one.
    NavMesh();

private:
    bool loadOffMeshConnections(const uint8_t* data, size_t size);
    bool loadTileCacheSet(const uint8_t* data, size_t size);
    bool initWithData(const uint8_t* navData, size_t navSize, const uint8_t* geomData, size_t geomSize);
    void drawObstacles();
    void drawAgents();
    void drawOffMeshConnections();

    dtNavMesh* _navMesh = nullptr;
    dtNavMeshQuery* _navMeshQuery = nullptr;
    dtCrowd* _crowd = nullptr;
    dtTileCache* _tileCache = nullptr;
    std::unique_ptr<LinearAllocator> _allocator;
    std::unique_ptr<FastLZCompressor> _compressor;
    std::unique_ptr<MeshProcess> _meshProcess;
    std::unique_ptr<OffMeshConnectionTable> _geomData;
    std::vector<NavMeshAgent*> _agentList;
    std::vector<NavMeshObstacle*> _obstacleList;
    NavMeshDebugDraw _debugDraw;
    std::string _navFilePath;
    std::string _geomFilePath;
    bool _isDebugDrawEnabled = false;
    int _loadedTiles = 0;
    int _skippedTiles = 0;
};

} // namespace fw
