#include "2d/PolygonInfo.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace fw {

namespace {

// Six indices per quad for up to nine quads, in the shared quad pattern.
struct QuadIndexTable {
    unsigned short indices[PolygonInfo::MAX_QUADS * 6];
    QuadIndexTable() { fillQuadIndices(indices, PolygonInfo::MAX_QUADS); }
};

unsigned short* quadIndices()
{
    static QuadIndexTable table;
    return table.indices;
}

} // namespace

// ---------------------------------------------------------------------------
// PolygonInfo

PolygonInfo::PolygonInfo() = default;

PolygonInfo::PolygonInfo(const PolygonInfo& other)
{
    *this = other;
}

PolygonInfo& PolygonInfo::operator=(const PolygonInfo& other)
{
    if (this == &other) {
        return *this;
    }
    // A copy always owns its arrays, even of a mesh that only borrowed a
    // sprite's quads, so it stays valid after the sprite goes away.
    const int vertCount = std::max(other.triangles.vertCount, 0);
    const int indexCount = std::max(other.triangles.indexCount, 0);
    V3F_C4B_T2F* verts = nullptr;
    unsigned short* indices = nullptr;
    if (vertCount > 0 && other.triangles.verts) {
        verts = new (std::nothrow) V3F_C4B_T2F[vertCount];
    }
    if (indexCount > 0 && other.triangles.indices) {
        indices = new (std::nothrow) unsigned short[indexCount];
    }
    if (verts) {
        std::memcpy(verts, other.triangles.verts, sizeof(V3F_C4B_T2F) * vertCount);
    }
    if (indices) {
        std::memcpy(indices, other.triangles.indices, sizeof(unsigned short) * indexCount);
    }
    // Freed only after copying: the other info may borrow these very arrays.
    releaseVertsAndIndices();
    _filename = other._filename;
    _rect = other._rect;
    triangles.verts = verts;
    triangles.indices = indices;
    triangles.vertCount = verts ? vertCount : 0;
    triangles.indexCount = indices ? indexCount : 0;
    isVertsOwner = true;
    return *this;
}

PolygonInfo::~PolygonInfo()
{
    releaseVertsAndIndices();
}

void PolygonInfo::releaseVertsAndIndices()
{
    if (isVertsOwner) {
        delete[] triangles.verts;
        delete[] triangles.indices;
    }
    triangles.verts = nullptr;
    triangles.indices = nullptr;
    triangles.vertCount = 0;
    triangles.indexCount = 0;
}

void PolygonInfo::setQuad(V3F_C4B_T2F_Quad* quad)
{
    setQuads(quad, 1);
}

void PolygonInfo::setQuads(V3F_C4B_T2F_Quad* quads, int numberOfQuads)
{
    releaseVertsAndIndices();
    isVertsOwner = false;
    // The shared index table covers nine quads; more would read past it.
    const int n = std::max(0, std::min(numberOfQuads, MAX_QUADS));
    triangles.verts = quads ? reinterpret_cast<V3F_C4B_T2F*>(quads) : nullptr;
    triangles.indices = quadIndices();
    triangles.vertCount = quads ? 4 * n : 0;
    triangles.indexCount = quads ? 6 * n : 0;
}

void PolygonInfo::setTriangles(const TrianglesCommand::Triangles& other)
{
    // Nothing hands over a list it wants freed, so the arrays are borrowed:
    // what this info owned is freed now and the caller keeps the new ones.
    releaseVertsAndIndices();
    isVertsOwner = false;
    triangles = other;
}

unsigned int PolygonInfo::getVertCount() const
{
    return static_cast<unsigned int>(std::max(triangles.vertCount, 0));
}

unsigned int PolygonInfo::getTrianglesCount() const
{
    return static_cast<unsigned int>(std::max(triangles.indexCount, 0) / 3);
}

float PolygonInfo::getArea() const
{
    float area = 0.0f;
    if (!triangles.verts || !triangles.indices) {
        return area;
    }
    const V3F_C4B_T2F* verts = triangles.verts;
    const unsigned short* idx = triangles.indices;
    for (int i = 0; i + 2 < triangles.indexCount; i += 3) {
        const Vec3& a = verts[idx[i]].vertices;
        const Vec3& b = verts[idx[i + 1]].vertices;
        const Vec3& c = verts[idx[i + 2]].vertices;
        area += (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y)) / 2.0f;
    }
    return area;
}

// ---------------------------------------------------------------------------
// AutoPolygon

} // namespace fw
