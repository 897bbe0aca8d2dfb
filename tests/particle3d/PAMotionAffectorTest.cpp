/*
 * Runs motion affectors on particles made by hand and compares the resulting positions, directions
 * and orientations with worked values. Particles go through runFrame as an ordered list, or
 * straight into affectParticle where one call is enough. Order matters, because several affectors
 * measure a particle against the one before it, and some carry a centre or elapsed time from one
 * frame to the next. Affectors tested for their time step are first put into a running system with
 * live particles. Random results are checked by their bounds and by whether anything moved at all.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PATestSupport.h"
#include "RandomSeed.h"
#include "extensions/Particle3D/PA/affectors/PAAlignAffector.h"
#include "extensions/Particle3D/PA/affectors/PAFlockCenteringAffector.h"
#include "extensions/Particle3D/PA/affectors/PALineAffector.h"
#include "extensions/Particle3D/PA/affectors/PAParticleFollower.h"
#include "extensions/Particle3D/PA/affectors/PAPathFollower.h"
#include "extensions/Particle3D/PA/affectors/PARandomiser.h"
#include "extensions/Particle3D/PA/emitters/PAPointEmitter.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace {

using fw::PAParticle3D;
using fw::Vec3;

using pa_test::expectNear;
using pa_test::runFrame;

class PAMotionAffectorTest : public testing::Test {
protected:
    // A fixed seed makes the random draws the same on each run.
    void SetUp() override { fw::test::seedRandom(7); }

    // A running system with live particles, holding affector.
    fw::PAParticleSystem3D* liveSystemWith(fw::PAAffector* affector)
    {
        fw::PAParticleSystem3D* system = fw::PAParticleSystem3D::create();
        fw::PAPointEmitter* emitter = fw::PAPointEmitter::create();
        system->addEmitter(emitter);
        system->setParticleQuota(4);
        system->startParticleSystem();
        system->update(0.01f);
        system->forceEmission(emitter, 2);
        EXPECT_GE(system->getAliveParticleCount(), 1);
        // The affector joins only after the system's own update, so that frame has not advanced
        // its time or touched its first-frame state.
        system->addAffector(affector);
        return system;
    }
};

TEST_F(PAMotionAffectorTest, FlockCentringPullsToTheAffectorThenToTheLastFramesMean)
{
    fw::PAFlockCenteringAffector* flock = fw::PAFlockCenteringAffector::create();
    flock->setPosition(Vec3(3, 0, 0));
    PAParticle3D a;
    PAParticle3D b;
    b.position = Vec3(2, 0, 0);
    // The pull is the way to the centre times the frame time: (3 - 0) * 0.5 = 1.5 for a and (3 -
    // 2) * 0.5 = 0.5 for b. Only directions change, so both particles stay at 0 and 2.
    runFrame(flock, {&a, &b}, 0.5f);
    // No particles before: the affector's own place is the centre.
    expectNear(a.direction, Vec3(1.5f, 0, 0));
    expectNear(b.direction, Vec3(0.5f, 0, 0));

    PAParticle3D c;
    c.position = Vec3(4, 0, 0);
    // The centre is now the mean of the earlier frame's particles, (0 + 2) / 2 = 1, without c in
    // it. That gives c a pull of (1 - 4) * 0.5 = -1.5.
    runFrame(flock, {&c}, 0.5f);
    expectNear(flock->getCentre(), Vec3(1, 0, 0));
    expectNear(c.direction, Vec3(-1.5f, 0, 0));
}

TEST_F(PAMotionAffectorTest, FollowerDrawsParticlesInsideTheBandToTheMinimum)
{
    struct Case {
        Vec3 scale;
        float minDistance;
        Vec3 second;
        Vec3 expected;
    };
    // A particle farther off than the minimum is put just inside it, at 9.999 for a minimum of 10,
    // and a nearer one stays. The scale stretches the distances too: with a scale of 2 the minimum
    // acts as 20, and the particle at 30 lands at 19.998.
    const Case cases[] = {
        {Vec3(1, 1, 1), 10.0f, Vec3(15, 0, 0), Vec3(9.999f, 0, 0)},
        {Vec3(1, 1, 1), 10.0f, Vec3(0, 5, 0), Vec3(0, 5, 0)},
        {Vec3(2, 2, 2), 10.0f, Vec3(0, 0, 30), Vec3(0, 0, 19.998f)},
        // A particle on the previous one has no line to move along.
        {Vec3(1, 1, 1), -1.0f, Vec3(0, 0, 0), Vec3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        fw::PAParticleFollower* follower = fw::PAParticleFollower::create();
        follower->handleRescale(c.scale);
        follower->setMinDistance(c.minDistance);
        // The first particle has none before it and stays at the origin, so the distance of the
        // second is simply its own position's length.
        PAParticle3D first;
        PAParticle3D second;
        second.position = c.second;
        runFrame(follower, {&first, &second}, 0.1f);
        EXPECT_EQ(first.position, Vec3::ZERO);
        expectNear(second.position, c.expected, 1e-3f);
    }
}

TEST_F(PAMotionAffectorTest, FollowerLeavesParticlesBeyondTheMaximum)
{
    fw::PAParticleFollower* follower = fw::PAParticleFollower::create();
    follower->setMaxDistance(20.0f);
    PAParticle3D first;
    PAParticle3D far;
    far.position = Vec3(25, 0, 0);
    PAParticle3D near;
    near.position = Vec3(40, 0, 0);
    // The list order decides who follows whom. The particle at 25 is beyond the maximum of 20 from
    // the first and stays. The one at 40 is only 15 from that particle, so it is drawn in to 25 +
    // 9.999 = 34.999.
    runFrame(follower, {&first, &far, &near}, 0.1f);
    EXPECT_EQ(far.position, Vec3(25, 0, 0));
    // Measured from where the previous particle was left.
    expectNear(near.position, Vec3(34.999f, 0, 0), 1e-3f);
}

TEST_F(PAMotionAffectorTest, AlignTurnsToThePreviousParticleAndStretchesToIt)
{
    fw::PAAlignAffector* align = fw::PAAlignAffector::create();
    align->setResize(true);
    PAParticle3D first;
    first.height = 2.0f;
    first.orientation = fw::Quaternion(0.1f, 0.2f, 0.3f, 0.9f);
    PAParticle3D second;
    // The way back to the first particle is (0,4,0): its length becomes the new height of 4 and
    // its unit vector (0,1,0) the axis part of the orientation.
    second.position = Vec3(0, -4, 0);
    runFrame(align, {&first, &second}, 0.1f);
    // The first is aligned to itself: no new height, a zero axis part.
    EXPECT_EQ(first.height, 2.0f);
    EXPECT_EQ(first.orientation.x, 0.0f);
    // Only x, y and z of the orientation are written; w keeps the 0.9 it was given.
    EXPECT_EQ(first.orientation.w, 0.9f);
    EXPECT_FLOAT_EQ(second.height, 4.0f);
    expectNear(Vec3(second.orientation.x, second.orientation.y, second.orientation.z), Vec3(0, 1, 0));
}

TEST_F(PAMotionAffectorTest, AlignBeforeAnyUpdateAlignsTheParticleToItself)
{
    fw::PAAlignAffector* align = fw::PAAlignAffector::create();
    align->setResize(true);
    PAParticle3D particle;
    particle.position = Vec3(1, 2, 3);
    // Called without a frame around it, so no earlier particle has been noted. The distance to
    // itself is zero, which leaves the height at 1 instead of shrinking it to nothing.
    align->affectParticle(&particle, 0.1f);
    EXPECT_EQ(particle.height, 1.0f);
    EXPECT_EQ(particle.orientation.x, 0.0f);
}

TEST_F(PAMotionAffectorTest, PathFollowerAddsThePathOverALifeAndNothingAfter)
{
    fw::PAPathFollower* path = fw::PAPathFollower::create();
    path->addPoint(Vec3(0, 0, 0));
    path->addPoint(Vec3(10, 0, 0));
    PAParticle3D particle;
    particle.totalTimeToLive = 1.0f;
    particle.timeToLive = 1.0f;
    std::vector<float> steps;
    // A life of 1 lasts eight steps of 0.125, so the last two frames start with no life left.
    // These fractions are exact in binary, so the life reaches exactly 0 with no remainder.
    for (int frame = 0; frame < 10; ++frame) {
        const float before = particle.position.x;
        path->affectParticle(&particle, 0.125f);
        steps.push_back(particle.position.x - before);
        // The life is lowered after the call, as the affector reads from it how far along the path
        // the step begins.
        particle.timeToLive -= 0.125f;
    }
    // Each call adds the stretch of path covered in that step, so the eight steps add up to the
    // whole length of 10.
    expectNear(particle.position, Vec3(10, 0, 0));
    // Eased at the ends by the curve; nothing once the life is spent.
    EXPECT_LT(steps[0], steps[3]);
    EXPECT_EQ(steps[8], 0.0f);
    EXPECT_EQ(steps[9], 0.0f);
}

TEST_F(PAMotionAffectorTest, PathFollowerScalesByAxisAndIgnoresAnEmptyPath)
{
    fw::PAPathFollower* path = fw::PAPathFollower::create();
    PAParticle3D particle;
    particle.position = Vec3(1, 1, 1);
    // With no points there is nothing to interpolate, and the particle has to come through
    // unchanged.
    path->affectParticle(&particle, 0.5f);
    EXPECT_EQ(particle.position, Vec3(1, 1, 1));

    path->addPoint(Vec3(0, 0, 0));
    path->addPoint(Vec3(2, 2, 2));
    path->handleRescale(Vec3(1, 3, 0));
    particle.totalTimeToLive = 1.0f;
    particle.timeToLive = 1.0f;
    // A step of 2 is longer than the life of 1 and covers the path just once, to its end. The
    // path's 2 on each axis times the scale (1,3,0) gives (2,6,0), added to the start at (1,1,1).
    path->affectParticle(&particle, 2.0f);
    expectNear(particle.position, Vec3(3, 7, 1));
}

TEST_F(PAMotionAffectorTest, PathCopiesKeepEveryPointInOrder)
{
    fw::PAPathFollower* path = fw::PAPathFollower::create();
    // The points lie at 0, 1, 4, 9 and 16. The uneven gaps mean that a changed order would alter
    // the values interpolated below.
    for (int i = 0; i < 5; ++i) {
        path->addPoint(Vec3(static_cast<float>(i * i), 0, 0));
    }
    fw::PAPathFollower* copy = fw::PAPathFollower::create();
    // A point already in the target, which the copy must replace and not extend: the count
    // afterwards is five, not six.
    copy->addPoint(Vec3(9, 9, 9));
    path->copyInto(copy);
    // Copying onto itself must neither empty the path nor double it.
    path->copyInto(path);
    ASSERT_EQ(copy->getSpline().getNumPoints(), 5);
    ASSERT_EQ(path->getSpline().getNumPoints(), 5);
    for (float t : {0.1f, 0.4f, 0.77f}) {
        EXPECT_EQ(copy->getSpline().interpolate(t), path->getSpline().interpolate(t)) << t;
    }
}

TEST_F(PAMotionAffectorTest, PositionRandomiserLeavesFrozenParticles)
{
    fw::PARandomiser* randomiser = fw::PARandomiser::create();
    // Switches the deviation from the direction to the position, which is why the directions below
    // must stay zero.
    randomiser->setRandomDirection(false);
    randomiser->setMaxDeviationX(1.0f);
    randomiser->setMaxDeviationY(2.0f);
    randomiser->handleRescale(Vec3(1, 1, 0));
    PAParticle3D frozen;
    frozen.frozen = true;
    std::vector<PAParticle3D> loose(20);
    for (PAParticle3D& particle : loose) {
        // Each particle starts at the origin and is affected once, so the bounds hold for a single
        // shift. Repeated calls could carry it further.
        randomiser->affectParticle(&particle, 0.1f);
        EXPECT_LE(std::fabs(particle.position.x), 1.0f);
        EXPECT_LE(std::fabs(particle.position.y), 2.0f);
        EXPECT_EQ(particle.position.z, 0.0f);
        EXPECT_EQ(particle.direction, Vec3::ZERO);
    }
    randomiser->affectParticle(&frozen, 0.1f);
    EXPECT_EQ(frozen.position, Vec3::ZERO);
    // Two particles ending at different places show that the deviation is drawn for each particle,
    // not once for the frame.
    EXPECT_NE(loose[0].position, loose[1].position);
}

TEST_F(PAMotionAffectorTest, DirectionRandomiserJittersFrozenParticlesToo)
{
    fw::PARandomiser* randomiser = fw::PARandomiser::create();
    // The random direction setting is left at its default, which jitters the direction. Only z has
    // a deviation, so x must remain exactly zero.
    randomiser->setMaxDeviationZ(0.5f);
    PAParticle3D frozen;
    frozen.frozen = true;
    randomiser->affectParticle(&frozen, 0.1f);
    EXPECT_EQ(frozen.position, Vec3::ZERO);
    EXPECT_NE(frozen.direction.z, 0.0f);
    EXPECT_LE(std::fabs(frozen.direction.z), 0.5f);
    EXPECT_EQ(frozen.direction.x, 0.0f);
}

TEST_F(PAMotionAffectorTest, RandomiserTimeStepPrimesTheNextFrame)
{
    fw::PARandomiser* randomiser = fw::PARandomiser::create();
    fw::PAParticleSystem3D* system = liveSystemWith(randomiser);
    randomiser->setMaxDeviationX(1.0f);
    randomiser->setTimeStep(1.0f);
    randomiser->endUpdate(0.0f);
    PAParticle3D particle;
    runFrame(randomiser, {&particle}, 0.01f);
    EXPECT_NE(particle.direction.x, 0.0f);
    const Vec3 after = particle.direction;
    // Another 0.01 seconds is far short of the step of 1 second, so this frame must leave the
    // direction alone.
    runFrame(randomiser, {&particle}, 0.01f);
    EXPECT_EQ(particle.direction, after);
    ASSERT_TRUE(system);
}

TEST_F(PAMotionAffectorTest, LineNeverMovesTheFirstParticleAndKeepsOthersOffTheLine)
{
    fw::PALineAffector* line = fw::PALineAffector::create();
    line->setEnd(Vec3(0, 0, 1));
    line->setDrift(1.0f);
    line->setMaxDeviation(2.0f);
    // The line runs along z and the scale is zero in y and z, yet scattering must still be across
    // the line: z stays at 5 and the distance from the axis stays within the maximum deviation of
    // 2.
    line->handleRescale(Vec3(1, 0, 0));
    for (int round = 0; round < 20; ++round) {
        // Reseeding by round tries twenty different sequences of draws, each of which can be
        // repeated.
        fw::test::seedRandom(round);
        std::vector<PAParticle3D> particles(12);
        std::vector<PAParticle3D*> order;
        for (PAParticle3D& particle : particles) {
            particle.position = Vec3(0, 0, 5);
            particle.emissionPosition = Vec3(0, 0, 5);
            // The pointers stay valid because the vector has its full size from the start and is
            // not grown while they are in use.
            order.push_back(&particle);
        }
        // Called by hand, as runFrame is not used here. It has to come before the loop, since it
        // tells the line which particle to leave in place.
        line->onFirstParticle(order[0], 0.1f);
        // Without endUpdate the flag set at creation keeps every frame scattering.
        for (PAParticle3D* particle : order) {
            line->affectParticle(particle, 0.1f);
        }
        EXPECT_EQ(particles[0].position, Vec3(0, 0, 5));
        int moved = 0;
        for (const PAParticle3D& particle : particles) {
            EXPECT_NEAR(particle.position.z, 5.0f, 1e-5f);
            EXPECT_LE(std::hypot(particle.position.x, particle.position.y), 2.0f + 1e-5f);
            moved += particle.position != Vec3(0, 0, 5) ? 1 : 0;
        }
        // Without this, the bounds above would also pass if no particle had moved.
        EXPECT_GT(moved, 0);
    }
}

TEST_F(PAMotionAffectorTest, LineStepOfZeroOrLessScattersEveryFrameWithoutLooping)
{
    // Taking 1e-30 off a time of 1000 again and again would not change the float at all, so a
    // plain subtraction loop would never end. That the test finishes is part of what it checks.
    for (float step : {0.0f, -1.0f, 1e-30f}) {
        fw::PALineAffector* line = fw::PALineAffector::create();
        fw::PAParticleSystem3D* system = liveSystemWith(line);
        line->setEnd(Vec3(1, 0, 0));
        line->setDrift(1.0f);
        line->setTimeStep(step);
        int scattered = 0;
        for (int frame = 0; frame < 10; ++frame) {
            // New particles at the origin for each frame, so a position other than zero can only
            // come from this frame's scatter.
            std::vector<PAParticle3D> particles(16);
            std::vector<PAParticle3D*> order;
            for (PAParticle3D& particle : particles) {
                order.push_back(&particle);
            }
            runFrame(line, order, 1000.0f);
            for (const PAParticle3D& particle : particles) {
                if (particle.position != Vec3::ZERO) {
                    ++scattered;
                    // Stops at the first moved particle, so a frame counts once however many
                    // moved, and 10 means that each frame scattered.
                    break;
                }
            }
        }
        EXPECT_EQ(scattered, 10) << step;
        ASSERT_TRUE(system);
    }
}

TEST_F(PAMotionAffectorTest, LineWaitsForItsStepBetweenScatterFrames)
{
    struct Case {
        float step;
        std::vector<float> dts;
        std::vector<bool> scatters;
    };
    // In the second row the first frame scatters at time 0. Then 1.0 comes down in steps to 0.25,
    // which is not past the step and is kept. Adding 0.125 makes 0.375, which scatters and leaves
    // 0.125; adding 0.0625 makes 0.1875, which does not. The times are exact binary fractions, so
    // landing right on the step is a dependable case.
    const Case cases[] = {
        // The first frame always scatters; then 0.5 (not past the step),
        // 0.75 (0.25 left), 0.5, 0.75, 0.5.
        {0.5f, {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, {true, false, true, false, true, false}},
        // Many steps at once leave one whole step, as repeated subtraction
        // does: the next bit of time is past it.
        {0.25f, {0.0f, 1.0f, 0.125f, 0.0625f}, {true, true, true, false}},
    };
    for (const Case& c : cases) {
        // A new affector for each row, because elapsed time and the first-frame state would
        // otherwise carry over from the row before.
        fw::PALineAffector* line = fw::PALineAffector::create();
        liveSystemWith(line);
        line->setEnd(Vec3(1, 0, 0));
        line->setDrift(1.0f);
        line->setTimeStep(c.step);
        std::vector<bool> scatters;
        for (float dt : c.dts) {
            std::vector<PAParticle3D> particles(24);
            std::vector<PAParticle3D*> order;
            for (PAParticle3D& particle : particles) {
                order.push_back(&particle);
            }
            runFrame(line, order, dt);
            // One moved particle marks the whole frame as scattering. Frames are recorded in
            // order, so the comparison checks when scattering happens and not just how often.
            bool any = false;
            for (const PAParticle3D& particle : particles) {
                any = any || particle.position != Vec3::ZERO;
            }
            scatters.push_back(any);
        }
        EXPECT_EQ(scatters, c.scatters) << c.step;
    }
}

} // namespace
