// Configured like a collider, with an adjustment and a response rule for
// particles meeting each other, but leaves every particle as it is.
#pragma once

#include "extensions/Particle3D/PA/affectors/PABaseCollider.h"

namespace fw {

class PAParticle3DInterParticleCollider : public PABaseCollider {
public:
    enum InterParticleCollisionResponse : int32_t {
        AVERAGE_VELOCITY = 0,
        ANGLE_BASED_VELOCITY = 1,
    };

    static PAParticle3DInterParticleCollider* create();

    void copyInto(PAAffector* affector) override;

    float getAdjustment() const { return _adjustment; }
    void setAdjustment(float adjustment) { _adjustment = adjustment; }
    InterParticleCollisionResponse getCollisionResponse() const { return _collisionResponse; }
    void setCollisionResponse(InterParticleCollisionResponse response) { _collisionResponse = response; }

protected:
    PAParticle3DInterParticleCollider() = default;

    float _adjustment = 1.0f;
    InterParticleCollisionResponse _collisionResponse = AVERAGE_VELOCITY;
};

} // namespace fw
