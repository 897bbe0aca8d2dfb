// Splits one simple polygon (an outline without holes) into triangles by ear
// clipping; used to turn traced image outlines into sprite meshes.
#pragma once

#include <vector>

#include "math/Vec2.h"

namespace fw {

class PolygonTriangulator {
public:
    // Returns index triples into `points`, each triangle counter-clockwise
    // (y up). Either winding is accepted; repeated consecutive points and
    // collinear points are skipped. A polygon that is not simple yields the
    // triangles found before no ear was left; fewer than three usable points
    // or zero area yield none. Always terminates.
    static std::vector<unsigned int> triangulate(const std::vector<Vec2>& points);
};

} // namespace fw
