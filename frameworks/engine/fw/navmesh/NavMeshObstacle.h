// A component that keeps a dynamic obstacle (an upright cylinder) in the
// navigation mesh's tile cache at its node, so agents path around it.
#pragma once

#include <cstdint>
#include <string>

#include "2d/Component.h"

class dtTileCache;
struct dtTileCacheObstacle;

namespace fw {

class NavMeshObstacle : public Component {
public:
    enum NavMeshObstacleSyncFlag {
        NONE = 0,
        NODE_TO_OBSTACLE = 1,
        OBSTACLE_TO_NODE = 2,
        NODE_AND_NODE = NODE_TO_OBSTACLE | OBSTACLE_TO_NODE,
    };
    // The id of an obstacle in no tile cache.
    static constexpr uint32_t kNoObstacle = 0xffffffffu;

    static NavMeshObstacle* create(float radius, float height);
    static const std::string& getNavMeshObstacleComponentName();

    bool initWith(float radius, float height);

    void onEnter() override;
    void onExit() override;

    // Called by the navigation mesh.
    void joinTileCache(dtTileCache* tileCache);
    void leaveTileCache(dtTileCache* tileCache);
    void beforeCrowdStep(float dt);
    void afterCrowdStep(float dt);

    // Node position and size into the obstacle (re-added when changed).
    void syncToObstacle();
    // Obstacle position and size onto the node.
    void syncToNode();

    float getRadius() const { return _radius; }
    float getHeight() const { return _height; }
    void setSyncFlag(int flag) { _syncFlag = flag; }
    int getSyncFlag() const { return _syncFlag; }
    uint32_t getObstacleID() const { return _obstacleID; }
    dtTileCache* getTileCache() const { return _tileCache; }

    // Bare, for the script binding's "new"; create gives a ready one.
    NavMeshObstacle() = default;

private:
    // The tile cache's record of this obstacle; null when it is not placed
    // (no tile cache, no owner, or the cache holds no such obstacle).
    const dtTileCacheObstacle* placedObstacle() const;

    float _radius = 0.0f;
    float _height = 0.0f;
    int _syncFlag = NODE_AND_NODE;
    uint32_t _obstacleID = kNoObstacle;
    dtTileCache* _tileCache = nullptr;
};

} // namespace fw
