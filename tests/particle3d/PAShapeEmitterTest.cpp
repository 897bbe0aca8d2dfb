/*
 * Checks where the shape emitters place particles and how many they ask for. Most placements go
 * through emit(), which has an emitter set up one reused particle again and again and collects the
 * positions. Emitters that step through their shape keep their place between calls, so the order
 * of calls matters and handleSystemStart takes them back to the start. Where the number of
 * particles counts, the tests ask requestedParticleCount for a time step and then place that many.
 * Random placement is judged by its range and spread over many draws from a fixed seed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "RandomSeed.h"
#include "extensions/Particle3D/PA/emitters/FWPABoxEmitter.h"
#include "extensions/Particle3D/PA/emitters/PACircleEmitter.h"
#include "extensions/Particle3D/PA/emitters/PALineEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAPointEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAPositionEmitter.h"
#include "extensions/Particle3D/PA/emitters/PASphereSurfaceEmitter.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PADynamicAttribute.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeFixed.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace {

using fw::PAParticle3D;
using fw::Vec3;

using fw::pa_component::fixedAttribute;

// The positions of count particles emitted one after the other.
std::vector<Vec3> emit(fw::PAEmitter* emitter, int count)
{
    std::vector<Vec3> out;
    PAParticle3D particle;
    for (int i = 0; i < count; ++i) {
        emitter->initEmittedParticle(&particle);
        // This holds as long as the emitter does not push particles away from the point it chose.
        // A line with a deviation does push them, so its test calls the emitter directly instead.
        EXPECT_EQ(particle.emissionPosition, particle.position);
        out.push_back(particle.position);
    }
    return out;
}

class PAShapeEmitterTest : public testing::Test {
protected:
    // Seeding before each test makes the random draws the same on each run and independent of
    // which tests ran before.
    void SetUp() override { fw::test::seedRandom(21); }
    // A system at (1, 2, 3) for emitters that need one.
    fw::PAParticleSystem3D* systemAt(const Vec3& position)
    {
        fw::PAParticleSystem3D* system = fw::PAParticleSystem3D::create();
        system->setPosition3D(position);
        return system;
    }
};

TEST_F(PAShapeEmitterTest, BoxCoversHalfEachExtentAroundTheEmitter)
{
    fw::FWPABoxEmitter* box = fw::FWPABoxEmitter::create();
    box->setWidth(10.0f);
    box->setHeight(0.0f);
    box->setDepth(0.0f);
    box->setPosition(Vec3(0, 7, 0));
    // Both start outside the box on the far side, so the first position replaces both of them.
    float low = 100.0f;
    float high = -100.0f;
    for (const Vec3& p : emit(box, 400)) {
        EXPECT_EQ(p.y, 7.0f);
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_GE(p.x, -5.0f);
        EXPECT_LT(p.x, 5.0f);
        low = std::min(low, p.x);
        high = std::max(high, p.x);
    }
    // With even draws, one in twenty falls below -4.5. The chance that 400 draws all miss that
    // part is about one in a billion, and the same goes for the upper end.
    EXPECT_LT(low, -4.5f);
    EXPECT_GT(high, 4.5f);
}

TEST_F(PAShapeEmitterTest, BoxTurnsWithItsSystem)
{
    fw::PAParticleSystem3D* system = systemAt(Vec3(0, 0, 0));
    // A quarter turn about z takes the box's width from the x axis to the y axis. The positions
    // then vary along y up to 5 and stay near 0 in x, apart from rounding.
    system->setRotationQuat(fw::Quaternion(Vec3(0, 0, 1), static_cast<float>(M_PI / 2)));
    fw::FWPABoxEmitter* box = fw::FWPABoxEmitter::create();
    // The box has to belong to the system, since that is where it gets the rotation from.
    system->addEmitter(box);
    box->setWidth(10.0f);
    box->setHeight(0.0f);
    box->setDepth(0.0f);
    for (const Vec3& p : emit(box, 50)) {
        EXPECT_NEAR(p.x, 0.0f, 1e-5f);
        EXPECT_LE(std::fabs(p.y), 5.0f);
    }
}

TEST_F(PAShapeEmitterTest, SteppingCircleAdvancesWrapsAndRestarts)
{
    fw::PACircleEmitter* circle = fw::PACircleEmitter::create();
    circle->setRandom(false);
    circle->setStep(0.5f);
    circle->setRadius(2.0f);
    // The step is added before the particle is placed, so the first one is at 0.5 and not at 0.
    // Thirteen steps are the fewest that pass a full turn: 12 x 0.5 = 6.0 is still below 2 pi,
    // about 6.283.
    const std::vector<Vec3> points = emit(circle, 13);
    // 0.5, 1.0, ... 6.0, then 6.5 - 2 pi.
    for (int i = 0; i < 12; ++i) {
        const float angle = 0.5f * static_cast<float>(i + 1);
        EXPECT_NEAR(points[i].x, 2.0f * std::cos(angle), 1e-4f) << i;
        EXPECT_NEAR(points[i].z, 2.0f * std::sin(angle), 1e-4f) << i;
        EXPECT_EQ(points[i].y, 0.0f);
    }
    // Wrapping takes off one full turn and keeps the rest, about 0.217. Going back to 0 instead
    // would shift the points on each round.
    EXPECT_NEAR(circle->getCircleAngle(), 6.5f - 2.0f * static_cast<float>(M_PI), 1e-5f);
    // The angle returns to its start, so the next particle is at 0.5 again instead of about 0.717.
    circle->handleSystemStart();
    const Vec3 first = emit(circle, 1).front();
    EXPECT_NEAR(first.x, 2.0f * std::cos(0.5f), 1e-5f);
}

TEST_F(PAShapeEmitterTest, CircleNormalTurnsThePlane)
{
    struct Case {
        Vec3 normal;
        int flatAxis; // the coordinate that stays 0
    };
    // With +y the circle lies in the xz plane, with no turn needed. The -y case stands apart
    // because the two normals are opposite: their cross product is zero and gives no axis to turn
    // about.
    const Case cases[] = {{Vec3(0, 1, 0), 1}, {Vec3(0, 0, 1), 2}, {Vec3(0, -1, 0), 1}, {Vec3(1, 0, 0), 0}};
    for (const Case& c : cases) {
        fw::PACircleEmitter* circle = fw::PACircleEmitter::create();
        circle->setNormal(c.normal);
        circle->setRadius(3.0f);
        for (const Vec3& p : emit(circle, 30)) {
            const float coords[] = {p.x, p.y, p.z};
            EXPECT_NEAR(coords[c.flatAxis], 0.0f, 1e-4f) << c.flatAxis;
            // Turning the plane must not change the size, so the distance from the centre is still
            // the radius.
            EXPECT_NEAR(p.length(), 3.0f, 1e-4f);
        }
    }
    // Opposite to +y: turned by pi about x, so z changes sign.
    fw::PACircleEmitter* down = fw::PACircleEmitter::create();
    down->setNormal(Vec3(0, -1, 0));
    down->setRandom(false);
    down->setStep(0.5f);
    down->setRadius(1.0f);
    // At the angle 0.5 the unturned point is about (0.878, 0, 0.479), and the turn makes it
    // (0.878, 0, -0.479). The loop above could not tell the two apart, as both have y = 0 and the
    // same length.
    const Vec3 p = emit(down, 1).front();
    EXPECT_NEAR(p.x, std::cos(0.5f), 1e-5f);
    EXPECT_NEAR(p.z, -std::sin(0.5f), 1e-5f);
}

TEST_F(PAShapeEmitterTest, AutoDirectionLeavesShapesOutwards)
{
    fw::PACircleEmitter* circle = fw::PACircleEmitter::create();
    fw::PASphereSurfaceEmitter* sphere = fw::PASphereSurfaceEmitter::create();
    for (fw::PAEmitter* emitter : {static_cast<fw::PAEmitter*>(circle), static_cast<fw::PAEmitter*>(sphere)}) {
        emitter->setAutoDirection(true);
        // An angle of 0 leaves no random spread around the direction, and a velocity of 1 gives
        // the direction unit length. The dot product below is then 1 just when the particle leaves
        // straight outwards.
        emitter->setDynAngle(fixedAttribute(0.0f));
        emitter->setDynVelocity(fixedAttribute(1.0f));
        PAParticle3D particle;
        for (int i = 0; i < 20; ++i) {
            emitter->initEmittedParticle(&particle);
            // The emitters have no system and sit at the origin, so a particle's position is also
            // its way out from the centre.
            const Vec3 outwards = particle.position.getNormalized();
            EXPECT_NEAR(particle.direction.dot(outwards), 1.0f, 1e-4f);
        }
    }
}

TEST_F(PAShapeEmitterTest, SteppingLineWalksToItsEndThenStops)
{
    fw::PALineEmitter* line = fw::PALineEmitter::create();
    line->setEnd(Vec3(10, 0, 0));
    line->setMinIncrement(1.0f);
    line->setMaxIncrement(2.0f);
    line->setDynEmissionRate(fixedAttribute(4.0f));
    line->handleRescale(Vec3(1, 1, 1));
    PAParticle3D particle;
    std::vector<float> xs;
    for (int update = 0; update < 20; ++update) {
        // Four particles a second over 0.25 seconds make one per update. Twenty updates could give
        // 20 particles, but the line runs out before that.
        const unsigned int count = line->requestedParticleCount(0.25f);
        for (unsigned int i = 0; i < count; ++i) {
            line->initEmittedParticle(&particle);
            xs.push_back(particle.position.x);
            EXPECT_EQ(particle.position.y, 0.0f);
        }
    }
    // The first particle is at 0 and each step is between 1 and 2. Covering 10 units takes at
    // least five steps, so six particles, and at most ten steps, so eleven particles, if none is
    // longer than 1.
    ASSERT_GE(xs.size(), 6u);
    ASSERT_LE(xs.size(), 11u);
    EXPECT_EQ(xs[0], 0.0f);
    for (size_t i = 1; i < xs.size(); ++i) {
        EXPECT_GE(xs[i] - xs[i - 1], 1.0f - 1e-4f) << i;
        EXPECT_LT(xs[i] - xs[i - 1], 2.0f + 1e-4f) << i;
    }
    // The line stops after a particle has reached or passed the end, not before it. The last one
    // can therefore lie beyond 10, by less than one step.
    EXPECT_GE(xs.back(), 10.0f);
    EXPECT_EQ(line->requestedParticleCount(0.25f), 0u);
    // A restart puts the line back at its beginning, so it asks for its one particle per update
    // again.
    line->handleSystemStart();
    EXPECT_EQ(line->requestedParticleCount(0.25f), 1u);
}

TEST_F(PAShapeEmitterTest, LineWithoutIncrementsPlacesAtRandomAlongIt)
{
    // An equal minimum and maximum mean no stepping, even when they are not 0. That is why 1 is
    // tried as well as 0: both have to spread the particles over the whole line.
    for (float increment : {0.0f, 1.0f}) {
        fw::PALineEmitter* line = fw::PALineEmitter::create();
        line->setEnd(Vec3(0, 0, 8));
        line->setMinIncrement(increment);
        line->setMaxIncrement(increment);
        float low = 100.0f;
        float high = -1.0f;
        for (const Vec3& p : emit(line, 200)) {
            EXPECT_GE(p.z, 0.0f);
            EXPECT_LT(p.z, 8.0f);
            low = std::min(low, p.z);
            high = std::max(high, p.z);
        }
        // One draw in eight should fall within the first unit of the line and one in eight within
        // the last, so 200 draws reach both ends.
        EXPECT_LT(low, 1.0f);
        EXPECT_GT(high, 7.0f);
    }
}

TEST_F(PAShapeEmitterTest, LineOfNoLengthPlacesAtTheEmitter)
{
    fw::PALineEmitter* line = fw::PALineEmitter::create();
    line->setMinIncrement(1.0f);
    line->setMaxIncrement(2.0f);
    // No end is set, so the line has no direction, and there is no sideways to push towards or to
    // emit along. The deviation and the automatic direction are both switched on to show that the
    // position still comes out exact; a NaN from dividing by a length of 0 would fail the
    // comparison.
    line->setMaxDeviation(3.0f);
    line->setPosition(Vec3(4, 5, 6));
    line->setAutoDirection(true);
    for (const Vec3& p : emit(line, 3)) {
        EXPECT_EQ(p, Vec3(4, 5, 6));
    }
}

TEST_F(PAShapeEmitterTest, LineDeviationPushesSidewaysWithinTheMaximum)
{
    fw::PALineEmitter* line = fw::PALineEmitter::create();
    line->setEnd(Vec3(10, 0, 0));
    line->setMaxDeviation(2.0f);
    PAParticle3D particle;
    bool pushed = false;
    for (int i = 0; i < 50; ++i) {
        line->initEmittedParticle(&particle);
        // The emission position is the point chosen on the line, and the position is where the
        // particle went from there. Their difference is the push alone. The line runs along x, so
        // a push at right angles has no x part.
        const Vec3 side = particle.position - particle.emissionPosition;
        EXPECT_LE(side.length(), 2.0f + 1e-4f);
        EXPECT_NEAR(side.x, 0.0f, 1e-4f);
        // The checks above would also pass if no particle were pushed at all, so at least one
        // clear push is asked for.
        pushed = pushed || side.length() > 0.1f;
    }
    EXPECT_TRUE(pushed);
}

TEST_F(PAShapeEmitterTest, SequentialPositionsEmitOncePerStart)
{
    fw::PAPositionEmitter* positions = fw::PAPositionEmitter::create();
    positions->setRandom(false);
    // At this rate each update of 0.5 seconds would want 50 particles. The request has to be
    // limited to the positions that are left, three in all.
    positions->setDynEmissionRate(fixedAttribute(100.0f));
    positions->setPosition(Vec3(1, 0, 0));
    positions->addPosition(Vec3(0, 1, 0));
    positions->addPosition(Vec3(0, 2, 0));
    positions->addPosition(Vec3(0, 3, 0));
    // The scale doubles the y of the added positions, from 1, 2 and 3 to 2, 4 and 6. The emitter's
    // own position then adds 1 to x.
    positions->handleRescale(Vec3(1, 2, 1));
    std::vector<Vec3> placed;
    PAParticle3D particle;
    for (int run = 0; run < 2; ++run) {
        // Each run starts over at the first position. Without this call the second run would place
        // nothing.
        positions->handleSystemStart();
        for (int update = 0; update < 5; ++update) {
            const unsigned int count = positions->requestedParticleCount(0.5f);
            for (unsigned int i = 0; i < count; ++i) {
                positions->initEmittedParticle(&particle);
                placed.push_back(particle.position);
            }
        }
    }
    // Ten updates give six particles: each run places its three positions in the order they were
    // added, and its remaining updates add none.
    EXPECT_EQ(placed, (std::vector<Vec3>{Vec3(1, 2, 0), Vec3(1, 4, 0), Vec3(1, 6, 0), Vec3(1, 2, 0), Vec3(1, 4, 0),
                                         Vec3(1, 6, 0)}));
}

TEST_F(PAShapeEmitterTest, RandomPositionsUseEveryPositionAndNoneEmitsNothing)
{
    fw::PAPositionEmitter* positions = fw::PAPositionEmitter::create();
    // With no positions the emitter asks for nothing, so no particle is placed while there is
    // nothing to choose from.
    EXPECT_EQ(positions->requestedParticleCount(1.0f), 0u);
    positions->addPosition(Vec3(1, 0, 0));
    positions->addPosition(Vec3(2, 0, 0));
    std::set<float> used;
    for (const Vec3& p : emit(positions, 100)) {
        used.insert(p.x);
    }
    // The set keeps each x once. Equality demands both that each position was used and that no
    // other x turned up.
    EXPECT_EQ(used, (std::set<float>{1.0f, 2.0f}));
}

TEST_F(PAShapeEmitterTest, SphereSurfaceKeepsTheRadius)
{
    fw::PAParticleSystem3D* system = systemAt(Vec3(1, 2, 3));
    fw::PASphereSurfaceEmitter* sphere = fw::PASphereSurfaceEmitter::create();
    system->addEmitter(sphere);
    for (const Vec3& p : emit(sphere, 100)) {
        // The radius is the emitter's default of 10. It is measured from (1, 2, 3), as the sphere
        // has no offset of its own and sits where its system is.
        EXPECT_NEAR(p.distance(Vec3(1, 2, 3)), 10.0f, 1e-4f);
    }
}

TEST_F(PAShapeEmitterTest, ClonesKeepTheShape)
{
    fw::PACircleEmitter* circle = fw::PACircleEmitter::create();
    circle->setRadius(4.0f);
    circle->setStep(0.25f);
    circle->setRandom(false);
    circle->setNormal(Vec3(0, 0, 1));
    // The starting angle is part of what a clone has to take over. With a step of 0.25 both
    // circles go through 1.25, 1.5 and 1.75.
    circle->setCircleAngle(1.0f);
    auto* circleCopy = static_cast<fw::PACircleEmitter*>(circle->clone());
    // Random placement is off, so the two series can be compared exactly. Each circle counts its
    // own angle, and stepping one must not move the other.
    EXPECT_EQ(emit(circleCopy, 3), emit(circle, 3));

    fw::PALineEmitter* line = fw::PALineEmitter::create();
    line->setEnd(Vec3(10, 0, 0));
    line->setMinIncrement(1.0f);
    line->setMaxIncrement(2.0f);
    auto* lineCopy = static_cast<fw::PALineEmitter*>(line->clone());
    EXPECT_EQ(lineCopy->getEnd(), Vec3(10, 0, 0));
    EXPECT_EQ(lineCopy->getMaxIncrement(), 2.0f);

    fw::FWPABoxEmitter* box = fw::FWPABoxEmitter::create();
    box->setDepth(4.0f);
    EXPECT_EQ(static_cast<fw::FWPABoxEmitter*>(box->clone())->getDepth(), 4.0f);

    fw::PAPositionEmitter* positions = fw::PAPositionEmitter::create();
    positions->addPosition(Vec3(1, 1, 1));
    positions->setRandom(false);
    auto* positionsCopy = static_cast<fw::PAPositionEmitter*>(positions->clone());
    EXPECT_EQ(positionsCopy->getPositions().size(), 1u);
    EXPECT_FALSE(positionsCopy->isRandom());

    fw::PASphereSurfaceEmitter* sphere = fw::PASphereSurfaceEmitter::create();
    sphere->setRadius(2.0f);
    EXPECT_EQ(static_cast<fw::PASphereSurfaceEmitter*>(sphere->clone())->getRadius(), 2.0f);

    auto* point = fw::PAPointEmitter::create();
    point->setPosition(Vec3(3, 3, 3));
    // A point emitter has no shape settings, so the position from the common base is what shows
    // that the clone took its values over.
    EXPECT_EQ(emit(point->clone(), 1).front(), Vec3(3, 3, 3));
}

} // namespace
