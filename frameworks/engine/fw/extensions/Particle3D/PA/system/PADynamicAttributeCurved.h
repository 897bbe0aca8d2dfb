// A curve through control points (x on the input axis, y the value), either
// straight between points or a smooth spline over the points' x span.
#pragma once

#include <vector>

#include "extensions/Particle3D/PA/system/PADynamicAttribute.h"
#include "extensions/Particle3D/PA/system/PAHermiteSpline.h"
#include "math/Vec2.h"

namespace fw {

class PADynamicAttributeCurved : public PADynamicAttribute {
public:
    enum Interpolation : int32_t {
        Linear = 0,
        Spline = 1,
    };

    PADynamicAttributeCurved() : PADynamicAttribute(Curved) {}
    explicit PADynamicAttributeCurved(Interpolation interpolation)
        : PADynamicAttribute(Curved), _interpolation(interpolation)
    {
    }

    // Linear: before the first point the first segment's line goes on,
    // after the last point the last value holds. Spline: the curve over the
    // span, the last value from its end on. No points give 0.
    float getValue(float x) override;
    // Appends to the target's points, then sorts them.
    void copyInto(PADynamicAttribute* target) override;
    PADynamicAttribute* clone() override;
    // Appended as given; processControlPoints puts them in order.
    virtual void addControlPoint(float x, float y) { _controlPoints.emplace_back(x, y); }

    // Sorts the points by x, takes their span and, for a spline, builds it.
    void processControlPoints();

    Interpolation getInterpolation() const { return _interpolation; }
    void setInterpolation(Interpolation interpolation) { _interpolation = interpolation; }
    const std::vector<Vec2>& getControlPoints() const { return _controlPoints; }
    float getRange() const { return _range; }

private:
    float _range = 0.0f;
    PAHermiteSpline _spline;
    Interpolation _interpolation = Linear;
    std::vector<Vec2> _controlPoints;
};

} // namespace fw
