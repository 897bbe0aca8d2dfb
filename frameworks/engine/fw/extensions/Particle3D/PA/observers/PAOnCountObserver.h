// Counts the emitted particles it observes in a run and fires while the count stands in the given relation to the threshold.
#pragma once

#include "extensions/Particle3D/PA/observers/PAComparisonOperator.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"

namespace fw {

class PAOnCountObserver : public PAObserver {
public:
    static PAOnCountObserver* create();

    bool observe(PAParticle3D* particle, float deltaTime) override;
    void handleSystemStart() override;
    void copyAttributesTo(PAObserver* observer) override;

    unsigned int getCount() const { return _count; }
    unsigned int getThreshold() const { return _threshold; }
    void setThreshold(unsigned int threshold) { _threshold = threshold; }
    ComparisonOperator getCompare() const { return _compare; }
    void setCompare(ComparisonOperator op) { _compare = op; }

protected:
    PAOnCountObserver() = default;

    unsigned int _count = 1;
    unsigned int _threshold = 0;
    ComparisonOperator _compare = ComparisonOperator::LESS_THAN;
};

} // namespace fw
