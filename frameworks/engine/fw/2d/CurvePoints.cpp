/*
 * Stores control points and turns circles, Bezier curves and cardinal splines into lists of
 * points. The point functions write into the caller's vector, growing it when it is too short but
 * never shrinking it, so a vector can be reused between calls. They return how many points they
 * wrote; callers must go by that count, as the vector may hold older points beyond it. A result of
 * 0 leaves the vector as it was.
 */
#include "2d/CurvePoints.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "base/fwMacros.h"

namespace fw {

// ---------------------------------------------------------------- PointArray

PointArray* PointArray::create(ptrdiff_t capacity)
{
    return createInitialized<PointArray>(&PointArray::initWithCapacity, capacity);
}

bool PointArray::initWithCapacity(ptrdiff_t capacity)
{
    _controlPoints.clear();
    // Zero or a negative capacity reserves nothing and still succeeds; without the test a negative
    // value would become a huge size_t.
    if (capacity > 0) {
        _controlPoints.reserve(static_cast<size_t>(capacity));
    }
    return true;
}

void PointArray::addControlPoint(const Vec2& controlPoint)
{
    _controlPoints.push_back(controlPoint);
}

void PointArray::insertControlPoint(const Vec2& controlPoint, ptrdiff_t index)
{
    // An index equal to count() is allowed here and appends: with 3 points, 0 to 3 are valid,
    // while replacing and removing stop at 2.
    if (index < 0 || index > count()) {
        log("PointArray::insertControlPoint error: index %td is outside 0..%td", index, count());
        return;
    }
    _controlPoints.insert(_controlPoints.begin() + index, controlPoint);
}

void PointArray::replaceControlPoint(const Vec2& controlPoint, ptrdiff_t index)
{
    if (index < 0 || index >= count()) {
        log("PointArray::replaceControlPoint error: index %td is outside 0..%td", index, count() - 1);
        return;
    }
    _controlPoints[static_cast<size_t>(index)] = controlPoint;
}

void PointArray::removeControlPointAtIndex(ptrdiff_t index)
{
    if (index < 0 || index >= count()) {
        log("PointArray::removeControlPointAtIndex error: index %td is outside 0..%td", index, count() - 1);
        return;
    }
    _controlPoints.erase(_controlPoints.begin() + index);
}

Vec2 PointArray::getControlPointAtIndex(ptrdiff_t index) const
{
    if (_controlPoints.empty()) {
        return Vec2::ZERO;
    }
    // Clamps to the nearest end: with 4 points, -1 reads point 0 and 5 reads point 3.
    // cardinalSplinePoints relies on this for the neighbours it asks for beyond either end.
    index = std::min(std::max(index, ptrdiff_t{0}), count() - 1);
    return _controlPoints[static_cast<size_t>(index)];
}

PointArray* PointArray::reverse() const
{
    auto* ret = new (std::nothrow) PointArray();
    if (!ret) {
        return nullptr;
    }
    // The copy is independent of this array and autoreleased, so a caller that keeps it must
    // retain it.
    ret->_controlPoints.assign(_controlPoints.rbegin(), _controlPoints.rend());
    ret->autorelease();
    return ret;
}

PointArray* PointArray::clone() const
{
    auto* ret = new (std::nothrow) PointArray();
    if (!ret) {
        return nullptr;
    }
    ret->_controlPoints = _controlPoints;
    ret->autorelease();
    return ret;
}

// ---------------------------------------------------------------- the curve

Vec2 fwCardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    // Scales the tangents: tension 0 gives 0.5, and tension 1 gives 0, which leaves a blend of p1
    // and p2 alone.
    const float s = (1 - tension) / 2;

    // The four weights add up to 1. At t = 0 only b2 is non-zero, so the curve starts at p1; at t
    // = 1 only b3 is, so it ends at p2. The outer points p0 and p3 just shape the tangents.
    const float b1 = s * ((-t3 + (2 * t2)) - t);
    const float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
    const float b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
    const float b4 = s * (t3 - t2);

    return Vec2(p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4, p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4);
}

namespace {

// A curve of more steps than this is refused: scripts pass the count, and
// 2^32 steps would ask for tens of gigabytes of points.
constexpr unsigned int kMaxSegments = 65536;

bool tooManySegments(const char* curve, unsigned int segments)
{
    if (segments <= kMaxSegments) {
        return false;
    }
    log("%s: %u segments refused, more than %u", curve, segments, kMaxSegments);
    return true;
}

} // namespace

