/*
 * Compares a particle's position with up to three per-axis thresholds. Each axis has its own
 * relation, value and enabling flag, which setAxisThreshold writes together and observe reads side
 * by side.
 */
#include "extensions/Particle3D/PA/observers/PAOnPositionObserver.h"

#include <cstdlib>

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

PAOnPositionObserver* PAOnPositionObserver::create()
{
    return autoreleased(new (std::nothrow) PAOnPositionObserver());
}

bool PAOnPositionObserver::observe(PAParticle3D* particle, float deltaTime)
{
    if (!particle) {
        return false;
    }
    const bool set[] = {_positionXThresholdSet, _positionYThresholdSet, _positionZThresholdSet};
    const ComparisonOperator ops[] = {_comparePositionX, _comparePositionY, _comparePositionZ};
    const float values[] = {particle->position.x, particle->position.y, particle->position.z};
    // Scaling happens at test time, so the stored threshold stays unscaled: 10 with an observer
    // scale of 2 is compared as 20.
    const float thresholds[] = {_positionThreshold.x * _observerScale.x, _positionThreshold.y * _observerScale.y,
                                _positionThreshold.z * _observerScale.z};
    // Axes are joined by "or": the first enabled axis that meets its relation ends the loop, and
    // disabled axes are skipped whatever their threshold holds.
    for (int axis = 0; axis < 3; ++axis) {
        if (set[axis] && compareWith(values[axis], ops[axis], thresholds[axis], false)) {
            return true;
        }
    }
    return false;
}

// Setting a threshold also enables the axis, even when the value is 0. An axis outside 0 to 2
// changes nothing.
void PAOnPositionObserver::setAxisThreshold(int axis, ComparisonOperator op, float threshold)
{
    switch (axis) {
    case 0:
        _comparePositionX = op;
        _positionThreshold.x = threshold;
        _positionXThresholdSet = true;
        break;
    case 1:
        _comparePositionY = op;
        _positionThreshold.y = threshold;
        _positionYThresholdSet = true;
        break;
    case 2:
        _comparePositionZ = op;
        _positionThreshold.z = threshold;
        _positionZThresholdSet = true;
        break;
    default:
        break;
    }
}

void PAOnPositionObserver::copyAttributesTo(PAObserver* observer)
{
    PAObserver::copyAttributesTo(observer);
    // The flags must travel with the thresholds, since a copy without them would test no axis.
    pa_component::copyMembers(this, observer, &PAOnPositionObserver::_positionThreshold,
                              &PAOnPositionObserver::_positionXThresholdSet,
                              &PAOnPositionObserver::_positionYThresholdSet,
                              &PAOnPositionObserver::_positionZThresholdSet, &PAOnPositionObserver::_comparePositionX,
                              &PAOnPositionObserver::_comparePositionY, &PAOnPositionObserver::_comparePositionZ);
}

} // namespace fw
