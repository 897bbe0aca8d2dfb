// What the 2D and 3D motion streaks share: the limit on a ribbon's points,
// the ribbon's arrays, a point's alpha from its life, and the streak's
// texture by file name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "base/fwLog.h"
#include "math/Color.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/VertexTypes.h"

namespace fw::streak {

// Far beyond any trail (over eighteen minutes of points at 60 frames a
// second), and small enough that the arrays stay a few megabytes.
constexpr double kMostPoints = 65536.0;

// A life in (0, 1] as an alpha byte; anything else (a stray delta that
// pushed it past 1, or not a number) is clamped instead of converted.
inline uint8_t alphaOf(float life)
{
    if (!(life > 0.0f)) {
        return 0;
    }
    return life < 1.0f ? static_cast<uint8_t>(life * 255.0f) : 255;
}

// A ribbon's arrays for its points (of type Point) and the strip of two
// vertices per point that is drawn.
template <class Point>
struct RibbonArrays {
    std::unique_ptr<Point[]> points;
    std::unique_ptr<float[]> states;
    std::unique_ptr<Point[]> vertices;
    std::unique_ptr<Color4B[]> colors;
    std::unique_ptr<Tex2F[]> texCoords;

    // False (logged for `who`) when memory runs out.
    bool allocate(unsigned int maxPoints, const char* who)
    {
        const size_t strip = static_cast<size_t>(maxPoints) * 2;
        points.reset(new (std::nothrow) Point[maxPoints]);
        states.reset(new (std::nothrow) float[maxPoints]());
        vertices.reset(new (std::nothrow) Point[strip]);
        colors.reset(new (std::nothrow) Color4B[strip]);
        texCoords.reset(new (std::nothrow) Tex2F[strip]);
        if (!points || !states || !vertices || !colors || !texCoords) {
            log("%s: no memory for %u points", who, maxPoints);
            return false;
        }
        return true;
    }
};

// The texture named `path` from `cache`; null (logged for `who`) when it
// cannot be loaded.
inline Texture2D* loadTexture(TextureCache* cache, const std::string& path, const char* who)
{
    Texture2D* texture = cache->addImage(path);
    if (texture == nullptr) {
        log("%s: the texture \"%s\" could not be loaded", who, path.c_str());
    }
    return texture;
}

} // namespace fw::streak
