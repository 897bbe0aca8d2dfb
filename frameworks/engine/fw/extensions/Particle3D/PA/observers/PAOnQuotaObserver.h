// Fires for the particles of the frame after the technique became full (alive records at least its quota of the observed kind).
#pragma once

#include "extensions/Particle3D/PA/observers/PAComparisonOperator.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"

namespace fw {

class PAOnQuotaObserver : public PAObserver {
public:
    static PAOnQuotaObserver* create();

    bool observe(PAParticle3D* particle, float deltaTime) override;
    void postUpdateObserver(float deltaTime) override;
    bool isQuotaReached() const { return _quotaReached; }

protected:
    PAOnQuotaObserver() = default;

    bool _quotaReached = false;
};

} // namespace fw
