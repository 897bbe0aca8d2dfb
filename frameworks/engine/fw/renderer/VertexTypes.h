// The vertex and quad records of all 2D drawing: a position, a colour and a
// texture coordinate per vertex (24 bytes), four vertices per quad.
#pragma once

#include <cstddef>

#include "math/Color.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace fw {

struct Tex2F {
    float u = 0.0f;
    float v = 0.0f;

    constexpr Tex2F() = default;
    constexpr Tex2F(float u_, float v_) : u(u_), v(v_) {}
};

// Bound as attribute 0 (3 floats at byte 0), 1 (4 normalised bytes at 12) and
// 2 (2 floats at 16), stride 24.
struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// The flat vertex of draw nodes and progress timers: attribute 0 (2 floats at
// byte 0), 1 (4 normalised bytes at 8) and 2 (2 floats at 12), stride 20.
struct V2F_C4B_T2F {
    Vec2 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// Corners in the order the shared quad index pattern expects.
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

static_assert(sizeof(V3F_C4B_T2F) == 24, "the GL layout expects 24-byte vertices");
static_assert(offsetof(V3F_C4B_T2F, colors) == 12 && offsetof(V3F_C4B_T2F, texCoords) == 16,
              "the GL layout expects colour at 12 and texture coordinate at 16");
static_assert(sizeof(V2F_C4B_T2F) == 20 && offsetof(V2F_C4B_T2F, colors) == 8 && offsetof(V2F_C4B_T2F, texCoords) == 12,
              "the GL layout expects 20-byte flat vertices");
static_assert(sizeof(V3F_C4B_T2F_Quad) == 96, "a quad is four vertices");

// The shared quad index pattern: quad q (corners at 4q..4q+3) is drawn as the
// triangles tl-bl-tr and br-tr-bl. Writes six indices per quad, in 16-bit
// arithmetic.
inline void fillQuadIndices(unsigned short* out, ptrdiff_t quadCount)
{
    for (ptrdiff_t q = 0; q < quadCount; ++q, out += 6) {
        const auto first = static_cast<unsigned short>(q * 4);
        out[0] = first;
        out[1] = static_cast<unsigned short>(first + 1);
        out[2] = static_cast<unsigned short>(first + 2);
        out[3] = static_cast<unsigned short>(first + 3);
        out[4] = static_cast<unsigned short>(first + 2);
        out[5] = static_cast<unsigned short>(first + 1);
    }
}

} // namespace fw
