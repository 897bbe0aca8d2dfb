// Four floats x, y, z, w with the ways of setting and testing them that
// Vec4 and Quaternion share; each adds what its four numbers mean.
#pragma once

namespace fw {

struct Float4 {
    float x;
    float y;
    float z;
    float w;

    constexpr Float4(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
    // Reads four floats x, y, z, w.
    explicit Float4(const float* array) : x(array[0]), y(array[1]), z(array[2]), w(array[3]) {}

    void set(float xx, float yy, float zz, float ww)
    {
        x = xx;
        y = yy;
        z = zz;
        w = ww;
    }
    void set(const float* array)
    {
        x = array[0];
        y = array[1];
        z = array[2];
        w = array[3];
    }
    // All four components exactly 0.
    bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 0.0f; }

protected:
    // For a kind whose constructor sets all four itself.
    Float4() = default;
};

} // namespace fw
