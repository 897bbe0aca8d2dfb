// A cubic Hermite curve through points, with Catmull-Rom tangents worked out
// as points are added. Curved dynamic attributes and path followers walk it.
#pragma once

#include <vector>

#include "math/Mat4.h"
#include "math/Vec3.h"

namespace fw {

class PAHermiteSpline {
public:
    PAHermiteSpline();

    // Appends p; the tangents follow when they are automatic.
    void addPoint(const Vec3& p);
    // index must be below getNumPoints.
    const Vec3& getPoint(unsigned int index) const { return _points[index]; }
    unsigned short getNumPoints() const { return static_cast<unsigned short>(_points.size()); }
    void clear();
    // A point on the whole curve, t from 0 (first point) to 1 (last one);
    // the origin for an empty spline.
    Vec3 interpolate(float t) const;
    // A point on the segment that starts at point index, t from 0 to 1.
    Vec3 interpolateSegment(unsigned int index, float t) const;
    // A curve whose ends meet is treated as closed.
    void recalculateTangents();

    bool isAutoTangents() const { return _autoTangents; }
    void setAutoTangents(bool autoTangents) { _autoTangents = autoTangents; }

private:
    bool _autoTangents = true;
    std::vector<Vec3> _points;
    std::vector<Vec3> _tangents;
    Mat4 _basis;
};

} // namespace fw
