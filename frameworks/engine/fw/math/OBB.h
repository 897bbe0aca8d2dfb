// An oriented box: a centre, three unit axes and the half sizes along them.
// Built from an axis-aligned box or fitted to a cloud of points.
#pragma once

#include "math/AABB.h"
#include "math/Vec3.h"

namespace fw {

class Mat4;

class OBB {
public:
    // All zero.
    OBB() = default;
    explicit OBB(const AABB& box);
    // Fitted to the points along their principal directions (the
    // eigenvectors of their covariance). A null array or a count of 0 or
    // less gives the all-zero box.
    OBB(const Vec3* points, int count);

    void set(const Vec3& center, const Vec3& xAxis, const Vec3& yAxis, const Vec3& zAxis, const Vec3& extents);
    void reset();

    // Bounds included.
    bool containPoint(const Vec3& point) const;
    // In the corner order of AABB::getCorners, along this box's own axes.
    void getCorners(Vec3* dst) const;
    // Separating-axis test; boxes that only touch intersect.
    bool intersects(const OBB& other) const;
    // Centre as a point, axes as directions; the extents take the matrix's
    // scale.
    void transform(const Mat4& m);

    Vec3 _center;
    Vec3 _xAxis;
    Vec3 _yAxis;
    Vec3 _zAxis;
    // The axes scaled by the matching extent.
    Vec3 _extentX;
    Vec3 _extentY;
    Vec3 _extentZ;
    Vec3 _extents;

private:
    void computeExtAxis();
};

} // namespace fw
