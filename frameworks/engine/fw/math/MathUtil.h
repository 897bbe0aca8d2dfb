// The matrix kernels under Mat4: products, transposes and transforms on raw
// arrays of 16 floats, column-major (element = column * 4 + row). They never
// allocate; every kernel tolerates its output overlapping an input.
#pragma once

namespace fw {

class MathUtil {
public:
    // dst = m * scalar, element by element.
    static void multiplyMatrix(const float* m, float scalar, float* dst);
    // dst = m1 × m2.
    static void multiplyMatrix(const float* m1, const float* m2, float* dst);
    static void addMatrix(const float* m1, const float* m2, float* dst);
    static void transposeMatrix(const float* m, float* dst);
    // dst[0..2] = the first three components of m × (x, y, z, w); dst[3] is
    // not written.
    static void transformVec4(const float* m, float x, float y, float z, float w, float* dst);
    // dst[0..3] = m × v.
    static void transformVec4(const float* m, const float* v, float* dst);
    static void crossVec3(const float* a, const float* b, float* dst);
};

} // namespace fw
