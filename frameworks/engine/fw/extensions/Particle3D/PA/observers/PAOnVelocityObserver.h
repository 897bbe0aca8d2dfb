// Compares a particle's speed with a threshold scaled by the technique's velocity scale. Equality allows 1 %.
#pragma once

#include "extensions/Particle3D/PA/observers/PAThresholdObserver.h"

namespace fw {

class PAOnVelocityObserver : public PAThresholdObserver<float> {
public:
    static PAOnVelocityObserver* create();

    bool observe(PAParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PAObserver* observer) override;

protected:
    PAOnVelocityObserver() : PAThresholdObserver(ComparisonOperator::LESS_THAN) {}
};

} // namespace fw
