/*
 * Picks a triangle, then a point and a normal on it, from the triangles held in the store. The
 * distribution fixed at construction steers both steps, and callers pass the index from the first
 * into the second. Sampling changes nothing in the store.
 */
#include "extensions/Particle3D/PA/emitters/PAMeshTriangleStore.h"

#include <cmath>
#include <cstdlib>

#include "extensions/Particle3D/PA/system/PAComponentSupport.h"

namespace fw {

namespace {

// The absolute value of a normal draw (polar method), limited to 4. A draw
// at the very centre is drawn again: its logarithm has no value.
float gaussianMagnitude()
{
    float x = 0.0f;
    float y = 0.0f;
    float d = 0.0f;
    do {
        x = pa_component::cUnit();
        y = pa_component::cUnit();
        d = x * x + y * y;
    } while (d >= 1.0f || d == 0.0f);
    // The cap matters to getRandomTriangleIndex, which divides by the same 4 to stay within the
    // store.
    const float g = std::fabs(x * std::sqrt(-2.0f * std::log(d) / d));
    return g > 4.0f ? 4.0f : g;
}

} // namespace

unsigned int PAMeshTriangleStore::getRandomTriangleIndex() const
{
    if (_triangles.empty()) {
        return 0;
    }
    // Subtracting is sound only after the empty check, as an unsigned size of 0 would wrap.
    const auto last = static_cast<float>(_triangles.size() - 1);
    if (_distribution == Homogeneous || _distribution == Heterogeneous1) {
        // With 101 triangles last is 100: a draw of 2 gives index 50, and the capped draw of 4
        // gives 100, the final triangle.
        return static_cast<unsigned int>(gaussianMagnitude() * last * 0.25f);
    }
    return static_cast<unsigned int>(pa_component::cUnit() * last);
}

bool PAMeshTriangleStore::getRandomPositionAndNormal(unsigned int index, Vec3& position, Vec3& normal) const
{
    if (index >= _triangles.size()) {
        return false;
    }
    const PAMeshTriangle& t = _triangles[index];
    switch (_distribution) {
    case Vertex: {
        const float pick = pa_component::cUnit();
        if (pick < 1.0f / 3.0f) {
            position = t.v1;
            normal = t.vn1;
        } else if (pick < 2.0f / 3.0f) {
            position = t.v2;
            normal = t.vn2;
        } else {
            position = t.v3;
            normal = t.vn3;
        }
        return true;
    }
    case Edge: {
        const float along = pa_component::cUnit();
        const float pick = pa_component::cUnit();
        if (pick < 1.0f / 3.0f) {
            // A value of 0.25 for along lands a quarter of the way from v2 to v1.
            position = t.v2 + along * (t.v1 - t.v2);
            normal = t.en1;
        } else if (pick < 2.0f / 3.0f) {
            position = t.v3 + along * (t.v2 - t.v3);
            normal = t.en2;
        } else {
            position = t.v1 + along * (t.v3 - t.v1);
            normal = t.en3;
        }
        return true;
    }
    default: {
        float a = pa_component::cUnit();
        float b = pa_component::cUnit();
        // Folds a pair that falls outside the triangle back into it: 0.7 and 0.6 become 0.3 and
        // 0.4, leaving 0.3 for v3. Unfolded, the weight of v3 would be -0.3.
        if (a + b > 1.0f) {
            a = 1.0f - a;
            b = 1.0f - b;
        }
        position = a * t.v1 + b * t.v2 + (1.0f - a - b) * t.v3;
        normal = t.surfaceNormal;
        return true;
    }
    }
}

} // namespace fw
