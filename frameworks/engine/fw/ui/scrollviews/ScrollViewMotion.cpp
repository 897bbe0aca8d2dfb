// The scroll view's timed motion: scrolls toward a target, eased or linear;
// the inertia that carries a flick on; the braking when a motion runs past
// an edge; and the spring back of a container left outside its bounds.
#include <cfloat>
#include <cmath>

#include "2d/actions/TweenFunction.h"
#include "ui/scrollviews/ScrollView.h"

namespace fw::ui {

namespace {

// Movement kept while braking; braking time runs 1 / 0.05 = 20 times faster.
constexpr float kBrakingFactor = 0.05f;
constexpr float kBounceBackDuration = 1.0f;
// Within this per component, an out-of-boundary amount counts as none.
constexpr float kZeroTolerance = 0.0001f;

bool isNearlyZero(const Vec2& v)
{
    return std::fabs(v.x) <= kZeroTolerance && std::fabs(v.y) <= kZeroTolerance;
}

} // namespace

float ScrollView::getAutoScrollEndTolerance() const
{
    return FLT_EPSILON;
}

void ScrollView::beginAutoScroll(const Vec2& delta, float timeInSec, bool attenuated)
{
    if (!_initialised) {
        return;
    }
    const Vec2 target = flattenByDirection(delta);
    _autoScrolling = true;
    _autoScrollTargetDelta = target;
    _autoScrollAttenuate = attenuated;
    _autoScrollStartPosition = _innerContainer->getPosition();
    _autoScrollTotalTime = timeInSec;
    _autoScrollAccumulatedTime = 0.0f;
    _autoScrollBraking = false;

    const Vec2 outside = getOutOfBoundaryAmount(Vec2::ZERO);
    if (!isNearlyZero(outside)) {
        _autoScrollCurrentlyOutOfBoundary = true;
        // Heading further out on a side it is already beyond: damped from
        // the first step, around where it starts.
        const Vec2 after = getOutOfBoundaryAmount(target);
        if (outside.x * after.x > 0.0f || outside.y * after.y > 0.0f) {
            _autoScrollBraking = true;
            _autoScrollBrakingStartPosition = _autoScrollStartPosition;
        }
    }
}

void ScrollView::beginAutoScrollTo(const Vec2& destination, float timeInSec, bool attenuated)
{
    if (!_initialised) {
        return;
    }
    beginAutoScroll(destination - _innerContainer->getPosition(), timeInSec, attenuated);
}

void ScrollView::startAutoScrollWithSpeed(const Vec2& delta, const Vec2& initialVelocity)
{
    const float time = std::sqrt(std::sqrt(initialVelocity.length() / 5.0f));
    beginAutoScroll(delta, time, true);
}

void ScrollView::stopAutoScroll()
{
    _autoScrolling = false;
    _autoScrollAttenuate = true;
    _autoScrollTotalTime = 0.0f;
    _autoScrollAccumulatedTime = 0.0f;
}

bool ScrollView::startBounceBack()
{
    if (!_bounceEnabled) {
        return false;
    }
    const Vec2 outside = getOutOfBoundaryAmount(Vec2::ZERO);
    if (isNearlyZero(outside)) {
        return false;
    }
    beginAutoScroll(outside, kBounceBackDuration, true);
    return true;
}

Vec2 ScrollView::computeTouchVelocity() const
{
    float totalTime = 0.0f;
    Vec2 totalMove;
    for (int i = 0; i < _touchMoveCount; ++i) {
        const int slot = (_touchMoveFirst + i) % kTouchHistory;
        totalTime += _touchMoveTimeDeltas[slot];
        totalMove += _touchMoveDisplacements[slot];
    }
    if (totalTime <= 0.0f || totalTime >= _touchTotalTimeThreshold) {
        return Vec2::ZERO;
    }
    return totalMove / totalTime;
}

bool ScrollView::needsAutoScrollBrake()
{
    if (!_initialised) {
        return false;
    }
    if (_autoScrollBraking) {
        return true;
    }
    if (isNearlyZero(getOutOfBoundaryAmount(Vec2::ZERO))) {
        _autoScrollCurrentlyOutOfBoundary = false;
        return false;
    }
    if (_autoScrollCurrentlyOutOfBoundary) {
        // Started outside and heading in: a spring back runs unbraked.
        return false;
    }
    // It has just crossed an edge.
    _autoScrollCurrentlyOutOfBoundary = true;
    _autoScrollBraking = true;
    _autoScrollBrakingStartPosition = _innerContainer->getPosition();
    return true;
}

void ScrollView::stepAutoScroll(float dt)
{
    if (!_initialised) {
        return;
    }
    const float factor = needsAutoScrollBrake() ? kBrakingFactor : 1.0f;
    _autoScrollAccumulatedTime += dt * (1.0f / factor);

    float progress = _autoScrollAccumulatedTime / _autoScrollTotalTime;
    // 0 / 0 comes from a zero-length motion: it is over.
    if (std::isnan(progress) || progress > 1.0f) {
        progress = 1.0f;
    }
    if (_autoScrollAttenuate) {
        progress = tweenfunc::quintEaseOut(progress);
    }

    bool ended = std::fabs(progress - 1.0f) <= getAutoScrollEndTolerance();
    Vec2 position = _autoScrollStartPosition + (ended ? _autoScrollTargetDelta : _autoScrollTargetDelta * progress);

    const Vec2 current = _innerContainer->getPosition();
    if (_bounceEnabled) {
        position = _autoScrollBrakingStartPosition + (position - _autoScrollBrakingStartPosition) * factor;
    } else {
        const Vec2 outside = getOutOfBoundaryAmount(position - current);
        if (!isNearlyZero(outside)) {
            position += outside;
            ended = true;
        }
    }

    Retained keep(this);
    if (ended) {
        _autoScrolling = false;
        raiseScrollEvent(EventType::AUTO_SCROLL_ENDED);
    }
    moveInnerContainer(position - current, ended);
}

} // namespace fw::ui
