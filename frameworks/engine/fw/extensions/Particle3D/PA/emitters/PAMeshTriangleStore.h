// The triangles of a mesh that particles are emitted from, and the rules
// that pick a triangle and a point with its normal on it: even over the
// surface, weighted towards the first triangles, at the corners or along
// the edges.
#pragma once

#include <cstdint>
#include <vector>

#include "math/Vec3.h"

namespace fw {

struct PAMeshTriangle {
    // Free for the filler's own use; sampling does not read it.
    float squareSurface = 0.0f;
    Vec3 surfaceNormal;
    Vec3 v1;
    Vec3 v2;
    Vec3 v3;
    Vec3 vn1;
    Vec3 vn2;
    Vec3 vn3;
    // Of the edges v2-v1, v3-v2 and v1-v3.
    Vec3 en1;
    Vec3 en2;
    Vec3 en3;
};

class PAMeshTriangleStore {
public:
    enum SurfaceDistribution : int32_t {
        Homogeneous = 0,
        Heterogeneous1 = 1,
        Heterogeneous2 = 2,
        Vertex = 3,
        Edge = 4,
    };

    explicit PAMeshTriangleStore(SurfaceDistribution distribution) : _distribution(distribution) {}

    void addTriangle(const PAMeshTriangle& triangle) { _triangles.push_back(triangle); }
    const std::vector<PAMeshTriangle>& getTriangles() const { return _triangles; }
    bool empty() const { return _triangles.empty(); }
    SurfaceDistribution getDistribution() const { return _distribution; }

    // A triangle's index by the distribution; 0 for an empty store.
    unsigned int getRandomTriangleIndex() const;
    // A point on the triangle at index, with its normal, by the
    // distribution; false for an index outside the store.
    bool getRandomPositionAndNormal(unsigned int index, Vec3& position, Vec3& normal) const;

private:
    std::vector<PAMeshTriangle> _triangles;
    SurfaceDistribution _distribution;
};

} // namespace fw
