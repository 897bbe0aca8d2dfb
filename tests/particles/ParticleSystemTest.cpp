// The emitter's simulation: its random draws, emission and duration, ageing
// and death with the live particles kept packed, motion in both modes, and
// its life in a running scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "2d/particles/ParticleData.h"
#include "ParticleTestSupport.h"

namespace fw::test {
namespace {

using Mode = ParticleSystem::Mode;

// The tests set up an emitter, let it give birth through addParticles() or through a rate and
// update(), and then read the particle arrays directly. emitter() sets no emission rate, and a
// rate of zero emits nothing, so in tests that leave it alone births come from addParticles()
// alone. SystemProbe opens up what the public interface hides, such as the emission counter and
// the number of quads written.
class ParticleSystemTest : public DirectorTest {
protected:
    // A gravity emitter at the origin whose particles live `life` seconds,
    // with no variance anywhere.
    SystemProbe* emitter(int total, float life = 10.0f)
    {
        SystemProbe* system = SystemProbe::create(total);
        system->setLife(life);
        system->setStartColor(Color4F(1, 1, 1, 1));
        system->setEndColor(Color4F(1, 1, 1, 1));
        // With this marker and equal start and end colours a particle looks the same throughout
        // its life, so a test sees just the change it asked for.
        system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
        system->setDuration(ParticleSystem::DURATION_INFINITY);
        return system;
    }
    // The reference leads to the live arrays. Tests keep it across update() and see the new
    // values, and they can write elements through it, since its constness covers the pointers and
    // not what they point to.
    const ParticleData& data(ParticleSystem* system) { return system->getParticleData(); }
};

TEST(ParticleDataTest, InitAllocatesEveryArrayAndCopyMovesAWholeParticle)
{
    ParticleData store;
    EXPECT_EQ(store.getMaxCount(), 0u);
    ASSERT_TRUE(store.init(8));
    EXPECT_EQ(store.getMaxCount(), 8u);
    int index = 0;
    // A generic lambda is needed because the arrays differ in element type. Each value tells array
    // and slot apart: slot 7 of the third array holds 2 * 100 + 7 = 207.
    store.forEachArray([&](auto* array) {
        ASSERT_NE(array, nullptr);
        for (int i = 0; i < 8; ++i) {
            array[i] = static_cast<std::remove_pointer_t<decltype(array)>>(index * 100 + i);
        }
        ++index;
    });
    // Ties the visitor to the declared number of arrays, so an array added to one but not to the
    // other is noticed.
    EXPECT_EQ(index, ParticleData::kArrayCount);

    // The target comes first and the source second. The loop after it checks that slot 3 took over
    // slot 7 in each array and that slot 7 kept its values.
    store.copyParticle(3, 7);
    index = 0;
    store.forEachArray([&](auto* array) {
        EXPECT_EQ(array[3], array[7]) << "array " << index;
        EXPECT_EQ(array[7], static_cast<std::remove_pointer_t<decltype(array)>>(index * 100 + 7));
        ++index;
    });

    store.release();
    // A second release must do no harm, which the pointers being null after the first one makes
    // possible.
    store.release();
    EXPECT_EQ(store.posx, nullptr);
    EXPECT_EQ(store.getMaxCount(), 8u) << "the count stays";
    // A failed init leaves the arrays null, so the store can still be released or tested for
    // emptiness.
    EXPECT_FALSE(store.init(-1));
    EXPECT_EQ(store.timeToLive, nullptr);
}

TEST(ParticleRandomTest, DrawsFollowTheEmittersOwnGenerator)
{
    // seed -> first draw: seed * 134775813 + 1, low 15 bits over 16384, minus 1.
    const struct {
        // Seed 1 gives 134775814, whose low 15 bits are 1030, so the first draw is 1030 / 16384 -
        // 1, about -0.937. Seed 0xFFFFFFFF makes the product wrap at 32 bits. The results run from
        // -1 up to just below 1.
        uint32_t seed;
        float first;
    } cases[] = {
        {0u, -1.0f + 1.0f / 16384.0f},
        {1u, -1.0f + static_cast<float>((134775814u) & 0x7FFFu) / 16384.0f},
        {0xFFFFFFFFu, -1.0f + static_cast<float>((0xFFFFFFFFu * 134775813u + 1u) & 0x7FFFu) / 16384.0f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(draw(c.seed, 1), c.first) << c.seed;
    }
}

TEST_F(ParticleSystemTest, EachBatchTakesOneSeedAndDrawsAttributeByAttribute)
{
    SystemProbe* system = emitter(4);
    system->setLifeVar(1.0f);
    system->setPosVar(Vec2(100, 100));

    // Seeding, taking one number and seeding again reveals the value that addParticles() will draw
    // from rand() as its batch's seed.
    std::srand(1234);
    const auto seed = static_cast<uint32_t>(std::rand());
    std::srand(1234);
    system->addParticles(2);

    const ParticleData& p = data(system);
    // Lives first (draws 1, 2), then x (3, 4), then y (5, 6).
    EXPECT_FLOAT_EQ(p.timeToLive[0], 10.0f + draw(seed, 1));
    EXPECT_FLOAT_EQ(p.timeToLive[1], 10.0f + draw(seed, 2));
    EXPECT_FLOAT_EQ(p.posx[0], 100.0f * draw(seed, 3));
    EXPECT_FLOAT_EQ(p.posx[1], 100.0f * draw(seed, 4));
    EXPECT_FLOAT_EQ(p.posy[0], 100.0f * draw(seed, 5));
    EXPECT_FLOAT_EQ(p.posy[1], 100.0f * draw(seed, 6));
    // The number that follows the batch. It must be the second one of the sequence, so the lines
    // below seed once more and skip one.
    const int next = std::rand();
    std::srand(1234);
    std::rand();
    EXPECT_EQ(next, std::rand()) << "one rand() per batch";
}

TEST_F(ParticleSystemTest, ColoursAreClampedAtBirthAndFadeTowardTheEndColour)
{
    SystemProbe* system = emitter(1, 2.0f);
    // Clamping comes before the fade is computed. Red starts at 1, so its change is (0 - 1) / 2 =
    // -0.5 a second; from the raw 1.5 it would be -0.75. Green likewise starts at 0 and rises by
    // 0.5.
    system->setStartColor(Color4F(1.5f, -0.5f, 0.5f, 1.0f));
    system->setEndColor(Color4F(0.0f, 1.0f, 0.5f, 0.0f));
    system->addParticles(1);
    const ParticleData& p = data(system);
    EXPECT_FLOAT_EQ(p.colorR[0], 1.0f);
    EXPECT_FLOAT_EQ(p.colorG[0], 0.0f);
    EXPECT_FLOAT_EQ(p.deltaColorR[0], -0.5f);
    EXPECT_FLOAT_EQ(p.deltaColorG[0], 0.5f);
    EXPECT_FLOAT_EQ(p.deltaColorB[0], 0.0f);
    EXPECT_FLOAT_EQ(p.deltaColorA[0], -0.5f);
    system->update(1.0f);
    EXPECT_FLOAT_EQ(p.colorR[0], 0.5f);
    EXPECT_FLOAT_EQ(p.colorA[0], 0.5f);
}

TEST_F(ParticleSystemTest, EndValuesOfMinusOneKeepTheStartValues)
{
    SystemProbe* system = emitter(2);
    system->setStartSize(12.0f);
    // The variance gives the two particles sizes of their own. A change computed toward the
    // nominal 12 would show here, while the marker must leave each at the size it was born with.
    system->setStartSizeVar(4.0f);
    system->setEmitterMode(Mode::RADIUS);
    system->setStartRadius(30.0f);
    system->setStartRadiusVar(5.0f);
    system->setEndRadius(ParticleSystem::START_RADIUS_EQUAL_TO_END_RADIUS);
    system->addParticles(2);
    const ParticleData& p = data(system);
    // Copied by value, because p looks at the live arrays and would otherwise be compared with
    // itself after the update.
    const float sizes[] = {p.size[0], p.size[1]};
    const float radii[] = {p.modeB.radius[0], p.modeB.radius[1]};
    system->update(1.0f);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(p.deltaSize[i], 0.0f);
        EXPECT_EQ(p.size[i], sizes[i]);
        EXPECT_EQ(p.modeB.deltaRadius[i], 0.0f);
        EXPECT_EQ(p.modeB.radius[i], radii[i]);
    }
}

TEST_F(ParticleSystemTest, RotationFollowingTheDirectionReplacesTheSpin)
{
    SystemProbe* system = emitter(1);
    system->setSpeed(10.0f);
    system->setAngle(30.0f);
    system->setStartSpin(77.0f);
    system->setRotationIsDir(true);
    system->addParticles(1);
    // Angles of motion grow anticlockwise and the rotation of a quad clockwise, so a direction of
    // 30 degrees becomes -30. The start spin of 77 leaves no trace.
    EXPECT_NEAR(data(system).rotation[0], -30.0f, 1e-3f);
}

TEST_F(ParticleSystemTest, AddParticlesIsBoundedByTheFreeSlotsAndDoesNothingWhilePaused)
{
    SystemProbe* system = emitter(5);
    system->pauseEmissions();
    system->addParticles(3);
    EXPECT_EQ(system->getParticleCount(), 0u);
    system->resumeEmissions();
    system->addParticles(3);
    // Two slots are free, so two of the hundred are born and the rest is dropped without a
    // failure.
    system->addParticles(100);
    EXPECT_EQ(system->getParticleCount(), 5u);
    EXPECT_TRUE(system->isFull());
    system->addParticles(-4);
    EXPECT_EQ(system->getParticleCount(), 5u);

    // The plain emitter keeps its slots: a larger total is clamped to them.
    system->setTotalParticles(1000);
    EXPECT_EQ(system->getTotalParticles(), 5);
    // At the other end a negative total becomes 0.
    system->setTotalParticles(-3);
    EXPECT_EQ(system->getTotalParticles(), 0);
}

TEST_F(ParticleSystemTest, EmissionFollowsRateAndDuration)
{
    // A tenth of a second at total / 0.1 per second: a sixth of the total in
    // the first 1/60 s, then the system stops once the elapsed time exceeds
    // the duration.
    SystemProbe* system = emitter(600);
    system->setDuration(0.1f);
    // 600 / 0.1 are 6000 a second, and 6000 / 60 make the 100 births expected after one step.
    system->setEmissionRate(600 / 0.1f);
    const float dt = 1.0f / 60.0f;
    system->update(dt);
    EXPECT_EQ(system->getParticleCount(), 100u);

    int frames = 1;
    float elapsed = dt;
    // The bound of 20 frames ends the loop should the emitter fail to stop. The test adds up the
    // time itself, as rounding decides whether six steps of 1/60 s already exceed 0.1.
    while (system->isActive() && frames < 20) {
        system->update(dt);
        ++frames;
        elapsed += dt;
        if (system->isActive()) {
            EXPECT_LE(elapsed, 0.1f) << frames;
        }
    }
    EXPECT_FALSE(system->isActive());
    EXPECT_GT(elapsed, 0.1f);
    EXPECT_LE(elapsed, 0.1f + dt * 1.01f) << "the first update past the duration stops it";
    // After the stop the emitter reports the duration, not the slightly longer time that really
    // passed, and its emission counter starts again from zero.
    EXPECT_FLOAT_EQ(system->getElapsed(), 0.1f);
    EXPECT_EQ(system->emitCounter(), 0.0f);
    const unsigned int born = system->getParticleCount();
    system->update(dt);
    EXPECT_EQ(system->getParticleCount(), born) << "stopped: no more births";
}

TEST_F(ParticleSystemTest, ARateOfZeroNeitherEmitsNorAgesTheEmitter)
{
    SystemProbe* system = emitter(10);
    system->setDuration(0.5f);
    for (int i = 0; i < 5; ++i) {
        // Five seconds pass against a duration of half a second. As no rate is set, the elapsed
        // time stands still and the emitter remains active, ready for a rate to be given later.
        system->update(1.0f);
    }
    EXPECT_EQ(system->getParticleCount(), 0u);
    EXPECT_EQ(system->getElapsed(), 0.0f);
    EXPECT_TRUE(system->isActive());
}

TEST_F(ParticleSystemTest, PausedEmissionsLoseTheirOpportunities)
{
    SystemProbe* system = emitter(100);
    system->setEmissionRate(10.0f);
    system->pauseEmissions();
    // At 10 a second this step would have owed ten births. After resuming, 0.1 s must give one and
    // not eleven.
    system->update(1.0f);
    EXPECT_EQ(system->getParticleCount(), 0u);
    system->resumeEmissions();
    system->update(0.1f);
    EXPECT_EQ(system->getParticleCount(), 1u) << "the paused second is not made up";
}

TEST_F(ParticleSystemTest, AParticleWithoutLifeDiesInItsBirthFrameUndrawn)
{
    SystemProbe* system = emitter(10, 0.0f);
    system->setEmissionRate(100.0f);
    // 0.05 s at 100 a second make five births. With a life of zero they are removed in the same
    // update, before a quad is written for them.
    system->update(0.05f);
    EXPECT_EQ(system->getParticleCount(), 0u);
    EXPECT_EQ(system->quadsWritten, 0);
}

TEST_F(ParticleSystemTest, DeadParticlesLeaveTheLiveOnesPackedAtTheFront)
{
    SystemProbe* system = emitter(5);
    system->addParticles(5);
    const ParticleData& p = data(system);
    // Lives 1, 3, 1, 1, 3: slots 0, 2 and 3 die; the last live one fills slot 0.
    const float lives[] = {1, 3, 1, 1, 3};
    for (int i = 0; i < 5; ++i) {
        p.timeToLive[i] = lives[i];
        p.posx[i] = static_cast<float>(i); // tells the particles apart
        // Without a direction the particles stay put, so posx still identifies them after the
        // update.
        p.modeA.dirX[i] = 0.0f;
        p.modeA.dirY[i] = 0.0f;
    }
    // Slot 0 dies and takes over particle 4 from the end; slot 1 survives; the remaining dead ones
    // are cut off. That leaves particles 4 and 1 in this order: packing does not keep the order of
    // birth.
    system->update(2.0f);
    ASSERT_EQ(system->getParticleCount(), 2u);
    EXPECT_EQ(p.posx[0], 4.0f);
    EXPECT_EQ(p.posx[1], 1.0f);
    // 3 - 2 = 1 is the life of particle 4, so the move carried more than its position, and it was
    // aged once and not twice.
    EXPECT_EQ(p.timeToLive[0], 1.0f);
}

TEST_F(ParticleSystemTest, ResetKillsEveryLiveParticleInTheNextUpdate)
{
    Node* parent = Node::create();
    SystemProbe* system = emitter(4);
    parent->addChild(system);
    system->addParticles(4);
    ASSERT_TRUE(system->isFull());
    system->resetSystem();
    EXPECT_EQ(system->getParticleCount(), 4u) << "until the next update";
    // Even a step of no time removes them: the reset has already ended their lives, and the update
    // does the clearing.
    system->update(0.0f);
    EXPECT_EQ(system->getParticleCount(), 0u);
    EXPECT_EQ(system->getParent(), parent) << "no auto-remove asked";
}

TEST_F(ParticleSystemTest, AutoRemoveTakesTheSystemOutWithItsLastParticle)
{
    Scene* scene = Scene::create();
    // Auto-remove is set on this emitter too, but it has no births. Having no particles must not
    // count as having finished, or a new emitter would vanish before its first one.
    SystemProbe* idle = emitter(4);
    idle->setAutoRemoveOnFinish(true);
    scene->addChild(idle);
    SystemProbe* system = emitter(4, 0.5f);
    system->setAutoRemoveOnFinish(true);
    scene->addChild(system);
    director->runWithScene(scene);
    frame(0.0);
    system->addParticles(4);
    // Half of the 0.5 s of life has passed, so the system must still be there.
    frame(0.25);
    EXPECT_EQ(system->getParent(), scene);
    // The scene holds the only reference: removal frees the system in its
    // own update, which must touch nothing of it afterwards (ASan).
    frame(0.5);
    int emitters = 0;
    for (Node* child : scene->getChildren()) {
        // The pointer to the removed system may no longer be used, so the emitters left are
        // counted by type among the scene's children.
        emitters += dynamic_cast<ParticleSystem*>(child) != nullptr;
    }
    EXPECT_EQ(emitters, 1);
    EXPECT_TRUE(scene->getChildren().contains(idle)) << "the emitter that never had a particle stays";
}

TEST_F(ParticleSystemTest, AParticleAtItsStartPointGetsNoRadialOrTangentialPush)
{
    SystemProbe* system = emitter(1);
    system->setRadialAccel(100.0f);
    system->setTangentialAccel(100.0f);
    system->setEmissionRate(10.0f);
    // The particle is born and moved in one update, exactly at its start point. The offset from
    // there has no direction, and normalising it must give zero rather than a division by zero.
    system->update(0.1f);
    ASSERT_EQ(system->getParticleCount(), 1u);
    const ParticleData& p = data(system);
    EXPECT_EQ(p.posx[0], 0.0f);
    EXPECT_EQ(p.posy[0], 0.0f);
    EXPECT_EQ(p.modeA.dirX[0], 0.0f);
    EXPECT_EQ(p.modeA.dirY[0], 0.0f);

    // Once away from it, radial acceleration pushes outward and tangential
    // acceleration turns it anticlockwise.
    p.posx[0] = 10.0f;
    system->setEmissionRate(0.0f);
    system->update(0.1f);
    // From (10, 0) outward is (1, 0) and the quarter turn from it is (0, 1). Each acceleration
    // adds 100 * 0.1 = 10 along its own direction.
    EXPECT_FLOAT_EQ(p.modeA.dirX[0], 10.0f);
    EXPECT_FLOAT_EQ(p.modeA.dirY[0], 10.0f);
}

TEST_F(ParticleSystemTest, TheYFlipMirrorsBothAxesInGravityModeAndOnlyYInRadiusMode)
{
    const struct {
        Mode mode;
        int flip;
        float x, y;
    } cases[] = {
        // Gravity: speed 10 at 45 degrees for one second.
        {Mode::GRAVITY, 1, 7.0710678f, 7.0710678f},
        {Mode::GRAVITY, -1, -7.0710678f, -7.0710678f},
        // Radius: radius 10 at angle 45 + 45 degrees: x = -cos, y = -sin (times the flip).
        {Mode::RADIUS, 1, 0.0f, -10.0f},
        {Mode::RADIUS, -1, 0.0f, 10.0f},
    };
    for (const auto& c : cases) {
        // The settings of both modes are made in all rows; the mode alone decides which of them
        // move the particle.
        SystemProbe* system = emitter(1);
        system->setYFlip(c.flip);
        system->setEmitterMode(c.mode);
        system->setAngle(45.0f);
        system->setSpeed(10.0f);
        system->setStartRadius(10.0f);
        // Keeps the radius at 10, so the position depends only on the angle and the flip.
        system->setEndRadius(ParticleSystem::START_RADIUS_EQUAL_TO_END_RADIUS);
        system->setRotatePerSecond(45.0f);
        system->addParticles(1);
        system->update(1.0f);
        const ParticleData& p = data(system);
        EXPECT_NEAR(p.posx[0], c.x, 1e-4f) << static_cast<int>(c.mode) << " flip " << c.flip;
        EXPECT_NEAR(p.posy[0], c.y, 1e-4f) << static_cast<int>(c.mode) << " flip " << c.flip;
    }
}

TEST_F(ParticleSystemTest, StartPositionFollowsThePositionType)
{
    Node* parent = Node::create();
    // Parent and node have different offsets, so the three types give three different starts: the
    // world position (100 + 10, 50 + 20), the place in the parent (10, 20), and zero.
    parent->setPosition(Vec2(100, 50));
    const struct {
        ParticleSystem::PositionType type;
        Vec2 start;
    } cases[] = {
        {ParticleSystem::PositionType::FREE, Vec2(110, 70)},
        {ParticleSystem::PositionType::RELATIVE, Vec2(10, 20)},
        {ParticleSystem::PositionType::GROUPED, Vec2(0, 0)},
    };
    for (const auto& c : cases) {
        SystemProbe* system = emitter(1);
        system->setPosition(Vec2(10, 20));
        // Added before the birth, as the world position of a free particle includes the parent's.
        parent->addChild(system);
        system->setPositionType(c.type);
        system->addParticles(1);
        EXPECT_FLOAT_EQ(data(system).startPosX[0], c.start.x) << static_cast<int>(c.type);
        EXPECT_FLOAT_EQ(data(system).startPosY[0], c.start.y) << static_cast<int>(c.type);
    }
}

TEST_F(ParticleSystemTest, AFailedInitialiserLeavesAnEmptySystemAndTheCreatorNull)
{
    EXPECT_EQ(ParticleSystem::createWithTotalParticles(-1), nullptr);

    // Scripts may initialise a live system again: a failure leaves nothing
    // that the next update could read.
    SystemProbe* system = emitter(4);
    // With a rate set, the updates after the failure would try to emit; they must find no slots to
    // write to.
    system->setEmissionRate(100.0f);
    system->addParticles(4);
    EXPECT_FALSE(system->initWithTotalParticles(-5));
    EXPECT_EQ(system->getParticleCount(), 0u);
    EXPECT_EQ(system->getTotalParticles(), 0);
    system->update(1.0f);
    // A reset touches the live particles, so it is tried on the emptied system as well, followed
    // by one more update.
    system->resetSystem();
    system->update(1.0f);
    EXPECT_EQ(system->getParticleCount(), 0u);

    // Made again with fewer slots, the old particles are gone.
    SystemProbe* other = emitter(8);
    other->addParticles(8);
    // Two slots replace eight. A particle count left at 8 would make the next update run past the
    // new arrays.
    ASSERT_TRUE(other->initWithTotalParticles(2));
    EXPECT_EQ(other->getParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, BlendFunctionFollowsTheTextureAndTheAdditiveFlag)
{
    SystemProbe* system = emitter(1);
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_FALSE(system->isBlendAdditive());
    system->setBlendAdditive(true);
    EXPECT_TRUE(system->isBlendAdditive());
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::ADDITIVE);
    // Turning the flag off does not bring back a remembered pair: the function is chosen anew from
    // the texture.
    system->setBlendAdditive(false);
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED) << "no texture: the premultiplied pair";
}

TEST_F(ParticleSystemTest, ARunningSceneSimulatesItsEmittersEveryFrame)
{
    Scene* scene = Scene::create();
    SystemProbe* system = emitter(100);
    system->setEmissionRate(20.0f);
    scene->addChild(system);
    director->runWithScene(scene);
    frame(0.0);
    // 0.5 s at 20 a second make the ten births; the frame of no time before it brings the scene on
    // stage.
    frame(0.5);
    EXPECT_EQ(system->getParticleCount(), 10u);

    // The scene's reference goes with removeChild(), so the test holds one of its own to look at
    // the system afterwards, and gives it up at the end.
    system->retain();
    scene->removeChild(system, false);
    frame(0.5);
    EXPECT_EQ(system->getParticleCount(), 10u) << "off the stage, the emitter rests";
    system->release();
}

} // namespace
} // namespace fw::test
