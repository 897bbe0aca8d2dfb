// The actions that move a node along a cardinal spline through a control-point
// list: CardinalSplineTo (absolute points), CardinalSplineBy
// (points relative to where the node starts) and the Catmull-Rom forms with
// the tension fixed at 0.5. The draw node draws the same curves.
#pragma once

#include <cstddef>
#include <vector>

#include "2d/CurvePoints.h"
#include "2d/actions/ActionInterval.h"
#include "base/Clonable.h"
#include "base/Ref.h"
#include "math/Vec2.h"

namespace fw {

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
