/*
 * The obstacle's place in the tile cache and the node's transform are kept in step from both
 * sides. Entering a scene registers the component with that scene's navigation mesh, and joining a
 * tile cache adds a cylinder at the node's world position and stores its reference. Around each
 * crowd step the sync flags decide which way data flows: node to obstacle before it, obstacle to
 * node after it. The stored reference ties these together, with kNoObstacle standing for not
 * placed.
 */
#include "navmesh/NavMeshObstacle.h"

#include <DetourTileCache.h>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/fwCreate.h"
#include "math/Mat4.h"
#include "navmesh/NavMesh.h"
#include "navmesh/NavMeshOwner.h"

namespace fw {

const std::string& NavMeshObstacle::getNavMeshObstacleComponentName()
{
    // Built on the first call, so it does not depend on the order in which static objects are
    // initialised, and the returned reference stays valid.
    static const std::string name = "___NavMeshObstacleComponent___";
    return name;
}

NavMeshObstacle* NavMeshObstacle::create(float radius, float height)
{
    return createInitialized<NavMeshObstacle>(&NavMeshObstacle::initWith, radius, height);
}

bool NavMeshObstacle::initWith(float radius, float height)
{
    _radius = radius;
    _height = height;
    setName(getNavMeshObstacleComponentName());
    return true;
}

void NavMeshObstacle::onEnter()
{
    // An id means the obstacle is already placed, so it is not registered a second time.
    if (_obstacleID != kNoObstacle) {
        return;
    }
    Component::onEnter();
    if (NavMesh* mesh = navMeshOf(_owner)) {
        mesh->addNavMeshObstacle(this);
    }
}

void NavMeshObstacle::onExit()
{
    if (_obstacleID == kNoObstacle) {
        return;
    }
    Component::onExit();
    if (NavMesh* mesh = navMeshOf(_owner)) {
        mesh->removeNavMeshObstacle(this);
    }
}

void NavMeshObstacle::joinTileCache(dtTileCache* tileCache)
{
    _tileCache = tileCache;
    if (!tileCache || !_owner) {
        return;
    }
    const Vec3 position = worldPosition(_owner);
    const float pos[3] = {position.x, position.y, position.z};
    dtObstacleRef ref = _obstacleID;
    // The id changes only on success; a refused add leaves it as it was.
    if (dtStatusSucceed(tileCache->addObstacle(pos, _radius, _height, &ref))) {
        _obstacleID = ref;
    }
}

void NavMeshObstacle::leaveTileCache(dtTileCache* /*tileCache*/)
{
    // Removal needs both the cache and the id, so it comes before they are cleared. A repeated
    // call finds neither and removes nothing.
    if (_tileCache && _obstacleID != kNoObstacle) {
        _tileCache->removeObstacle(_obstacleID);
    }
    _tileCache = nullptr;
    _obstacleID = kNoObstacle;
}

const dtTileCacheObstacle* NavMeshObstacle::placedObstacle() const
{
    if (!_tileCache || !_owner) {
        return nullptr;
    }
    return _tileCache->getObstacleByRef(_obstacleID);
}

void NavMeshObstacle::syncToObstacle()
{
    const dtTileCacheObstacle* ob = placedObstacle();
    if (!ob) {
        return;
    }
    const Vec3 position = worldPosition(_owner);
    const dtObstacleCylinder& c = ob->cylinder;
    // Exact float comparison works because the cache stores the values it was given: an unmoved
    // node compares equal, and its obstacle is not removed and added again.
    if (position.x != c.pos[0] || position.y != c.pos[1] || position.z != c.pos[2] || _radius != c.radius ||
        _height != c.height) {
        _tileCache->removeObstacle(_obstacleID);
        const float pos[3] = {position.x, position.y, position.z};
        dtObstacleRef ref = kNoObstacle;
        // Every add yields a new reference, so the old id must not outlive the removal.
        _obstacleID = dtStatusSucceed(_tileCache->addObstacle(pos, _radius, _height, &ref)) ? ref : kNoObstacle;
    }
}

void NavMeshObstacle::syncToNode()
{
    const dtTileCacheObstacle* ob = placedObstacle();
    if (!ob) {
        return;
    }
    const dtObstacleCylinder& c = ob->cylinder;
    Vec3 position(c.pos[0], c.pos[1], c.pos[2]);
    if (const Node* parent = _owner->getParent()) {
        // The cylinder is in world space but a node's position is relative to its parent. With an
        // unrotated, unscaled parent at (10, 0, 0), an obstacle at (12, 0, 3) puts the node at (2,
        // 0, 3). Without a parent the world position is used as it is.
        parent->getWorldToNodeTransform().transformPoint(&position);
    }
    _owner->setPosition3D(position);
    _radius = c.radius;
    _height = c.height;
}

void NavMeshObstacle::beforeCrowdStep(float /*dt*/)
{
    if (_syncFlag & NODE_TO_OBSTACLE) {
        syncToObstacle();
    }
}

void NavMeshObstacle::afterCrowdStep(float /*dt*/)
{
    if (_syncFlag & OBSTACLE_TO_NODE) {
        syncToNode();
    }
}

} // namespace fw
