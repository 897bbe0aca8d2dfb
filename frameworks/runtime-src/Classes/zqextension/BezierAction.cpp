/*
 * Drives a target along a cubic Bezier curve and turns it to its direction of travel. The points
 * are given as positions; startWithTarget turns them into offsets from the target's place, and
 * update blends those offsets and adds the start. Updates share the start and the last position
 * set, so startWithTarget must run before the first update.
 */
#include "BezierAction.h"

#include <cmath>
#include <new>

#include "2d/Node.h"
#include "base/fwCreate.h"

BezierAction* BezierAction::create(const fw::Vec3& endPosition, const fw::Vec3& controlPoint1,
                                   const fw::Vec3& controlPoint2, float duration)
{
    return fw::initAutoreleased(new (std::nothrow) BezierAction(), [&](BezierAction* action) {
        action->_endPosition = endPosition;
        action->_controlPoint1 = controlPoint1;
        action->_controlPoint2 = controlPoint2;
        return action->initWithDuration(duration);
    });
}

BezierAction* BezierAction::clone() const
{
    return create(_endPosition, _controlPoint1, _controlPoint2, _duration);
}

BezierAction* BezierAction::reverse() const
{
    return create(-_endPosition, _controlPoint2 - _endPosition, _controlPoint1 - _endPosition, _duration);
}

void BezierAction::startWithTarget(fw::Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target == nullptr) {
        return;
    }
    // Both begin at the target's place, so the first update sees no outside movement unless there
    // was some.
    _startPosition = _previousPosition = target->getPosition3D();
    _controlPoint1 -= _startPosition;
    _controlPoint2 -= _startPosition;
    _endPosition -= _startPosition;
}

void BezierAction::update(float t)
{
    if (_target == nullptr) {
        return;
    }
    const fw::Vec3 c = _target->getPosition3D();
    // If the last update left x at 10 and it is now 13, the start moves by 3, and the rest of the
    // curve with it.
    _startPosition += c - _previousPosition;

    // The start's own weight is left out because its offset is zero. At t = 0.5 the weights are
    // 0.375, 0.375 and 0.125; at t = 1 only the end counts.
    const float u = 1.0f - t;
    const float w1 = 3.0f * t * std::pow(u, 2.0f);
    const float w2 = 3.0f * std::pow(t, 2.0f) * u;
    const float w3 = std::pow(t, 3.0f);
    const fw::Vec3 b(w1 * _controlPoint1.x + w2 * _controlPoint2.x + w3 * _endPosition.x,
                     w1 * _controlPoint1.y + w2 * _controlPoint2.y + w3 * _endPosition.y,
                     w1 * _controlPoint1.z + w2 * _controlPoint2.z + w3 * _endPosition.z);
    const fw::Vec3 n = _startPosition + b;
    _target->setPosition3D(n);
    _previousPosition = n;

    // Face along the path: v points back to where the target came from.
    const float vx = c.x - n.x;
    const float vy = c.y - n.y;
    const float squares = vx * vx + vy * vy;
    if (!(squares > 0.0f)) {
        return; // no move in the plane: keep the heading
    }
    // Rounding can push the quotient just past 1, where acos would give NaN.
    double cosine = static_cast<double>(vx) / std::sqrt(static_cast<double>(squares));
    cosine = cosine > 1.0 ? 1.0 : cosine < -1.0 ? -1.0 : cosine;
    double theta = std::acos(cosine) * 180.0 / 3.1415926;
    // acos covers only 0 to 180 degrees, so the sign of vy picks the half. Moving up gives 90 and
    // a rotation of 0; moving right gives 180 and 90.
    if (vy > 0.0f) {
        theta = -theta;
    }
    _target->setRotation(static_cast<float>(theta - 90.0));
}
