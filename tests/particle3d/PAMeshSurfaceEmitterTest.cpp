/*
 * Checks how a mesh surface emitter and its triangle store share the work of placing particles. No
 * mesh is read in these tests, so triangles are added by hand to the store that setMeshName makes,
 * and the emitter draws positions and normals from it. The order matters: a triangle can be added
 * only once the store exists, and a later prepareEmitter replaces the store and loses what was
 * added. Random draws are checked against what the chosen distribution permits rather than against
 * fixed points.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "RandomSeed.h"
#include "extensions/Particle3D/PA/emitters/PAMeshSurfaceEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAMeshTriangleStore.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeFixed.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace {

using fw::PAMeshSurfaceEmitter;
using fw::PAMeshTriangle;
using fw::PAMeshTriangleStore;
using fw::PAParticle3D;
using fw::Vec3;

// The triangle (0,0,0), (2,0,0), (0,2,0) in the z = 0 plane, with a face
// normal, vertex normals and edge normals each telling which one it is.
PAMeshTriangle triangle()
{
    // The normals are deliberately not of unit length: vertex normals lie along x and edge normals
    // along y, with lengths 1 to 3. The tests compare them exactly, so a normal that was
    // normalised or taken from the wrong corner would not match.
    PAMeshTriangle t;
    t.v1 = Vec3(0, 0, 0);
    t.v2 = Vec3(2, 0, 0);
    t.v3 = Vec3(0, 2, 0);
    t.surfaceNormal = Vec3(0, 0, 1);
    t.vn1 = Vec3(1, 0, 0);
    t.vn2 = Vec3(2, 0, 0);
    t.vn3 = Vec3(3, 0, 0);
    t.en1 = Vec3(0, 1, 0);
    t.en2 = Vec3(0, 2, 0);
    t.en3 = Vec3(0, 3, 0);
    return t;
}

// Projects p onto the line through a and b and accepts it if the projection falls between them and
// lies on p itself. For p (1,1,0), a (2,0,0) and b (0,2,0), t is 4 / 8 = 0.5 and the projected
// point is p. The small tolerances absorb float rounding; a and b must differ, or the division is
// by zero.
bool onSegment(const Vec3& p, const Vec3& a, const Vec3& b)
{
    const Vec3 ab = b - a;
    const float t = (p - a).dot(ab) / ab.lengthSquared();
    return t >= -1e-5f && t <= 1.0f + 1e-5f && (a + ab * t).distance(p) < 1e-4f;
}

class PAMeshSurfaceEmitterTest : public testing::Test {
protected:
    void SetUp() override { fw::test::seedRandom(9); }
};

TEST_F(PAMeshSurfaceEmitterTest, AnEmptyOrMissingStoreRequestsNoParticles)
{
    PAMeshSurfaceEmitter* emitter = PAMeshSurfaceEmitter::create();
    auto* rate = new fw::PADynamicAttributeFixed();
    rate->setValue(100.0f);
    emitter->setDynEmissionRate(rate);
    emitter->prepareEmitter();
    EXPECT_EQ(emitter->getTriangleStore(), nullptr);
    // The rate is 100 per second, so a count of zero here can come only from the lack of a store.
    EXPECT_EQ(emitter->requestedParticleCount(1.0f), 0u);

    // Set before the mesh name, so that the store made by setMeshName is seen to take over a
    // distribution chosen earlier.
    emitter->setDistribution(PAMeshTriangleStore::Edge);
    emitter->setMeshName("rock.mesh");
    ASSERT_NE(emitter->getTriangleStore(), nullptr);
    EXPECT_TRUE(emitter->getTriangleStore()->empty());
    EXPECT_EQ(emitter->getTriangleStore()->getDistribution(), PAMeshTriangleStore::Edge);
    EXPECT_EQ(emitter->requestedParticleCount(1.0f), 0u);

    // Particles asked of it anyway are left where they are.
    PAParticle3D particle;
    // A place away from the origin, so that a position overwritten with zero would show.
    particle.position = Vec3(4, 5, 6);
    emitter->initPosition(&particle);
    EXPECT_EQ(particle.position, Vec3(4, 5, 6));

    emitter->getTriangleStore()->addTriangle(triangle());
    // One triangle is enough to let the rate through: 100 per second over 1 second.
    EXPECT_EQ(emitter->requestedParticleCount(1.0f), 100u);
    // A new preparation makes the store anew, as nothing reads the mesh.
    emitter->prepareEmitter();
    EXPECT_TRUE(emitter->getTriangleStore()->empty());
}

TEST_F(PAMeshSurfaceEmitterTest, CopiesTakeTheSettingsButNotTheStore)
{
    PAMeshSurfaceEmitter* emitter = PAMeshSurfaceEmitter::create();
    emitter->setMeshName("rock.mesh");
    emitter->setDistribution(PAMeshTriangleStore::Heterogeneous2);
    emitter->setMeshScale(Vec3(2, 3, 4));
    auto* copy = static_cast<PAMeshSurfaceEmitter*>(emitter->clone());
    EXPECT_EQ(copy->getMeshName(), "rock.mesh");
    EXPECT_EQ(copy->getDistribution(), PAMeshTriangleStore::Heterogeneous2);
    EXPECT_EQ(copy->getMeshScale(), Vec3(2, 3, 4));
    // The name was copied, yet no store came with it: clone does not go through the store creation
    // that setMeshName does.
    EXPECT_EQ(copy->getTriangleStore(), nullptr);
}

TEST_F(PAMeshSurfaceEmitterTest, StorePicksPointsAndNormalsByItsDistribution)
{
    const PAMeshTriangle t = triangle();
    // Each case pairs a distribution with a test of one drawn point and normal. The lambdas
    // capture nothing, which is what lets them be held as plain function pointers.
    struct Case {
        PAMeshTriangleStore::SurfaceDistribution distribution;
        bool (*valid)(const PAMeshTriangle&, const Vec3&, const Vec3&);
    };
    const Case cases[] = {
        {PAMeshTriangleStore::Homogeneous,
         [](const PAMeshTriangle& t, const Vec3& p, const Vec3& n) {
             // The slanted side of the triangle is the line x + y = 2, so these bounds describe
             // its inside, with a little slack for rounding on that side.
             return p.x >= 0 && p.y >= 0 && p.x + p.y <= 2.0001f && p.z == 0 && n == t.surfaceNormal;
         }},
        {PAMeshTriangleStore::Heterogeneous2,
         [](const PAMeshTriangle& t, const Vec3& p, const Vec3& n) {
             return p.x >= 0 && p.y >= 0 && p.x + p.y <= 2.0001f && n == t.surfaceNormal;
         }},
        {PAMeshTriangleStore::Vertex,
         [](const PAMeshTriangle& t, const Vec3& p, const Vec3& n) {
             // Point and normal are tested as a pair, so a corner returned with another corner's
             // normal fails.
             return (p == t.v1 && n == t.vn1) || (p == t.v2 && n == t.vn2) || (p == t.v3 && n == t.vn3);
         }},
        {PAMeshTriangleStore::Edge,
         [](const PAMeshTriangle& t, const Vec3& p, const Vec3& n) {
             // Edge normals are numbered by the corner the edge starts from: en1 for v1 to v2, en2
             // for v2 to v3, en3 for v3 back to v1. A point at a corner lies on two edges and may
             // carry either normal.
             return (onSegment(p, t.v1, t.v2) && n == t.en1) || (onSegment(p, t.v2, t.v3) && n == t.en2) ||
                    (onSegment(p, t.v3, t.v1) && n == t.en3);
         }},
    };
    for (const Case& c : cases) {
        PAMeshTriangleStore store(c.distribution);
        // Five equal triangles give the index a range to be drawn from, while one check holds for
        // whichever is picked.
        for (int i = 0; i < 5; ++i) {
            store.addTriangle(t);
        }
        for (int draw = 0; draw < 200; ++draw) {
            const unsigned int index = store.getRandomTriangleIndex();
            ASSERT_LT(index, 5u) << c.distribution;
            Vec3 p;
            Vec3 n;
            ASSERT_TRUE(store.getRandomPositionAndNormal(index, p, n));
            EXPECT_TRUE(c.valid(t, p, n)) << c.distribution << " at " << p.x << "," << p.y << "," << p.z;
        }
        Vec3 p;
        Vec3 n;
        // Index 5 is one past the last of the five triangles and is refused by the return value.
        EXPECT_FALSE(store.getRandomPositionAndNormal(5, p, n));
    }
    // An empty store also answers 0, so the index alone does not tell that a triangle is there.
    EXPECT_EQ(PAMeshTriangleStore(PAMeshTriangleStore::Homogeneous).getRandomTriangleIndex(), 0u);
}

TEST_F(PAMeshSurfaceEmitterTest, AutoDirectionAimsAlongTheSurfaceNormal)
{
    fw::PAParticleSystem3D* system = fw::PAParticleSystem3D::create();
    PAMeshSurfaceEmitter* emitter = PAMeshSurfaceEmitter::create();
    system->addEmitter(emitter);
    emitter->setPosition(Vec3(10, 0, 0));
    emitter->setDistribution(PAMeshTriangleStore::Vertex);
    emitter->setMeshName("rock.mesh");
    emitter->getTriangleStore()->addTriangle(triangle());
    emitter->setAutoDirection(true);
    auto* angle = new fw::PADynamicAttributeFixed();
    // A zero angle leaves no spread around the normal, which allows the exact comparison of
    // directions below.
    angle->setValue(0.0f);
    emitter->setDynAngle(angle);

    PAParticle3D particle;
    emitter->initEmittedParticle(&particle);
    const Vec3 local = particle.position - Vec3(10, 0, 0);
    // The drawn corner is not known beforehand, so it is recovered from the position. A particle
    // at (12,0,0) is at (2,0,0) once the emitter's place is taken off, which is v2, whose normal
    // is (2,0,0).
    const Vec3 expected = local == Vec3(0, 0, 0)   ? Vec3(1, 0, 0)
                          : local == Vec3(2, 0, 0) ? Vec3(2, 0, 0)
                                                   : Vec3(3, 0, 0);
    EXPECT_EQ(particle.emissionPosition, particle.position);
    EXPECT_EQ(particle.emissionDirection, expected);
    // The velocity then scales the aimed direction as for every emitter.
    EXPECT_EQ(particle.direction, expected * particle.emissionSpeed);
}

} // namespace
