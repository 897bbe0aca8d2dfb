// What an agent or an obstacle reads of the node that carries it.
#pragma once

#include "2d/Node.h"
#include "2d/Scene.h"
#include "math/Mat4.h"
#include "math/Vec3.h"
#include "navmesh/NavMesh.h"

namespace fw {

// The navigation mesh of the scene the node is in; null when the node is
// null, not in a scene, or its scene has no mesh.
inline NavMesh* navMeshOf(Node* owner)
{
    Scene* scene = owner ? owner->getScene() : nullptr;
    return scene ? dynamic_cast<NavMesh*>(scene->getNavMesh()) : nullptr;
}

// The node's origin in world space.
inline Vec3 worldPosition(const Node* owner)
{
    const Mat4 m = owner->getNodeToWorldTransform();
    return Vec3(m.m[12], m.m[13], m.m[14]);
}

} // namespace fw
