// Fires for a particle that collided in this update.
#pragma once

#include "extensions/Particle3D/PA/observers/PAComparisonOperator.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"

namespace fw {

class PAOnCollisionObserver : public PAObserver {
public:
    static PAOnCollisionObserver* create();

    bool observe(PAParticle3D* particle, float deltaTime) override;

protected:
    PAOnCollisionObserver() = default;
};

} // namespace fw
