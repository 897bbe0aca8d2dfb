// Compares a particle's age, or the technique's running time, with a threshold. Equality allows 1 %.
#pragma once

#include "extensions/Particle3D/PA/observers/PAComparisonOperator.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"

namespace fw {

class PAOnTimeObserver : public PAObserver {
public:
    static PAOnTimeObserver* create();

    bool observe(PAParticle3D* particle, float deltaTime) override;
    void preUpdateObserver(float deltaTime) override;
    void copyAttributesTo(PAObserver* observer) override;

    float getThreshold() const { return _threshold; }
    void setThreshold(float threshold) { _threshold = threshold; }
    ComparisonOperator getCompare() const { return _compare; }
    void setCompare(ComparisonOperator op) { _compare = op; }
    bool isSinceStartSystem() const { return _sinceStartSystem; }
    void setSinceStartSystem(bool sinceStart) { _sinceStartSystem = sinceStart; }

protected:
    PAOnTimeObserver() = default;

    float _threshold = 0.0f;
    ComparisonOperator _compare = ComparisonOperator::GREATER_THAN;
    bool _sinceStartSystem = false;
};

} // namespace fw
