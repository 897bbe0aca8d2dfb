/*
 * Places particles on the triangles of a store the emitter owns and, with auto direction, aims
 * them along the normal found there. Building replaces the whole store, either when a mesh is
 * named or when the emitter is prepared. For a particle, initPosition must run before
 * initDirection, because it leaves a flag saying whether the direction is already set.
 */
#include "extensions/Particle3D/PA/emitters/PAMeshSurfaceEmitter.h"

#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAVectorHelper.h"
#include "math/Mat4.h"

namespace fw {

PAMeshSurfaceEmitter* PAMeshSurfaceEmitter::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PAMeshSurfaceEmitter(), "MeshSurface");
}

void PAMeshSurfaceEmitter::setMeshName(const std::string& meshName, bool buildNow)
{
    _meshName = meshName;
    if (buildNow) {
        build();
    }
}

void PAMeshSurfaceEmitter::build()
{
    // The store takes the distribution at construction, so a later setDistribution has no effect
    // on sampling until the next build. The old store is destroyed here, along with its triangles
    // and any pointer getTriangleStore gave out.
    _triangleStore = std::make_unique<PAMeshTriangleStore>(_distribution);
}

void PAMeshSurfaceEmitter::prepareEmitter()
{
    PAEmitter::prepareEmitter();
    if (!_meshName.empty()) {
        build();
    }
}

unsigned int PAMeshSurfaceEmitter::requestedParticleCount(float deltaTime)
{
    if (!_triangleStore || _triangleStore->empty()) {
        return 0;
    }
    return PAEmitter::requestedParticleCount(deltaTime);
}

PAEmitter* PAMeshSurfaceEmitter::clone()
{
    return pa_component::copyOf(this);
}

void PAMeshSurfaceEmitter::copyInto(PAEmitter* emitter)
{
    PAEmitter::copyInto(emitter);
    pa_component::copyMembers(this, emitter, &PAMeshSurfaceEmitter::_meshName, &PAMeshSurfaceEmitter::_distribution,
                              &PAMeshSurfaceEmitter::_orientation, &PAMeshSurfaceEmitter::_meshScale);
}

void PAMeshSurfaceEmitter::initPosition(PAParticle3D* particle)
{
    // One flag serves all particles, so it is cleared before any early return; a value left from
    // the previous particle would make initDirection skip this one.
    _directionSet = false;
    if (!_triangleStore || _triangleStore->empty()) {
        return;
    }
    _triangleIndex = _triangleStore->getRandomTriangleIndex();
    Vec3 point;
    Vec3 normal;
    if (!_triangleStore->getRandomPositionAndNormal(_triangleIndex, point, normal)) {
        return;
    }
    // A zero normal gives nothing to aim along, so the particle is left unplaced and initDirection
    // falls back to the base rule.
    if (_autoDirection && normal == Vec3::ZERO) {
        return;
    }
    Mat4 rotation;
    Mat4::createRotation(systemRotation(), &rotation);
    Vec3 offset;
    // Scaling comes before rotation, so it acts along the emitter's own axes.
    rotation.transformVector(Vec3(point.x * _emitterScale.x, point.y * _emitterScale.y, point.z * _emitterScale.z),
                             &offset);
    particle->position = getDerivedPosition() + offset;
    particle->emissionPosition = particle->position;
    if (_autoDirection) {
        aimWithSpread(particle, normal);
        _directionSet = true;
    }
}

void PAMeshSurfaceEmitter::initDirection(PAParticle3D* particle)
{
    if (!_directionSet) {
        PAEmitter::initDirection(particle);
    }
}

} // namespace fw
