// Fires for a particle emitted in this update.
#pragma once

#include "extensions/Particle3D/PA/observers/PAComparisonOperator.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"

namespace fw {

class PAOnEmissionObserver : public PAObserver {
public:
    static PAOnEmissionObserver* create();

    bool observe(PAParticle3D* particle, float deltaTime) override;

protected:
    PAOnEmissionObserver() = default;
};

} // namespace fw
