// Moves its target along a cubic Bezier curve in three dimensions and turns
// it to face along its path. A movement that something else gives the target
// while it runs shifts the rest of the curve along.
#pragma once

#include "2d/actions/ActionInterval.h"
#include "math/Vec3.h"

class BezierAction : public fw::ActionInterval {
public:
    // The points are positions in the target's parent space.
    static BezierAction* create(const fw::Vec3& endPosition, const fw::Vec3& controlPoint1,
                                const fw::Vec3& controlPoint2, float duration);

    // Copies the points as they stand (relative ones once started).
    BezierAction* clone() const override;
    BezierAction* reverse() const override;
    void startWithTarget(fw::Node* target) override;
    void update(float t) override;

protected:
    BezierAction() = default;

    fw::Vec3 _endPosition;
    fw::Vec3 _controlPoint1;
    fw::Vec3 _controlPoint2;
    fw::Vec3 _startPosition;
    fw::Vec3 _previousPosition;
};
