/*
 * Supplies the do-nothing defaults of the root action and the camera-like Follow. Follow does its
 * costly thinking at initialisation: it retains the node, measures the window and turns the world
 * rectangle into limits for the target's position. Each step then only subtracts the node's
 * position from the half screen and clamps the result to those limits. A later change of window
 * size is not noticed until the action is initialised again.
 */
#include "2d/Action.h"

#include <algorithm>
#include <cstdio>

#include "2d/Node.h"
#include "2d/core/Director.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"

namespace fw {

// ---------------------------------------------------------------- Action

std::string Action::getDescription() const
{
    // The text needs at most 28 bytes: 16 before the number, 11 for the longest int and the
    // closing zero.
    char buf[48];
    std::snprintf(buf, sizeof(buf), "<Action | Tag = %d", _tag);
    return buf;
}

Action* Action::clone() const
{
    return nullptr;
}

Action* Action::reverse() const
{
    return nullptr;
}

// An action that does not override this is dropped after its first step.
bool Action::isDone() const
{
    return true;
}

void Action::startWithTarget(Node* target)
{
    _originalTarget = target;
    _target = target;
}

// The original target must survive, because the manager calls stop first and then finds the
// action's entry through it.
void Action::stop()
{
    _target = nullptr;
}

void Action::step(float /*dt*/)
{
}

void Action::update(float /*time*/)
{
}

// ---------------------------------------------------------------- Follow

Follow::~Follow()
{
    FW_SAFE_RELEASE(_followedNode);
}

Follow* Follow::create(Node* followedNode, const Rect& rect)
{
    return createWithOffset(followedNode, 0.0f, 0.0f, rect);
}

Follow* Follow::createWithOffset(Node* followedNode, float xOffset, float yOffset, const Rect& rect)
{
    return createInitialized<Follow>(&Follow::initWithTargetAndOffset, followedNode, xOffset, yOffset, rect);
}

bool Follow::initWithTarget(Node* followedNode, const Rect& rect)
{
    return initWithTargetAndOffset(followedNode, 0.0f, 0.0f, rect);
}

bool Follow::initWithTargetAndOffset(Node* followedNode, float xOffset, float yOffset, const Rect& rect)
{
    if (!followedNode) {
        log("Follow::initWithTarget error: followedNode is nullptr!");
        return false;
    }
    // Retained before the old node is released, so initialising again with the same node cannot
    // destroy it in between.
    followedNode->retain();
    FW_SAFE_RELEASE(_followedNode);
    _followedNode = followedNode;
    _worldRect = rect;
    _boundarySet = !rect.equals(Rect::ZERO);
    _boundaryFullyCovered = false;

    const Size winSize = Director::getInstance()->getWinSize();
    _fullScreenSize = winSize;
    _offset = Vec2(xOffset, yOffset);
    _halfScreenSize = Vec2(winSize.width * 0.5f + xOffset, winSize.height * 0.5f + yOffset);

    if (_boundarySet) {
        // The limits are target positions, hence the minus signs. For a 2000 wide world at x 0 and
        // a 960 wide window, x may run from -1040 (right edge showing) to 0 (left edge showing).
        _leftBoundary = -((rect.origin.x + rect.size.width) - _fullScreenSize.width);
        _rightBoundary = -rect.origin.x;
        _topBoundary = -rect.origin.y;
        _bottomBoundary = -((rect.origin.y + rect.size.height) - _fullScreenSize.height);

        // Narrower than the screen: no room to move sideways, so the middle.
        if (_rightBoundary < _leftBoundary) {
            // For an 800 wide world in that window the limits are 160 and 0, so both become 80.
            _rightBoundary = _leftBoundary = (_leftBoundary + _rightBoundary) / 2;
        }
        // Less tall than the screen: the same vertically.
        if (_topBoundary < _bottomBoundary) {
            _topBoundary = _bottomBoundary = (_topBoundary + _bottomBoundary) / 2;
        }
        // With both axes pinned there is nothing to follow, and step leaves the target where it
        // is.
        if (_topBoundary == _bottomBoundary && _leftBoundary == _rightBoundary) {
            _boundaryFullyCovered = true;
        }
    }
    return true;
}

Follow* Follow::clone() const
{
    // Goes through the initialiser, so the copy measures the window afresh and derives its
    // boundary flag from the rectangle, not from setBoundarySet.
    return Follow::createWithOffset(_followedNode, _offset.x, _offset.y, _worldRect);
}

Follow* Follow::reverse() const
{
    return clone();
}

void Follow::step(float /*dt*/)
{
    if (!_target || !_followedNode) {
        return;
    }
    if (_boundarySet) {
        if (_boundaryFullyCovered) {
            return;
        }
        // Either bound of a pair may be the larger one.
        const Vec2 p = _halfScreenSize - _followedNode->getPosition();
        // In the 960 and 2000 example, a node at 700 gives 480 - 700 = -220, which is kept; one at
        // 100 gives 380, which is held at 0.
        const float x =
            std::clamp(p.x, std::min(_leftBoundary, _rightBoundary), std::max(_leftBoundary, _rightBoundary));
        const float y =
            std::clamp(p.y, std::min(_bottomBoundary, _topBoundary), std::max(_bottomBoundary, _topBoundary));
        _target->setPosition(x, y);
    } else {
        const Vec2 p = _halfScreenSize - _followedNode->getPosition();
        _target->setPosition(p.x, p.y);
    }
}

bool Follow::isDone() const
{
    return !_followedNode || !_followedNode->isRunning();
}

void Follow::stop()
{
    _target = nullptr;
    Action::stop();
}

} // namespace fw
