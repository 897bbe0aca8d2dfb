// 2D affine transform (x, y) -> (a·x + c·y + tx, b·x + d·y + ty), and the
// helpers that apply 2D and 4×4 transforms to points and rectangles.
#pragma once

#include "math/Geometry.h"
#include "math/Mat4.h"
#include "math/Vec2.h"

namespace fw {

struct AffineTransform {
    float a, b, c, d;
    float tx, ty;

    static const AffineTransform IDENTITY;
};

AffineTransform AffineTransformMake(float a, float b, float c, float d, float tx, float ty);

// Evaluated in double precision and rounded to float.
Vec2 PointApplyAffineTransform(const Vec2& point, const AffineTransform& t);
// (x, y) of the matrix applied to (x, y, 0, 1).
Vec2 PointApplyTransform(const Vec2& point, const Mat4& transform);
// The axis-aligned box around the four transformed corners.
Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t);
Rect RectApplyTransform(const Rect& rect, const Mat4& transform);

// t1 followed by t2.
AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
// m1 × m2.
Mat4 TransformConcat(const Mat4& m1, const Mat4& m2);
// A singular transform yields non-finite numbers; callers keep transforms
// invertible.
AffineTransform AffineTransformInvert(const AffineTransform& t);

// The 2D affine transform as a column-major 4×4 matrix (16 floats), and back
// (the matrix's z row and column are dropped).
void CGAffineToGL(const AffineTransform& t, float* m);
void GLToCGAffine(const float* m, AffineTransform* t);

} // namespace fw
