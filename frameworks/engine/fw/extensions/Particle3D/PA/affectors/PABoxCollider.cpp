/*
 * Tests particles against a box that is rebuilt each frame, first where they are and then where
 * this frame's movement would take them. beginUpdate must run first, since affectParticle reads
 * both the velocity scale and the box it sets. A hit changes the direction, then the rotation
 * speeds, and finally marks the particle as collided.
 */
#include "extensions/Particle3D/PA/affectors/PABoxCollider.h"

#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"

namespace fw {

PABoxCollider* PABoxCollider::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PABoxCollider(), "BoxCollider");
}

PABoxCollider::PABoxCollider() : _box(Vec3::ZERO, Vec3::ZERO)
{
}

void PABoxCollider::beginUpdate(float deltaTime)
{
    PABaseCollider::beginUpdate(deltaTime);
    const Vec3 centre = updateDerivedPosition();
    // An x scale of 2 with the default width of 100 gives a box 200 wide, reaching 100 to either
    // side of the centre.
    const float w = _affectorScale.x * _size.x;
    const float h = _affectorScale.y * _size.y;
    const float d = _affectorScale.z * _size.z;
    populateAlignedBox(_box, centre, w, h, d);
}

void PABoxCollider::affectParticle(PAParticle3D* particle, float /*deltaTime*/)
{
    _predictedPosition = particle->position + _velocityScale * particle->direction;
    bool wrongNow = false;
    bool wrongNext = false;
    if (_intersectionType == POINT) {
        // Comparing with _innerCollision serves both modes: when it is off, being inside is wrong,
        // and when it is on, being outside is.
        wrongNow = _box.containPoint(particle->position) != _innerCollision;
        wrongNext = !wrongNow && _box.containPoint(_predictedPosition) != _innerCollision;
    } else if (_intersectionType == BOX) {
        AABB particleBox;
        populateAlignedBox(particleBox, particle->position, particle->width, particle->height, particle->depth);
        // Overlap is the test here, so with inner collision a particle's box is wrong only once it
        // no longer meets the collider's box.
        wrongNow = _box.intersects(particleBox) != _innerCollision;
        if (!wrongNow) {
            populateAlignedBox(particleBox, _predictedPosition, particle->width, particle->height, particle->depth);
            wrongNext = _box.intersects(particleBox) != _innerCollision;
        }
    }
    if (wrongNow) {
        // Takes back one frame's movement. This must come before the direction changes, or the
        // step would be undone along the new direction. A hit that is only predicted needs no such
        // step.
        particle->position -= _velocityScale * particle->direction;
    } else if (!wrongNext) {
        return;
    }
    calculateDirectionAfterCollision(particle);
    calculateRotationSpeedAfterCollision(particle);
    particle->eventBits |= PAParticle3D::EVENT_COLLIDED;
}

void PABoxCollider::calculateDirectionAfterCollision(PAParticle3D* particle)
{
    const Vec3& p = particle->position;
    const Vec3& lo = _box._min;
    const Vec3& hi = _box._max;
    // Signed distances to the faces, in pairs per axis, so index / 2 is the axis. In a box from
    // -50 to 50, a particle at (45, 0, 10) gives 95, 5, 50, 50, 60, 40: the smallest is at index
    // 1, hence x. Beyond a face its distance is negative.
    const float distances[6] = {p.x - lo.x, hi.x - p.x, p.y - lo.y, hi.y - p.y, p.z - lo.z, hi.z - p.z};
    float smallest = distances[0];
    for (float distance : distances) {
        smallest = distance < smallest ? distance : smallest;
    }
    // The first axis, in x, y, z order, with a face at the smallest distance
    // (none when the position is no number).
    int axis = -1;
    for (int i = 0; i < 6; ++i) {
        if (distances[i] <= smallest) {
            axis = i / 2;
            break;
        }
    }
    if (axis < 0) {
        return;
    }
    float* component = axis == 0 ? &particle->direction.x : axis == 1 ? &particle->direction.y : &particle->direction.z;
    switch (_collisionType) {
    case BOUNCE:
        *component = -*component;
        // Scales the whole direction, not just the turned component: at an x face with a
        // bouncyness of 0.5, (4, 2, 0) becomes (-2, 1, 0).
        particle->direction *= _bouncyness;
        break;
    case FLOW:
        *component = 0.0f;
        particle->direction *= -_friction;
        break;
    default:
        break;
    }
}

void PABoxCollider::copyInto(PAAffector* affector)
{
    PABaseCollider::copyInto(affector);
    // The box and the predicted position are left out because they are worked out anew during an
    // update.
    pa_component::copyMembers(this, affector, &PABoxCollider::_size, &PABoxCollider::_innerCollision);
}

} // namespace fw
