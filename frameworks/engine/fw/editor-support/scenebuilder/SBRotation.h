// The shared body of the timeline rotations: drives one rotation component
// of the target from its value at the start to a destination, linearly and
// without wrapping (from 350 to 10 turns back through 340 degrees).
#pragma once

#include <new>

#include "2d/Node.h"
#include "2d/actions/ActionInterval.h"
#include "base/fwCreate.h"

namespace scenebuilder {

template <class Self, float (fw::Node::*Get)() const, void (fw::Node::*Set)(float)>
class SBRotation : public fw::ActionInterval {
public:
    // Autoreleased; the duration is raised to the engine's minimum.
    static Self* create(float duration, float angle)
    {
        return fw::initAutoreleased(new (std::nothrow) Self(), [&](Self* action) {
            action->_destinationAngle = angle;
            return action->initWithDuration(duration);
        });
    }

    // A new action of the same class (Self is incomplete here, so the type
    // is the base one).
    fw::ActionInterval* clone() const override { return create(_duration, _destinationAngle); }
    // Rotations to an absolute angle have no reverse.
    fw::ActionInterval* reverse() const override { return nullptr; }

    void startWithTarget(fw::Node* target) override
    {
        fw::ActionInterval::startWithTarget(target);
        _startAngle = target != nullptr ? (target->*Get)() : 0.0f;
        _angleDelta = _destinationAngle - _startAngle;
    }

    void update(float time) override
    {
        if (_target != nullptr) {
            (_target->*Set)(_startAngle + _angleDelta * time);
        }
    }

protected:
    SBRotation() = default;

    float _startAngle = 0.0f;
    float _destinationAngle = 0.0f;
    float _angleDelta = 0.0f;
};

} // namespace scenebuilder
