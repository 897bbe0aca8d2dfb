// The scroll view's touches: its own drags, the drags it takes over from
// child widgets, the recent finger moves that give a flick its speed, and
// the release that hands over to inertia or a spring back.
#include <cmath>

#include "2d/core/Director.h"
#include "base/Touch.h"
#include "base/fwClock.h"
#include "platform/Device.h"
#include "platform/GLView.h"
#include "ui/scrollviews/ScrollView.h"
#include "ui/scrollviews/ScrollViewBar.h"

namespace fw::ui {

namespace {

// A flick's motion covers this share of its release speed, in points.
constexpr float kInertiaMovementFactor = 0.7f;

// The engine clock in milliseconds; only differences are used.
int64_t nowInMilliseconds()
{
    // The cast drops fractions of a millisecond, so two moves inside the same millisecond are
    // recorded 0 apart; computeTouchVelocity copes by answering zero when the total time is not
    // positive.
    return std::chrono::duration_cast<std::chrono::milliseconds>(getEngineClock()->now().time_since_epoch()).count();
}

} // namespace

bool ScrollView::handleTouchBegan(Touch* touch, Event* event)
{
    const bool taken = Layout::handleTouchBegan(touch, event);
    // _hit is read after Layout has handled the touch. While a child's touch is being intercepted,
    // interceptTouchEvent has already run handlePress for it, and a second run would throw away
    // the moves recorded so far.
    if (!_interceptingTouch && _hit) {
        handlePress(touch);
    }
    return taken;
}

void ScrollView::handleTouchMoved(Touch* touch, Event* event)
{
    Layout::handleTouchMoved(touch, event);
    if (!_interceptingTouch) {
        handleMove(touch);
    }
}

void ScrollView::handleTouchEnded(Touch* touch, Event* event)
{
    Layout::handleTouchEnded(touch, event);
    if (!_interceptingTouch) {
        handleRelease(touch);
    }
    // Cleared after the test above, so a release already handled through the child is not handled
    // twice, and the next touch starts as the view's own.
    _interceptingTouch = false;
}

void ScrollView::handleTouchCancelled(Touch* touch, Event* event)
{
    Layout::handleTouchCancelled(touch, event);
    if (!_interceptingTouch) {
        // A cancelled touch is released like a lifted one: it can still start a spring back or
        // inertia, and it lets the scroll bars fade again.
        handleRelease(touch);
    }
    _interceptingTouch = false;
}

void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    if (!_initialised) {
        return;
    }
    if (!_touchEnabled) {
        Layout::interceptTouchEvent(event, sender, touch);
        return;
    }
    if (_direction == Direction::NONE) {
        return;
    }
    const Vec2 location = touch->getLocation();
    switch (event) {
    case TouchEventType::BEGAN:
        _interceptingTouch = true;
        _touchBeganPosition = location;
        handlePress(touch);
        break;
    case TouchEventType::MOVED: {
        _touchMovePosition = location;
        // The offset is the whole travel since the child was pressed, not the last step. A
        // vertical view counts y alone: 30 points sideways and 4 up measure as 4, so a sideways
        // slide does not take the touch from the child.
        const Vec2 began = sender->getTouchBeganPosition();
        Vec2 offset = began - location;
        if (_direction == Direction::VERTICAL) {
            offset = Vec2(0.0f, std::fabs(offset.y));
        } else if (_direction == Direction::HORIZONTAL) {
            offset = Vec2(std::fabs(offset.x), 0.0f);
        }
        // Up to this distance the child keeps its highlight and the container stays still. Beyond
        // it handleMove applies the latest step alone, so the container does not jump by the
        // travel already made.
        if (pointsToInches(offset) > _childFocusCancelOffsetInInch) {
            sender->setHighlighted(false);
            handleMove(touch);
        }
        break;
    }
    case TouchEventType::ENDED:
    case TouchEventType::CANCELLED:
        _touchEndPosition = location;
        handleRelease(touch);
        // If the sender does not swallow touches the flag stays set, so that the view's own end or
        // cancel handler skips its release and clears the flag there.
        if (sender->isSwallowTouches()) {
            _interceptingTouch = false;
        }
        break;
    }
}

// Scales points to pixels, then divides by the dots per inch. With scale 2 and 200 dpi, (30, 40)
// gives 0.3 and 0.4, a length of 0.5 inch. Without a GL view the scale stays 1.
float ScrollView::pointsToInches(const Vec2& offset)
{
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    if (GLView* view = Director::getInstance()->getOpenGLView()) {
        scaleX = view->getScaleX();
        scaleY = view->getScaleY();
    }
    const auto dpi = static_cast<float>(Device::getDPI());
    const float x = offset.x * scaleX / dpi;
    const float y = offset.y * scaleY / dpi;
    return std::sqrt(x * x + y * y);
}

// Writes both points or neither, so callers must check the result before using them. It fails
// without a hitting camera or when either location misses the hit test.
bool ScrollView::getTouchPointsInView(Touch* touch, Vec2* current, Vec2* previous) const
{
    if (!_hittingCamera) {
        return false;
    }
    Vec3 now;
    Vec3 before;
    if (!hitTest(touch->getLocation(), _hittingCamera, &now) ||
        !hitTest(touch->getPreviousLocation(), _hittingCamera, &before)) {
        return false;
    }
    *current = Vec2(now.x, now.y);
    *previous = Vec2(before.x, before.y);
    return true;
}

