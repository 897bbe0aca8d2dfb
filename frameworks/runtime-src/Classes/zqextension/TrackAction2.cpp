/*
 * Places the target anew on every update, at a fixed point or at a mapped node position, without
 * easing toward it.
 */
#include "TrackAction2.h"

#include <new>

#include "2d/Node.h"

TrackAction2* TrackAction2::create(float duration, fw::Node* node)
{
    return made(new (std::nothrow) TrackAction2(), duration, node, fw::Vec3());
}

TrackAction2* TrackAction2::create2(float duration, const fw::Vec3& point)
{
    return made(new (std::nothrow) TrackAction2(), duration, nullptr, point);
}

TrackAction2* TrackAction2::clone() const
{
    return made(new (std::nothrow) TrackAction2(), _duration, _trackNode, _point);
}

// The fraction is ignored: the duration only sets how long the target is held in place.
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
    // With the grandparent at x 100, a parent scale of 2 and the node at x 20, the target goes to
    // 140. The parent's own position plays no part.
    const fw::Vec2& g = grandparent->getPosition();
    _target->setPosition3D(fw::Vec3(g.x + q.x * parent->getScaleX(), g.y + q.y * parent->getScaleY(), z));
}
