/*
 * Pulls the target toward a node or point; each update starts from where the target is now and
 * reads the node's position afresh.
 */
#include "TrackAction.h"

#include <new>

#include "2d/Node.h"

TrackAction* TrackAction::create(float duration, const fw::Vec3& point)
{
    return made(new (std::nothrow) TrackAction(), duration, nullptr, point);
}

TrackAction* TrackAction::create2(float duration, fw::Node* node)
{
    return made(new (std::nothrow) TrackAction(), duration, node, fw::Vec3());
}

TrackAction* TrackAction::clone() const
{
    return made(new (std::nothrow) TrackAction(), _duration, _trackNode, _point);
}

void TrackAction::update(float t)
{
    if (_target == nullptr) {
        return;
    }
    const fw::Vec3 s = _target->getPosition3D();
    const fw::Vec3 d = _trackNode != nullptr ? _trackNode->getPosition3D() : _point;
    // From 0 toward 100, t = 0.25 gives 25, then t = 0.5 gives 62.5; t = 1 lands exactly.
    const fw::Vec3 p(s.x + (d.x - s.x) * t, s.y + (d.y - s.y) * t, s.z + (d.z - s.z) * t);
    _target->setPosition3D(p);
    // Lower on screen draws in front.
    _target->setLocalZOrder(static_cast<int>(1.0f - p.y));
}
