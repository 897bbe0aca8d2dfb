// Control-point lists and the actions that move a node along a cardinal
// spline through them: CardinalSplineTo (absolute points), CardinalSplineBy
// (points relative to where the node starts) and the Catmull-Rom forms with
// the tension fixed at 0.5. The draw node draws the same curves.
#pragma once

#include <cstddef>
#include <vector>

#include "2d/ActionInterval.h"
#include "base/Clonable.h"
#include "base/Ref.h"
#include "math/Vec2.h"

namespace fw {

// A reference-counted list of 2D control points.
class PointArray : public Ref, public Clonable {
public:
    static PointArray* create(ptrdiff_t capacity);
    // Reserves room for a positive capacity; always true.
    bool initWithCapacity(ptrdiff_t capacity);

    void addControlPoint(const Vec2& controlPoint);
    // Inserts before the index (0 is the front); an index past the end is
    // refused with a log.
    void insertControlPoint(const Vec2& controlPoint, ptrdiff_t index);
    // An index outside the list is refused with a log.
    void replaceControlPoint(const Vec2& controlPoint, ptrdiff_t index);
    void removeControlPointAtIndex(ptrdiff_t index);
    // The point at the index clamped into the list, so the ends repeat; the
    // zero point for an empty list.
    Vec2 getControlPointAtIndex(ptrdiff_t index) const;
    ptrdiff_t count() const { return static_cast<ptrdiff_t>(_controlPoints.size()); }

    // New autoreleased arrays; this one is left as it is.
    PointArray* reverse() const;
    PointArray* clone() const override;

    const std::vector<Vec2>& getControlPoints() const { return _controlPoints; }
    void setControlPoints(std::vector<Vec2> controlPoints) { _controlPoints = std::move(controlPoints); }

    // Public so that scripts can make one with "new".
    PointArray() = default;

private:
    std::vector<Vec2> _controlPoints;
};

// The point at local progress t (0 gives p1, 1 gives p2) of the cardinal
// spline segment from p1 to p2 with neighbours p0 and p3. Tension 0 is the
// Catmull-Rom curve, 1 straight segments.
Vec2 fwCardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t);

// Moves the target through absolute control points. Movement made by others
// while it runs is carried along in the steps in which it happens.
class CardinalSplineTo : public ActionInterval {
public:
    static CardinalSplineTo* create(float duration, PointArray* points, float tension);
    // A missing list is accepted: such an action runs for its duration and
    // moves nothing.
    bool initWithDuration(float duration, PointArray* points, float tension);

    PointArray* getPoints() const { return _points; }
    // Retains the new list and releases the held one.
    void setPoints(PointArray* points);

    // Places the target and remembers where.
    virtual void updatePosition(const Vec2& newPos);

    CardinalSplineTo* clone() const override;
    CardinalSplineTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

    // Public so that scripts can make one with "new" (no init runs).
    CardinalSplineTo() = default;

protected:
    ~CardinalSplineTo() override;

    PointArray* _points = nullptr;
    // The progress span of one segment.
    float _deltaT = 0.0f;
    float _tension = 0.0f;
    Vec2 _previousPosition;
    Vec2 _accumulatedDiff;
};

// Moves the target through points relative to its position at the start.
class CardinalSplineBy : public CardinalSplineTo {
public:
    static CardinalSplineBy* create(float duration, PointArray* points, float tension);

    void startWithTarget(Node* target) override;
    void updatePosition(const Vec2& newPos) override;
    CardinalSplineBy* clone() const override;
    // The same path run backwards, from where this one ends.
    CardinalSplineBy* reverse() const override;

    CardinalSplineBy() = default;

protected:
    Vec2 _startPosition;
};

class CatmullRomTo : public CardinalSplineTo {
public:
    static CatmullRomTo* create(float duration, PointArray* points);
    using CardinalSplineTo::initWithDuration;
    bool initWithDuration(float duration, PointArray* points);

    CatmullRomTo* clone() const override;
    CatmullRomTo* reverse() const override;

protected:
    CatmullRomTo() = default;
};

class CatmullRomBy : public CardinalSplineBy {
public:
    static CatmullRomBy* create(float duration, PointArray* points);
    using CardinalSplineBy::initWithDuration;
    bool initWithDuration(float duration, PointArray* points);

    CatmullRomBy* clone() const override;
    CatmullRomBy* reverse() const override;

protected:
    CatmullRomBy() = default;
};

} // namespace fw
