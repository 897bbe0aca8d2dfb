// Moves its target toward a node that may itself be moving (or toward a fixed
// point), covering the fraction t of what is left each update, and sorts the
// target by its height on screen.
#pragma once

#include "2d/actions/ActionInterval.h"
#include "math/Vec3.h"

namespace fw {
class Node;
}

class TrackAction : public fw::ActionInterval {
public:
    // Toward a fixed point.
    static TrackAction* create(float duration, const fw::Vec3& point);
    // Toward a node, which is not retained: the caller keeps it alive while
    // the action runs.
    static TrackAction* create2(float duration, fw::Node* node);

    TrackAction* clone() const override;
    // Tracking has no way back: null.
    TrackAction* reverse() const override;
    void startWithTarget(fw::Node* target) override;
    void update(float t) override;

protected:
    TrackAction() = default;

    fw::Vec3 _point;
    fw::Node* _trackNode = nullptr;
};
