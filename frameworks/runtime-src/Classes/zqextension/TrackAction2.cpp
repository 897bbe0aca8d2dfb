#include "TrackAction2.h"

#include <new>

#include "2d/Node.h"

namespace {

TrackAction2* made(TrackAction2* action, float duration)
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

TrackAction2* TrackAction2::create(float duration, fw::Node* node)
{
    auto* action = new (std::nothrow) TrackAction2();
    if (action != nullptr) {
        action->_trackNode = node;
    }
    return made(action, duration);
}

TrackAction2* TrackAction2::create2(float duration, const fw::Vec3& point)
{
    auto* action = new (std::nothrow) TrackAction2();
    if (action != nullptr) {
        action->_point = point;
    }
    return made(action, duration);
}

TrackAction2* TrackAction2::clone() const
{
    return _trackNode != nullptr ? create(_duration, _trackNode) : create2(_duration, _point);
}

TrackAction2* TrackAction2::reverse() const
{
    return nullptr;
}

void TrackAction2::startWithTarget(fw::Node* target)
{
    ActionInterval::startWithTarget(target);
}

void TrackAction2::update(float)
{
    if (_target == nullptr) {
        return;
    }
    const float z = _target->getPosition3D().z;
    if (_trackNode == nullptr) {
        _target->setPosition3D(fw::Vec3(_point.x, _point.y, z));
        return;
    }
    // The mapping needs the node's parent and grandparent; a node taken out
    // of its tree leaves the target where it is.
    fw::Node* parent = _trackNode->getParent();
    fw::Node* grandparent = parent != nullptr ? parent->getParent() : nullptr;
    if (grandparent == nullptr) {
        return;
    }
    const fw::Vec3 q = _trackNode->getPosition3D();
    const fw::Vec2& g = grandparent->getPosition();
    _target->setPosition3D(fw::Vec3(g.x + q.x * parent->getScaleX(), g.y + q.y * parent->getScaleY(), z));
}
