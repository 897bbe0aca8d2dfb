/*
 * Drives the affectors that change how a particle looks, and one that changes its speed, mostly by
 * calling them directly on particles built on the stack. A test sets up an affector, calls
 * initEmittedParticle where the starting values matter, then calls affectParticle with a chosen
 * time step and compares the particle's fields with values worked out by hand. The texture
 * animator also needs beginUpdate before the particles of each frame, because its shared clock
 * runs per frame and not per particle. The last test goes through a whole system to check that
 * clone() copies affectors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RandomSeed.h"
#include "extensions/Particle3D/PA/affectors/PAColorAffector.h"
#include "extensions/Particle3D/PA/affectors/PAGeometryRotator.h"
#include "extensions/Particle3D/PA/affectors/PAScaleAffector.h"
#include "extensions/Particle3D/PA/affectors/PAScaleVelocityAffector.h"
#include "extensions/Particle3D/PA/affectors/PATextureAnimator.h"
#include "extensions/Particle3D/PA/affectors/PATextureRotator.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeFixed.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace {

using fw::PAParticle3D;
using fw::Vec3;
using fw::Vec4;

using fw::pa_component::fixedAttribute;

// A particle at life fraction t of a 1 s life.
void setAge(PAParticle3D& particle, float t)
{
    // The two lives and the fraction are kept in agreement because affectors differ in what they
    // read: the colour affector works from the lives, the scale affector's age weighting from
    // lifeFraction.
    particle.totalTimeToLive = 1.0f;
    particle.timeToLive = 1.0f - t;
    particle.lifeFraction = t;
}

void expectColor(const Vec4& actual, const Vec4& expected)
{
    // The tolerance takes up the rounding of interpolated and multiplied channels.
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
    EXPECT_NEAR(actual.w, expected.w, 1e-5f);
}

class PAVisualAffectorTest : public testing::Test {
protected:
    // The random frames, orientations and axes below come out the same on each run.
    void SetUp() override { fw::test::seedRandom(11); }
};

TEST_F(PAVisualAffectorTest, ColourFollowsTheLineThroughItsKeys)
{
    fw::PAColorAffector* colour = fw::PAColorAffector::create();
    // The later key is added first, so the affector has to order its keys by time itself.
    colour->addColor(1.0f, Vec4(0, 0, 1, 1));
    colour->addColor(0.5f, Vec4(1, 0, 0, 1));
    struct Case {
        float t;
        Vec4 expected;
    };
    // Between the keys at 0.5 and 1.0 red falls from 1 to 0. At 0.25 the position on that line is
    // (0.25 - 0.5) / 0.5 = -0.5, which gives red 1.5 and blue -0.5: the result is not clamped to
    // 0..1.
    const Case cases[] = {
        // Before the first key the line through the first two goes on.
        {0.25f, Vec4(1.5f, 0, -0.5f, 1)},
        {0.5f, Vec4(1, 0, 0, 1)},
        {0.75f, Vec4(0.5f, 0, 0.5f, 1)},
        {1.0f, Vec4(0, 0, 1, 1)},
    };
    for (const Case& c : cases) {
        PAParticle3D particle;
        setAge(particle, c.t);
        particle.lifeFraction = 0.0f; // the age is worked out from the lives
        colour->affectParticle(&particle, 0.1f);
        expectColor(particle.color, c.expected);
    }
    // Past the last key the last colour holds.
    colour->addColor(0.75f, Vec4(0, 1, 0, 0));
    // A second key at the same time replaces the first, so the map holds 0.5, 0.75 and 1.0 and
    // gives the newer colour at 0.75.
    colour->addColor(0.75f, Vec4(0, 0, 0, 1));
    ASSERT_EQ(colour->getColorMap().size(), 3u);
    expectColor(colour->colorAt(0.75f), Vec4(0, 0, 0, 1));
    expectColor(colour->colorAt(2.0f), Vec4(0, 0, 1, 1));
}

TEST_F(PAVisualAffectorTest, OneKeyGivesItsColourAtEveryAgeAndNoKeysLeaveTheParticle)
{
    fw::PAColorAffector* colour = fw::PAColorAffector::create();
    PAParticle3D untouched;
    untouched.color = Vec4(0.2f, 0.3f, 0.4f, 0.5f);
    colour->affectParticle(&untouched, 0.1f);
    expectColor(untouched.color, Vec4(0.2f, 0.3f, 0.4f, 0.5f));

    colour->addColor(0.6f, Vec4(0.1f, 0.2f, 0.3f, 0.4f));
    // One key has no second one to draw a line to, so ages before, at and after 0.6 must all give
    // its colour unchanged.
    for (float t : {0.0f, 0.6f, 0.99f}) {
        PAParticle3D particle;
        setAge(particle, t);
        colour->affectParticle(&particle, 0.1f);
        expectColor(particle.color, Vec4(0.1f, 0.2f, 0.3f, 0.4f));
    }
}

TEST_F(PAVisualAffectorTest, MultiplyTintsTheEmissionColourAndSetIgnoresIt)
{
    struct Case {
        fw::PAColorAffector::ColorOperation operation;
        Vec4 key;
        Vec4 expected;
    };
    // MULTIPLY works channel by channel, alpha included: 0.5 * 0.2 = 0.1, 0 * 0.4 = 0, 1 * 0.6 =
    // 0.6 and 0.5 * 0.8 = 0.4. SET gives the key as it is, whatever the emission colour.
    const Case cases[] = {
        {fw::PAColorAffector::MULTIPLY, Vec4(1, 1, 1, 1), Vec4(0.2f, 0.4f, 0.6f, 0.8f)},
        {fw::PAColorAffector::MULTIPLY, Vec4(0.5f, 0, 1, 0.5f), Vec4(0.1f, 0, 0.6f, 0.4f)},
        {fw::PAColorAffector::SET, Vec4(1, 1, 1, 1), Vec4(1, 1, 1, 1)},
    };
    for (const Case& c : cases) {
        fw::PAColorAffector* colour = fw::PAColorAffector::create();
        colour->setColorOperation(c.operation);
        colour->addColor(0.0f, c.key);
        PAParticle3D particle;
        setAge(particle, 0.3f);
        particle.emissionColor = Vec4(0.2f, 0.4f, 0.6f, 0.8f);
        colour->affectParticle(&particle, 0.1f);
        expectColor(particle.color, c.expected);
    }
}

TEST_F(PAVisualAffectorTest, ColourCopiesTakeTheKeysAndOperation)
{
    fw::PAColorAffector* colour = fw::PAColorAffector::create();
    colour->addColor(0.5f, Vec4(1, 0, 0, 1));
    colour->setColorOperation(fw::PAColorAffector::MULTIPLY);
    fw::PAColorAffector* copy = fw::PAColorAffector::create();
    // The target has a key of its own, which must be gone afterwards: copying replaces the keys
    // and does not merge them.
    copy->addColor(0.1f, Vec4(0, 1, 0, 1));
    colour->copyInto(copy);
    // Copying onto itself must not lose the keys, as clearing the target before reading the source
    // would.
    colour->copyInto(colour);
    EXPECT_EQ(copy->getColorOperation(), fw::PAColorAffector::MULTIPLY);
    ASSERT_EQ(copy->getColorMap().size(), 1u);
    EXPECT_EQ(copy->getColorMap()[0].first, 0.5f);
    EXPECT_EQ(colour->getColorMap().size(), 1u);
}

TEST_F(PAVisualAffectorTest, ScaleGrowsOnlyTheGivenAxesAndAllThreeOverrideThem)
{
    fw::PAScaleAffector* scale = fw::PAScaleAffector::create();
    scale->setDynScaleX(fixedAttribute(2.0f));
    PAParticle3D particle;
    scale->affectParticle(&particle, 0.5f);
    // The rate is per second: 1 + 2 * 0.5 = 2. Height and depth have no rate and keep their size
    // of 1.
    EXPECT_FLOAT_EQ(particle.width, 2.0f);
    EXPECT_EQ(particle.height, 1.0f);
    EXPECT_EQ(particle.depth, 1.0f);
    EXPECT_TRUE(particle.hasOwnSize);

    // Once a common rate is set, the X rate of 2 no longer counts, although it is still there.
    scale->setDynScaleXYZ(fixedAttribute(-1.0f));
    scale->handleRescale(Vec3(1, 0.5f, 0));
    // The age weighting applies to the common rate only.
    scale->setAffectSpecialisation(fw::PAAffector::TTL_DECREASE);
    particle.lifeFraction = 0.5f;
    scale->affectParticle(&particle, 0.5f);
    // The common change is -1 * 0.5 s, halved by the age weighting at life fraction 0.5, so -0.25.
    // The rescale then weights it per axis: width 2 - 0.25 = 1.75, height 1 - 0.125 = 0.875, and
    // depth with factor 0 stays.
    EXPECT_FLOAT_EQ(particle.width, 1.75f);
    EXPECT_FLOAT_EQ(particle.height, 0.875f);
    EXPECT_EQ(particle.depth, 1.0f);
}

TEST_F(PAVisualAffectorTest, ShrinkingSizeStaysAtItsLastPositiveValue)
{
    fw::PAScaleAffector* perAxis = fw::PAScaleAffector::create();
    perAxis->setDynScaleY(fixedAttribute(-0.4f));
    fw::PAScaleAffector* common = fw::PAScaleAffector::create();
    common->setDynScaleXYZ(fixedAttribute(-0.4f));
    // The per-axis rate and the common rate must both keep the size positive, so the same steps
    // run over each.
    for (fw::PAScaleAffector* scale : {perAxis, common}) {
        PAParticle3D particle;
        std::vector<float> heights;
        for (int frame = 0; frame < 4; ++frame) {
            scale->affectParticle(&particle, 1.0f);
            heights.push_back(particle.height);
        }
        EXPECT_FLOAT_EQ(heights[0], 0.6f);
        EXPECT_FLOAT_EQ(heights[1], 0.2f);
        // The third step would give 0.2 - 0.4 = -0.2. Such a step is dropped as a whole, so the
        // size stays at 0.2 and is not cut to 0.
        EXPECT_FLOAT_EQ(heights[2], 0.2f);
        EXPECT_FLOAT_EQ(heights[3], 0.2f);
    }
}

TEST_F(PAVisualAffectorTest, ScaleCopiesAreIndependentAndKeepTheSourcesFlags)
{
    fw::PAScaleAffector* scale = fw::PAScaleAffector::create();
    scale->setDynScaleZ(fixedAttribute(3.0f));
    scale->setSinceStartSystem(true);
    fw::PAScaleAffector* copy = fw::PAScaleAffector::create();
    // The copy starts with an X rate the source lacks. After copying it must count as unset again
    // and read 1, not 5.
    copy->setDynScaleX(fixedAttribute(5.0f));
    scale->copyInto(copy);
    EXPECT_FALSE(copy->isDynScaleXSet());
    EXPECT_TRUE(copy->isDynScaleZSet());
    EXPECT_FALSE(copy->isDynScaleXYZSet());
    EXPECT_TRUE(copy->isSinceStartSystem());
    // Each affector has an attribute object of its own, equal in value, so neither depends on the
    // other's lifetime.
    EXPECT_NE(copy->getDynScaleZ(), scale->getDynScaleZ());
    EXPECT_EQ(copy->getDynScaleZ()->getValue(0.0f), 3.0f);
    EXPECT_EQ(copy->getDynScaleX()->getValue(0.0f), 1.0f);
}

TEST_F(PAVisualAffectorTest, ScaleVelocityChangesSpeedAlongTheDirection)
{
    struct Case {
        float rate;
        bool stopAtFlip;
        Vec3 direction;
        Vec3 expected;
    };
    // The rate changes the length, not each component: (0, 3, 4) is 5 long, one second at rate 1
    // makes it 6, and every component grows by 6 / 5. At -10 a length of 2 becomes -8, which turns
    // the direction round unless stopAtFlip is set.
    const Case cases[] = {
        {1.0f, false, Vec3(0, 3, 4), Vec3(0, 3.6f, 4.8f)},
        {-10.0f, false, Vec3(2, 0, 0), Vec3(-8, 0, 0)},
        // A rate that would reverse the direction stops it changing.
        {-10.0f, true, Vec3(2, -1, 0), Vec3(2, -1, 0)},
        {-1.0f, true, Vec3(0, 3, 4), Vec3(0, 2.4f, 3.2f)},
        // No direction, nothing to scale (and no division by its length).
        {5.0f, false, Vec3(0, 0, 0), Vec3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        fw::PAScaleVelocityAffector* velocity = fw::PAScaleVelocityAffector::create();
        velocity->setDynScaleVelocity(fixedAttribute(c.rate));
        velocity->setStopAtFlip(c.stopAtFlip);
        PAParticle3D particle;
        particle.direction = c.direction;
        velocity->affectParticle(&particle, 1.0f);
        EXPECT_NEAR(particle.direction.x, c.expected.x, 1e-5f) << c.rate;
        EXPECT_NEAR(particle.direction.y, c.expected.y, 1e-5f) << c.rate;
        EXPECT_NEAR(particle.direction.z, c.expected.z, 1e-5f) << c.rate;
    }
}

// The frames a particle shows over frames steps of dt, its first included.
std::vector<int> frames(fw::PATextureAnimator* animator, PAParticle3D& particle, int steps, float dt)
{
    // The frame before the first step goes in too, so the result has steps + 1 entries.
    std::vector<int> out{particle.textureFrame};
    for (int i = 0; i < steps; ++i) {
        animator->beginUpdate(dt);
        animator->affectParticle(&particle, dt);
        out.push_back(particle.textureFrame);
    }
    return out;
}

TEST_F(PAVisualAffectorTest, TextureAnimatorStepsThroughTheRangeOnEachParticlesClock)
{
    struct Case {
        fw::PATextureAnimator::TextureAnimationType type;
        uint16_t start;
        uint16_t end;
        float frameTime;
        std::vector<int> order;
    };
    // LOOP shares the life among the frames of the range: 7 s over frames 2 to 5 is 7 / 4 s each.
    // UP_DOWN counts the way there and back, 2 3 4 5 4 3 2, which is seven frames of 1 s.
    const Case cases[] = {
        {fw::PATextureAnimator::LOOP, 2, 5, 7.0f / 4.0f, {2, 3, 4, 5, 2, 3}},
        {fw::PATextureAnimator::UP_DOWN, 2, 5, 1.0f, {2, 3, 4, 5, 4, 3, 2, 3}},
        {fw::PATextureAnimator::LOOP, 4, 4, 7.0f, {4, 4, 4}},
        // A one-frame range walked up and down leaves it.
        {fw::PATextureAnimator::UP_DOWN, 0, 0, 7.0f, {0, 65535, 65534}},
    };
    for (const Case& c : cases) {
        fw::PATextureAnimator* animator = fw::PATextureAnimator::create();
        animator->setStartRandom(false);
        animator->setTextureAnimationType(c.type);
        animator->setTextureCoordsStart(c.start);
        animator->setTextureCoordsEnd(c.end);
        PAParticle3D particle;
        particle.timeToLive = 7.0f;
        // A leftover clock and a backward direction, as a reused record may carry them.
        // initEmittedParticle has to reset both, or the first step would come early or run down
        // from the start frame.
        particle.textureFrameClock = 5.0f;
        particle.textureFramesForward = false;
        animator->initEmittedParticle(&particle);
        EXPECT_FLOAT_EQ(particle.textureFrameTime, c.frameTime);
        // Frame steps just over the frame time: one frame each.
        const float dt = c.frameTime * 1.001f;
        // One step fewer than the entries, as the first entry is the starting frame. The extra
        // 0.001 per step adds up to 0.007 of a frame time over seven steps, too little for an
        // additional frame.
        EXPECT_EQ(frames(animator, particle, static_cast<int>(c.order.size()) - 1, dt), c.order) << c.type;
    }
}

TEST_F(PAVisualAffectorTest, TextureAnimatorRandomFramesStayInTheRange)
{
    fw::PATextureAnimator* animator = fw::PATextureAnimator::create();
    animator->setTextureAnimationType(fw::PATextureAnimator::RANDOM);
    animator->setTextureCoordsStart(3);
    animator->setTextureCoordsEnd(6);
    // Slots 0 to 7 reach one past the range 3 to 6 on its upper side and further below it, so a
    // frame that is off by one is counted and not written out of bounds.
    std::vector<int> seen(8, 0);
    for (int i = 0; i < 400; ++i) {
        PAParticle3D particle;
        particle.timeToLive = 2.0f;
        animator->initEmittedParticle(&particle);
        // A random frame is meant for the whole life, so the frame time is 2 s and not a share of
        // it.
        EXPECT_EQ(particle.textureFrameTime, 2.0f);
        // The step of 2.5 s exceeds that frame time, so the frame counted below is one chosen by
        // the update and not just the starting one.
        animator->affectParticle(&particle, 2.5f);
        ASSERT_LT(particle.textureFrame, seen.size());
        ++seen[particle.textureFrame];
    }
    EXPECT_EQ(seen[2] + seen[7], 0);
    for (int frame = 3; frame <= 6; ++frame) {
        EXPECT_GT(seen[frame], 0) << frame;
    }
}

TEST_F(PAVisualAffectorTest, SharedClockOfZeroAdvancesEveryFrameThatTakesTime)
{
    fw::PATextureAnimator* animator = fw::PATextureAnimator::create();
    animator->setStartRandom(false);
    animator->setTextureCoordsEnd(9);
    animator->setAnimationTimeStep(0.0f);
    PAParticle3D particle;
    particle.textureFrameTime = 0.5f;
    animator->initEmittedParticle(&particle);
    EXPECT_EQ(particle.textureFrameTime, 0.5f); // the shared clock sets no frame time
    // With a time step of 0 each frame is due for an advance, but one that takes no time must not
    // move the animation.
    EXPECT_EQ(frames(animator, particle, 2, 0.0f), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(frames(animator, particle, 3, 0.001f), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(PAVisualAffectorTest, SharedClockTakesAtMostOneStepAFrame)
{
    fw::PATextureAnimator* animator = fw::PATextureAnimator::create();
    animator->setStartRandom(false);
    animator->setTextureCoordsEnd(9);
    animator->setAnimationTimeStep(0.1f);
    PAParticle3D first;
    PAParticle3D second;
    animator->initEmittedParticle(&first);
    animator->initEmittedParticle(&second);
    // Two particles share the clock: it must advance once per beginUpdate, and if each
    // affectParticle call advanced it, the second particle would run ahead of the first.
    std::vector<int> shown;
    for (float dt : {0.05f, 0.35f, 0.01f, 0.01f}) {
        animator->beginUpdate(dt);
        animator->affectParticle(&first, dt);
        animator->affectParticle(&second, dt);
        shown.push_back(first.textureFrame);
        EXPECT_EQ(second.textureFrame, first.textureFrame);
    }
    // 0.05; 0.4 (one step, 0.3 left); 0.31 (a step, 0.21 left); 0.22.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(PAVisualAffectorTest, TextureRotationWrapsPastTwoPiButNotBelowZero)
{
    struct Case {
        float speed;
        float start;
        float expected;
    };
    // 6 + 10 * 0.1 = 7 is past a full turn and loses one, leaving about 0.717. Going down, 0.5 - 1
    // = -0.5 stays negative.
    const Case cases[] = {
        {10.0f, 6.0f, 7.0f - 6.2831855f},
        {10.0f, 1.0f, 2.0f},
        {-10.0f, 0.5f, -0.5f},
    };
    for (const Case& c : cases) {
        fw::PATextureRotator* rotator = fw::PATextureRotator::create();
        rotator->setRotationSpeed(fixedAttribute(c.speed));
        PAParticle3D particle;
        particle.textureRotation = c.start;
        rotator->affectParticle(&particle, 0.1f);
        EXPECT_NEAR(particle.textureRotation, c.expected, 1e-5f) << c.speed << " " << c.start;
    }
}

TEST_F(PAVisualAffectorTest, TextureRotatorGivesNewParticlesTheirAngleAndOwnSpeed)
{
    fw::PATextureRotator* rotator = fw::PATextureRotator::create();
    rotator->setRotation(fixedAttribute(0.25f));
    rotator->setRotationSpeed(fixedAttribute(2.0f));
    rotator->setUseOwnRotationSpeed(true);
    PAParticle3D particle;
    rotator->initEmittedParticle(&particle);
    EXPECT_EQ(particle.textureRotation, 0.25f);
    EXPECT_EQ(particle.textureRotationSpeed, 2.0f);
    // The particle's speed now differs from the rotator's: 0.25 - 1 * 0.5 = -0.25, where the
    // common speed of 2 would give 1.25.
    particle.textureRotationSpeed = -1.0f;
    rotator->affectParticle(&particle, 0.5f);
    EXPECT_FLOAT_EQ(particle.textureRotation, -0.25f);
}

TEST_F(PAVisualAffectorTest, GeometryRotatorWithoutAnAxisGivesRandomUnitOrientationsAndAxes)
{
    fw::PAGeometryRotator* rotator = fw::PAGeometryRotator::create();
    std::vector<Vec3> axes;
    for (int i = 0; i < 50; ++i) {
        PAParticle3D particle;
        rotator->initEmittedParticle(&particle);
        const fw::Quaternion& q = particle.orientation;
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
        const Vec3& axis = particle.geometryRotationAxis;
        EXPECT_NEAR(axis.length(), 1.0f, 1e-5f);
        // Random axes have no negative component, so they all lie in one eighth of the sphere.
        EXPECT_GE(axis.x, 0.0f);
        EXPECT_GE(axis.y, 0.0f);
        EXPECT_GE(axis.z, 0.0f);
        axes.push_back(axis);
    }
    // Two particles in a row with different axes rule out one fixed axis that would pass the
    // checks above.
    EXPECT_NE(axes[0], axes[1]);
}

TEST_F(PAVisualAffectorTest, GeometryRotatorTurnsAboutItsCommonAxis)
{
    fw::PAGeometryRotator* rotator = fw::PAGeometryRotator::create();
    rotator->setRotationAxis(Vec3(0, 0, 1));
    rotator->setRotationSpeed(fixedAttribute(static_cast<float>(M_PI)));
    PAParticle3D particle;
    // The particle's own axis differs from the rotator's. Turning about x would leave (1, 0, 0) in
    // place, so the result shows which axis was used.
    particle.geometryRotationAxis = Vec3(1, 0, 0);
    rotator->initEmittedParticle(&particle);
    // With a common axis set, a new particle keeps the identity orientation instead of getting a
    // random one.
    EXPECT_EQ(particle.orientation, fw::Quaternion());
    // Pi radians a second for 0.5 s is a quarter turn, which about z takes the x axis to the y
    // axis.
    rotator->affectParticle(&particle, 0.5f);
    const Vec3 turned = particle.orientation * Vec3(1, 0, 0);
    EXPECT_NEAR(turned.x, 0.0f, 1e-5f);
    EXPECT_NEAR(turned.y, 1.0f, 1e-5f);
    EXPECT_NEAR(turned.z, 0.0f, 1e-5f);
}

TEST_F(PAVisualAffectorTest, SystemCopiesKeepAffectorsMadeInCode)
{
    fw::PAParticleSystem3D* system = fw::PAParticleSystem3D::create();
    fw::PATextureAnimator* animator = fw::PATextureAnimator::create();
    animator->setName("frames");
    animator->setTextureCoordsEnd(7);
    system->addAffector(animator);
    fw::PAParticleSystem3D* copy = system->clone();
    // The copy is looked up by name, so the name has to be copied too. The dynamic_cast checks
    // that the copy has the full type and not just the affector base.
    auto* copied = dynamic_cast<fw::PATextureAnimator*>(copy->getAffector("frames"));
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, animator);
    EXPECT_EQ(copied->getTextureCoordsEnd(), 7);
    // The test sets no type name, so the one found here was supplied by the code under test.
    EXPECT_EQ(copied->getAffectorType(), "TextureAnimator");
}

} // namespace