size_t circlePoints(std::vector<Vec2>& out, const Vec2& center, float radius, float angle, unsigned int segments,
                    float scaleX, float scaleY, size_t count)
{
    // Zero is refused before the division below.
    if (segments == 0 || tooManySegments("circle", segments)) {
        return 0;
    }
    // The angle step is a full turn over segments, while count sets how many points are written:
    // with 4 segments a count of 4 gives the corners of a square, and 5 repeats the first corner
    // to close it.
    const float coef = 6.2831855f / static_cast<float>(segments);
    if (out.size() < count) {
        out.resize(count);
    }
    for (size_t i = 0; i < count; ++i) {
        const float rads = static_cast<float>(i) * coef + angle;
        out[i] = Vec2(center.x + std::cos(rads) * radius * scaleX, center.y + std::sin(rads) * radius * scaleY);
    }
    return count;
}

namespace {

// `segments` + 1 points of a Bezier curve into `out` (grown when short): the
// point at t from `at(t, 1 - t)`, t stepping by 1 / segments from 0, and the
// last exactly at `destination`. Nothing (0) for a refused count.
template <class PointAt>
size_t bezierPoints(std::vector<Vec2>& out, const char* curve, const Vec2& destination, unsigned int segments,
                    const PointAt& at)
{
    if (tooManySegments(curve, segments)) {
        return 0;
    }
    // One more point than segments, so 0 segments still gives a single point, the destination.
    const size_t count = static_cast<size_t>(segments) + 1;
    if (out.size() < count) {
        out.resize(count);
    }
    float t = 0.0f;
    for (unsigned int i = 0; i < segments; ++i) {
        out[i] = at(t, 1.0f - t);
        t += 1.0f / static_cast<float>(segments);
    }
    // Adding up t gathers rounding error, so the end is copied instead of computed.
    out[segments] = destination;
    return count;
}

} // namespace

size_t quadBezierPoints(std::vector<Vec2>& out, const Vec2& origin, const Vec2& control, const Vec2& destination,
                        unsigned int segments)
{
    return bezierPoints(out, "quadratic Bezier", destination, segments, [&](float t, float u) {
        // The weights add up to 1: at t = 0.5 they are 0.25, 0.5 and 0.25.
        return origin * (u * u) + control * (2.0f * u * t) + destination * (t * t);
    });
}

size_t cubicBezierPoints(std::vector<Vec2>& out, const Vec2& origin, const Vec2& control1, const Vec2& control2,
                         const Vec2& destination, unsigned int segments)
{
    return bezierPoints(out, "cubic Bezier", destination, segments, [&](float t, float u) {
        return origin * std::pow(u, 3.0f) + control1 * (3.0f * u * u * t) + control2 * (3.0f * u * t * t) +
               destination * (t * t * t);
    });
}

size_t cardinalSplinePoints(std::vector<Vec2>& out, const PointArray* config, float tension, unsigned int segments)
{
    if (!config || config->count() == 0 || segments == 0 || tooManySegments("cardinal spline", segments)) {
        return 0;
    }
    const ptrdiff_t n = config->count();
    // Each control point gets an equal share of the range 0 to 1.
    const float deltaT = 1.0f / static_cast<float>(n);
    const size_t count = static_cast<size_t>(segments) + 1;
    if (out.size() < count) {
        out.resize(count);
    }
    for (unsigned int i = 0; i <= segments; ++i) {
        const float dt = static_cast<float>(i) / static_cast<float>(segments);
        ptrdiff_t p = n - 1;
        float lt = 1.0f;
        // At dt = 1 the division would give p = n, one past the last point, so the preset p = n -
        // 1 with lt = 1 is kept. Otherwise p is the share that dt falls in and lt the position
        // inside it: with 4 points and 8 segments, i = 3 gives dt = 0.375, p = 1 and lt = 0.5,
        // halfway from point 1 to point 2.
        if (dt != 1.0f) {
            p = static_cast<ptrdiff_t>(dt / deltaT);
            lt = (dt - deltaT * static_cast<float>(p)) / deltaT;
        }
        out[i] = fwCardinalSplineAt(config->getControlPointAtIndex(p - 1), config->getControlPointAtIndex(p),
                                    config->getControlPointAtIndex(p + 1), config->getControlPointAtIndex(p + 2),
                                    tension, lt);
    }
    return count;
}

} // namespace fw
