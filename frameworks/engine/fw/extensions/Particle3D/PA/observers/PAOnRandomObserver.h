// A chance per frame: the condition is tested once per frame, without a particle, and holds when a uniform draw exceeds the threshold.
#pragma once

#include "extensions/Particle3D/PA/observers/PAComparisonOperator.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"

namespace fw {

class PAOnRandomObserver : public PAObserver {
public:
    static PAOnRandomObserver* create();

    bool observe(PAParticle3D* particle, float deltaTime) override;
    void preUpdateObserver(float deltaTime) override;
    void updateObserver(PAParticle3D* particle, float deltaTime, bool firstParticle) override;
    void copyAttributesTo(PAObserver* observer) override;

    float getThreshold() const { return _threshold; }
    void setThreshold(float threshold) { _threshold = threshold; }

protected:
    PAOnRandomObserver() = default;

    float _threshold = 0.5f;
};

} // namespace fw
