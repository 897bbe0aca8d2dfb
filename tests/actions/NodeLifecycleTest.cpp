// A node's life cycle as scripts see it, and its actions and scheduled
// callbacks across entering, leaving and cleanup.
#include <gtest/gtest.h>

#include <climits>
#include <new>
#include <utility>
#include <vector>

#include "2d/ActionManager.h"
#include "2d/Node.h"
#include "ActionsTestSupport.h"
#include "FakeScriptEngine.h"
#include "base/Scheduler.h"

namespace fw::test {
namespace {

// A schedule with one repeat makes two calls, so calls are the repeat count plus one. 4294967294 +
// 1 still fits in 32 unsigned bits, where the largest count plus one would wrap to 0.
static_assert(FW_REPEAT_FOREVER == 4294967294u, "repeat forever is the largest count minus one");

// Counts the two ways a scheduler can call a node: tick is the target of a selector timer, update
// is the per-frame call. Keeping them apart lets a test stop one or both and see which calls went
// on.
class Ticker : public Node {
public:
    static Ticker* create()
    {
        auto* n = new (std::nothrow) Ticker();
        n->init();
        n->autorelease();
        return n;
    }
    void tick(float) { ++ticks; }
    void update(float delta) override
    {
        // The delta is stored, not just counted, so a test can check that the frame time arrives
        // unchanged.
        updates.push_back(delta);
        Node::update(delta);
    }
    int ticks = 0;
    std::vector<float> updates;
};

using Events = std::vector<std::pair<void*, int>>;

class NodeLifecycleTest : public ActionsTest {
protected:
    // Reduces the engine's record to (object, code) pairs in the order they were sent, leaving out
    // schedule events. The engine pointer is followed without a check, so a test must install the
    // engine first.
    Events nodeEvents() const
    {
        Events out;
        for (const auto& e : engine->events) {
            if (e.kind == kNodeEvent) {
                out.emplace_back(e.object, e.code);
            }
        }
        return out;
    }
    // Drives the director's scheduler, which steps the timers and per-frame updates and through
    // them the actions too, so no test here updates the action manager itself.
    void frame(float dt = 0.1f) { director->getScheduler()->update(dt); }
    // Null until a test installs one. Tests that need script events do so before they create their
    // nodes, since a node takes its script type when it is made.
    FakeScriptEngine* engine = nullptr;
};

TEST_F(NodeLifecycleTest, ScriptEventsOrderAroundTheChildren)
{
    engine = FakeScriptEngine::install();
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);

