/*
 * Turns progress into a point on a cardinal spline and places the target there. startWithTarget
 * fixes the progress span of one segment from the point count; update then picks the segment,
 * evaluates the curve from four neighbouring points and hands the result to the virtual
 * updatePosition. The relative variants reuse all of that and override the last step to add the
 * node's starting position. Reversing differs too: absolute paths just reverse their list, while
 * relative ones have to be rebuilt from their steps.
 */
#include "2d/actions/ActionSpline.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "2d/Node.h"
#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "base/fwMacros.h"

namespace fw {

namespace {

// The points of a relative path run backwards: the same curve, now relative
// to where the forward path ends. Autoreleased; null without points.
PointArray* reversedRelativePath(const PointArray* points)
{
    if (!points) {
        return nullptr;
    }
    PointArray* copy = points->clone();
    // An empty list has to leave here, since the code below reads p[0] and takes the last element
    // off.
    if (!copy || copy->count() == 0) {
        return copy;
    }
    std::vector<Vec2> p = copy->getControlPoints();
    const size_t n = p.size();

    // Positions to the steps between them.
    Vec2 previous = p[0];
    // Each entry is overwritten by its step, so the original position is kept in previous for the
    // next round. Points (0,0), (10,0), (10,5) become (0,0), (10,0), (0,5).
    for (size_t i = 1; i < n; ++i) {
        const Vec2 current = p[i];
        p[i] = current - previous;
        previous = current;
    }
    // Backwards, with the last step's start moved to the front as the origin.
    std::vector<Vec2> r(p.rbegin(), p.rend());
    // Continuing that example, r is now (0,5), (10,0), (0,0). The last entry moves to the front,
    // and the loop below sums the negated steps into (0,0), (0,-5), (-10,-5), which leads from the
    // old end back to the old start.
    Vec2 origin = -r.back();
    r.pop_back();
    r.insert(r.begin(), origin);
    // Steps back to positions, each step negated.
    for (size_t i = 1; i < n; ++i) {
        r[i] = -r[i] + origin;
        origin = r[i];
    }
    copy->setControlPoints(std::move(r));
    return copy;
}

} // namespace

// ---------------------------------------------------------------- CardinalSplineTo

CardinalSplineTo* CardinalSplineTo::create(float duration, PointArray* points, float tension)
{
    return createInitialized<CardinalSplineTo>(&CardinalSplineTo::initWithDuration, duration, points, tension);
}

CardinalSplineTo::~CardinalSplineTo()
{
    FW_SAFE_RELEASE(_points);
}

bool CardinalSplineTo::initWithDuration(float duration, PointArray* points, float tension)
{
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    setPoints(points);
    _tension = tension;
    return true;
}

void CardinalSplineTo::setPoints(PointArray* points)
{
    assignRetained(_points, points);
}

CardinalSplineTo* CardinalSplineTo::clone() const
{
    auto* ret = new (std::nothrow) CardinalSplineTo();
    if (!ret) {
        return nullptr;
    }
    // The copy gets its own point list, so editing the points of one action does not alter the
    // other.
    ret->initWithDuration(_duration, _points ? _points->clone() : nullptr, _tension);
    ret->autorelease();
    return ret;
}

CardinalSplineTo* CardinalSplineTo::reverse() const
{
    return CardinalSplineTo::create(_duration, _points ? _points->reverse() : nullptr, _tension);
}

void CardinalSplineTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // One point gives an infinite span: every update is that point.
    const ptrdiff_t count = _points ? _points->count() : 0;
    // Five points make four segments of 0.25 each. The span is worked out only here, so a list
    // with a different number of points should be set before the start.
    _deltaT = count > 1 ? 1.0f / static_cast<float>(count - 1) : 0.0f;
    _previousPosition = target ? target->getPosition() : Vec2::ZERO;
    // Cleared so that a second run does not inherit displacement gathered during the first.
    _accumulatedDiff = Vec2::ZERO;
}

