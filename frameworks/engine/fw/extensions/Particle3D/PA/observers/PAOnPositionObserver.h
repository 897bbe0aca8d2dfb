// Fires for a particle whose position meets the threshold on any tested axis; thresholds scale with the observer. Without a tested axis it never fires.
#pragma once

#include "extensions/Particle3D/PA/observers/PAComparisonOperator.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"

namespace fw {

class PAOnPositionObserver : public PAObserver {
public:
    static PAOnPositionObserver* create();

    bool observe(PAParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PAObserver* observer) override;

    // Tests that axis (0 x, 1 y, 2 z) from now on.
    void setAxisThreshold(int axis, ComparisonOperator op, float threshold);
    const Vec3& getPositionThreshold() const { return _positionThreshold; }
    ComparisonOperator getAxisCompare(int axis) const
    {
        return axis == 0 ? _comparePositionX : axis == 1 ? _comparePositionY : _comparePositionZ;
    }

protected:
    PAOnPositionObserver() = default;

    Vec3 _positionThreshold;
    bool _positionXThresholdSet = false;
    bool _positionYThresholdSet = false;
    bool _positionZThresholdSet = false;
    ComparisonOperator _comparePositionX = ComparisonOperator::LESS_THAN;
    ComparisonOperator _comparePositionY = ComparisonOperator::LESS_THAN;
    ComparisonOperator _comparePositionZ = ComparisonOperator::LESS_THAN;
};

} // namespace fw
