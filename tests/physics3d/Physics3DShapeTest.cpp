// Collision shapes: what each factory builds, the heightfield's own copy of
// its heights, compound children kept alive, and input that would crash the
// physics library refused.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <functional>
#include <vector>

#include "Physics3DTestSupport.h"

namespace fw::test {
namespace {

using ShapeType = Physics3DShape::ShapeType;

class Physics3DShapeTest : public Physics3DTest {};

// A mesh is given as loose vertices, three per triangle, and createMesh counts triangles: these
// three points go with a count of 1.
const Vec3 kTriangle[3] = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)};
const Vec3 kHull[4] = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
// Heights for a 2 × 2 field of floats; they span 0 to 3, the minimum and maximum passed with them.
const float kHeights[4] = {0, 1, 2, 3};

TEST_F(Physics3DShapeTest, EachFactoryBuildsItsKind)
{
    struct Case {
        const char* name;
        // Stored as a callable so that each shape is built inside the loop, under its own trace
        // name.
        std::function<Physics3DShape*()> make;
        ShapeType type;
        int bulletType;
    };
    const Case cases[] = {
        {"box", [] { return Physics3DShape::createBox(Vec3(1, 1, 1)); }, ShapeType::BOX, BOX_SHAPE_PROXYTYPE},
        {"sphere", [] { return Physics3DShape::createSphere(1); }, ShapeType::SPHERE, SPHERE_SHAPE_PROXYTYPE},
        {"cylinder", [] { return Physics3DShape::createCylinder(1, 2); }, ShapeType::CYLINDER,
         CYLINDER_SHAPE_PROXYTYPE},
        {"capsule", [] { return Physics3DShape::createCapsule(1, 2); }, ShapeType::CAPSULE, CAPSULE_SHAPE_PROXYTYPE},
        {"hull", [] { return Physics3DShape::createConvexHull(kHull, 4); }, ShapeType::CONVEX_HULL,
         CONVEX_HULL_SHAPE_PROXYTYPE},
        {"mesh", [] { return Physics3DShape::createMesh(kTriangle, 1); }, ShapeType::MESH,
         TRIANGLE_MESH_SHAPE_PROXYTYPE},
        {"heightfield", [] { return Physics3DShape::createHeightfield(2, 2, kHeights, 1, 0, 3, true, false); },
         ShapeType::HEIGHTFIELD, TERRAIN_SHAPE_PROXYTYPE},
        {"compound", [] { return Physics3DShape::createCompoundShape({}); }, ShapeType::COMPOUND,
         COMPOUND_SHAPE_PROXYTYPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Physics3DShape* shape = c.make();
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->getShapeType(), c.type);
        // Stops the test here on null, because the next line reads through the pointer.
        ASSERT_NE(shape->getbtShape(), nullptr);
        EXPECT_EQ(shape->getbtShape()->getShapeType(), c.bulletType);
    }
}

TEST_F(Physics3DShapeTest, BoxAndCylinderTakeHalfTheirSizeAsHalfExtents)
{
    auto* box = static_cast<btBoxShape*>(Physics3DShape::createBox(Vec3(2, 4, 6))->getbtShape());
    // Bullet stores box extents reduced by the collision margin, so the getter that adds the
    // margin back is the one comparable with the requested size: (2, 4, 6) gives (1, 2, 3).
    const btVector3 boxHalf = box->getHalfExtentsWithMargin();
    EXPECT_FLOAT_EQ(boxHalf.x(), 1);
    EXPECT_FLOAT_EQ(boxHalf.y(), 2);
    EXPECT_FLOAT_EQ(boxHalf.z(), 3);

    // The first argument acts as the full width across: 2 gives a half extent of 1 on x and z. The
    // second is the full height along y: 4 gives 2.
    auto* cylinder = static_cast<btCylinderShape*>(Physics3DShape::createCylinder(2, 4)->getbtShape());
    const btVector3 cylinderHalf = cylinder->getHalfExtentsWithMargin();
    EXPECT_FLOAT_EQ(cylinderHalf.x(), 1);
    EXPECT_FLOAT_EQ(cylinderHalf.y(), 2);
    EXPECT_FLOAT_EQ(cylinderHalf.z(), 1);
    EXPECT_EQ(cylinder->getUpAxis(), 1);
}

