/*
 * Checks how an emitter turns elapsed time into particle counts and how it fills in a new
 * particle. The first tests use a free-standing point emitter: counts() steps its clock and
 * collects the numbers asked for, while initEmittedParticle() writes into a local particle whose
 * fields are then compared. A second fixture puts the emitter into a system, which sizes and
 * derived positions depend on. The last tests drive whole systems through update(), so counting,
 * emission and the skipping of idle emitters run together. Tests that draw from a range seed the
 * generator first, so that their draws repeat.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "RandomSeed.h"
#include "base/AutoreleasePool.h"
#include "extensions/Particle3D/PA/emitters/PAPointEmitter.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PADynamicAttribute.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeFixed.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeRandom.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace {

using fw::PADynamicAttribute;
using fw::PADynamicAttributeFixed;
using fw::PADynamicAttributeRandom;
using fw::PAEmitter;
using fw::PAParticle3D;
using fw::PAPointEmitter;
using fw::Vec3;
using fw::Vec4;

using fw::pa_component::fixedAttribute;

// With min equal to max the draw can give one value only, so a test can have an attribute of the
// random kind whose result is still known exactly.
PADynamicAttribute* random(float min, float max)
{
    auto* attribute = new PADynamicAttributeRandom();
    attribute->setMin(min);
    attribute->setMax(max);
    return attribute;
}

// Each call to requestedParticleCount() moves the emitter's own time on by dt and keeps the
// fraction left over, so the order of calls matters. A second counts() on the same emitter carries
// on from where the first stopped.
std::vector<unsigned int> counts(PAEmitter* emitter, float dt, int updates)
{
    std::vector<unsigned int> out;
    for (int i = 0; i < updates; ++i) {
        out.push_back(emitter->requestedParticleCount(dt));
    }
    return out;
}

using Counts = std::vector<unsigned int>;

class PAEmitterTest : public testing::Test {
protected:
    // gtest builds a new fixture for each test, so every test starts with a fresh emitter at its
    // default settings and no carried fraction.
    PAPointEmitter* emitter = PAPointEmitter::create();
};

TEST_F(PAEmitterTest, DefaultRateCarriesFractionsOver)
{
    // The expected counts follow from a default rate of 10 a second: 0.25 s asks for 2.5, giving 2
    // with 0.5 kept, then 0.5 + 2.5 gives 3 with nothing kept, and the pair repeats.
    EXPECT_EQ(counts(emitter, 0.25f, 4), (Counts{2, 3, 2, 3}));
}

TEST_F(PAEmitterTest, ForcedEmissionBurstsOncePerRun)
{
    emitter->setForceEmission(true);
    // Under forced emission the rate is read as a plain count and not multiplied by time: 25
    // particles at the first step, although 25 a second over 0.1 s would come to only 2.5.
    emitter->setDynEmissionRate(fixedAttribute(25.0f));
    EXPECT_EQ(counts(emitter, 0.1f, 3), (Counts{25, 0, 0}));
    // A new start arms the burst again, and it does so whether or not the emitter was unprepared
    // in between.
    emitter->handleSystemStart();
    EXPECT_EQ(counts(emitter, 0.1f, 2), (Counts{25, 0}));
    emitter->unprepareEmitter();
    emitter->handleSystemStart();
    EXPECT_EQ(counts(emitter, 0.1f, 2), (Counts{25, 0}));
}

TEST_F(PAEmitterTest, RatesThatAreNoCountAskForNone)
{
    // Both paths turn a float into an unsigned count, and C++ leaves that conversion undefined for
    // a negative whole number, NaN or a value too large for the type. Such rates therefore have to
    // end as 0 before the conversion, with and without forced emission.
    for (bool force : {false, true}) {
        for (float rate :
             {-5.0f, std::numeric_limits<float>::quiet_NaN(), 1e20f, std::numeric_limits<float>::infinity()}) {
            // A new emitter for each pair keeps the remainder left by one rate from changing the
            // count of the next.
            PAPointEmitter* e = PAPointEmitter::create();
            e->setForceEmission(force);
            e->setDynEmissionRate(fixedAttribute(rate));
            EXPECT_EQ(counts(e, 0.5f, 2), (Counts{0, 0})) << rate << " force " << force;
            // A sound rate afterwards counts again (a negative rate's debt
            // is kept, as a burst's is).
            if (!force && !(rate < 0.0f)) {
                // Here 10 a second over 0.5 s must give exactly 5. A NaN or infinity left in the
                // carried fraction would spoil every later sum, so this shows that the bad rate
                // left nothing behind.
                e->setDynEmissionRate(fixedAttribute(10.0f));
                EXPECT_EQ(counts(e, 0.5f, 1), (Counts{5})) << rate;
            }
        }
    }
}

TEST_F(PAEmitterTest, DurationAndRepeatDelayAlternate)
{
    emitter->setDynDuration(fixedAttribute(2.0f));
    emitter->setDynRepeatDelay(fixedAttribute(1.0f));
    // At 10 a second each active half second gives 5. Two seconds of duration cover four steps and
    // one second of delay covers two, so the pattern has a period of six steps and is run through
    // twice.
    EXPECT_EQ(counts(emitter, 0.5f, 12), (Counts{5, 5, 5, 5, 0, 0, 5, 5, 5, 5, 0, 0}));
}

TEST_F(PAEmitterTest, DurationAloneStopsUntilTheNextStart)
{
    emitter->setDynDuration(fixedAttribute(1.0f));
    EXPECT_EQ(counts(emitter, 0.5f, 4), (Counts{5, 5, 0, 0}));
    // With no repeat delay nothing will wake the emitter again, so it counts as idle once its
    // duration is spent. handleSystemStart() gives it the full duration back.
    EXPECT_TRUE(emitter->isIdle());
    emitter->handleSystemStart();
    EXPECT_EQ(counts(emitter, 0.5f, 3), (Counts{5, 5, 0}));
}

TEST_F(PAEmitterTest, ZeroDurationEmitsOnceEachPeriod)
{
    emitter->setDynDuration(fixedAttribute(0.0f));
    // A duration of zero still lets the first step through with its normal 5 particles, and the
    // emitter stops after that step.
    EXPECT_EQ(counts(emitter, 0.5f, 3), (Counts{5, 0, 0}));
    PAPointEmitter* repeating = PAPointEmitter::create();
    repeating->setDynDuration(fixedAttribute(0.0f));
    repeating->setDynRepeatDelay(fixedAttribute(1.0f));
    // A repeat delay keeps an emitter from being idle, since it still has time to count. After the
    // emitting step the one second of delay takes two steps of 0.5 s, so the 5 comes back on every
    // third step.
    EXPECT_FALSE(repeating->isIdle());
    EXPECT_EQ(counts(repeating, 0.5f, 6), (Counts{5, 0, 0, 5, 0, 0}));
}

TEST_F(PAEmitterTest, StartRestoresTheFirstEnabledState)
{
    // The first setEnabled() call fixes the state that a start goes back to. The second call
    // changes the current state alone, which is why handleSystemStart() switches the emitter off
    // again.
    emitter->setEnabled(false);
    emitter->setEnabled(true);
    emitter->handleSystemStart();
    EXPECT_FALSE(emitter->isEnabled());
    EXPECT_TRUE(emitter->isIdle());
    EXPECT_EQ(counts(emitter, 0.5f, 2), (Counts{0, 0}));
}

TEST_F(PAEmitterTest, TextureRangeYieldsEveryIndexInclusive)
{
    fw::test::seedRandom(11);
    emitter->setTextureCoordsRangeStart(2);
    emitter->setTextureCoordsRangeEnd(4);
    std::set<int> seen;
    PAParticle3D particle;
    // With three possible frames, 600 draws leave practically no chance of missing one. The set
    // then shows both that the end value 4 can be drawn and that nothing outside 2 to 4 is.
    for (int i = 0; i < 600; ++i) {
        emitter->initEmittedParticle(&particle);
        seen.insert(particle.textureFrame);
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));
}

TEST_F(PAEmitterTest, DirectionIsNormalisedThenScaledByVelocity)
{
    emitter->setParticleDirection(Vec3(0, 0, 5));
    // An angle of zero removes the random deviation, so the direction can be compared exactly: (0,
    // 0, 5) becomes the unit vector (0, 0, 1), and the velocity of 7 makes it (0, 0, 7).
    emitter->setDynAngle(fixedAttribute(0.0f));
    emitter->setDynVelocity(fixedAttribute(7.0f));
    PAParticle3D particle;
    emitter->initEmittedParticle(&particle);
    EXPECT_EQ(particle.direction, Vec3(0, 0, 7));
    EXPECT_EQ(particle.emissionDirection, Vec3(0, 0, 1));
    EXPECT_EQ(particle.emissionSpeed, 7.0f);
    EXPECT_FLOAT_EQ(particle.scaledDirectionLength, 7.0f);
    // Normalising does not touch the value that was set, so the getter still returns the vector
    // with length 5.
    EXPECT_EQ(emitter->getOriginalParticleDirection(), Vec3(0, 0, 5));
    EXPECT_NEAR(emitter->getUpVector().dot(Vec3(0, 0, 1)), 0.0f, 1e-6f);
}

// The angle between a particle's emission direction and the emitter's.
float spread(const PAParticle3D& particle)
{
    const Vec3& d = particle.emissionDirection;
    // The y component stands for the cosine because the emitter's default direction is +y, so this
    // helper fits only emitters that keep it. Rounding can lift the quotient just above 1, where
    // acos gives NaN, hence the min.
    return std::acos(std::min(1.0f, d.y / d.length()));
}

TEST_F(PAEmitterTest, FixedAngleIsAMaximumOtherKindsAreUsedAsDrawn)
{
    fw::test::seedRandom(2);
    const float thirty = 30.0f * 0.017453292f;
    emitter->setDynAngle(fixedAttribute(30.0f));
    PAParticle3D particle;
    float widest = 0.0f;
    // Starts above pi, the largest angle acos can return, so the first particle replaces it.
    float narrowest = 10.0f;
    for (int i = 0; i < 300; ++i) {
        emitter->initEmittedParticle(&particle);
        widest = std::max(widest, spread(particle));
        narrowest = std::min(narrowest, spread(particle));
    }
    // A fixed 30 degrees is the edge of a cone, and the particles spread inside it. Over 300 draws
    // the widest must pass 27 degrees and the narrowest must fall below 3, which a constant angle
    // could not do.
    EXPECT_LE(widest, thirty + 1e-4f);
    EXPECT_GT(widest, thirty * 0.9f);
    EXPECT_LT(narrowest, thirty * 0.1f);

    // The same 30 degrees from a random attribute is taken as the angle itself, so each particle
    // lies on the surface of the cone.
    emitter->setDynAngle(random(30.0f, 30.0f));
    for (int i = 0; i < 20; ++i) {
        emitter->initEmittedParticle(&particle);
        EXPECT_NEAR(spread(particle), thirty, 1e-4f);
    }
}

TEST_F(PAEmitterTest, ColourRangeDrawsBetweenEndsGivenEitherWay)
{
    fw::test::seedRandom(4);
    // The red ends run downwards, from 1 to 0, and the green ones upwards, so each channel has to
    // sort its own ends. The upper end is excluded, while equal ends, as in blue, give exactly
    // that value.
    emitter->setColourRangeStart(Vec4(1.0f, 0.2f, 0.5f, 1.0f));
    emitter->setColourRangeEnd(Vec4(0.0f, 0.4f, 0.5f, 1.0f));
    PAParticle3D particle;
    for (int i = 0; i < 200; ++i) {
        emitter->initEmittedParticle(&particle);
        EXPECT_GE(particle.color.x, 0.0f);
        EXPECT_LT(particle.color.x, 1.0f);
        EXPECT_GE(particle.color.y, 0.2f);
        EXPECT_LT(particle.color.y, 0.4f);
        EXPECT_EQ(particle.color.z, 0.5f);
        EXPECT_EQ(particle.emissionColor, particle.color);
    }
}

TEST_F(PAEmitterTest, ParticleGetsLifeMassOrientationAndEmitter)
{
    emitter->setDynTotalTimeToLive(fixedAttribute(4.0f));
    emitter->setDynParticleMass(fixedAttribute(2.5f));
    const fw::Quaternion turned(0.0f, 0.0f, 1.0f, 0.0f);
    emitter->setParticleOrientation(turned);
    emitter->setPosition(Vec3(1, 2, 3));
    PAParticle3D particle;
    // Time to live and total time to live both start at the drawn 4, and the emission copies of
    // position and orientation start equal to the current ones, so later changes can be measured
    // against them.
    emitter->initEmittedParticle(&particle);
    EXPECT_EQ(particle.emittedBy, emitter);
    EXPECT_EQ(particle.timeToLive, 4.0f);
    EXPECT_EQ(particle.totalTimeToLive, 4.0f);
    EXPECT_EQ(particle.mass, 2.5f);
    EXPECT_EQ(particle.orientation, turned);
    EXPECT_EQ(particle.emissionOrientation, turned);
    // Without a system the emitter stands at its own position.
    EXPECT_EQ(particle.position, Vec3(1, 2, 3));
    EXPECT_EQ(particle.emissionPosition, Vec3(1, 2, 3));
    EXPECT_EQ(particle.previousPosition, Vec3(1, 2, 3));

    // An orientation range of one orientation gives exactly it.
    emitter->setOrientationRangeStart(turned);
    emitter->setOrientationRangeEnd(turned);
    emitter->initEmittedParticle(&particle);
    EXPECT_EQ(particle.orientation, turned);
}

class PAEmitterInSystemTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The emitter is made by its member initialiser when the fixture is constructed, which is
        // before SetUp() runs, so it already exists when it is added here.
        system = fw::PAParticleSystem3D::create();
        system->addEmitter(emitter);
    }
    fw::PAParticleSystem3D* system = nullptr;
    PAPointEmitter* emitter = PAPointEmitter::create();
};

TEST_F(PAEmitterInSystemTest, DimensionsFollowTheSettingsAndScale)
{
    emitter->handleRescale(Vec3(2, 1, 3));
    PAParticle3D particle;
    emitter->initEmittedParticle(&particle);
    // Each unscaled size is 50 when no dimension is set, and the scale (2, 1, 3) turns that into
    // 100, 50 and 150.
    EXPECT_EQ(particle.width, 100.0f);
    EXPECT_EQ(particle.height, 50.0f);
    EXPECT_EQ(particle.depth, 150.0f);

    emitter->setDynWidth(fixedAttribute(3.0f));
    // The same particle is used again on purpose: the width becomes 3 * 2 = 6, while the height,
    // which has no setting of its own, must still hold the 50 of the previous call.
    emitter->initEmittedParticle(&particle);
    EXPECT_EQ(particle.width, 6.0f);
    EXPECT_EQ(particle.height, 50.0f); // a zero size keeps what was there

    // One value for all dimensions takes the place of the single width of 3, and the scale still
    // applies per axis: 4 gives 8, 4 and 12.
    emitter->setDynAllDimensions(fixedAttribute(4.0f));
    emitter->initEmittedParticle(&particle);
    EXPECT_EQ(particle.width, 8.0f);
    EXPECT_EQ(particle.height, 4.0f);
    EXPECT_EQ(particle.depth, 12.0f);
}

TEST_F(PAEmitterInSystemTest, DerivedPositionTurnsAndScalesWithTheSystem)
{
    system->setPosition3D(Vec3(10, 0, 0));
    system->setRotationQuat(fw::Quaternion(Vec3(0, 0, 1), static_cast<float>(M_PI / 2)));
    emitter->handleRescale(Vec3(2, 2, 2));
    emitter->setPosition(Vec3(1, 0, 0));
    const Vec3 derived = emitter->getDerivedPosition();
    // Scale comes first, then rotation, then the system's position: (1, 0, 0) grows to (2, 0, 0),
    // a quarter turn about z makes it (0, 2, 0), and adding (10, 0, 0) gives (10, 2, 0).
    EXPECT_NEAR(derived.x, 10.0f, 1e-5f);
    EXPECT_NEAR(derived.y, 2.0f, 1e-5f);
    EXPECT_NEAR(derived.z, 0.0f, 1e-5f);

    // An emitter marked for emission reports its own position as it stands, without the system's
    // scale, turn or offset.
    emitter->setMarkedForEmission(true);
    EXPECT_EQ(emitter->getDerivedPosition(), Vec3(1, 0, 0));
}

TEST_F(PAEmitterInSystemTest, KeptParticlesFollowTheEmittersMove)
{
    emitter->setKeepLocal(true);
    // The order matters: prepareEmitter() has to see the old position and endUpdate() the new one,
    // because the move is the difference between them. Here it is (0, 5, 0), which takes the
    // particle from (1, 1, 1) to (1, 6, 1).
    emitter->prepareEmitter();
    system->setPosition3D(Vec3(0, 5, 0));
    emitter->endUpdate(0.1f);
    PAParticle3D particle;
    particle.position = Vec3(1, 1, 1);
    EXPECT_TRUE(emitter->applyKeepLocal(&particle));
    EXPECT_EQ(particle.position, Vec3(1, 6, 1));
    emitter->setKeepLocal(false);
    EXPECT_FALSE(emitter->applyKeepLocal(&particle));
    // A null particle is answered with true even while keeping local is switched off.
    EXPECT_TRUE(emitter->applyKeepLocal(nullptr));
}

TEST_F(PAEmitterInSystemTest, CloneCopiesSettingsAndOwnsItsOwnAttributes)
{
    emitter->setName("spray");
    emitter->setTypeName("Point");
    emitter->setEnabled(false);
    emitter->setDynEmissionRate(fixedAttribute(40.0f));
    emitter->setDynDuration(fixedAttribute(2.0f));
    emitter->setDynHeight(fixedAttribute(3.0f));
    emitter->setParticleColour(Vec4(0.5f, 0.5f, 0.5f, 1.0f));
    emitter->setTextureCoordsRangeEnd(5);
    emitter->setForceEmission(true);
    emitter->setEmitsType(PAEmitter::EmitsType::Emitter);
    emitter->setEmitsName("sparks");

    PAEmitter* copy = emitter->clone();
    EXPECT_EQ(copy->getName(), "spray");
    EXPECT_EQ(copy->getEmitterType(), "Point");
    EXPECT_EQ(copy->getEmitsName(), "sparks");
    EXPECT_EQ(copy->getEmitsType(), PAEmitter::EmitsType::Emitter);
    // The copy already points to the same system, although the test never adds it there.
    EXPECT_EQ(copy->getSystem(), system);
    EXPECT_EQ(copy->getParticleColour(), Vec4(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_TRUE(copy->isForceEmission());
    // Different pointers with equal values show a deep copy. Were an attribute shared, a change
    // made through one emitter would show in the other.
    ASSERT_NE(copy->getDynEmissionRate(), emitter->getDynEmissionRate());
    EXPECT_EQ(copy->getDynEmissionRate()->getValue(0.0f), 40.0f);
    EXPECT_NE(copy->getDynHeight(), emitter->getDynHeight());
    EXPECT_EQ(copy->getDynHeight()->getValue(0.0f), 3.0f);
    EXPECT_NE(copy->getDynDuration(), emitter->getDynDuration());
    // The copy restores the script's disabled state at its start too.
    copy->setEnabled(true);
    copy->handleSystemStart();
    EXPECT_FALSE(copy->isEnabled());
}

} // namespace

namespace {

TEST(PAEmitterInFrames, TheFrameStepEmitsWhatTheEmitterCounts)
{
    fw::PAParticleSystem3D* system = fw::PAParticleSystem3D::create();
    system->setParticleQuota(50);
    system->setPosition3D(Vec3(0, 0, 4));
    PAPointEmitter* emitter = PAPointEmitter::create();
    // Without velocity the particles stay where they were emitted, so their positions can be
    // compared exactly with the system's position after four frames.
    emitter->setDynVelocity(fixedAttribute(0.0f));
    system->addEmitter(emitter);
    system->startParticleSystem();
    std::vector<int> alive;
    for (int i = 0; i < 4; ++i) {
        system->update(0.25f);
        alive.push_back(system->getAliveParticleCount());
    }
    // The living add up from counts of 2, 3, 2 and 3, and the quota of 50 is far enough away not
    // to cut them.
    EXPECT_EQ(alive, (std::vector<int>{2, 5, 7, 10}));
    for (const fw::Particle3D* record : system->getParticlePool().getActiveParticleList()) {
        EXPECT_EQ(record->position, Vec3(0, 0, 4));
        EXPECT_EQ(static_cast<const PAParticle3D*>(record)->emittedBy, emitter);
    }

    // Disabled by the script, it stays silent after a restart.
    fw::PAParticleSystem3D* silent = fw::PAParticleSystem3D::create();
    silent->setParticleQuota(50);
    PAPointEmitter* off = PAPointEmitter::create();
    off->setEnabled(false);
    silent->addEmitter(off);
    silent->startParticleSystem();
    silent->update(0.5f);
    // Enabling between the two starts must not last: the second start brings back the disabled
    // state set first, so neither update emits.
    off->setEnabled(true);
    silent->startParticleSystem();
    silent->update(0.5f);
    EXPECT_EQ(silent->getAliveParticleCount(), 0);
}

} // namespace

namespace {

// Counts the begin-update calls the system makes.
struct CountingPointEmitter : PAPointEmitter {
    // Hides the inherited create(), whose result would be a plain PAPointEmitter without the
    // counter. The autorelease pool takes over the first reference, so callers need not release
    // the result.
    static CountingPointEmitter* create()
    {
        auto* emitter = new CountingPointEmitter();
        emitter->autorelease();
        return emitter;
    }
    void beginUpdate(float) override { ++begun; }
    int begun = 0;
};

TEST(PAEmitterInFrames, IdleEmittersAreSkippedButAWaitingOneIsNot)
{
    fw::PAParticleSystem3D* system = fw::PAParticleSystem3D::create();
    system->setParticleQuota(10);
    CountingPointEmitter* idle = CountingPointEmitter::create();
    idle->setEnabled(false);
    CountingPointEmitter* waiting = CountingPointEmitter::create();
    // The first step of 0.25 s already passes the duration of 0.1 s, and the 10 s delay outlasts
    // the 0.75 s of the test. The emitter is therefore disabled at the end, yet has to be updated
    // each frame to count its delay down.
    waiting->setDynDuration(fixedAttribute(0.1f));
    waiting->setDynRepeatDelay(fixedAttribute(10.0f));
    system->addEmitter(idle);
    system->addEmitter(waiting);
    system->startParticleSystem();
    for (int i = 0; i < 3; ++i) {
        system->update(0.25f);
    }
    EXPECT_EQ(idle->begun, 0);
    EXPECT_FALSE(waiting->isEnabled());
    EXPECT_EQ(waiting->begun, 3);
}

} // namespace
