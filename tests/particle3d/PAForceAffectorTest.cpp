/*
 * Runs force affectors on a single particle and compares its direction, and for the vortex its
 * position and orientation, with values worked out by hand. Most tests set the particle's state,
 * pass it with a frame time to runFrame() and check the result; the sine tests also call
 * beginUpdate() alone, since the phase advances there without a particle. Gravity and vortex are
 * first added to a particle system. The copy tests check which settings copyInto() carries over
 * and that attribute objects are not shared.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PATestSupport.h"
#include "RandomSeed.h"
#include "extensions/Particle3D/PA/affectors/PAGravityAffector.h"
#include "extensions/Particle3D/PA/affectors/PAJetAffector.h"
#include "extensions/Particle3D/PA/affectors/PALinearForceAffector.h"
#include "extensions/Particle3D/PA/affectors/PASineForceAffector.h"
#include "extensions/Particle3D/PA/affectors/PAVortexAffector.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeFixed.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace {

using fw::PABaseForceAffector;
using fw::PAParticle3D;
using fw::Vec3;

using pa_test::expectNear;

using pa_test::runFrame;

class PAForceAffectorTest : public testing::Test {
protected:
    // A fixed seed makes the sine force draw the same frequencies on every run.
    void SetUp() override { fw::test::seedRandom(5); }

    // googletest builds a new fixture for each test, but the cases inside one test share this
    // particle and must set its state again.
    PAParticle3D particle;
};

// The change is force x frame time x weight, here -10 x 0.1 = -1 before weighting. The weight is 1
// by default, the life fraction when increasing and one minus it when decreasing: at 0.25 the
// latter gives -0.75.
TEST_F(PAForceAffectorTest, LinearForceAddsItsShareOfTheFrameWeightedByAge)
{
    struct Case {
        fw::PAAffector::AffectSpecialisation specialisation;
        float lifeFraction;
        Vec3 expected;
    };
    const Case cases[] = {
        {fw::PAAffector::DEFAULT, 0.0f, Vec3(1, -1, 0)},
        {fw::PAAffector::TTL_INCREASE, 0.0f, Vec3(1, 0, 0)},
        {fw::PAAffector::TTL_INCREASE, 0.5f, Vec3(1, -0.5f, 0)},
        {fw::PAAffector::TTL_DECREASE, 0.25f, Vec3(1, -0.75f, 0)},
    };
    for (const Case& c : cases) {
        fw::PALinearForceAffector* force = fw::PALinearForceAffector::create();
        force->setForceVector(Vec3(0, -10, 0));
        force->setAffectSpecialisation(c.specialisation);
        // The x part of 1 must survive in every case, which shows that the force is added and does
        // not replace the direction.
        particle.direction = Vec3(1, 0, 0);
        particle.lifeFraction = c.lifeFraction;
        runFrame(force, &particle, 0.1f);
        expectNear(particle.direction, c.expected);
    }
}

// Averaging takes half the sum of direction and force. With the force left at zero, (8, -4, 2)
// becomes (4, -2, 1) and then (2, -1, 0.5), although the second frame is thirty times as long.
TEST_F(PAForceAffectorTest, AveragingWithAZeroForceHalvesTheDirectionWhateverTheFrameTime)
{
    fw::PALinearForceAffector* linear = fw::PALinearForceAffector::create();
    fw::PASineForceAffector* sine = fw::PASineForceAffector::create();
    for (PABaseForceAffector* force :
         {static_cast<PABaseForceAffector*>(linear), static_cast<PABaseForceAffector*>(sine)}) {
        force->setForceApplication(PABaseForceAffector::AVERAGE);
        particle.direction = Vec3(8, -4, 2);
        runFrame(force, &particle, 0.1f);
        expectNear(particle.direction, Vec3(4, -2, 1));
        runFrame(force, &particle, 3.0f);
        expectNear(particle.direction, Vec3(2, -1, 0.5f));
    }
}

TEST_F(PAForceAffectorTest, SineForceStartsFrom360ThenWrapsAndRedrawsItsFrequencyInItsRange)
{
    fw::PASineForceAffector* sine = fw::PASineForceAffector::create();
    sine->setForceVector(Vec3(0, 2, 0));
    particle.direction = Vec3::ZERO;
    // The phase starts at 360 and is taken in radians; half a second at frequency 1 makes it
    // 360.5, whose sine is about 0.71. The wrap to 0 happens after the force of this frame is set,
    // so the first push still uses the large angle.
    runFrame(sine, &particle, 0.5f);
    // sin (360.5) on the first frame, then the phase starts again from 0.
    expectNear(particle.direction, Vec3(0, static_cast<float>(2.0 * 0.5 * std::sin(360.5)), 0));
    EXPECT_EQ(sine->getAngle(), 0.0f);
    EXPECT_EQ(sine->getFrequency(), 1.0f);

    sine->setFrequencyMin(1.0f);
    sine->setFrequencyMax(3.0f);
    // Read after the setters, because they can move the current frequency themselves.
    float previous = sine->getFrequency();
    int draws = 0;
    for (int frame = 0; frame < 200; ++frame) {
        // Two hundred frames of 0.5 s make 100 s, in which the phase must wrap often enough for
        // more than ten draws.
        sine->beginUpdate(0.5f);
        const float frequency = sine->getFrequency();
        EXPECT_GE(frequency, 1.0f);
        EXPECT_LE(frequency, 3.0f);
        // A new frequency may appear only in the frame where the phase wraps, so the angle has to
        // be zero whenever the value changes.
        if (frequency != previous) {
            EXPECT_EQ(sine->getAngle(), 0.0f);
            ++draws;
        }
        previous = frequency;
    }
    EXPECT_GT(draws, 10);
}

// Setting the maximum takes the frequency from its default 1 to 3. Setting the minimum raises the
// frequency only when it lies below: 2 leaves 3 alone, 5 lifts it to 5. The maximum is not
// adjusted, so the bounds can end up crossed.
TEST_F(PAForceAffectorTest, SineFrequencySettersFollowTheirRules)
{
    fw::PASineForceAffector* sine = fw::PASineForceAffector::create();
    sine->setFrequencyMax(3.0f);
    EXPECT_EQ(sine->getFrequency(), 3.0f);
    sine->setFrequencyMin(2.0f);
    EXPECT_EQ(sine->getFrequency(), 3.0f);
    sine->setFrequencyMin(5.0f);
    EXPECT_EQ(sine->getFrequency(), 5.0f);
    EXPECT_EQ(sine->getFrequencyMax(), 3.0f);
}

TEST_F(PAForceAffectorTest, SineWithEqualBoundsNeverDrawsAFrequency)
{
    fw::PASineForceAffector* sine = fw::PASineForceAffector::create();
    sine->setFrequencyMax(2.0f);
    sine->setFrequencyMin(2.0f);
    // The phase starts at 360, so the first frame already wraps and reaches the point where a
    // frequency could be drawn. Equal bounds must leave it at exactly 2.
    for (int frame = 0; frame < 50; ++frame) {
        sine->beginUpdate(0.7f);
        EXPECT_EQ(sine->getFrequency(), 2.0f);
    }
}

TEST_F(PAForceAffectorTest, CopiedSineForceHasNoForceVector)
{
    fw::PASineForceAffector* sine = fw::PASineForceAffector::create();
    sine->setForceVector(Vec3(1, 2, 3));
    sine->setForceApplication(PABaseForceAffector::AVERAGE);
    sine->setFrequencyMax(4.0f);
    fw::PASineForceAffector* copy = fw::PASineForceAffector::create();
    // For the sine force only its own settings, such as the frequency bounds, are carried over.
    // Vector and application stay at ZERO and ADD, so the copy pushes nothing until it is given a
    // force.
    sine->copyInto(copy);
    EXPECT_EQ(copy->getForceVector(), Vec3::ZERO);
    EXPECT_EQ(copy->getForceApplication(), PABaseForceAffector::ADD);
    EXPECT_EQ(copy->getFrequencyMax(), 4.0f);

    fw::PALinearForceAffector* linear = fw::PALinearForceAffector::create();
    linear->setForceVector(Vec3(1, 2, 3));
    linear->setForceApplication(PABaseForceAffector::AVERAGE);
    fw::PALinearForceAffector* linearCopy = fw::PALinearForceAffector::create();
    // The linear force does pass on both base settings, in contrast to the sine force above.
    linear->copyInto(linearCopy);
    EXPECT_EQ(linearCopy->getForceVector(), Vec3(1, 2, 3));
    EXPECT_EQ(linearCopy->getForceApplication(), PABaseForceAffector::AVERAGE);
}

TEST_F(PAForceAffectorTest, GravityPullsByTheInverseOfTheDistance)
{
    fw::PAGravityAffector* gravity = fw::PAGravityAffector::create();
    fw::PAParticleSystem3D* system = fw::PAParticleSystem3D::create();
    // The affector reads the scale velocity of its system, so it has to belong to one before it
    // runs.
    system->addAffector(gravity);
    particle.position = Vec3(2, 0, 0);
    particle.direction = Vec3::ZERO;
    // At distance 2 the pull is 1 / 2, and one second of it towards the origin gives -0.5 on x.
    runFrame(gravity, &particle, 1.0f);
    expectNear(particle.direction, Vec3(-0.5f, 0, 0));

    particle.position = Vec3::ZERO;
    particle.direction = Vec3(1, 1, 1);
    // At distance zero there is neither a direction to pull in nor a finite inverse, so the
    // particle must be left exactly as it was.
    runFrame(gravity, &particle, 1.0f);
    EXPECT_EQ(particle.direction, Vec3(1, 1, 1));
    EXPECT_EQ(particle.position, Vec3::ZERO);

    // Masses and the system's scale velocity multiply the pull.
    gravity->setMass(2.0f);
    particle.mass = 3.0f;
    system->setParticleSystemScaleVelocity(0.5f);
    particle.position = Vec3(0, 3, 0);
    particle.direction = Vec3::ZERO;
    // 2 x 3 x 0.5 / 3 = 1: both masses and the scale velocity, divided by the distance of 3.
    runFrame(gravity, &particle, 1.0f);
    expectNear(particle.direction, Vec3(0, -1, 0));
}

TEST_F(PAForceAffectorTest, VortexTurnsPositionDirectionAndOrientationAboutItsAxis)
{
    fw::PAVortexAffector* vortex = fw::PAVortexAffector::create();
    fw::PAParticleSystem3D* system = fw::PAParticleSystem3D::create();
    system->addAffector(vortex);
    vortex->setRotationVector(Vec3(0, 1, 0));
    auto* speed = new fw::PADynamicAttributeFixed();
    // Half a turn per second, so the half-second frame below makes a quarter turn.
    speed->setValue(static_cast<float>(M_PI));
    vortex->setRotationSpeed(speed);
    vortex->setPosition(Vec3(5, 0, 0));

    particle.position = Vec3(6, 0, 0);
    particle.direction = Vec3(1, 0, 0);
    // The position turns about the vortex, not the origin: its offset (1, 0, 0) becomes (0, 0,
    // -1), which lands at (5, 0, -1). Direction and orientation make the same quarter turn without
    // the offset.
    runFrame(vortex, &particle, 0.5f);
    expectNear(particle.position, Vec3(5, 0, -1));
    expectNear(particle.direction, Vec3(0, 0, -1));
    expectNear(particle.orientation * Vec3(1, 0, 0), Vec3(0, 0, -1));

    // Same start and frame as above, but a frozen particle must keep its values exactly.
    PAParticle3D frozen;
    frozen.frozen = true;
    frozen.position = Vec3(6, 0, 0);
    frozen.direction = Vec3(1, 0, 0);
    runFrame(vortex, &frozen, 0.5f);
    EXPECT_EQ(frozen.position, Vec3(6, 0, 0));
    EXPECT_EQ(frozen.direction, Vec3(1, 0, 0));
}

TEST_F(PAForceAffectorTest, VortexCopiesOwnTheirSpeed)
{
    fw::PAVortexAffector* vortex = fw::PAVortexAffector::create();
    auto* speed = new fw::PADynamicAttributeFixed();
    speed->setValue(2.0f);
    vortex->setRotationSpeed(speed);
    vortex->setRotationVector(Vec3(1, 0, 0));
    fw::PAVortexAffector* copy = fw::PAVortexAffector::create();
    vortex->copyInto(copy);
    ASSERT_NE(copy->getRotationSpeed(), nullptr);
    // The copy needs an attribute object of its own; with a shared pointer two affectors would own
    // one object.
    EXPECT_NE(copy->getRotationSpeed(), vortex->getRotationSpeed());
    EXPECT_EQ(copy->getRotationSpeed()->getValue(0.0f), 2.0f);
    EXPECT_EQ(copy->getRotationVector(), Vec3(1, 0, 0));
}

TEST_F(PAForceAffectorTest, JetSpeedsUpAlongTheDirectionOrTheEmissionDirectionWhenStill)
{
    fw::PAJetAffector* jet = fw::PAJetAffector::create();
    auto* acceleration = new fw::PADynamicAttributeFixed();
    acceleration->setValue(2.0f);
    jet->setDynAcceleration(acceleration);

    particle.direction = Vec3(0, 1, 0);
    particle.emissionDirection = Vec3(1, 0, 0);
    // The gain is 2 x 0.5 = 1 along the current direction. The emission direction points along x
    // to show that it plays no part while the particle moves.
    runFrame(jet, &particle, 0.5f);
    expectNear(particle.direction, Vec3(0, 2, 0));

    // A zero direction gives nothing to accelerate along, so the emission direction takes its
    // place and the particle starts with (1, 0, 0).
    particle.direction = Vec3::ZERO;
    runFrame(jet, &particle, 0.5f);
    expectNear(particle.direction, Vec3(1, 0, 0));

    fw::PAJetAffector* copy = fw::PAJetAffector::create();
    jet->copyInto(copy);
    EXPECT_NE(copy->getDynAcceleration(), jet->getDynAcceleration());
    EXPECT_EQ(copy->getDynAcceleration()->getValue(0.0f), 2.0f);
}

} // namespace
