// Shared by the sprite tests: a director on a headless GL view, textures made
// in memory, and a sprite that shows its stretch factor and slice buffer.
#pragma once

#include <cmath>
#include <functional>
#include <new>
#include <vector>

#include "../director/DirectorTestSupport.h"
#include "2d/Sprite.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"

namespace fw::test {

// A wide x high RGBA texture; `pixel` gives each pixel's colour (opaque
// white by default). Autoreleased.
inline Texture2D* makeTexture(int wide, int high, bool premultiplied = true,
                              const std::function<Color4B(int x, int y)>& pixel = nullptr)
{
    std::vector<unsigned char> rgba(static_cast<size_t>(wide) * high * 4, 255);
    if (pixel) {
        for (int y = 0; y < high; ++y) {
            for (int x = 0; x < wide; ++x) {
                const Color4B c = pixel(x, y);
                unsigned char* p = &rgba[(static_cast<size_t>(y) * wide + x) * 4];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = c.a;
            }
        }
    }
    auto* image = new Image();
    image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), wide, high, 8, premultiplied);
    auto* texture = new Texture2D();
    const bool ok = texture->initWithImage(image, PixelFormat::RGBA8888);
    image->release();
    texture->autorelease();
    return ok ? texture : nullptr;
}

// Rects and points computed through fractions match only within a tolerance.
inline ::testing::AssertionResult near(const Rect& a, const Rect& b, float tolerance = 1e-4f)
{
    const float d[] = {a.origin.x - b.origin.x, a.origin.y - b.origin.y, a.size.width - b.size.width,
                       a.size.height - b.size.height};
    for (float v : d) {
        if (std::fabs(v) > tolerance) {
            return ::testing::AssertionFailure()
                   << "(" << a.origin.x << ", " << a.origin.y << ", " << a.size.width << ", " << a.size.height << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult near(const Vec2& a, const Vec2& b, float tolerance = 1e-4f)
{
    if (std::fabs(a.x - b.x) > tolerance || std::fabs(a.y - b.y) > tolerance) {
        return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ")";
    }
    return ::testing::AssertionSuccess();
}

class SpriteProbe : public Sprite {
public:
    static SpriteProbe* create(Texture2D* texture)
    {
        auto* sprite = new (std::nothrow) SpriteProbe();
        sprite->initWithTexture(texture);
        sprite->autorelease();
        return sprite;
    }
    static SpriteProbe* createEmpty()
    {
        auto* sprite = new (std::nothrow) SpriteProbe();
        sprite->init();
        sprite->autorelease();
        return sprite;
    }
    const Vec2& stretchFactor() const { return _stretchFactor; }
    bool hasSliceBuffer() const { return _trianglesVertex != nullptr; }
    // Slice i of the nine (or the one quad), as the draw command sees it.
    const V3F_C4B_T2F_Quad& drawnQuad(int i) const
    {
        return reinterpret_cast<const V3F_C4B_T2F_Quad*>(getPolygonInfo().triangles.verts)[i];
    }
};

} // namespace fw::test
