// Keeps a matching radius for scripts that set one; particles are left alone.
#pragma once

#include "extensions/Particle3D/PA/affectors/PAAffector.h"

namespace fw {

class PAVelocityMatchingAffector : public PAAffector {
public:
    static PAVelocityMatchingAffector* create();

    void affectParticle(PAParticle3D* particle, float deltaTime) override {}
    void copyInto(PAAffector* affector) override;

    float getRadius() const { return _radius; }
    void setRadius(float radius) { _radius = radius; }

protected:
    PAVelocityMatchingAffector() = default;

    float _radius = 100.0f;
};

} // namespace fw
