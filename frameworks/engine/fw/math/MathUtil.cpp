/*
 * Carries out matrix, vector and cross-product arithmetic on bare float arrays whose sizes the
 * caller must guarantee. The functions hold no state. The scalar product and the sum write each
 * element straight away, since it depends only on the inputs at the same index. The others keep
 * their results or inputs in locals first, so dst may be the same array as an input.
 */
#include "math/MathUtil.h"

#include <cstring>

namespace fw {

// The loops below are written column by column with four independent lanes so
// that the compiler turns each column into one vector multiply-add chain.

void MathUtil::multiplyMatrix(const float* m, float scalar, float* dst)
{
    for (int i = 0; i < 16; ++i) {
        dst[i] = m[i] * scalar;
    }
}

void MathUtil::multiplyMatrix(const float* m1, const float* m2, float* dst)
{
    // Each result column reads all of m1, so writing straight to dst would spoil the later columns
    // whenever dst is m1.
    float product[16];
    for (int c = 0; c < 4; ++c) {
        const float* col = m2 + c * 4;
        for (int r = 0; r < 4; ++r) {
            product[c * 4 + r] = m1[r] * col[0] + m1[4 + r] * col[1] + m1[8 + r] * col[2] + m1[12 + r] * col[3];
        }
    }
    std::memcpy(dst, product, sizeof(product));
}

void MathUtil::addMatrix(const float* m1, const float* m2, float* dst)
{
    for (int i = 0; i < 16; ++i) {
        dst[i] = m1[i] + m2[i];
    }
}

void MathUtil::transposeMatrix(const float* m, float* dst)
{
    float t[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            // Column 3, row 0 (the x translation, element 12) lands in element 3.
            t[r * 4 + c] = m[c * 4 + r];
        }
    }
    std::memcpy(dst, t, sizeof(t));
}

void MathUtil::transformVec4(const float* m, float x, float y, float z, float w, float* dst)
{
    // Elements 12 to 14 are weighted by w, so w = 0 drops the translation.
    const float out0 = m[0] * x + m[4] * y + m[8] * z + m[12] * w;
    const float out1 = m[1] * x + m[5] * y + m[9] * z + m[13] * w;
    const float out2 = m[2] * x + m[6] * y + m[10] * z + m[14] * w;
    dst[0] = out0;
    dst[1] = out1;
    dst[2] = out2;
}

void MathUtil::transformVec4(const float* m, const float* v, float* dst)
{
    // Read before the loop writes, since dst may be v.
    const float x = v[0];
    const float y = v[1];
    const float z = v[2];
    const float w = v[3];
    for (int i = 0; i < 4; ++i) {
        dst[i] = m[i] * x + m[4 + i] * y + m[8 + i] * z + m[12 + i] * w;
    }
}

void MathUtil::crossVec3(const float* a, const float* b, float* dst)
{
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    dst[0] = x;
    dst[1] = y;
    dst[2] = z;
}

} // namespace fw
