/*
 * Checks the force field from the inside out: the noise sum first, then the affector that turns
 * differences of that noise into a push on particles, and last the field object alone. The
 * affector tests recompute the expected force from a separate PANoise3D and compare it with what
 * the affector reports or adds to a particle's direction. A field has no factory, and so gives no
 * force, until it is initialised; for an affector prepareAffector() does that. Later tests cover
 * the box's movement, copying, and settings that would otherwise divide by zero.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "extensions/Particle3D/PA/affectors/PAForceField.h"
#include "extensions/Particle3D/PA/affectors/PAForceFieldAffector.h"
#include "extensions/Particle3D/PA/system/PANoise3D.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace {

using fw::PAForceField;
using fw::PAForceFieldAffector;
using fw::PANoise3D;
using fw::PAParticle3D;
using fw::Vec3;

TEST(PANoise3D, OneOctaveIsTheReferenceImprovedNoise)
{
    PANoise3D noise;
    noise.initialise(1);
    struct Case {
        double x, y, z;
        double expected;
    };
    // The negative inputs need a true floor: -1.25 lies in cell -2, where cutting off the fraction
    // would give -1. The values 300.7 and -512.3 lie beyond the 256 cells after which improved
    // noise repeats, so they test the wrapping of the cell index.
    const Case cases[] = {
        {3.14, 42.0, 7.0, 0.13691995878400012},
        {0.5, 0.5, 0.5, -0.25},
        {-1.25, 2.75, -0.5, 0.24694490432739258},
        {0.1, 0.2, 0.3, 0.35122924878110723},
        {300.7, -512.3, 1.9, 0.43082164264746514},
        // On the lattice every gradient is dotted with zero.
        {4.0, -7.0, 255.0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(noise.singleOctave(c.x, c.y, c.z), c.expected, 1e-12) << c.x << " " << c.y << " " << c.z;
    }
    // The sum takes the absolute value of each octave.
    EXPECT_NEAR(noise.noise(0.5, 0.5, 0.5), 0.25, 1e-12);
}

TEST(PANoise3D, OctavesDoubleTheFrequencyAndScaleTheAmplitudeWithoutASeed)
{
    PANoise3D first;
    first.initialise(3, 1.0, 1.0, 3.0);
    PANoise3D second;
    second.initialise(3, 1.0, 1.0, 3.0);
    EXPECT_NEAR(first.noise(0.3, 0.6, 0.9), 1.5591513139212285, 1e-12);
    // Exact equality between two separately built objects shows that initialise() draws nothing at
    // random.
    EXPECT_EQ(first.noise(0.3, 0.6, 0.9), second.noise(0.3, 0.6, 0.9));

    PANoise3D none;
    // With no octaves the sum is empty, so the result is exactly zero.
    none.initialise(0);
    EXPECT_EQ(none.noise(0.3, 0.6, 0.9), 0.0);
}

TEST(PANoise3D, OctavesBeyondWhatANumberHoldsAddNothing)
{
    PANoise3D noise;
    // A frequency that doubles with each octave passes the largest double after about 1024 steps,
    // and one such term could turn the whole sum into infinity or not-a-number. The sum has to
    // stay finite for any octave count.
    noise.initialise(65535, 1.0, 1.0, 3.0);
    const double value = noise.noise(0.3, 0.6, 0.9);
    EXPECT_TRUE(std::isfinite(value));
    // A coordinate that is not a number must yield zero, not spread into the particle's direction.
    EXPECT_EQ(noise.noise(std::nan(""), 0.0, 0.0), 0.0);
}

class PAForceFieldAffectorTest : public testing::Test {
protected:
    // A prepared affector at the origin of a system at the origin, so the
    // field's box runs from -250 to 250 on every axis.
    PAForceFieldAffector* prepared()
    {
        PAForceFieldAffector* affector = PAForceFieldAffector::create();
        system = fw::PAParticleSystem3D::create();
        system->addAffector(affector);
        // Builds the field's factory and places its box. Without this call the affector gives no
        // force.
        affector->prepareAffector();
        return affector;
    }

    // The force the field should give at a world position, from the noise
    // itself: the central differences in the unit cube.
    static Vec3 expectedForce(const Vec3& position, double persistence = 3.0, float delta = 1.0f)
    {
        PANoise3D noise;
        noise.initialise(2, 1.0, 1.0, persistence);
        // Maps the box to the unit cube: shift its low corner to zero, then divide by the side of
        // 500. The position (30, -60, 90) becomes (0.56, 0.38, 0.68).
        const Vec3 m = (position + Vec3(250, 250, 250)) * (1.0f / 500.0f);
        // Each component is the noise one delta ahead on its axis minus the noise one delta
        // behind. The difference is not divided by the distance, so delta affects the size of the
        // force too.
        return Vec3(static_cast<float>(noise.noise(m.x + delta, m.y, m.z) - noise.noise(m.x - delta, m.y, m.z)),
                    static_cast<float>(noise.noise(m.x, m.y + delta, m.z) - noise.noise(m.x, m.y - delta, m.z)),
                    static_cast<float>(noise.noise(m.x, m.y, m.z + delta) - noise.noise(m.x, m.y, m.z - delta)));
    }

    fw::PAParticleSystem3D* system = nullptr;
    PAParticle3D particle;
};

TEST_F(PAForceFieldAffectorTest, PushesParticlesInsideItsBoxByTheNoiseGradient)
{
    PAForceFieldAffector* affector = prepared();
    // Delta is measured in the unit cube: 0.05 samples 25 world units to either side.
    affector->setDelta(0.05f);
    EXPECT_EQ(affector->getForceField().getForceFieldPositionBase(), Vec3(-250, -250, -250));
    particle.position = Vec3(30, -60, 90);
    affector->beginUpdate(0.1f);
    affector->processParticle(&particle, true, 0.1f);
    const Vec3 force = expectedForce(particle.position, 3.0, 0.05f);
    // A zero force would let the comparisons below pass without the field having done anything.
    ASSERT_NE(force, Vec3::ZERO);
    EXPECT_EQ(affector->getForce(), force);
    // The affector multiplies the force by 400 unless told otherwise, and by the frame time. The
    // particle starts with no direction, so the result is the push alone.
    const Vec3 expected = force * (400.0f * 0.1f);
    EXPECT_NEAR(particle.direction.x, expected.x, 1e-4f);
    EXPECT_NEAR(particle.direction.y, expected.y, 1e-4f);
    EXPECT_NEAR(particle.direction.z, expected.z, 1e-4f);
}

TEST_F(PAForceFieldAffectorTest, GivesNoForceOutsideItsBoxWithoutOctavesOrBeforeItIsBuilt)
{
    PAForceFieldAffector* affector = prepared();
    // One unit past the edge at 250.
    particle.position = Vec3(251, 0, 0);
    affector->affectParticle(&particle, 0.1f);
    EXPECT_EQ(particle.direction, Vec3::ZERO);

    // The particle is moved back inside the box next, so only the missing octaves can explain the
    // zero force. The setting has to reach the factory that is already built.
    affector->setOctaves(0);
    particle.position = Vec3(30, -60, 90);
    affector->affectParticle(&particle, 0.1f);
    EXPECT_EQ(particle.direction, Vec3::ZERO);

    PAForceFieldAffector* unprepared = PAForceFieldAffector::create();
    EXPECT_EQ(unprepared->getForceField().getFactory(), nullptr);
    // Without a factory the affector must skip the particle rather than use the null pointer.
    unprepared->affectParticle(&particle, 0.1f);
    EXPECT_EQ(particle.direction, Vec3::ZERO);

    // A field of the matrix type never had a factory, and makes none.
    PAForceFieldAffector* matrix = PAForceFieldAffector::create();
    matrix->setForceFieldType(PAForceField::MATRIX);
    matrix->prepareAffector();
    EXPECT_EQ(matrix->getForceField().getFactory(), nullptr);
}

TEST_F(PAForceFieldAffectorTest, IgnoredAxesGetNoForceWhateverItsSign)
{
    PAForceFieldAffector* affector = prepared();
    affector->setDelta(0.05f);
    // Drops the whole y force, positive values as well as negative ones.
    affector->setIgnoreNegativeY(true);
    for (const Vec3& position : {Vec3(30, -60, 90), Vec3(-120, 10, 200), Vec3(5, 5, 5)}) {
        particle.position = position;
        particle.direction = Vec3::ZERO;
        affector->affectParticle(&particle, 0.1f);
        EXPECT_EQ(particle.direction.y, 0.0f);
        // The other axes keep their full push: 400 x 0.1 = 40 times the force.
        EXPECT_EQ(particle.direction.x, expectedForce(position, 3.0, 0.05f).x * 40.0f);
    }
}

TEST_F(PAForceFieldAffectorTest, SwingsAlongItsMovementWhenTheLaterSettingSaysSo)
{
    PAForceFieldAffector* affector = prepared();
    EXPECT_FALSE(affector->isMovementSet());
    // The value is the length of one swing in seconds, not a rate: at 4, one second is a quarter
    // of the swing. Giving a value above zero also switches the movement on.
    affector->setMovementFrequency(4.0f);
    EXPECT_TRUE(affector->isMovementSet());
    affector->beginUpdate(1.0f);
    // A quarter of the swing: the full movement vector.
    EXPECT_NEAR(affector->getDisplacement().x, 500.0f, 1e-3f);
    // The box moves with the displacement: -250 + 500 = 250.
    EXPECT_NEAR(affector->getForceField().getForceFieldPositionBase().x, 250.0f, 1e-3f);

    // A frame longer than the swing moves nothing.
    affector->beginUpdate(5.0f);
    EXPECT_NEAR(affector->getDisplacement().x, 500.0f, 1e-3f);

    // The last setter called decides: a zero vector switches the movement off. Even after the next
    // call gives a new period, there is no distance to swing over, and the box returns to its
    // resting place.
    affector->setMovement(Vec3::ZERO);
    EXPECT_FALSE(affector->isMovementSet());
    affector->setMovementFrequency(2.0f);
    affector->beginUpdate(0.5f);
    EXPECT_EQ(affector->getDisplacement(), Vec3::ZERO);
    EXPECT_EQ(affector->getForceField().getForceFieldPositionBase(), Vec3(-250, -250, -250));

    // A zero period given first, then a movement: the field stays put.
    affector->setMovementFrequency(0.0f);
    affector->setMovement(Vec3(1, 0, 0));
    // A step of zero is not longer than a period of zero, so the rule for long frames does not
    // cover this case, and the phase would be 0 / 0.
    affector->beginUpdate(0.0f);
    EXPECT_EQ(affector->getForceField().getForceFieldPositionBase(), Vec3(-250, -250, -250));
}

TEST_F(PAForceFieldAffectorTest, CopiesTakeTheSettingsAndBuildTheirFieldWhenPrepared)
{
    PAForceFieldAffector* affector = prepared();
    affector->setOctaves(5);
    affector->setWorldSize(Vec3(10, 20, 30));
    affector->setIgnoreNegativeZ(true);
    affector->setMovement(Vec3(0, 1, 0));
    PAForceFieldAffector* copy = PAForceFieldAffector::create();
    // The settings go across but the built field does not; the copy makes its own factory when it
    // is prepared.
    affector->copyInto(copy);
    EXPECT_EQ(copy->getOctaves(), 5);
    EXPECT_EQ(copy->getWorldSize(), Vec3(10, 20, 30));
    EXPECT_TRUE(copy->isIgnoreNegativeZ());
    EXPECT_TRUE(copy->isMovementSet());
    EXPECT_EQ(copy->getForceField().getFactory(), nullptr);
    copy->prepareAffector();
    ASSERT_NE(copy->getForceField().getFactory(), nullptr);
    EXPECT_EQ(copy->getForceField().getFactory()->getOctaves(), 5);
    // The low corner is half the world size below the centre on each axis, so (10, 20, 30) gives
    // (-5, -10, -15).
    EXPECT_EQ(copy->getForceField().getForceFieldPositionBase(), Vec3(-5, -10, -15));
}

TEST_F(PAForceFieldAffectorTest, FieldSettersReachTheFactoryAndAZeroWorldSizeKeepsTheScale)
{
    PAForceField field;
    // Before initialise() there is no factory to pass the value to, so the field only stores it.
    field.setOctaves(4);
    EXPECT_EQ(field.getFactory(), nullptr);
    field.initialise(PAForceField::REALTIME, Vec3::ZERO, 64, 2, Vec3(100, 100, 100), 1.0, 1.0, 1.0);
    fw::PAForceFieldCalculationFactory* factory = field.getFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->getOctaves(), 2);
    // The octave count given to initialise() goes to the factory alone; the field still reports
    // the 4 set earlier. The setter called next does reach the factory.
    EXPECT_EQ(field.getOctaves(), 4);
    field.setOctaves(6);
    EXPECT_EQ(factory->getOctaves(), 6);
    EXPECT_EQ(factory->getMapScale(), Vec3(0.01f, 0.01f, 0.01f));
    // The scale is one over the world size: 100 gives 0.01 and 50 gives 0.02. A zero size has no
    // inverse, so the previous scale stays.
    field.setWorldSize(Vec3::ZERO);
    EXPECT_EQ(factory->getMapScale(), Vec3(0.01f, 0.01f, 0.01f));
    factory->setWorldSize(Vec3(50, 50, 50));
    EXPECT_EQ(factory->getMapScale(), Vec3(0.02f, 0.02f, 0.02f));

    // A world size of zero on one axis gives no force rather than no number.
    field.initialise(PAForceField::REALTIME, Vec3::ZERO, 64, 2, Vec3(0, 100, 100), 1.0, 1.0, 1.0);
    // Starts at non-zero values so that the zeros checked below must have been written by
    // determineForce().
    Vec3 force(1, 1, 1);
    // The point has x = 0, within the box that has no width on that axis, so being outside is not
    // what makes the force zero.
    field.determineForce(Vec3(0, 10, 10), force, 1.0f);
    EXPECT_EQ(force, Vec3::ZERO);
}

} // namespace
