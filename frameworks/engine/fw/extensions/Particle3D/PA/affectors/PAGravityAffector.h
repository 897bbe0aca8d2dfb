// Pulls particles towards the affector's place, by the affector's and each
// particle's mass, falling off with the distance.
#pragma once

#include "extensions/Particle3D/PA/affectors/PAAffector.h"

namespace fw {

class PAGravityAffector : public PAAffector {
public:
    static PAGravityAffector* create();

    void beginUpdate(float deltaTime) override;
    // A particle exactly on the affector is left alone.
    void affectParticle(PAParticle3D* particle, float deltaTime) override;
    // The gravity, not the mass.
    void copyInto(PAAffector* affector) override;

    float getGravity() const { return _gravity; }
    void setGravity(float gravity) { _gravity = gravity; }

protected:
    PAGravityAffector() = default;

    float _gravity = 1.0f;
};

} // namespace fw