TEST_F(Physics3DShapeTest, HeightfieldCopiesValuesOfTheDeclaredWidth)
{
    // Width 3, length 2: six values.
    const unsigned char bytes[6] = {1, 2, 3, 4, 5, 6};
    // The same six samples take 6 bytes in the other array and 24 here, so a copy sized by sample
    // count alone would fall short.
    const float floats[6] = {0.5f, 1, 1.5f, 2, 2.5f, 3};
    struct Case {
        bool useFloats;
        const void* data;
        size_t size;
    };
    for (const Case& c : {Case{false, bytes, sizeof(bytes)}, Case{true, floats, sizeof(floats)}}) {
        SCOPED_TRACE(c.useFloats ? "floats" : "bytes");
        // A writable duplicate stands in for the caller's array, so it can be overwritten while
        // the original stays available for comparison.
        std::vector<unsigned char> source(static_cast<const unsigned char*>(c.data),
                                          static_cast<const unsigned char*>(c.data) + c.size);
        Physics3DShape* shape =
            Physics3DShape::createHeightfield(3, 2, source.data(), 0.5f, 0, 6, c.useFloats, false, true);
        ASSERT_NE(shape, nullptr);
        // The shape reads its own copy, not the caller's array.
        source.assign(source.size(), 0xEE);
        const std::vector<unsigned char>& copy = shape->getHeightfieldData();
        // Must stop on a mismatch: std::equal takes its length from the first range only and would
        // read past the second if the copy were longer.
        ASSERT_EQ(copy.size(), c.size);
        EXPECT_TRUE(std::equal(copy.begin(), copy.end(), static_cast<const unsigned char*>(c.data)));
    }
}

TEST_F(Physics3DShapeTest, CompoundKeepsItsChildrenAliveUntilItEnds)
{
    Physics3DShape* child = Physics3DShape::createSphere(1);
    // The test's own reference, so the child can still be inspected after the compound has gone.
    child->retain();
    // The same child is listed twice with different transforms; each entry must hold its own
    // reference.
    Physics3DShape* compound =
        Physics3DShape::createCompoundShape({{child, translation(Vec3(0, 1, 0))}, {child, Mat4::IDENTITY}});
    ASSERT_NE(compound, nullptr);
    compound->retain();
    // Drops the pool's references, leaving only those with a known owner to be counted.
    PoolManager::getInstance()->getCurrentPool()->clear();
    // Ours and one per entry.
    EXPECT_EQ(child->getReferenceCount(), 3u);
    auto* bullet = static_cast<btCompoundShape*>(compound->getbtShape());
    ASSERT_EQ(bullet->getNumChildShapes(), 2);
    // The Bullet compound points at the child's Bullet shape rather than a duplicate, which is why
    // the child has to stay alive as long as the compound.
    EXPECT_EQ(bullet->getChildShape(0), child->getbtShape());
    EXPECT_FLOAT_EQ(bullet->getChildTransform(0).getOrigin().y(), 1);

    // This is the compound's last reference, so it ends and gives back both entries' references: 3
    // becomes 1.
    compound->release();
    EXPECT_EQ(child->getReferenceCount(), 1u);
    child->release();
}

TEST_F(Physics3DShapeTest, BareShapeIsUnknownUntilAnInitBuildsIt)
{
    auto* shape = new Physics3DShape();
    EXPECT_EQ(shape->getShapeType(), ShapeType::UNKNOWN);
    EXPECT_EQ(shape->getbtShape(), nullptr);
    EXPECT_TRUE(shape->initSphere(2));
    EXPECT_EQ(shape->getShapeType(), ShapeType::SPHERE);
    // A built shape is never rebuilt: bodies already share it.
    EXPECT_FALSE(shape->initBox(Vec3(1, 1, 1)));
    // The refused init leaves the sphere as it was.
    EXPECT_EQ(shape->getShapeType(), ShapeType::SPHERE);
    shape->release();
}

