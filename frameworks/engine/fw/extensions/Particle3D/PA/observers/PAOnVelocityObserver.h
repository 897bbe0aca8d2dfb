// Compares a particle's speed with a threshold scaled by the technique's velocity scale. Equality allows 1 %.
#pragma once

#include "extensions/Particle3D/PA/observers/PAComparisonOperator.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"

namespace fw {

class PAOnVelocityObserver : public PAObserver {
public:
    static PAOnVelocityObserver* create();

    bool observe(PAParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PAObserver* observer) override;

    float getThreshold() const { return _threshold; }
    void setThreshold(float threshold) { _threshold = threshold; }
    ComparisonOperator getCompare() const { return _compare; }
    void setCompare(ComparisonOperator op) { _compare = op; }

protected:
    PAOnVelocityObserver() = default;

    float _threshold = 0.0f;
    ComparisonOperator _compare = ComparisonOperator::LESS_THAN;
};

} // namespace fw
