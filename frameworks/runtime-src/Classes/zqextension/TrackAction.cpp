#include "TrackAction.h"

#include <new>

#include "2d/Node.h"

namespace {

TrackAction* made(TrackAction* action, float duration)
{
    if (action == nullptr) {
        return nullptr;
    }
    if (!action->initWithDuration(duration)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

} // namespace

TrackAction* TrackAction::create(float duration, const fw::Vec3& point)
{
    auto* action = new (std::nothrow) TrackAction();
    if (action != nullptr) {
        action->_point = point;
    }
    return made(action, duration);
}

TrackAction* TrackAction::create2(float duration, fw::Node* node)
{
    auto* action = new (std::nothrow) TrackAction();
    if (action != nullptr) {
        action->_trackNode = node;
    }
    return made(action, duration);
}

TrackAction* TrackAction::clone() const
{
    return _trackNode != nullptr ? create2(_duration, _trackNode) : create(_duration, _point);
}

TrackAction* TrackAction::reverse() const
{
    return nullptr;
}

void TrackAction::startWithTarget(fw::Node* target)
{
    ActionInterval::startWithTarget(target);
}

void TrackAction::update(float t)
{
    if (_target == nullptr) {
        return;
    }
    const fw::Vec3 s = _target->getPosition3D();
    const fw::Vec3 d = _trackNode != nullptr ? _trackNode->getPosition3D() : _point;
    const fw::Vec3 p(s.x + (d.x - s.x) * t, s.y + (d.y - s.y) * t, s.z + (d.z - s.z) * t);
    _target->setPosition3D(p);
    // Lower on screen draws in front.
    _target->setLocalZOrder(static_cast<int>(1.0f - p.y));
}
