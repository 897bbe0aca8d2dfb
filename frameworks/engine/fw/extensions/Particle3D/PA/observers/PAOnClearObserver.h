// Fires once when the technique has run out of particles: at the end of the frame in which the last one died, never before any was processed.
#pragma once

#include "extensions/Particle3D/PA/observers/PAComparisonOperator.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"

namespace fw {

class PAOnClearObserver : public PAObserver {
public:
    static PAOnClearObserver* create();

    bool observe(PAParticle3D* particle, float deltaTime) override;
    void handleSystemStart() override;
    void updateObserver(PAParticle3D* particle, float deltaTime, bool firstParticle) override;
    void postUpdateObserver(float deltaTime) override;

protected:
    PAOnClearObserver() = default;

    // A particle was processed since the last firing.
    bool _continue = false;
};

} // namespace fw