TEST_F(Physics3DShapeTest, InputThatWouldCrashTheLibraryIsRefused)
{
    auto* bare = new Physics3DShape();
    // Holds one triangle more than the limit, with all its vertices really present, so the count
    // is the only thing wrong with the input.
    std::vector<Vec3> tooMany(static_cast<size_t>(Physics3DShape::MAX_MESH_TRIANGLES + 1) * 3);
    // Four samples suit the 1 × 4 case, leaving its width as the only fault. For the 65536 × 65536
    // case the sample count is 2^32, which wraps to 0 in 32-bit arithmetic, so the size has to be
    // checked in a wider type or before multiplying.
    const unsigned char heights[4] = {};
    struct Case {
        const char* name;
        std::function<Physics3DShape*()> make;
    };
    const Case cases[] = {
        {"mesh without vertices", [] { return Physics3DShape::createMesh(nullptr, 1); }},
        {"mesh of no triangles", [] { return Physics3DShape::createMesh(kTriangle, 0); }},
        {"mesh past 16-bit indices",
         [&] { return Physics3DShape::createMesh(tooMany.data(), Physics3DShape::MAX_MESH_TRIANGLES + 1); }},
        {"hull without points", [] { return Physics3DShape::createConvexHull(nullptr, 3); }},
        {"hull of a negative count", [] { return Physics3DShape::createConvexHull(kHull, -1); }},
        {"heightfield without heights",
         [] { return Physics3DShape::createHeightfield(2, 2, nullptr, 1, 0, 1, false, false); }},
        {"heightfield one post wide",
         [&] { return Physics3DShape::createHeightfield(1, 4, heights, 1, 0, 1, false, false); }},
        {"heightfield past any buffer",
         [&] { return Physics3DShape::createHeightfield(65536, 65536, heights, 1, 0, 1, true, false); }},
        {"compound of a null child",
         [] {
             return Physics3DShape::createCompoundShape({{nullptr, Mat4::IDENTITY}});
         }},
        {"compound of an unbuilt child",
         [&] {
             return Physics3DShape::createCompoundShape({{bare, Mat4::IDENTITY}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.make(), nullptr);
    }
    // The refused compound must not keep a reference to the child it turned down.
    EXPECT_EQ(bare->getReferenceCount(), 1u);
    bare->release();
}

TEST_F(Physics3DShapeTest, LargestMeshIsBuilt)
{
    // The counterpart of the refusal one triangle higher: the limit itself is still accepted.
    std::vector<Vec3> vertices(static_cast<size_t>(Physics3DShape::MAX_MESH_TRIANGLES) * 3);
    for (size_t i = 0; i < vertices.size(); ++i) {
        // Every three vertices form a real triangle on its own level: 0 to 2 give (0, 0, 0), (1,
        // 0, 1), (2, 0, 0), and 3 to 5 give (0, 1, 1), (1, 1, 0), (2, 1, 1). Alternating z keeps
        // the three points off a single line.
        vertices[i] = Vec3(static_cast<float>(i % 3), static_cast<float>(i / 3), static_cast<float>(i % 2));
    }
    Physics3DShape* mesh = Physics3DShape::createMesh(vertices.data(), Physics3DShape::MAX_MESH_TRIANGLES);
    ASSERT_NE(mesh, nullptr);
    auto* bullet = static_cast<btBvhTriangleMeshShape*>(mesh->getbtShape());
    // The whole mesh has to fit in one part, not be split to get round the index limit.
    EXPECT_EQ(bullet->getMeshInterface()->getNumSubParts(), 1);
}

} // namespace
} // namespace fw::test