void CardinalSplineTo::update(float time)
{
    const ptrdiff_t count = _points ? _points->count() : 0;
    if (!_target || count == 0) {
        return;
    }
    ptrdiff_t segment = 0;
    float localT = 0.0f;
    // The end is handled apart so that rounding in the division cannot leave the node short of it:
    // with the index clamped, both points after the segment's start are the last one, and a local
    // progress of 1 lands on it.
    if (time == 1.0f) {
        segment = count - 1;
        localT = 1.0f;
    } else if (count > 1) {
        // Eased progress may leave [0, 1]; the clamped reads below cope,
        // but the conversion needs a finite, bounded value.
        float where = time / _deltaT;
        where = std::isfinite(where) ? std::fmax(std::fmin(where, static_cast<float>(count + 1)), -2.0f) : 0.0f;
        // With five points and time 0.6, where is 2.4, so the segment is 2 and the local progress
        // is (0.6 - 0.5) / 0.25 = 0.4.
        segment = static_cast<ptrdiff_t>(where);
        localT = (time - _deltaT * static_cast<float>(segment)) / _deltaT;
    }

    // The curve runs between the middle two points; the outer two only shape its tangents. At
    // progress 0 this yields the first control point, so the node jumps there instead of
    // travelling from where it stood.
    Vec2 newPos = fwCardinalSplineAt(
        _points->getControlPointAtIndex(segment - 1), _points->getControlPointAtIndex(segment),
        _points->getControlPointAtIndex(segment + 1), _points->getControlPointAtIndex(segment + 2), _tension, localT);

    // Movement by others since the last step is carried along.
    const Vec2 diff = _target->getPosition() - _previousPosition;
    if (diff.x != 0.0f || diff.y != 0.0f) {
        _accumulatedDiff = _accumulatedDiff + diff;
        newPos = newPos + _accumulatedDiff;
    }
    // Goes through the virtual call so that the relative variants can shift the point before it is
    // applied.
    updatePosition(newPos);
}

void CardinalSplineTo::updatePosition(const Vec2& newPos)
{
    if (!_target) {
        return;
    }
    _target->setPosition(newPos);
    _previousPosition = newPos;
}

// ---------------------------------------------------------------- CardinalSplineBy

CardinalSplineBy* CardinalSplineBy::create(float duration, PointArray* points, float tension)
{
    return createInitialized<CardinalSplineBy>(&CardinalSplineBy::initWithDuration, duration, points, tension);
}

void CardinalSplineBy::startWithTarget(Node* target)
{
    CardinalSplineTo::startWithTarget(target);
    // Read anew on each start, so a repeated action continues from wherever the node then stands.
    _startPosition = target ? target->getPosition() : Vec2::ZERO;
}

void CardinalSplineBy::updatePosition(const Vec2& newPos)
{
    if (!_target) {
        return;
    }
    const Vec2 p = newPos + _startPosition;
    _target->setPosition(p);
    // The shifted position is stored, not newPos, because update compares it with the node's
    // actual position; otherwise the start offset would count as movement by others.
    _previousPosition = p;
}

CardinalSplineBy* CardinalSplineBy::clone() const
{
    // Overridden to build the relative type; the inherited clone would treat the same points as
    // absolute positions.
    auto* ret = new (std::nothrow) CardinalSplineBy();
    if (!ret) {
        return nullptr;
    }
    ret->initWithDuration(_duration, _points ? _points->clone() : nullptr, _tension);
    ret->autorelease();
    return ret;
}

CardinalSplineBy* CardinalSplineBy::reverse() const
{
    return CardinalSplineBy::create(_duration, reversedRelativePath(_points), _tension);
}

// ---------------------------------------------------------------- Catmull-Rom

CatmullRomTo* CatmullRomTo::create(float duration, PointArray* points)
{
    // The constructor is protected, so the object is made inside the class. The lambda calls the
    // two-argument initWithDuration, which shares its name with the inherited three-argument one.
    return initAutoreleased(new (std::nothrow) CatmullRomTo(),
                            [&](CatmullRomTo* object) { return object->initWithDuration(duration, points); });
}

bool CatmullRomTo::initWithDuration(float duration, PointArray* points)
{
    return CardinalSplineTo::initWithDuration(duration, points, 0.5f);
}

CatmullRomTo* CatmullRomTo::clone() const
{
    return CatmullRomTo::create(_duration, _points ? _points->clone() : nullptr);
}

CatmullRomTo* CatmullRomTo::reverse() const
{
    return CatmullRomTo::create(_duration, _points ? _points->reverse() : nullptr);
}

CatmullRomBy* CatmullRomBy::create(float duration, PointArray* points)
{
    return initAutoreleased(new (std::nothrow) CatmullRomBy(),
                            [&](CatmullRomBy* object) { return object->initWithDuration(duration, points); });
}

bool CatmullRomBy::initWithDuration(float duration, PointArray* points)
{
    return CardinalSplineTo::initWithDuration(duration, points, 0.5f);
}

CatmullRomBy* CatmullRomBy::clone() const
{
    return CatmullRomBy::create(_duration, _points ? _points->clone() : nullptr);
}

CatmullRomBy* CatmullRomBy::reverse() const
{
    // The points are offsets from the start, so reversing their order alone would begin with a
    // jump to the far end.
    return CatmullRomBy::create(_duration, reversedRelativePath(_points));
}

} // namespace fw