void ScrollView::recordTouchMove(const Vec2& delta)
{
    // When the ring is full the oldest sample makes room. If it held 5 with the first at 3, the
    // first moves to 4, the count drops to 4, and the new slot is (4 + 4) % 5 = 3, the one just
    // freed.
    if (_touchMoveCount == kTouchHistory) {
        _touchMoveFirst = (_touchMoveFirst + 1) % kTouchHistory;
        --_touchMoveCount;
    }
    const int slot = (_touchMoveFirst + _touchMoveCount) % kTouchHistory;
    const int64_t now = nowInMilliseconds();
    _touchMoveDisplacements[slot] = delta;
    // Seconds since the previous sample, or since the press for the first one, because handlePress
    // sets the timestamp.
    _touchMoveTimeDeltas[slot] = static_cast<float>(now - _touchMovePreviousTimestamp) / 1000.0f;
    ++_touchMoveCount;
    _touchMovePreviousTimestamp = now;
}

void ScrollView::dragInnerContainer(const Vec2& delta)
{
    if (!_initialised) {
        return;
    }
    // Only the view's own axes: a sideways tremble of the finger in a
    // vertical view moves nothing and reaches no side edge.
    Vec2 d = flattenByDirection(delta);
    // With bounce, a container already outside follows at half speed on that axis: 10 points
    // become 5. Without it the step is cut at the edge: 10 points with 4 left get a correction of
    // -6 and become 4.
    if (_bounceEnabled) {
        const Vec2 outside = getOutOfBoundaryAmount(Vec2::ZERO);
        if (outside.x != 0.0f) {
            d.x /= 2.0f;
        }
        if (outside.y != 0.0f) {
            d.y /= 2.0f;
        }
    } else {
        d += getOutOfBoundaryAmount(d);
    }

    // Worked out before the move, since each test adds the step to the present boundary. With the
    // container's bottom at -5, the view's at 0 and d.y = 8, the bottom lands on 3 and counts as
    // reached. Pulling further out meets the test again on each step.
    bool reachedTop = false;
    bool reachedBottom = false;
    bool reachedLeft = false;
    bool reachedRight = false;
    if (d.y > 0.0f) {
        reachedBottom = _innerContainer->getBottomBoundary() + d.y >= _bottomBoundary;
    } else if (d.y < 0.0f) {
        reachedTop = _innerContainer->getTopBoundary() + d.y <= _topBoundary;
    }
    if (d.x < 0.0f) {
        reachedRight = _innerContainer->getRightBoundary() + d.x <= _rightBoundary;
    } else if (d.x > 0.0f) {
        reachedLeft = _innerContainer->getLeftBoundary() + d.x >= _leftBoundary;
    }

    // Event handlers may drop the last reference to the view, and members are still used after
    // each event.
    Retained keep(this);
    moveInnerContainer(d, false);
    if (d != Vec2::ZERO) {
        raiseScrollEvent(EventType::SCROLLING);
    }
    if (reachedBottom) {
        raiseScrollEvent(EventType::REACHED_BOTTOM);
    }
    if (reachedTop) {
        raiseScrollEvent(EventType::REACHED_TOP);
    }
    if (reachedLeft) {
        raiseScrollEvent(EventType::REACHED_LEFT);
    }
    if (reachedRight) {
        raiseScrollEvent(EventType::REACHED_RIGHT);
    }
}

void ScrollView::handlePress(Touch* touch)
{
    (void)touch;
    _pressed = true;
    // Catches a container in motion: the motion stops where it is, and no AUTO_SCROLL_ENDED is
    // raised here.
    _autoScrolling = false;
    _touchMovePreviousTimestamp = nowInMilliseconds();
    _touchMoveCount = 0;
    _touchMoveFirst = 0;
    forEachScrollBar([&](ScrollViewBar* bar) { bar->notifyTouchBegan(); });
}

void ScrollView::handleMove(Touch* touch)
{
    Vec2 current;
    Vec2 previous;
    if (!getTouchPointsInView(touch, &current, &previous)) {
        return;
    }
    const Vec2 delta = current - previous;
    Retained keep(this);
    dragInnerContainer(delta);
    // Records the finger's own step, not the halved or clamped one, so the flick speed does not
    // depend on edge damping.
    recordTouchMove(delta);
}

void ScrollView::handleRelease(Touch* touch)
{
    Retained keep(this);
    Vec2 current;
    Vec2 previous;
    if (getTouchPointsInView(touch, &current, &previous)) {
        // The last step counts toward the speed but does not move the container. A rest before
        // lifting adds its time here, which lowers the velocity or brings the total to the
        // threshold, where it becomes zero.
        recordTouchMove(current - previous);
    }
    _pressed = false;
    // A spring back takes precedence over inertia. Otherwise 60 points in 0.05 s, if within the
    // time threshold, give 1200 points per second: a motion of 840 points lasting the fourth root
    // of 1200 / 5, about 3.9 s.
    if (!startBounceBack() && _inertiaScrollEnabled) {
        const Vec2 velocity = computeTouchVelocity();
        if (velocity != Vec2::ZERO) {
            startAutoScrollWithSpeed(velocity * kInertiaMovementFactor, velocity);
        }
    }
    forEachScrollBar([&](ScrollViewBar* bar) { bar->notifyTouchEnded(); });
}

} // namespace fw::ui
