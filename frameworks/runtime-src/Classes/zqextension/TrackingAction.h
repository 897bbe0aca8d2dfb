// What the two tracking actions share: the place they track is a node, which
// is not retained (the caller keeps it alive while the action runs), or a
// fixed point; a clone tracks the same place and there is no way back.
#pragma once

#include "2d/actions/ActionInterval.h"
#include "base/fwCreate.h"
#include "math/Vec3.h"

namespace fw {
class Node;
}

class TrackingAction : public fw::ActionInterval {
public:
    // Null: tracking has no way back.
    TrackingAction* reverse() const override { return nullptr; }

protected:
    TrackingAction() = default;

    // `fresh` (made by the subclass, whose constructor is not public) set to
    // track node, or point when node is null, initialised and autoreleased.
    template <class Action>
    static Action* made(Action* fresh, float duration, fw::Node* node, const fw::Vec3& point)
    {
        if (fresh != nullptr) {
            fresh->_trackNode = node;
            fresh->_point = point;
        }
        return fw::initAutoreleased(fresh, &fw::ActionInterval::initWithDuration, duration);
    }

    fw::Vec3 _point;
    fw::Node* _trackNode = nullptr;
};
