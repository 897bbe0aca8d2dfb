/*
 * Checks how the scheduler drives per-frame callbacks, interval timers, script timers and
 * functions queued from other threads. The tests call update with chosen frame times and compare
 * what the targets recorded. Probe targets note each step they are given and can run a hook inside
 * the call, which is how the tests change the schedule in the middle of an update; script timers
 * report to a fake engine instead. A timer spends its first update on starting its clock, so many
 * frame lists hold one frame more than the triggers expected.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FakeScriptEngine.h"
#include "base/AutoreleasePool.h"
#include "base/Scheduler.h"
#include "base/ScriptSupport.h"
#include "base/fwMacros.h"

using fw::PoolManager;
using fw::Scheduler;
using fw::ScriptEngineManager;
using fw::test::FakeScriptEngine;

namespace {

// A timer target with two member functions that record what they get and
// can run a hook from inside the call.
class Probe : public fw::Ref {
public:
    void tick(float dt)
    {
        // The step is stored before the hook runs, so a hook that unschedules this very timer
        // still leaves its last step on record.
        ticks.push_back(dt);
        if (onTick) {
            onTick();
        }
    }
    void tock(float dt)
    {
        tocks.push_back(dt);
        if (onTock) {
            onTock();
        }
    }
    void update(float dt) { updates.push_back(dt); }

    std::vector<float> ticks, tocks, updates;
    std::function<void()> onTick, onTock;
};

const auto kTick = FW_SCHEDULE_SELECTOR(Probe::tick);
const auto kTock = FW_SCHEDULE_SELECTOR(Probe::tock);

void clearPool()
{
    PoolManager::getInstance()->getCurrentPool()->clear();
}

void expectFloats(const std::vector<float>& actual, const std::vector<float>& expected)
{
    // A failed ASSERT leaves this helper but not the calling test. It keeps the loop below from
    // reading past the shorter vector.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "at " << i;
    }
}

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { scheduler = new Scheduler(); }
    void TearDown() override
    {
        // One test releases the scheduler itself and leaves null here, so the release has to
        // accept null. The engine manager goes last, because the removal of script entries is
        // reported to the script engine.
        FW_SAFE_RELEASE(scheduler);
        clearPool();
        ScriptEngineManager::destroyInstance();
    }

    void run(const std::vector<float>& frames)
    {
        for (float dt : frames) {
            scheduler->update(dt);
        }
    }

    // Gives each target a per-frame callback that logs its name.
    void schedulePerFrameLogging(void* target, const std::string& name, int priority)
    {
        // The name is captured by value, since the callback is kept and runs long after this call
        // has returned.
        scheduler->schedulePerFrame([this, name](float) { log.push_back(name); }, target, priority, false);
    }

    Scheduler* scheduler = nullptr;
    std::vector<std::string> log;
};

// ------------------------------------------------------------------ per-frame order

TEST_F(SchedulerTest, PerFrameUpdatesRunByPriorityThenArrival)
{
    struct Case {
        const char* name;
        std::vector<int> priorities; // in scheduling order; target i is named by i
        std::vector<std::string> expected;
    };
    // Lower priorities run first, and equal ones in the order they were scheduled. In the last
    // case target 4 with -7 leads, then come target 3 with 0, target 2 with 1 and target 5 with 2,
    // and last targets 0 and 1, which share 3.
    const std::vector<Case> cases = {
        {"negative, zero, positive", {-1, 0, 5, -1}, {"0", "3", "1", "2"}},
        {"system priority first", {-1, 0, 5, -1, INT_MIN}, {"4", "0", "3", "1", "2"}},
        {"equal positives keep arrival", {3, 3, 1, 0, -7, 2}, {"4", "3", "2", "5", "0", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* s = new Scheduler();
        std::vector<std::string> order;
        // Only the addresses of these bytes are used, as distinct targets. The vector has its full
        // size from the start, so the addresses do not move.
        std::vector<char> targets(c.priorities.size());
        for (size_t i = 0; i < c.priorities.size(); ++i) {
            std::string name = std::to_string(i);
            s->schedulePerFrame([&order, name](float) { order.push_back(name); }, &targets[i], c.priorities[i], false);
        }
        // One update is enough, because per-frame callbacks have no clock to start first.
        s->update(0.016f);
        EXPECT_EQ(order, c.expected);
        s->release();
    }
}

TEST_F(SchedulerTest, ScheduleUpdateCallsTheTargetsUpdate)
{
    Probe p;
    scheduler->scheduleUpdate(&p, 0, false);
    run({0.25f, 0.5f});
    expectFloats(p.updates, {0.25f, 0.5f});
}

TEST_F(SchedulerTest, ReschedulingWithAnotherPriorityOutsideAnUpdateMovesTheEntry)
{
    char a, b;
    schedulePerFrameLogging(&a, "a", 0);
    schedulePerFrameLogging(&b, "b", 1);
    // The same target gets a new callback and moves from priority 0 to 2, so it now runs after b,
    // which has 1.
    scheduler->schedulePerFrame([this](float) { log.push_back("a2"); }, &a, 2, false);
    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a2"}));
}

// ------------------------------------------------------------------ timer arithmetic

TEST_F(SchedulerTest, TimerArithmetic)
{
    struct Case {
        const char* name;
        float interval;
        // Counts the triggers after the first one, so 2 gives three triggers and 0 gives one.
        unsigned int repeat;
        // When above 0, it replaces the interval for the first trigger and is passed as that
        // trigger's step.
        float delay;
        std::vector<float> frames;
        std::vector<float> expected;
    };
    // The first frame does not count toward the interval: with 0.6, 0.6, 0.6 the clock holds 1.2
    // after the third frame and triggers once. A frame of 0.35 at interval 0.1 triggers three
    // times and keeps 0.05, so 0.04 more makes 0.09, which is short, while 0.06 more makes 0.11
    // and triggers again.
    const std::vector<Case> cases = {
        {"first update only starts the clock", 1.0f, FW_REPEAT_FOREVER, 0.0f, {0.6f, 0.6f}, {}},
        {"then triggers once the interval is reached", 1.0f, FW_REPEAT_FOREVER, 0.0f, {0.6f, 0.6f, 0.6f}, {1.0f}},
        {"long frame triggers several times", 0.1f, FW_REPEAT_FOREVER, 0.0f, {0.0f, 0.35f}, {0.1f, 0.1f, 0.1f}},
        {"remainder 0.05 kept: 0.04 more is short",
         0.1f,
         FW_REPEAT_FOREVER,
         0.0f,
         {0.0f, 0.35f, 0.04f},
         {0.1f, 0.1f, 0.1f}},
        {"remainder 0.05 kept: 0.06 more triggers",
         0.1f,
         FW_REPEAT_FOREVER,
         0.0f,
         {0.0f, 0.35f, 0.06f},
         {0.1f, 0.1f, 0.1f, 0.1f}},
        {"repeat 2 in one long frame, then cancelled", 0.1f, 2, 0.0f, {0.0f, 1.0f, 1.0f}, {0.1f, 0.1f, 0.1f}},
        {"repeat 2 over several frames", 0.1f, 2, 0.0f, {0.0f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, {0.1f, 0.1f, 0.1f}},
        {"delay then interval", 2.0f, FW_REPEAT_FOREVER, 1.0f, {0.0f, 1.0f, 2.0f, 2.0f}, {1.0f, 2.0f, 2.0f}},
        {"delay not yet passed", 2.0f, FW_REPEAT_FOREVER, 1.0f, {0.0f, 0.5f}, {}},
        {"repeat 0 with a delay triggers once", 2.0f, 0, 1.0f, {0.0f, 1.0f, 2.0f, 2.0f}, {1.0f}},
        {"zero interval passes the time gathered",
         0.0f,
         FW_REPEAT_FOREVER,
         0.0f,
         {0.5f, 0.016f, 0.033f},
         {0.016f, 0.033f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* s = new Scheduler();
        Probe p;
        s->schedule(kTick, &p, c.interval, c.repeat, c.delay, false);
        for (float dt : c.frames) {
            s->update(dt);
        }
        expectFloats(p.ticks, c.expected);
        // The scheduler goes before p leaves its scope, so it does not outlive its target.
        s->release();
    }
}

TEST_F(SchedulerTest, ReschedulingASelectorChangesOnlyItsInterval)
{
    Probe p;
    scheduler->schedule(kTick, &p, 1.0f, 1, 0.5f, false);
    scheduler->schedule(kTick, &p, 0.25f, FW_REPEAT_FOREVER, 0.0f, false);
    // Delay 0.5 and repeat 1 stay; the interval is now 0.25.
    run({0.0f, 0.5f, 0.25f, 1.0f, 1.0f});
    // The 0.0 frame starts the clock, 0.5 uses up the delay and 0.25 the new interval. With repeat
    // 1 those two triggers are all there is, so the long frames after them add nothing.
    expectFloats(p.ticks, {0.5f, 0.25f});
}

TEST_F(SchedulerTest, TimerCallbackCallsItsFunctionWithTheStep)
{
    std::vector<float> calls;
    // The timer is driven by hand with no scheduler, so reaching its repeat limit has to work with
    // a null one.
    auto* timer = new fw::TimerTargetCallback();
    timer->initWithCallback(
        nullptr, [&](float dt) { calls.push_back(dt); }, &calls, "key", 0.1f, 1, 0.0f);
    timer->update(0.0f);
    timer->update(0.35f);
    // 0.35 would hold three intervals of 0.1, but repeat 1 stops after two.
    expectFloats(calls, {0.1f, 0.1f});
    timer->release();
}

TEST_F(SchedulerTest, IsScheduledAnswersFalseWithoutCallbackTimers)
{
    Probe p;
    // A selector timer has no string key, so a lookup by key finds nothing even though the target
    // does have a timer.
    scheduler->schedule(kTick, &p, 0.0f, false);
    EXPECT_FALSE(scheduler->isScheduled("tick", &p));
    EXPECT_FALSE(scheduler->isScheduled("tick", nullptr));
}

TEST_F(SchedulerTest, NullTargetsAndSelectorsAreIgnored)
{
    Probe p;
    scheduler->schedule(nullptr, &p, 0.0f, false);
    scheduler->schedule(kTick, nullptr, 0.0f, false);
    scheduler->schedulePerFrame([](float) {}, nullptr, 0, false);
    scheduler->unschedule(kTick, nullptr);
    scheduler->unscheduleUpdate(nullptr);
    scheduler->unscheduleAllForTarget(nullptr);
    // The calls above left p with nothing scheduled, so this pauses a target the scheduler does
    // not know.
    scheduler->pauseTarget(&p);
    // Two frames are needed, because a timer accepted by mistake would only start its clock in the
    // first.
    run({0.1f, 0.1f});
    EXPECT_TRUE(p.ticks.empty());
}

// ------------------------------------------------------------------ time scale, pause

TEST_F(SchedulerTest, TimeScaleMultipliesEveryDelta)
{
    Probe p;
    scheduler->setTimeScale(2.0f);
    EXPECT_FLOAT_EQ(scheduler->getTimeScale(), 2.0f);
    scheduler->scheduleUpdate(&p, 0, false);
    scheduler->schedule(kTick, &p, 0.0f, false);
    run({0.1f, 0.1f});
    expectFloats(p.updates, {0.2f, 0.2f});
    // With interval 0 the timer passes on the gathered time, which is already scaled: 0.1 times 2.
    // The first frame went into starting the clock.
    expectFloats(p.ticks, {0.2f});
}

TEST_F(SchedulerTest, PausedTargetsSkipUpdatesAndTimersUntilResumed)
{
    Probe p;
    scheduler->scheduleUpdate(&p, 0, false);
    scheduler->schedule(kTick, &p, 0.0f, false);
    scheduler->pauseTarget(&p);
    run({0.1f, 0.1f});
    EXPECT_TRUE(p.updates.empty());
    EXPECT_TRUE(p.ticks.empty());

    scheduler->resumeTarget(&p);
    run({0.1f, 0.1f});
    expectFloats(p.updates, {0.1f, 0.1f});
    expectFloats(p.ticks, {0.1f}); // its clock only started after the resume
}

TEST_F(SchedulerTest, AnExistingTimerElementKeepsItsPausedFlag)
{
    Probe p;
    scheduler->schedule(kTick, &p, 0.0f, true);
    // The paused flag belongs to the target's element and not to a single timer. The first call
    // set it, so passing false here changes nothing and tock stays silent as well.
    scheduler->schedule(kTock, &p, 0.0f, false);
    run({0.1f, 0.1f});
    EXPECT_TRUE(p.ticks.empty());
    EXPECT_TRUE(p.tocks.empty());
}

// ------------------------------------------------------------------ deferred removal

TEST_F(SchedulerTest, UnscheduleUpdateInsideAnUpdateOnlyMarksUntilTheUpdateEnds)
{
    char a, b, c;
    scheduler->schedulePerFrame(
        [&](float) {
            log.push_back("a");
            // b's turn is still to come, and the mark makes the walk skip it. a then marks itself
            // while its own callback is running, so removing the entry on the spot would destroy
            // the function in use.
            scheduler->unscheduleUpdate(&b);
            scheduler->unscheduleUpdate(&a);
        },
        &a, 0, false);
    schedulePerFrameLogging(&b, "b", 0);
    schedulePerFrameLogging(&c, "c", 0);

    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));

    // b's entry is gone after that update: scheduling it again makes a new one
    // (a marked entry would have been revived with its old callback and place).
    log.clear();
    scheduler->schedulePerFrame([this](float) { log.push_back("b2"); }, &b, 0, false);
    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b2"}));
}

TEST_F(SchedulerTest, SchedulePerFrameInsideAnUpdateKeepsPlaceAndPriority)
{
    char a, c;
    bool first = true;
    scheduler->schedulePerFrame(
        [&](float) {
            log.push_back("a");
            if (first) {
                first = false;
                scheduler->unscheduleUpdate(&c);
                // c is only marked at this point, so this call revives the entry with its old
                // callback and its priority 5. Neither the new callback nor -3 takes effect.
                scheduler->schedulePerFrame([this](float) { log.push_back("c-new"); }, &c, -3, false);
            }
        },
        &a, 0, false);
    schedulePerFrameLogging(&c, "c", 5);

    run({0.1f, 0.1f});
    // Had -3 been taken over, c would lead in the second update.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "a", "c"}));
}

TEST_F(SchedulerTest, SchedulePerFrameInsideAnUpdateSetsThePausedFlag)
{
    char a, c;
    scheduler->schedulePerFrame(
        [&](float) {
            log.push_back("a");
            // c comes after a in the walk, so the flag set here already holds in this same update.
            scheduler->schedulePerFrame([](float) {}, &c, 5, true);
        },
        &a, 0, false);
    schedulePerFrameLogging(&c, "c", 5);
    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

TEST_F(SchedulerTest, TimerUnschedulingItselfLivesUntilItsUpdateReturns)
{
    Probe p;
    // Interval 0: after the trigger the timer still does its bookkeeping, so a
    // timer freed too early is a use-after-free under the address sanitizer.
    scheduler->schedule(kTick, &p, 0.0f, false);
    scheduler->schedule(kTock, &p, 0.0f, false);
    p.onTick = [&] { scheduler->unschedule(kTick, &p); };
    // The first update starts both clocks, the second triggers both timers, and the third reaches
    // only tock.
    run({0.1f, 0.1f, 0.1f});
    expectFloats(p.ticks, {0.1f});
    expectFloats(p.tocks, {0.1f, 0.1f}); // the next timer still ran in the same update
}

TEST_F(SchedulerTest, TargetUnschedulingAllItsTimersInsideOneKeepsItsElementUntilTheWalkMovesOn)
{
    Probe p, q;
    scheduler->schedule(kTick, &p, 0.0f, false);
    scheduler->schedule(kTock, &p, 0.0f, false);
    scheduler->schedule(kTick, &q, 0.0f, false);
    p.onTick = [&] { scheduler->unscheduleAllForTarget(&p); };
    // In the second update tick runs first and removes both of p's timers, so tock never gets its
    // turn. The walk then still has to find q, which triggers in the second and third updates.
    run({0.1f, 0.1f, 0.1f});
    expectFloats(p.ticks, {0.1f});
    EXPECT_TRUE(p.tocks.empty());
    expectFloats(q.ticks, {0.1f, 0.1f});

    // The element was removed afterwards: the target can be scheduled afresh.
    scheduler->schedule(kTock, &p, 0.0f, false);
    // The new timer has a clock of its own to start, so two frames give one trigger.
    run({0.1f, 0.1f});
    expectFloats(p.tocks, {0.1f});
}

TEST_F(SchedulerTest, RemovingAnotherTargetsTimersDuringTheWalkIsSafe)
{
    Probe p, q, r;
    scheduler->schedule(kTick, &p, 0.0f, false);
    scheduler->schedule(kTick, &q, 0.0f, false);
    scheduler->schedule(kTick, &r, 0.0f, false);
    // The scheduling order matters here: q is the next target in the walk when p's timer removes
    // it, and the walk must still reach r.
    p.onTick = [&] { scheduler->unscheduleAllForTarget(&q); };
    run({0.1f, 0.1f});
    EXPECT_TRUE(q.ticks.empty());
    expectFloats(r.ticks, {0.1f});
}

TEST_F(SchedulerTest, TargetFirstScheduledDuringAnotherTargetsTimerIsVisitedInTheSameUpdate)
{
    Probe p, q;
    scheduler->schedule(kTick, &p, 0.0f, false);
    bool first = true;
    p.onTick = [&] {
        if (first) {
            first = false;
            scheduler->schedule(kTick, &q, 0.1f, false);
        }
    };
    // Update 2 schedules q and, visiting it, starts its clock; so update 3
    // triggers it. Without the visit, update 3 would only start the clock.
    run({0.1f, 0.1f, 0.1f});
    expectFloats(q.ticks, {0.1f});
}

TEST_F(SchedulerTest, UnscheduleAllWithMinPriorityKeepsLowerUpdatesButDropsEveryTimer)
{
    Probe p;
    char neg, zero, pos;
    schedulePerFrameLogging(&neg, "neg", -1);
    schedulePerFrameLogging(&zero, "zero", 0);
    schedulePerFrameLogging(&pos, "pos", 4);
    scheduler->schedule(kTick, &p, 0.0f, false);
    // The limit itself is included, so 0 and 4 go while -1 stays. Timers have no priority, so the
    // limit does not spare them.
    scheduler->unscheduleAllWithMinPriority(0);
    run({0.1f, 0.1f});
    EXPECT_EQ(log, (std::vector<std::string>{"neg", "neg"}));
    EXPECT_TRUE(p.ticks.empty());

    log.clear();
    // Without a limit the entry at -1 goes too.
    scheduler->unscheduleAll();
    scheduler->update(0.1f);
    EXPECT_TRUE(log.empty());
}

// ------------------------------------------------------------------ script timers

class SchedulerScriptTest : public SchedulerTest {
protected:
    void SetUp() override
    {
        // The base version creates the scheduler; without this call the pointer would stay null.
        // TearDown is inherited unchanged.
        SchedulerTest::SetUp();
        engine = FakeScriptEngine::install();
    }

    // The entries are autoreleased on creation; after a clear the scheduler
    // holds the only reference, so their removal shows in removedHandlers.
    unsigned int scheduleScript(int handler, float interval, bool paused = false)
    {
        unsigned int id = scheduler->scheduleScriptFunc(handler, interval, paused);
        clearPool();
        return id;
    }

    FakeScriptEngine* engine = nullptr;
};

TEST_F(SchedulerScriptTest, ScriptTimerTriggersAtMostOncePerUpdateWithAScheduleEvent)
{
    scheduleScript(7, 0.01f);
    // Each 0.05 frame would hold five intervals of 0.01, yet a script timer sends just one event
    // per update. The 0.0 frame starts its clock.
    run({0.0f, 0.05f, 0.05f});
    ASSERT_EQ(engine->events.size(), 2u);
    for (const auto& e : engine->events) {
        EXPECT_EQ(e.kind, fw::kScheduleEvent);
        EXPECT_EQ(e.handler, 7);
        // The event carries the interval and not the 0.05 of the frame.
        EXPECT_NEAR(e.elapse, 0.01f, 1e-6f);
        EXPECT_EQ(e.object, nullptr);
    }
}

TEST_F(SchedulerScriptTest, HandlerZeroAndPausedEntriesSendNothing)
{
    scheduleScript(0, 0.0f);
    scheduleScript(9, 0.0f, true);
    // An active entry with a real handler would have sent two events by the end of these frames.
    run({0.1f, 0.1f, 0.1f});
    EXPECT_TRUE(engine->events.empty());
}

TEST_F(SchedulerScriptTest, EntryIdsAreConsecutive)
{
    unsigned int first = scheduleScript(1, 0.1f);
    unsigned int second = scheduleScript(2, 0.1f);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(second, first + 1);
}

TEST_F(SchedulerScriptTest, UnscheduleInsideItsOwnCallbackStopsItAndRemovesItAtTheNextUpdate)
{
    unsigned int id = scheduleScript(7, 0.0f);
    scheduleScript(8, 0.0f);
    engine->onEvent = [&](const FakeScriptEngine::Received& e) {
        if (e.handler == 7) {
            scheduler->unscheduleScriptEntry(id);
        }
    };
    run({0.1f, 0.1f});
    // The scheduler has the only reference, so an empty list shows that it still keeps the marked
    // entry after its callback has returned.
    EXPECT_TRUE(engine->removedHandlers.empty());

    scheduler->update(0.1f);
    EXPECT_EQ(engine->removedHandlers, std::vector<int>{7});
    int sevens = 0;
    for (const auto& e : engine->events) {
        sevens += e.handler == 7;
    }
    // Handler 7 was due in the second and third updates, and the mark stopped the second of those
    // calls.
    EXPECT_EQ(sevens, 1);
    EXPECT_EQ(engine->events.back().handler, 8); // the other entry goes on
}

TEST_F(SchedulerScriptTest, UnknownEntryIdsAreIgnored)
{
    scheduleScript(7, 0.0f);
    scheduler->unscheduleScriptEntry(999999);
    run({0.1f, 0.1f});
    // The real entry is untouched: one frame starts its clock and the next sends the event.
    EXPECT_EQ(engine->events.size(), 1u);
}

TEST_F(SchedulerScriptTest, UnscheduleAllOutsideAnUpdateDropsScriptEntriesAtOnce)
{
    scheduleScript(7, 0.0f);
    scheduler->unscheduleAll();
    // No walk is running, so the entry is freed without waiting for another update.
    EXPECT_EQ(engine->removedHandlers, std::vector<int>{7});
}

// A script may call unscheduleAll from a script timer. The entries must not be
// freed under the running timer; they are marked and dropped at the next update.
TEST_F(SchedulerScriptTest, UnscheduleAllFromAScriptTimerIsDeferred)
{
    Probe p;
    scheduler->schedule(kTick, &p, 0.0f, false);
    scheduleScript(11, 0.0f);
    scheduleScript(12, 0.0f); // the walk runs from the last entry down, so 12 runs first
    engine->onEvent = [&](const FakeScriptEngine::Received& e) {
        if (e.handler == 12) {
            scheduler->unscheduleAll();
        }
    };
    run({0.1f, 0.1f});
    ASSERT_EQ(engine->events.size(), 1u);
    EXPECT_EQ(engine->events[0].handler, 12);
    // 11, still ahead of the walk, was dropped on its turn; 12 outlived its own
    // callback and waits for the next walk.
    EXPECT_EQ(engine->removedHandlers, std::vector<int>{11});

    run({0.1f, 0.1f});
    EXPECT_EQ(engine->events.size(), 1u);
    EXPECT_EQ(engine->removedHandlers, (std::vector<int>{11, 12}));
    // p's timer had its turn in the second update before the script entries had theirs, which is
    // why it has one step.
    expectFloats(p.ticks, {0.1f}); // native timers went at once
}

// ------------------------------------------------------------------ functions from other threads

TEST_F(SchedulerTest, QueuedFunctionsRunAtTheNextUpdateInQueueOrderPerThread)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 100;
    std::vector<std::pair<int, int>> ran; // written on this thread only, by the update
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t, &ran] {
            for (int i = 0; i < kPerThread; ++i) {
                // t and i are copied because the function runs later, when the loop variables are
                // gone. ran can be a reference, since it outlives the update that runs the
                // functions.
                scheduler->performFunctionInEngineThread([t, i, &ran] { ran.emplace_back(t, i); });
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    // Queueing alone runs nothing, even after all the threads have finished.
    EXPECT_TRUE(ran.empty());

    scheduler->update(0.1f);
    ASSERT_EQ(ran.size(), static_cast<size_t>(kThreads * kPerThread));
    // next[t] is the index expected from thread t. The threads may interleave in any way, but the
    // indices of one thread must count up from 0 without a gap.
    std::vector<int> next(kThreads, 0);
    for (const auto& [t, i] : ran) {
        EXPECT_EQ(i, next[t]++) << "thread " << t;
    }
}

TEST_F(SchedulerTest, FunctionsQueuedWhileUpdatesRunAllArriveInOrder)
{
    constexpr int kThreads = 3;
    constexpr int kPerThread = 200;
    std::vector<std::pair<int, int>> ran;
    std::atomic<int> queued{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                scheduler->performFunctionInEngineThread([t, i, &ran] { ran.emplace_back(t, i); });
                // Counted after the function is queued, so at 600 all of them have been handed
                // over, though some may have missed the last update in the loop.
                queued.fetch_add(1);
            }
        });
    }
    while (queued.load() < kThreads * kPerThread) {
        scheduler->update(0.016f);
        std::this_thread::yield();
    }
    for (auto& th : threads) {
        th.join();
    }
    scheduler->update(0.016f); // what came after the last update in the loop
    ASSERT_EQ(ran.size(), static_cast<size_t>(kThreads * kPerThread));
    std::vector<int> next(kThreads, 0);
    for (const auto& [t, i] : ran) {
        EXPECT_EQ(i, next[t]++) << "thread " << t;
    }
}

TEST_F(SchedulerTest, AFunctionQueuedByAQueuedFunctionRunsOneUpdateLater)
{
    std::vector<std::string> ran;
    scheduler->performFunctionInEngineThread([&] {
        ran.push_back("outer");
        // The running update has already taken its batch of functions, so this one waits for the
        // next. Queueing from inside a queued function must not block.
        scheduler->performFunctionInEngineThread([&] { ran.push_back("inner"); });
    });
    scheduler->update(0.1f);
    EXPECT_EQ(ran, std::vector<std::string>{"outer"});
    scheduler->update(0.1f);
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(SchedulerTest, DestroyingTheSchedulerDestroysQueuedFunctionsUncalled)
{
    auto token = std::make_shared<int>(0);
    bool called = false;
    // The thread's own copy of token is gone after the join, which leaves the local one and the
    // one inside the queued function.
    std::thread([&, token] { scheduler->performFunctionInEngineThread([token, &called] { called = true; }); }).join();
    EXPECT_EQ(token.use_count(), 2);

    scheduler->release();
    // Keeps TearDown from releasing the scheduler a second time.
    scheduler = nullptr;
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_FALSE(called);
}

} // namespace