    struct Case {
        const char* what;
        void (Node::*call)();
        int code;
        bool childrenFirst;
    };
    // The rows follow a node's life in order and share the two nodes, so each call finds the state
    // the row before it left, such as exit after enter. Moving a row changes what the later ones
    // start from.
    const Case cases[] = {
        {"enter", &Node::onEnter, kNodeOnEnter, true},
        {"enterTransitionFinish", &Node::onEnterTransitionDidFinish, kNodeOnEnterTransitionDidFinish, true},
        {"exitTransitionStart", &Node::onExitTransitionDidStart, kNodeOnExitTransitionDidStart, true},
        {"exit", &Node::onExit, kNodeOnExit, true},
        {"cleanup", &Node::cleanup, kNodeOnCleanup, false},
    };
    for (const Case& c : cases) {
        engine->events.clear();
        (parent->*c.call)();
        // Entering and leaving reach the child before the parent reports; cleanup goes the other
        // way, with the parent reporting first.
        const Events expected =
            c.childrenFirst ? Events{{child, c.code}, {parent, c.code}} : Events{{parent, c.code}, {child, c.code}};
        EXPECT_EQ(nodeEvents(), expected) << c.what;
    }
}

TEST_F(NodeLifecycleTest, RemovingARunningChildSendsExitStartExitCleanup)
{
    engine = FakeScriptEngine::install();
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    // The parent has to be running, and with it the child, for the removal to send the two exit
    // events before the cleanup. The events of entering are then cleared so that just the removal
    // is compared.
    parent->onEnter();
    engine->events.clear();
    parent->removeChild(child, true);
    EXPECT_EQ(nodeEvents(),
              (Events{{child, kNodeOnExitTransitionDidStart}, {child, kNodeOnExit}, {child, kNodeOnCleanup}}));
    parent->onExit();
}

TEST_F(NodeLifecycleTest, NodesMadeBeforeTheScriptEngineSendNothing)
{
    // Made before the engine, this node keeps script type 0 and stays silent even though an engine
    // is there by the time it enters. The node made at the end gets type 1.
    Node* early = Node::create();
    engine = FakeScriptEngine::install();
    EXPECT_EQ(early->getScriptType(), 0);
    early->onEnter();
    early->onExit();
    early->cleanup();
    EXPECT_TRUE(nodeEvents().empty());
    EXPECT_EQ(Node::create()->getScriptType(), 1);
}

TEST_F(NodeLifecycleTest, AChildMayAddASiblingWhileEntering)
{
    Node* parent = Node::create();
    parent->addChild(Node::create());
    Node* adder = Node::create();
    parent->addChild(adder);
    Node* late = Node::create();
    // Must end at exactly one: late may neither miss its entry nor get it twice, once from being
    // added to a parent that is entering and once from the parent's walk over its children.
    int lateEnters = 0;
    late->setOnEnterCallback([&] { ++lateEnters; });
    // Runs while the parent is walking its child list, so the walk has to survive the list growing
    // from 2 to 19 children and its storage moving.
    adder->setOnEnterCallback([&] {
        // Enough siblings to move the child list in memory.
        for (int i = 0; i < 16; ++i) {
            parent->addChild(Node::create());
        }
        parent->addChild(late);
    });
    parent->onEnter();
    EXPECT_EQ(lateEnters, 1);
    for (Node* child : parent->getChildren()) {
        EXPECT_TRUE(child->isRunning());
    }
    parent->onExit();
    for (Node* child : parent->getChildren()) {
        EXPECT_FALSE(child->isRunning());
    }
}

TEST_F(NodeLifecycleTest, ActionsRunOnlyWhileTheNodeRuns)
{
    Node* node = Node::create();
    Scripted* a = Scripted::create();
    EXPECT_EQ(node->runAction(a), a);
    frame();
    EXPECT_EQ(a->steps, 0) << "added paused before the node entered";
    node->onEnter();
    frame();
    EXPECT_EQ(a->steps, 1);
    node->onExit();
    frame();
    EXPECT_EQ(a->steps, 1) << "paused on exit";
    node->onEnter();
    frame();
    EXPECT_EQ(a->steps, 2);
    // Called while the node is still running, which shows that cleanup drops actions by itself and
    // does not depend on an exit before it.
    node->cleanup();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0) << "cleanup stops them for good";
    EXPECT_EQ(node->runAction(nullptr), nullptr);
    node->onExit();
}

