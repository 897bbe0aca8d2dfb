#include "math/VertexLine.h"

#include <cmath>
#include <utility>

namespace fw {

namespace {

// Angles between the directions to the neighbours, in radians.
constexpr float kSharpCorner = 1.2217305f;    // 70 degrees
constexpr float kNearlyStraight = 2.9670596f; // 170 degrees

Vec2 perp(const Vec2& v)
{
    return Vec2(-v.y, v.x);
}

} // namespace

void fwVertexLineToPolygon(const Vec2* points, float stroke, Vec2* vertices, uint32_t offset, uint32_t count)
{
    const uint32_t total = offset + count;
    if (total < 2) {
        return;
    }
    const float half = stroke * 0.5f;

    for (uint32_t i = offset; i < total; ++i) {
        const Vec2& p = points[i];
        Vec2 d;
        if (i == 0) {
            d = perp((p - points[1]).getNormalized());
        } else if (i == total - 1) {
            d = perp((points[i - 1] - p).getNormalized());
        } else {
            const Vec2 n = (points[i + 1] - p).getNormalized();
            const Vec2 q = (points[i - 1] - p).getNormalized();
            const float angle = std::acos(n.dot(q));
            const Vec2 mid((n.x + q.x) * 0.5f, (n.y + q.y) * 0.5f);
            // Comparisons with a NaN angle (the dot product rounded outside
            // [-1, 1]) are false and fall through to the straight-run case.
            if (angle < kSharpCorner) {
                d = perp(mid.getNormalized());
            } else if (angle < kNearlyStraight) {
                d = mid.getNormalized();
            } else {
                d = perp((points[i + 1] - points[i - 1]).getNormalized());
            }
        }
        vertices[2 * i] = p + d * half;
        vertices[2 * i + 1] = p - d * half;
    }

    // A pair whose vertices came out on the opposite sides from its
    // predecessor's makes the strip fold over itself: the diagonals of a
    // proper quad cross within both of them.
    for (uint32_t j = offset == 0 ? 0 : offset - 1; j < total - 1; ++j) {
        const Vec2& a = vertices[2 * j];
        const Vec2& c = vertices[2 * j + 1];
        const Vec2& dd = vertices[2 * j + 2];
        const Vec2& b = vertices[2 * j + 3];
        float t = 0.0f;
        if (!fwVertexLineIntersect(a.x, a.y, b.x, b.y, c.x, c.y, dd.x, dd.y, &t) || t < 0.0f || t > 1.0f) {
            std::swap(vertices[2 * j + 2], vertices[2 * j + 3]);
        }
    }
}

bool fwVertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Dx, float Dy, float* T)
{
    if ((Ax == Bx && Ay == By) || (Cx == Dx && Cy == Dy)) {
        return false;
    }

    // Move A to the origin and turn the plane so that B lies on the positive
    // x axis; the crossing is then where CD meets y = 0.
    Bx -= Ax;
    By -= Ay;
    Cx -= Ax;
    Cy -= Ay;
    Dx -= Ax;
    Dy -= Ay;

    const float len = std::sqrt(Bx * Bx + By * By);
    const float cosA = Bx / len;
    const float sinA = By / len;

    const float cx = Cx * cosA + Cy * sinA;
    const float cy = Cy * cosA - Cx * sinA;
    const float dx = Dx * cosA + Dy * sinA;
    const float dy = Dy * cosA - Dx * sinA;

    if (cy == dy) {
        return false;
    }

    const float t = (dx + (cx - dx) * dy / (dy - cy)) / len;
    if (T) {
        *T = t;
    }
    return true;
}

} // namespace fw
