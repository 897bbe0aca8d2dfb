// Compares a particle's age, or the technique's running time, with a threshold. Equality allows 1 %.
#pragma once

#include "extensions/Particle3D/PA/observers/PAThresholdObserver.h"

namespace fw {

class PAOnTimeObserver : public PAThresholdObserver<float> {
public:
    static PAOnTimeObserver* create();

    bool observe(PAParticle3D* particle, float deltaTime) override;
    void preUpdateObserver(float deltaTime) override;
    void copyAttributesTo(PAObserver* observer) override;

    bool isSinceStartSystem() const { return _sinceStartSystem; }
    void setSinceStartSystem(bool sinceStart) { _sinceStartSystem = sinceStart; }

protected:
    PAOnTimeObserver() : PAThresholdObserver(ComparisonOperator::GREATER_THAN) {}

    bool _sinceStartSystem = false;
};

} // namespace fw
