// What the model bundle's binary and JSON readers share: the limits a file
// is held to and the checks both apply.
#pragma once

#include <cstdint>
#include <vector>

namespace fw::bundle3d {

constexpr uint32_t kGlClampToEdge = 0x812F;

// Node records and bone links nest; a file cannot make the readers recurse
// deeper than this.
constexpr int kMaxNodeDepth = 256;

// A GL vertex attribute has 1 to 4 components.
constexpr uint32_t kMaxAttribSize = 4;

// Whether every index names a vertex of the list.
inline bool indicesInRange(const std::vector<float>& vertices, int perVertexSize, const std::vector<uint16_t>& indices)
{
    const size_t floats = static_cast<size_t>(perVertexSize / 4);
    const size_t vertexCount = floats == 0 ? 0 : vertices.size() / floats;
    for (uint16_t i : indices) {
        if (i >= vertexCount) {
            return false;
        }
    }
    return true;
}

} // namespace fw::bundle3d
