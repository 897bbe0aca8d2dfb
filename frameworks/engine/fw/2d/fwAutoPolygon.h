// PolygonInfo: the triangle mesh a sprite draws (its own arrays or borrowed
// quads). AutoPolygon: traces an image's opaque outline into such a mesh.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/Geometry.h"
#include "math/Vec2.h"
#include "renderer/TrianglesCommand.h"
#include "renderer/VertexTypes.h"

namespace fw {

class Image;

class PolygonInfo {
public:
    PolygonInfo();
    PolygonInfo(const PolygonInfo& other);
    PolygonInfo& operator=(const PolygonInfo& other);
    ~PolygonInfo();

    // Borrows the caller's quad(s) and the shared quad index table; the
    // caller keeps the quads alive while this info points at them.
    void setQuad(V3F_C4B_T2F_Quad* quad);
    void setQuads(V3F_C4B_T2F_Quad* quads, int numberOfQuads);

    // Replaces the triangle list. Arrays this info owned are freed first;
    // the new arrays stay the caller's (the info does not own them).
    void setTriangles(const TrianglesCommand::Triangles& other);

    void setRect(const Rect& rect) { _rect = rect; }
    const Rect& getRect() const { return _rect; }
    void setFilename(const std::string& filename) { _filename = filename; }
    const std::string& getFilename() const { return _filename; }

    unsigned int getVertCount() const;
    unsigned int getTrianglesCount() const;
    // Signed sum of the triangle areas, positive for counter-clockwise ones.
    float getArea() const;

    // The most quads setQuads can point at (the size of the index table).
    static constexpr int MAX_QUADS = 9;

protected:
    void releaseVertsAndIndices();

    Rect _rect;
    std::string _filename;

public:
    // True when the two arrays of `triangles` were allocated with new[] here
    // and are freed by this object.
    bool isVertsOwner = true;
    // Last, so that what a sprite reads of it every frame is next to the
    // sprite's draw command.
    TrianglesCommand::Triangles triangles;
};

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