TEST_F(NodeLifecycleTest, NodeActionConveniences)
{
    Node* node = Node::create();
    node->onEnter();
    Scripted* t1 = Scripted::create();
    Scripted* t2 = Scripted::create();
    Scripted* f = Scripted::create();
    t1->setTag(1);
    t2->setTag(1);
    f->setFlags(8);
    node->runAction(t1);
    node->runAction(t2);
    node->runAction(f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 3);
    EXPECT_EQ(node->getNumberOfRunningActionsByTag(1), 2);
    EXPECT_EQ(node->getActionByTag(1), t1);
    node->stopActionsByFlags(0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 3) << "flags 0 stop nothing";
    // With f gone by its flag, two actions with tag 1 are left. Stopping by tag takes just the
    // first one added, t1, so the next lookup finds t2; the All form then clears the rest.
    node->stopActionsByFlags(8);
    node->stopActionByTag(1);
    EXPECT_EQ(node->getActionByTag(1), t2);
    node->stopAllActionsByTag(1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    node->runAction(f);
    node->stopAction(f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    node->onExit();
}

TEST_F(NodeLifecycleTest, UpdatesAndTimersStartPausedUntilEnter)
{
    Ticker* node = Ticker::create();
    // Both are registered before the node enters. They are kept but paused, so the first frame
    // must reach neither.
    node->scheduleUpdate();
    node->schedule(FW_SCHEDULE_SELECTOR(Ticker::tick));
    frame(0.25f);
    EXPECT_TRUE(node->updates.empty());
    EXPECT_EQ(node->ticks, 0);

    node->onEnter();
    for (int i = 0; i < 5; ++i) {
        frame(0.25f);
    }
    EXPECT_EQ(node->updates, std::vector<float>(5, 0.25f));
    const int ticked = node->ticks;
    // The per-frame update is called on all five frames, but the timer may use one frame to get
    // started, so four ticks are enough. Later checks count from this number instead of assuming
    // five.
    EXPECT_GE(ticked, 4);
    for (int i = 0; i < 50; ++i) {
        frame(0.25f);
    }
    EXPECT_EQ(node->ticks, ticked + 50) << "repeats with no end";

    // A null selector is accepted and the test carries on to the real one.
    node->unschedule(nullptr);
    node->unschedule(FW_SCHEDULE_SELECTOR(Ticker::tick));
    node->unscheduleUpdate();
    frame();
    EXPECT_EQ(node->ticks, ticked + 50);
    // The 5 and the 50 running frames make 55; the frame after unscheduling adds none.
    EXPECT_EQ(node->updates.size(), 55u);
    EXPECT_FALSE(node->isScheduled("no such key"));

    // Interval 0, one repeat, no delay. Six frames are more than the two calls need, so a timer
    // that failed to stop would show in the count: 50 + 2 = 52.
    node->schedule(FW_SCHEDULE_SELECTOR(Ticker::tick), 0.0f, 1, 0.0f);
    for (int i = 0; i < 6; ++i) {
        frame();
    }
    EXPECT_EQ(node->ticks, ticked + 52) << "one repeat: two calls";
    node->cleanup();
    node->onExit();
}

TEST_F(NodeLifecycleTest, ScriptUpdateHandlers)
{
    engine = FakeScriptEngine::install();
    Node* node = Node::create();
    node->retain(); // outlives the pool drain below
    node->onEnter();
    node->scheduleUpdateWithPriorityLua(11, 0);
    // A node holds one update handler, so the second call replaces 11 with 12 and gives 11 back to
    // the engine.
    node->scheduleUpdateWithPriorityLua(12, 0);
    EXPECT_EQ(engine->removedHandlers, (std::vector<int>{11}));
    EXPECT_EQ(node->getUpdateScriptHandler(), 12);

    engine->events.clear();
    frame(0.5f);
    ASSERT_EQ(engine->events.size(), 1u);
    EXPECT_EQ(engine->events[0].kind, kScheduleEvent);
    EXPECT_EQ(engine->events[0].handler, 12);
    EXPECT_EQ(engine->events[0].elapse, 0.5f);
    // The event carries no node; the script side finds its function by the handler number alone.
    EXPECT_EQ(engine->events[0].object, nullptr);

    node->unscheduleUpdate();
    EXPECT_EQ(engine->removedHandlers, (std::vector<int>{11, 12}));
    // Zero stands for no handler, and 12 has gone back to the engine as 11 did.
    EXPECT_EQ(node->getUpdateScriptHandler(), 0);
    engine->events.clear();
    frame();
    EXPECT_TRUE(engine->events.empty());

    // A node that dies with a handler hands it back.
    Node* doomed = Node::create();
    doomed->retain();
    doomed->scheduleUpdateWithPriorityLua(13, 0);
    // The retain and release cancel out, leaving the pool's reference as the last one. Clearing
    // the pool below destroys the node, and its handler 13 is returned. The clear drops the other
    // pooled objects too, which is why node was retained above.
    doomed->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(engine->removedHandlers.back(), 13);
    node->onExit();
    node->release();
}

TEST_F(NodeLifecycleTest, ReplacingServicesMovesNothing)
{
    Ticker* node = Ticker::create();
    node->onEnter();
    Scripted* a = Scripted::create();
    node->runAction(a);
    node->scheduleUpdate();

    auto* otherManager = new ActionManager();
    // The node's actions are dropped from the old manager and not carried over, so both managers
    // report 0.
    node->setActionManager(otherManager);
    EXPECT_EQ(director->getActionManager()->getNumberOfRunningActionsInTarget(node), 0);
    EXPECT_EQ(otherManager->getNumberOfRunningActionsInTarget(node), 0);
    EXPECT_EQ(node->getActionManager(), otherManager);
    // One reference belongs to this test, from new, and one to the node. Setting the same manager
    // again must leave it at 2.
    EXPECT_EQ(otherManager->getReferenceCount(), 2u);
    node->setActionManager(otherManager);
    EXPECT_EQ(otherManager->getReferenceCount(), 2u);

    auto* otherScheduler = new Scheduler();
    node->setScheduler(otherScheduler);
    frame();
    EXPECT_TRUE(node->updates.empty()) << "the old scheduler forgot the node";
    // The node is still running, so an update registered with the new scheduler is active at once.
    // The director does not drive that scheduler, hence the direct update call.
    node->scheduleUpdate();
    otherScheduler->update(0.1f);
    EXPECT_EQ(node->updates.size(), 1u);

    node->cleanup();
    node->onExit();
    // Putting the director's services back makes the node let go of its references. The count
    // falls to 1, and the releases below give up the test's own.
    node->setActionManager(director->getActionManager());
    node->setScheduler(director->getScheduler());
    EXPECT_EQ(otherManager->getReferenceCount(), 1u);
    otherManager->release();
    otherScheduler->release();
}

} // namespace
} // namespace fw::test
