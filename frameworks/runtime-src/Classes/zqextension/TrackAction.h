// Moves its target toward a node that may itself be moving (or toward a fixed
// point), covering the fraction t of what is left each update, and sorts the
// target by its height on screen.
#pragma once

#include "TrackingAction.h"

class TrackAction : public TrackingAction {
public:
    // Toward a fixed point.
    static TrackAction* create(float duration, const fw::Vec3& point);
    // Toward a node (see TrackingAction).
    static TrackAction* create2(float duration, fw::Node* node);

    TrackAction* clone() const override;
    void update(float t) override;

protected:
    TrackAction() = default;
};
