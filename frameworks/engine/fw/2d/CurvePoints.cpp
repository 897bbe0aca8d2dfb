#include "2d/CurvePoints.h"

#include <cmath>

#include "2d/ActionSpline.h"

namespace fw {

size_t circlePoints(std::vector<Vec2>& out, const Vec2& center, float radius, float angle, unsigned int segments,
                    float scaleX, float scaleY, size_t count)
{
    if (segments == 0) {
        return 0;
    }
    const float coef = 6.2831855f / static_cast<float>(segments);
    if (out.size() < count) {
        out.resize(count);
    }
    for (size_t i = 0; i < count; ++i) {
        const float rads = static_cast<float>(i) * coef + angle;
        out[i] = Vec2(center.x + std::cos(rads) * radius * scaleX, center.y + std::sin(rads) * radius * scaleY);
    }
    return count;
}

size_t quadBezierPoints(std::vector<Vec2>& out, const Vec2& origin, const Vec2& control, const Vec2& destination,
                        unsigned int segments)
{
    const size_t count = static_cast<size_t>(segments) + 1;
    if (out.size() < count) {
        out.resize(count);
    }
    float t = 0.0f;
    for (unsigned int i = 0; i < segments; ++i) {
        const float u = 1.0f - t;
        out[i] = origin * (u * u) + control * (2.0f * u * t) + destination * (t * t);
        t += 1.0f / static_cast<float>(segments);
    }
    out[segments] = destination;
    return count;
}

size_t cubicBezierPoints(std::vector<Vec2>& out, const Vec2& origin, const Vec2& control1, const Vec2& control2,
                         const Vec2& destination, unsigned int segments)
{
    const size_t count = static_cast<size_t>(segments) + 1;
    if (out.size() < count) {
        out.resize(count);
    }
    float t = 0.0f;
    for (unsigned int i = 0; i < segments; ++i) {
        const float u = 1.0f - t;
        out[i] = origin * std::pow(u, 3.0f) + control1 * (3.0f * u * u * t) + control2 * (3.0f * u * t * t) +
                 destination * (t * t * t);
        t += 1.0f / static_cast<float>(segments);
    }
    out[segments] = destination;
    return count;
}

size_t cardinalSplinePoints(std::vector<Vec2>& out, const PointArray* config, float tension, unsigned int segments)
{
    if (!config || config->count() == 0 || segments == 0) {
        return 0;
    }
    const ptrdiff_t n = config->count();
    const float deltaT = 1.0f / static_cast<float>(n);
    const size_t count = static_cast<size_t>(segments) + 1;
    if (out.size() < count) {
        out.resize(count);
    }
    for (unsigned int i = 0; i <= segments; ++i) {
        const float dt = static_cast<float>(i) / static_cast<float>(segments);
        ptrdiff_t p = n - 1;
        float lt = 1.0f;
        if (dt != 1.0f) {
            p = static_cast<ptrdiff_t>(dt / deltaT);
            lt = (dt - deltaT * static_cast<float>(p)) / deltaT;
        }
        out[i] = fwCardinalSplineAt(config->getControlPointAtIndex(p - 1), config->getControlPointAtIndex(p),
                                    config->getControlPointAtIndex(p + 1), config->getControlPointAtIndex(p + 2),
                                    tension, lt);
    }
    return count;
}

} // namespace fw
