// Keeps its target at the place of a tracked node mapped through the node's
// parent's scale and its grandparent's position; the target's z stays.
#pragma once

#include "2d/actions/ActionInterval.h"
#include "math/Vec3.h"

namespace fw {
class Node;
}

class TrackAction2 : public fw::ActionInterval {
public:
    // Follows a node, which is not retained: the caller keeps it alive while
    // the action runs.
    static TrackAction2* create(float duration, fw::Node* node);
    // Holds the target at the point's x and y.
    static TrackAction2* create2(float duration, const fw::Vec3& point);

    TrackAction2* clone() const override;
    // Null: there is no way back.
    TrackAction2* reverse() const override;
    void startWithTarget(fw::Node* target) override;
    void update(float t) override;

protected:
    TrackAction2() = default;

    fw::Vec3 _point;
    fw::Node* _trackNode = nullptr;
};
