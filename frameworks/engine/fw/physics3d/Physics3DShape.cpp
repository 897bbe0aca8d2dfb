/*
 * Builds Bullet collision shapes and owns what they refer to. A factory hands the matching init to
 * build, which runs it on a new object; every init checks its input before it creates anything in
 * Bullet and sets _shapeType and _btShape together, so a refused shape stays unbuilt. A shape is
 * built at most once, since each init refuses when _btShape is set. Bullet keeps plain pointers to
 * mesh triangles, heightfield data and compound children, so these must live as long as the shape
 * does.
 */
#include "physics3d/Physics3DShape.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletCollisionCommon.h>

#include <climits>
#include <cstring>
#include <new>

#include "base/fwCreate.h"
#include "base/fwMacros.h"
#include "math/BulletConversion.h"
#include "physics3d/Physics3DFinite.h"

namespace fw {

namespace {

// Allocates, runs the init the caller names and autoreleases.
template <typename Init>
Physics3DShape* build(Init init)
{
    return createInitialized<Physics3DShape>(init);
}

} // namespace

Physics3DShape* Physics3DShape::createBox(const Vec3& extent)
{
    if (physics3d_detail::refusedNotFinite("Physics3DShape::createBox", extent)) {
        return nullptr;
    }
    return build([&](Physics3DShape* s) { return s->initBox(extent); });
}

Physics3DShape* Physics3DShape::createSphere(float radius)
{
    if (physics3d_detail::refusedNotFinite("Physics3DShape::createSphere", radius)) {
        return nullptr;
    }
    return build([&](Physics3DShape* s) { return s->initSphere(radius); });
}

Physics3DShape* Physics3DShape::createCylinder(float width, float height)
{
    if (physics3d_detail::refusedNotFinite("Physics3DShape::createCylinder", width, height)) {
        return nullptr;
    }
    return build([&](Physics3DShape* s) { return s->initCylinder(width, height); });
}

Physics3DShape* Physics3DShape::createCapsule(float radius, float height)
{
    if (physics3d_detail::refusedNotFinite("Physics3DShape::createCapsule", radius, height)) {
        return nullptr;
    }
    return build([&](Physics3DShape* s) { return s->initCapsule(radius, height); });
}

Physics3DShape* Physics3DShape::createConvexHull(const Vec3* points, int numPoints)
{
    return build([&](Physics3DShape* s) { return s->initConvexHull(points, numPoints); });
}

Physics3DShape* Physics3DShape::createMesh(const Vec3* triangles, int numTriangles)
{
    return build([&](Physics3DShape* s) { return s->initMesh(triangles, numTriangles); });
}

Physics3DShape* Physics3DShape::createHeightfield(int heightStickWidth, int heightStickLength,
                                                  const void* heightfieldData, float heightScale, float minHeight,
                                                  float maxHeight, bool useFloatDatas, bool flipQuadEdges,
                                                  bool useDiamondSubdivision)
{
    if (physics3d_detail::refusedNotFinite("Physics3DShape::createHeightfield", heightScale, minHeight, maxHeight)) {
        return nullptr;
    }
    return build([&](Physics3DShape* s) {
        return s->initHeightfield(heightStickWidth, heightStickLength, heightfieldData, heightScale, minHeight,
                                  maxHeight, useFloatDatas, flipQuadEdges, useDiamondSubdivision);
    });
}

Physics3DShape* Physics3DShape::createCompoundShape(const std::vector<std::pair<Physics3DShape*, Mat4>>& shapes)
{
    return build([&](Physics3DShape* s) { return s->initCompoundShape(shapes); });
}

Physics3DShape::Physics3DShape() = default;

Physics3DShape::~Physics3DShape()
{
    // MESH is set only together with _btShape, so the cast cannot meet null here; the interface
    // must be fetched before _btShape is deleted below.
    if (_shapeType == ShapeType::MESH) {
        // The hierarchy shape only refers to its triangles; they are ours.
        delete static_cast<btBvhTriangleMeshShape*>(_btShape)->getMeshInterface();
    }
    // The compound holds its children's Bullet shapes by plain pointer, so it goes first; a
    // release below may free them.
    delete _btShape;
    for (Physics3DShape* child : _compoundChildShapes) {
        child->release();
    }
    _compoundChildShapes.clear();
}

template <typename Make, typename... Values>
bool Physics3DShape::initPrimitive(const char* call, ShapeType type, Make make, const Values&... values)
{
    // make runs only past both tests, so a refusal allocates nothing.
    if (physics3d_detail::refusedNotFinite(call, values...) || _btShape) {
        return false;
    }
    _shapeType = type;
    _btShape = make();
    return true;
}

bool Physics3DShape::initBox(const Vec3& ext)
{
    // btBoxShape takes half extents: a full size of (2, 4, 6) becomes (1, 2, 3).
    return initPrimitive(
        "Physics3DShape::initBox", ShapeType::BOX,
        [&ext] { return new btBoxShape(convertVec3TobtVector3(ext * 0.5f)); }, ext);
}

bool Physics3DShape::initSphere(float radius)
{
    return initPrimitive(
        "Physics3DShape::initSphere", ShapeType::SPHERE, [radius] { return new btSphereShape(radius); }, radius);
}

bool Physics3DShape::initCylinder(float width, float height)
{
    // Width is the diameter, not the radius: width 2 and height 6 give half extents (1, 3, 1)
    // about the Y axis.
    return initPrimitive(
        "Physics3DShape::initCylinder", ShapeType::CYLINDER,
        [width, height] { return new btCylinderShape(btVector3(width * 0.5f, height * 0.5f, width * 0.5f)); }, width,
        height);
}

bool Physics3DShape::initCapsule(float radius, float height)
{
    // Bullet's capsule height runs between the centres of the two caps, so radius 1 and height 2
    // stand 4 units tall.
    return initPrimitive(
        "Physics3DShape::initCapsule", ShapeType::CAPSULE,
        [radius, height] { return new btCapsuleShape(radius, height); }, radius, height);
}

bool Physics3DShape::initConvexHull(const Vec3* points, int numPoints)
{
    // The order matters: the count and pointer are tested before the last check reads the points.
    // Zero points pass, even with a null pointer, and build an empty hull.
    if (_btShape || numPoints < 0 || (numPoints > 0 && !points) ||
        physics3d_detail::refusedNotFinite("Physics3DShape::initConvexHull", points, numPoints)) {
        return false;
    }
    _shapeType = ShapeType::CONVEX_HULL;
    _btShape = new btConvexHullShape(numPoints > 0 ? &points[0].x : nullptr, numPoints, sizeof(Vec3));
    return true;
}

// MAX_MESH_TRIANGLES is 65536 / 3 = 21845, which gives 65535 vertices and a highest index of
// 65534. The limit is tested before numTriangles * 3 is computed, so that product cannot overflow.
bool Physics3DShape::initMesh(const Vec3* triangles, int numTriangles)
{
    // An empty hierarchy has no bounds to build; more triangles than 16-bit
    // indices reach would wrap onto the wrong vertices.
    if (_btShape || !triangles || numTriangles <= 0 || numTriangles > MAX_MESH_TRIANGLES ||
        physics3d_detail::refusedNotFinite("Physics3DShape::initMesh", triangles, numTriangles * 3)) {
        return false;
    }
    // 16-bit indices (false) and four-component vertices (true). Passing false to addTriangle
    // skips the search for equal vertices, so triangle i owns vertices 3i to 3i + 2.
    auto* mesh = new btTriangleMesh(false, true);
    for (int i = 0; i < numTriangles; ++i) {
        mesh->addTriangle(convertVec3TobtVector3(triangles[i * 3]), convertVec3TobtVector3(triangles[i * 3 + 1]),
                          convertVec3TobtVector3(triangles[i * 3 + 2]), false);
    }
    _shapeType = ShapeType::MESH;
    // The bounds tree is built inside this constructor, so all triangles must be in the mesh by
    // now; later changes to it would not show in the tree.
    _btShape = new btBvhTriangleMeshShape(mesh, true, true);
    return true;
}

bool Physics3DShape::initHeightfield(int heightStickWidth, int heightStickLength, const void* heightfieldData,
                                     float heightScale, float minHeight, float maxHeight, bool useFloatDatas,
                                     bool flipQuadEdges, bool useDiamondSubdivision)
{
    if (physics3d_detail::refusedNotFinite("Physics3DShape::initHeightfield", heightScale, minHeight, maxHeight)) {
        return false;
    }
    // A grid needs two posts each way; a size past what the copy can hold
    // would wrap to a smaller buffer than the shape reads.
    if (_btShape || !heightfieldData || heightStickWidth < 2 || heightStickLength < 2) {
        return false;
    }
    const long long valueSize = useFloatDatas ? 4 : 1;
    const long long bytes = static_cast<long long>(heightStickWidth) * heightStickLength * valueSize;
    if (bytes > INT_MAX) {
        return false;
    }
    if (useFloatDatas) {
        const auto* heights = static_cast<const unsigned char*>(heightfieldData);
        for (long long i = 0; i < bytes; i += 4) {
            float height;
            // The caller's buffer is untyped and may not be aligned for float, so each value is
            // copied out instead of read through a cast pointer.
            std::memcpy(&height, heights + i, sizeof height);
            if (physics3d_detail::refusedNotFinite("Physics3DShape::initHeightfield", height)) {
                return false;
            }
        }
    }
    // Bullet reads the heights from this buffer whenever the shape is used, so the vector must not
    // be resized or reassigned while _btShape exists.
    _heightfieldData.assign(static_cast<const unsigned char*>(heightfieldData),
                            static_cast<const unsigned char*>(heightfieldData) + bytes);
    // Bullet centres the field between minHeight and maxHeight: with 0 and 10, a height of 0 lies
    // at local y = -5.
    auto* field =
        new btHeightfieldTerrainShape(heightStickWidth, heightStickLength, _heightfieldData.data(), heightScale,
                                      minHeight, maxHeight, 1, useFloatDatas ? PHY_FLOAT : PHY_UCHAR, flipQuadEdges);
    field->setUseDiamondSubdivision(useDiamondSubdivision);
    _shapeType = ShapeType::HEIGHTFIELD;
    _btShape = field;
    return true;
}

bool Physics3DShape::initCompoundShape(const std::vector<std::pair<Physics3DShape*, Mat4>>& shapes)
{
    if (_btShape) {
        return false;
    }
    // All children are checked before any is retained, so a refusal leaves no references behind.
    // An empty list passes and builds an empty compound.
    for (const auto& child : shapes) {
        if (!child.first || !child.first->getbtShape() ||
            physics3d_detail::refusedNotFinite("Physics3DShape::initCompoundShape", child.second)) {
            return false;
        }
    }
    auto* compound = new btCompoundShape(true);
    for (const auto& child : shapes) {
        // A shape listed twice becomes two children and takes two references, and the destructor
        // releases it once per entry.
        compound->addChildShape(convertMat4TobtTransform(child.second), child.first->getbtShape());
        child.first->retain();
        _compoundChildShapes.push_back(child.first);
    }
    _shapeType = ShapeType::COMPOUND;
    _btShape = compound;
    return true;
}

} // namespace fw
