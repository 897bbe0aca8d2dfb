// The shared part of the colliders: how a particle is tested against the
// shape (as a point or as its box), what a collision does to it (bounce or
// flow along the surface), the friction and bounce factors, and the share
// of a particle's direction one frame covers.
#pragma once

#include <cstdint>

#include "extensions/Particle3D/PA/affectors/PAAffector.h"
#include "math/AABB.h"

namespace fw {

class PABaseCollider : public PAAffector {
public:
    enum IntersectionType : int32_t {
        // The particle is a point at its position.
        POINT = 0,
        // The particle is its box of width, height and depth.
        BOX = 1,
    };

    // Any other value changes neither direction nor position.
    enum CollisionType : int32_t {
        BOUNCE = 1,
        FLOW = 2,
    };

    ~PABaseCollider() override = default;

    // The velocity scale of the frame: the system's scale velocity times
    // the frame time.
    void beginUpdate(float deltaTime) override;
    // Friction, bounce and the two types; not the velocity scale.
    void copyInto(PAAffector* affector) override;

    float getFriction() const { return _friction; }
    void setFriction(float friction) { _friction = friction; }
    float getBouncyness() const { return _bouncyness; }
    void setBouncyness(float bouncyness) { _bouncyness = bouncyness; }
    IntersectionType getIntersectionType() const { return _intersectionType; }
    void setIntersectionType(const IntersectionType& type) { _intersectionType = type; }
    CollisionType getCollisionType() const { return _collisionType; }
    void setCollisionType(const CollisionType& type) { _collisionType = type; }
    float getVelocityScale() const { return _velocityScale; }

    // The box of that size centred on centre.
    void populateAlignedBox(AABB& box, const Vec3& centre, float width, float height, float depth);
    // Scales a visual particle's rotation speeds by the friction less one,
    // with a random sign; other particles keep theirs.
    void calculateRotationSpeedAfterCollision(PAParticle3D* particle);

protected:
    PABaseCollider() = default;

    float _friction = 0.0f;
    float _bouncyness = 1.0f;
    IntersectionType _intersectionType = POINT;
    CollisionType _collisionType = BOUNCE;
    float _velocityScale = 1.0f;
};

} // namespace fw
