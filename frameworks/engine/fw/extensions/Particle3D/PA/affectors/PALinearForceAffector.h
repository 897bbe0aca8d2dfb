// A constant force on every particle, weighted by the particle's age when
// the affector's specialisation asks for it.
#pragma once

#include "extensions/Particle3D/PA/affectors/PABaseForceAffector.h"

namespace fw {

class PALinearForceAffector : public PABaseForceAffector {
public:
    static PALinearForceAffector* create();

    // The frame's share of the force.
    void beginUpdate(float deltaTime) override;
    void affectParticle(PAParticle3D* particle, float deltaTime) override;

protected:
    PALinearForceAffector() = default;
};

} // namespace fw
