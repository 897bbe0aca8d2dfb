/*
 * Tests a particle's present and predicted positions against a plane and, on a hit, changes its
 * direction or position, then its rotation speed, and marks it as collided. The plane is rebuilt
 * when a normal is set, on a rescale and on a copy, not per particle, so affectParticle works with
 * what those calls left.
 */
#include "extensions/Particle3D/PA/affectors/PAPlaneCollider.h"

#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"

namespace fw {

PAPlaneCollider* PAPlaneCollider::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PAPlaneCollider(), "PlaneCollider");
}

void PAPlaneCollider::setNormal(const Vec3& normal)
{
    _normal = normal;
    _plane.redefine(_normal, updateDerivedPosition());
}

void PAPlaneCollider::handleRescale(const Vec3& /*scale*/)
{
    _plane.redefine(_normal, updateDerivedPosition());
}

void PAPlaneCollider::affectParticle(PAParticle3D* particle, float deltaTime)
{
    _predictedPosition = particle->position + _velocityScale * particle->direction;
    if (_intersectionType != POINT) {
        // Only the box collider tests a particle's box: a plane lets it be.
        return;
    }
    // On or behind the plane, the particle is taken back by one step. In front of it, the particle
    // counts as hit only if its next step would reach the plane.
    if (_plane.getDistance(particle->position) <= 0.0f) {
        particle->position -= _velocityScale * particle->direction;
    } else if (_plane.getDistance(_predictedPosition) > 0.0f) {
        return;
    }
    calculateDirectionAfterCollision(particle, deltaTime);
    calculateRotationSpeedAfterCollision(particle);
    particle->eventBits |= PAParticle3D::EVENT_COLLIDED;
}

void PAPlaneCollider::calculateDirectionAfterCollision(PAParticle3D* particle, float deltaTime)
{
    const float length = particle->direction.length();
    switch (_collisionType) {
    case BOUNCE: {
        Vec3 direction = particle->direction;
        direction.normalize();
        // A true mirror image needs a normal of length 1. With normal (0, 1, 0), direction (3, -4,
        // 0) has the unit form (0.6, -0.8, 0), which turns into (0.6, 0.8, 0); length 5 and a
        // bouncyness of 0.5 make it (1.5, 2, 0).
        direction = (direction - 2.0f * direction.dot(_normal) * _normal) * (length * _bouncyness);
        particle->direction = direction;
        break;
    }
    case FLOW:
        // Moves the position only; the direction stays as it was.
        particle->position += _normal * (length * deltaTime);
        break;
    default:
        break;
    }
}

void PAPlaneCollider::copyInto(PAAffector* affector)
{
    PABaseCollider::copyInto(affector);
    auto* target = static_cast<PAPlaneCollider*>(affector);
    target->_normal = _normal;
    // Uses the target's own place, so the two planes can differ though their normals agree.
    target->_plane.redefine(target->_normal, target->updateDerivedPosition());
}

} // namespace fw
