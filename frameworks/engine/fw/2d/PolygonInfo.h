// PolygonInfo: the triangle mesh a sprite draws, either its own arrays or
// quads it borrows.
#pragma once

#include <string>

#include "math/Geometry.h"
#include "renderer/TrianglesCommand.h"
#include "renderer/VertexTypes.h"

namespace fw {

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

} // namespace fw
