// AutoPolygon: traces an image's opaque outline into the triangle mesh a
// sprite draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "2d/PolygonInfo.h"
#include "math/Geometry.h"
#include "math/Vec2.h"
#include "renderer/TrianglesCommand.h"
#include "renderer/VertexTypes.h"

namespace fw {

class Image;

class AutoPolygon {
public:
    // Loads the image; one that fails to load or is not 8-bit RGBA leaves
    // this object empty and every polygon it builds is empty.
    explicit AutoPolygon(const std::string& filename);
    // Traces an already decoded image, which this object retains.
    explicit AutoPolygon(Image* image, const std::string& filename = "");
    ~AutoPolygon();

    AutoPolygon(const AutoPolygon&) = delete;
    AutoPolygon& operator=(const AutoPolygon&) = delete;

    // rect in points; a zero rect means the whole image. The defaults are the
    // script binding's.
    static PolygonInfo generatePolygon(const std::string& filename, const Rect& rect = Rect::ZERO, float epsilon = 2.0f,
                                       float threshold = 0.05f);

    PolygonInfo buildPolygon(const Rect& rect = Rect::ZERO, float epsilon = 2.0f, float threshold = 0.05f);

    bool isValid() const { return _data != nullptr; }

    // The steps of buildPolygon, public so they can be checked one by one.
    Rect pixelRect(const Rect& rect) const;
    std::vector<Vec2> traceOutline(const Rect& rect, float threshold) const;
    // Returns false when no pixel of rect is above the threshold.
    bool findFirstOpaquePixel(const Rect& rect, float threshold, Vec2& start) const;
    std::vector<Vec2> marchOutline(const Rect& rect, const Vec2& start, float threshold) const;
    unsigned int cornerMask(int x, int y, const Rect& rect, float threshold) const;
    uint8_t alphaAt(const Vec2& point) const;
    std::vector<Vec2> simplifyOutline(const std::vector<Vec2>& points, const Rect& rect, float epsilon) const;
    std::vector<Vec2> simplifyRecursive(const std::vector<Vec2>& points, float epsilon) const;
    static float distanceToLine(const Vec2& point, const Vec2& start, const Vec2& end);
    std::vector<Vec2> inflateOutline(const std::vector<Vec2>& points, const Rect& rect, float epsilon) const;
    TrianglesCommand::Triangles triangulateOutline(const std::vector<Vec2>& points) const;
    void assignTexCoords(const Rect& rect, V3F_C4B_T2F* vertices, unsigned int count) const;

protected:
    bool isOpaqueAt(int x, int y, float threshold) const;
    // Takes the image's pixels when they are 8-bit RGBA; else stays empty.
    void usePixelsOf(Image* image);

    Image* _image = nullptr;
    const unsigned char* _data = nullptr;
    std::string _filename;
    unsigned int _width = 0;
    unsigned int _height = 0;
    float _scaleFactor = 1.0f;
};

} // namespace fw
