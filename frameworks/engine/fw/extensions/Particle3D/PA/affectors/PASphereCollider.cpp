/*
 * Tests particles as points against a sphere, first where they are and then where their direction
 * will take them. On a hit it changes direction or position by collision type, then adjusts the
 * rotation speed and marks the particle as collided.
 */
#include "extensions/Particle3D/PA/affectors/PASphereCollider.h"

#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"

namespace fw {

PASphereCollider* PASphereCollider::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PASphereCollider(), "SphereCollider");
}

// The radius is held twice: the collision test uses _radius, while getSphere hands out the copy in
// _sphere.
void PASphereCollider::setRadius(float radius)
{
    _radius = radius;
    _sphere.radius = radius;
}

void PASphereCollider::beginUpdate(float /*deltaTime*/)
{
    _sphere.centre = updateDerivedPosition();
}

void PASphereCollider::affectParticle(PAParticle3D* particle, float /*deltaTime*/)
{
    _predictedPosition = particle->position + _velocityScale * particle->direction;
    if (_intersectionType != POINT) {
        // Only the box collider tests a particle's box: a sphere lets it be.
        return;
    }
    const Vec3& s = _affectorScale;
    // The sphere stays round under uneven scaling by using the mean of the axes: radius 100 with
    // scale (1, 2, 3) gives about 200.
    const float radius = _radius * (s.x + s.y + s.z) * 0.3333f;
    // For an outer collision, wrong means at or within the radius; for an inner one, beyond it.
    auto wrongSide = [&](const Vec3& offset) { return (offset.length() > radius) == _innerCollision; };
    Vec3 distance = particle->position - _derivedPosition;
    if (wrongSide(distance)) {
        // Already on the wrong side: take back one step. distance still holds the offset from
        // before this step.
        particle->position -= _velocityScale * particle->direction;
    } else {
        distance = _predictedPosition - _derivedPosition;
        if (!wrongSide(distance)) {
            return;
        }
    }
    calculateDirectionAfterCollision(particle, distance, radius);
    calculateRotationSpeedAfterCollision(particle);
    particle->eventBits |= PAParticle3D::EVENT_COLLIDED;
}

void PASphereCollider::calculateDirectionAfterCollision(PAParticle3D* particle, Vec3 distance, float radius)
{
    switch (_collisionType) {
    case BOUNCE: {
        const float length = particle->direction.length();
        Vec3 direction = particle->direction;
        direction.normalize();
        distance.normalize();
        // Mirrors the unit direction about the surface normal, then restores the speed times the
        // bounce. Direction (0, -2, 0) hitting at the top with bounce 0.5 becomes (0, 1, 0).
        particle->direction = (direction - 2.0f * direction.dot(distance) * distance) * (length * _bouncyness);
        break;
    }
    case FLOW: {
        // At the very centre there is no way out to the surface: the
        // particle stays where it is rather than becoming no number.
        const float length = distance.length();
        if (length > 0.0f) {
            // Moves the particle onto the surface along its offset and leaves its direction alone:
            // offset (0, 5, 0) with radius 10 ends at (0, 10, 0) from the centre.
            particle->position = _derivedPosition + distance * (radius / length);
        }
        break;
    }
    default:
        break;
    }
}

void PASphereCollider::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    pa_component::copyMembers(this, affector, &PASphereCollider::_radius, &PASphereCollider::_sphere,
                              &PASphereCollider::_innerCollision);
}

} // namespace fw
