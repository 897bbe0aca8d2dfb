/*
 * Drives the base observer through a subclass that counts its tests and a handler that counts its
 * runs, without building a particle system. The local frame function plays the technique's part:
 * it passes the observer a frame time, then shows it the same particle as often as asked.
 * Expectations come from the two counters, so a test can tell a condition that was not asked from
 * a handler that was not run. The objects are autoreleased and not retained, so a test must finish
 * before the current autorelease pool is drained.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extensions/Particle3D/PA/eventhandlers/PAEventHandler.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace {

using fw::PAObserver;
using fw::PAParticle3D;

// Counts its tests; its condition is `holds`.
struct CountingObserver : PAObserver {
    static CountingObserver* create()
    {
        auto* observer = new CountingObserver();
        observer->autorelease();
        return observer;
    }
    bool observe(PAParticle3D*, float) override
    {
        ++tests;
        return holds;
    }
    int tests = 0;
    bool holds = true;
};

// Counts its runs; may switch its observer off.
struct CountingHandler : fw::PAEventHandler {
    static CountingHandler* create()
    {
        auto* handler = new CountingHandler();
        handler->autorelease();
        return handler;
    }
    void handle(fw::PAParticleSystem3D*, PAParticle3D*, float) override
    {
        ++runs;
        if (disablesObserver) {
            // Runs in the middle of the observer's own update, so the caller has to ask isEnabled
            // again before it shows the next particle.
            getParentObserver()->setEnabled(false);
        }
    }
    int runs = 0;
    bool disablesObserver = false;
};

// One frame as the technique drives an observer: the gate, then count
// particles.
void frame(PAObserver* observer, float dt, int particles = 1)
{
    if (observer->isEnabled()) {
        observer->preUpdateObserver(dt);
    }
    PAParticle3D particle;
    for (int i = 0; i < particles; ++i) {
        // Asked for each particle, not once a frame, because a handler may have switched the
        // observer off on the previous one.
        if (observer->isEnabled()) {
            observer->updateObserver(&particle, dt, i == 0);
        }
    }
}

// The expected frames fit a remainder that starts at 0: frame 1 takes it to -0.25 and tests,
// adding 0.5 leaves 0.25, and frame 2 reaches exactly 0, which does not count as crossed. Both
// numbers are exact in binary, so no rounding shifts the pattern.
TEST(PAObserver, IntervalTestsOnTheFramesWhereItsRemainderCrossesZero)
{
    CountingObserver* observer = CountingObserver::create();
    observer->setObserveInterval(0.5f);
    std::vector<int> testedFrames;
    for (int i = 1; i <= 6; ++i) {
        const int before = observer->tests;
        frame(observer, 0.25f);
        if (observer->tests > before) {
            testedFrames.push_back(i);
        }
    }
    EXPECT_EQ(testedFrames, (std::vector<int>{1, 3, 5}));

    // A frame longer than the interval still tests once.
    CountingObserver* slow = CountingObserver::create();
    slow->setObserveInterval(0.1f);
    frame(slow, 1.0f);
    frame(slow, 1.0f);
    EXPECT_EQ(slow->tests, 2);
}

// The condition holds for six particles over two frames, yet the handler runs for the first alone.
// The system start arms the observer again, which gives the second run.
TEST(PAObserver, UntilEventRunsTheHandlersOncePerRun)
{
    CountingObserver* observer = CountingObserver::create();
    CountingHandler* handler = CountingHandler::create();
    observer->addEventHandler(handler);
    observer->setObserveUntilEvent(true);
    frame(observer, 0.1f, 3);
    frame(observer, 0.1f, 3);
    EXPECT_EQ(handler->runs, 1);
    observer->handleSystemStart();
    frame(observer, 0.1f, 3);
    EXPECT_EQ(handler->runs, 2);
    EXPECT_EQ(handler->getParentObserver(), observer);
}

TEST(PAObserver, WithoutHandlersNothingCountsAsExecuted)
{
    CountingObserver* observer = CountingObserver::create();
    frame(observer, 0.1f, 2);
    EXPECT_EQ(observer->tests, 2);
    // Both conditions held, so this shows that the executed flag depends on a handler having run,
    // not on the condition.
    EXPECT_FALSE(observer->isEventHandlersExecuted());
    observer->addEventHandler(nullptr);
    EXPECT_TRUE(observer->getEventHandlers().empty());
}

// The first call to setEnabled fixes the state that a start brings back; later calls change the
// current state alone. False then true therefore starts as false, while true then switched off by
// the handler starts as true.
TEST(PAObserver, StartRestoresTheFirstEnabledState)
{
    CountingObserver* scriptDisabled = CountingObserver::create();
    scriptDisabled->setEnabled(false);
    scriptDisabled->setEnabled(true);
    scriptDisabled->handleSystemStart();
    EXPECT_FALSE(scriptDisabled->isEnabled());

    CountingObserver* switchedOff = CountingObserver::create();
    switchedOff->setEnabled(true);
    CountingHandler* handler = CountingHandler::create();
    handler->disablesObserver = true;
    switchedOff->addEventHandler(handler);
    frame(switchedOff, 0.1f);
    EXPECT_FALSE(switchedOff->isEnabled());
    frame(switchedOff, 0.1f);
    EXPECT_EQ(handler->runs, 1);
    switchedOff->handleSystemStart();
    EXPECT_TRUE(switchedOff->isEnabled());
}

TEST(PAObserver, TypeFilterSeesOnlyThatKindOfRecord)
{
    CountingObserver* observer = CountingObserver::create();
    observer->setParticleTypeToObserve(PAParticle3D::EMITTER);
    PAParticle3D visual;
    PAParticle3D carrier;
    carrier.particleType = PAParticle3D::EMITTER;
    // The default record is VISUAL, so the filter must turn it away before observe is reached;
    // observe itself counts whatever it is given.
    observer->updateObserver(&visual, 0.1f, true);
    observer->updateObserver(&carrier, 0.1f, false);
    EXPECT_EQ(observer->tests, 1);
}

TEST(PAObserver, CopyTakesTheSettings)
{
    CountingObserver* observer = CountingObserver::create();
    observer->setName("watch");
    observer->setObserverType("OnCount");
    observer->setEnabled(false);
    observer->setObserveInterval(0.5f);
    observer->setObserveUntilEvent(true);
    observer->setParticleTypeToObserve(PAParticle3D::TECHNIQUE);
    CountingObserver* copy = CountingObserver::create();
    observer->copyAttributesTo(copy);
    EXPECT_EQ(copy->getName(), "watch");
    EXPECT_EQ(copy->getObserverType(), "OnCount");
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_EQ(copy->getObserveInterval(), 0.5f);
    EXPECT_TRUE(copy->isObserveIntervalSet());
    EXPECT_TRUE(copy->isObserveUntilEvent());
    EXPECT_EQ(copy->getParticleTypeToObserve(), PAParticle3D::TECHNIQUE);
    // Enabling the copy is not its first setting: the start returns it to false, so the copy also
    // took over the remembered first state.
    copy->setEnabled(true);
    copy->handleSystemStart();
    EXPECT_FALSE(copy->isEnabled());
}

} // namespace
