// Fires for a particle that dies in this update.
#pragma once

#include "extensions/Particle3D/PA/observers/PAComparisonOperator.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"

namespace fw {

class PAOnExpireObserver : public PAObserver {
public:
    static PAOnExpireObserver* create();

    bool observe(PAParticle3D* particle, float deltaTime) override;

protected:
    PAOnExpireObserver() = default;
};

} // namespace fw
