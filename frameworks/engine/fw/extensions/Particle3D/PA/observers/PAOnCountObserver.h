// Counts the emitted particles it observes in a run and fires while the count stands in the given relation to the threshold.
#pragma once

#include "extensions/Particle3D/PA/observers/PAThresholdObserver.h"

namespace fw {

class PAOnCountObserver : public PAThresholdObserver<unsigned int> {
public:
    static PAOnCountObserver* create();

    bool observe(PAParticle3D* particle, float deltaTime) override;
    void handleSystemStart() override;
    void copyAttributesTo(PAObserver* observer) override;

    unsigned int getCount() const { return _count; }

protected:
    PAOnCountObserver() : PAThresholdObserver(ComparisonOperator::LESS_THAN) {}

    unsigned int _count = 1;
};

} // namespace fw
