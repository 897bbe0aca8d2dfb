// Keeps its target at the place of a tracked node mapped through the node's
// parent's scale and its grandparent's position; the target's z stays.
#pragma once

#include "TrackingAction.h"

class TrackAction2 : public TrackingAction {
public:
    // Follows a node (see TrackingAction).
    static TrackAction2* create(float duration, fw::Node* node);
    // Holds the target at the point's x and y.
    static TrackAction2* create2(float duration, const fw::Vec3& point);

    TrackAction2* clone() const override;
    void update(float t) override;

protected:
    TrackAction2() = default;
};
