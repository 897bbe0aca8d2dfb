// The action manager: filing, removal, pausing, and what actions may do to
// the manager while they are being stepped.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "2d/Action.h"
#include "2d/ActionManager.h"
#include "2d/Node.h"
#include "ActionsTestSupport.h"

namespace fw::test {
namespace {

// Drives an action manager through single calls to update and checks which actions stepped, which
// remain filed and who still holds references. Most tests file scripted actions under nodes, let
// one frame run, then compare a step log, the count per target or the stop and step counters.
// Several actions call back into the manager from inside their own step, so removal and filing
// happen while the manager is walking the same lists. Actions keep raw pointers to a test's local
// log, so they have to leave the shared manager before that log goes out of scope.
class ManagerTest : public ActionsTest {
protected:
    // A node kept alive by the test, not only by the manager.
    Node* held()
    {
        // The test can read the node after the manager has let go of it, because the manager's
        // reference comes on top of the one that create hands out.
        Node* n = Node::create();
        return n;
    }
};

TEST_F(ManagerTest, ReentrancyTable)
{
    struct Case {
        const char* what;
        // Builds the actions of one node (a, b, c in that order) and says
        // what a's step does; returns the log of steps in one update.
        std::function<void(ActionManager*, Node*, Log*, Scripted** a)> setup;
        // Steps are compared in order, so a wrong sequence fails as well as a missing or repeated
        // step.
        Log expectedSteps;
        // Counted after the update but before the loop clears the node, so it covers actions that
        // were removed or added during the step.
        ptrdiff_t actionsAfter;
    };
    const Case cases[] = {
        {"removing itself: next still steps",
         [](ActionManager* m, Node* n, Log* log, Scripted** a) {
             // Created with an empty step and given its real one afterwards, because the lambda
             // captures the action's own pointer, which does not exist until create returns.
             Scripted* self = Scripted::create({}, -1, log, "a");
             self->setOnStep([m, self] { m->removeAction(self); });
             *a = self;
             m->addAction(self, n, false);
             m->addAction(Scripted::create({}, -1, log, "b"), n, false);
         },
         {"a", "b"},
         1},
        {"removing the one before: next not skipped",
         [](ActionManager* m, Node* n, Log* log, Scripted** a) {
             *a = Scripted::create({}, -1, log, "a");
             Scripted* first = *a;
             m->addAction(first, n, false);
             // When b removes a, the list a, b, c becomes b, c and c moves from index 2 to index
             // 1. A walk that simply went on to index 2 would miss c, so the log must hold all
             // three names.
             m->addAction(Scripted::create([m, first] { m->removeAction(first); }, -1, log, "b"), n, false);
             m->addAction(Scripted::create({}, -1, log, "c"), n, false);
         },
         {"a", "b", "c"},
         2},
        {"stopping all of its node: nothing after it",
         [](ActionManager* m, Node* n, Log* log, Scripted** a) {
             *a = Scripted::create([n] { n->stopAllActions(); }, -1, log, "a");
             // The step empties the node's whole list, including a itself, so b is gone before its
             // turn and the count ends at 0.
             m->addAction(*a, n, false);
             m->addAction(Scripted::create({}, -1, log, "b"), n, false);
         },
         {"a"},
         0},
        {"adding to its own node: stepped this frame",
         [](ActionManager* m, Node* n, Log* log, Scripted** a) {
             // Captured by value into a mutable lambda, so the flag lives inside the stored step.
             // A reference would dangle, since setup returns before the manager steps anything.
             bool added = false;
             *a = Scripted::create(
                 [m, n, log, added]() mutable {
                     if (!added) {
                         added = true;
                         m->addAction(Scripted::create({}, -1, log, "new"), n, false);
                     }
                 },
                 -1, log, "a");
             m->addAction(*a, n, false);
         },
         {"a", "new"},
         2},
        {"finishing: stopped and removed, next steps",
         [](ActionManager* m, Node* n, Log* log, Scripted** a) {
             *a = Scripted::create({}, 1, log, "a");
             // With a count of 1 the action is done after its first step, so the manager stops it
             // and takes it out; b, with -1, stays and makes the count 1.
             m->addAction(*a, n, false);
             m->addAction(Scripted::create({}, -1, log, "b"), n, false);
         },
         {"a", "b"},
         1},
    };
    for (const Case& c : cases) {
        Node* node = held();
        Log log;
        Scripted* a = nullptr;
        c.setup(manager(), node, &log, &a);
        // The update may drop the manager's reference, as in the cases where a is removed, and
        // a->stops is read afterwards. Each setup must therefore have stored its action in a.
        a->retain();
        manager()->update(0.1f);
        EXPECT_EQ(log, c.expectedSteps) << c.what;
        EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), c.actionsAfter) << c.what;
        // The label decides the expectation: rfind with position 0 matches only at the start of
        // the string. Renaming the "finishing" case would change the expected stop count from 1 to
        // 0.
        const bool finished = std::string(c.what).rfind("finishing", 0) == 0;
        EXPECT_EQ(a->stops, finished ? 1 : 0) << c.what << ": only finished actions are stopped";
        a->release();
        // Leftover actions still point at this iteration's log, so they have to go before it is
        // destroyed and the next case calls update.
        manager()->removeAllActionsFromTarget(node);
    }
}

TEST_F(ManagerTest, ARemovedActionLivesUntilItsStepReturns)
{
    Node* node = held();
    bool alive = false;
    struct SelfRemoving : public Action {
        ActionManager* m = nullptr;
        bool* aliveAfterRemoval = nullptr;
        void step(float) override
        {
            // This gives up the manager's reference, yet the next line reads the action's own
            // members. It holds only if the manager keeps the action alive until step has
            // returned.
            m->removeAction(this);
            *aliveAfterRemoval = getReferenceCount() > 0 && getOriginalTarget() != nullptr;
        }
        // The base class reports done by default, which would take the action out anyway.
        // Returning false leaves removal from within the step as the one reason for the final
        // count of 0.
        bool isDone() const override { return false; }
    };
    auto* a = new SelfRemoving();
    a->m = manager();
    a->aliveAfterRemoval = &alive;
    manager()->addAction(a, node, false);
    a->release();            // the manager holds the only reference
    manager()->update(0.1f); // sanitizers catch a use after free here
    EXPECT_TRUE(alive);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 0);
}

TEST_F(ManagerTest, ActionsAddedToANewNodeDuringAStepRunThisFrame)
{
    Node* first = held();
    // The second node has no entry in the manager until the first node's action files one, so the
    // list of targets grows while update is walking it.
    Node* second = held();
    Log log;
    bool added = false;
    manager()->addAction(Scripted::create(
                             [&] {
                                 if (!added) {
                                     added = true;
                                     manager()->addAction(Scripted::create({}, -1, &log, "late"), second, false);
                                 }
                             },
                             -1, &log, "early"),
                         first, false);
    manager()->update(0.1f);
    EXPECT_EQ(log, (Log{"early", "late"}));
    // The actions never finish and hold references to locals of this test, so they are removed
    // before those locals end.
    manager()->removeAllActions();
}

TEST_F(ManagerTest, NodesOnlyTheManagerHoldsAreDroppedAtTheEndOfTheirTurn)
{
    // A paused entry is not stepped, but it must still be dropped, so both states run through the
    // same checks.
    for (bool paused : {false, true}) {
        bool destroyed = false;
        struct Watched : public Node {
            bool* flag = nullptr;
            ~Watched() override { *flag = true; }
        };
        auto* node = new Watched();
        node->flag = &destroyed;
        Scripted* action = Scripted::create();
        action->retain();
        // Baseline including the test's own retain. A new action has 1, the retain makes 2, filing
        // makes 3, and the count must return to 2 once the node's entry is dropped.
        const unsigned int unfiled = action->getReferenceCount();
        manager()->addAction(action, node, paused);
        // From here the manager holds the node's last reference, so the destructor runs when the
        // update drops the entry. The flag lives in the test and can be read after that.
        node->release();
        EXPECT_FALSE(destroyed);
        manager()->update(0.1f);
        EXPECT_TRUE(destroyed) << "paused " << paused;
        EXPECT_EQ(action->stops, 0) << "released, not stopped";
        EXPECT_EQ(action->steps, paused ? 0 : 1);
        EXPECT_EQ(action->getReferenceCount(), unfiled);
        action->release();
    }
}

TEST_F(ManagerTest, PausingAndCounting)
{
    Node* node = held();
    Scripted* a = Scripted::create();
    Scripted* b = Scripted::create();
    a->setTag(3);
    b->setTag(3);
    manager()->addAction(a, node, true);
    // The paused argument counts only when the node's entry is first made. The node was filed as
    // paused, so b waits too, although it was added with false.
    manager()->addAction(b, node, false); // an existing entry keeps its flag
    manager()->update(0.1f);
    EXPECT_EQ(a->steps + b->steps, 0);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 2) << "paused actions count";
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTargetByTag(node, 3), 2);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTargetByTag(node, 4), 0);

    manager()->resumeTarget(node);
    Node* other = held();
    manager()->addAction(Scripted::create(), other, false);
    manager()->addAction(Scripted::create(), node, true); // does not pause the node
    manager()->update(0.1f);
    EXPECT_EQ(a->steps, 1);

    Node* alreadyPaused = held();
    manager()->addAction(Scripted::create(), alreadyPaused, true);
    // Returns just the nodes that this call paused, in the order they were filed; alreadyPaused is
    // left out. Handing the list to resumeTargets therefore restores the earlier state without
    // waking that node.
    Vector<Node*> paused = manager()->pauseAllRunningActions();
    ASSERT_EQ(paused.size(), 2);
    EXPECT_EQ(paused.at(0), node);
    EXPECT_EQ(paused.at(1), other);
    manager()->update(0.1f);
    EXPECT_EQ(a->steps, 1);
    manager()->resumeTargets(paused);
    manager()->update(0.1f);
    EXPECT_EQ(a->steps, 2);
    EXPECT_TRUE(manager()->pauseAllRunningActions().size() == 2) << "the paused one stayed paused";
    manager()->removeAllActions();
}

TEST_F(ManagerTest, RemovalByTagAndFlagsMatchesTheOriginalTarget)
{
    Node* node = held();
    Node* elsewhere = held();
    Scripted* t1 = Scripted::create();
    Scripted* t2 = Scripted::create();
    Scripted* flagged = Scripted::create();
    Scripted* both = Scripted::create();
    t1->setTag(1);
    t2->setTag(1);
    flagged->setFlags(0b0100);
    both->setFlags(0b0110);
    for (Scripted* a : {t1, t2, flagged, both}) {
        manager()->addAction(a, node, false);
    }
    // Listed under node, but last started elsewhere: not matched.
    Scripted* moved = Scripted::create();
    moved->setTag(1);
    moved->setFlags(0b0100);
    manager()->addAction(moved, node, false);
    // Changes the original target to elsewhere while the manager still lists the action under
    // node. Removal by tag, flags or pointer compares the original target and so passes it over.
    moved->startWithTarget(elsewhere);

    EXPECT_EQ(manager()->getActionByTag(1, node), t1);
    manager()->removeActionsByFlags(0, node);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 5) << "flags 0 remove nothing";
    manager()->removeActionByTag(1, node);
    EXPECT_EQ(manager()->getActionByTag(1, node), t2) << "the first one only";
    // One shared bit is enough: 0b0110 & 0b0100 is not zero, so both goes along with flagged. Of
    // the four actions left after the removal by tag, t2 and moved remain.
    manager()->removeActionsByFlags(0b0100, node);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 2);
    manager()->removeAllActionsByTag(1, node);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 1);
    EXPECT_EQ(manager()->getActionByTag(1, node), moved) << "found by tag, though not removable by it";
    manager()->removeActionByTag(1, node);
    manager()->removeAction(moved);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 1);
    // Clears the node's list without comparing original targets, which is why it also takes moved.
    manager()->removeAllActionsFromTarget(node);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 0);
}

TEST_F(ManagerTest, MissingInputsDoNothing)
{
    Node* node = held();
    Scripted* a = Scripted::create();
    manager()->addAction(nullptr, node, false);
    manager()->addAction(a, nullptr, false);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 0);
    EXPECT_EQ(a->getReferenceCount(), 1u);

    // One real action is filed before the calls with missing input, so the count of 1 afterwards
    // shows that none of them touched it.
    manager()->addAction(a, node, false);
    manager()->removeAction(nullptr);
    manager()->removeAction(Scripted::create()); // never added
    manager()->removeActionByTag(1, nullptr);
    manager()->removeAllActionsByTag(1, nullptr);
    manager()->removeActionsByFlags(1, nullptr);
    manager()->removeAllActionsFromTarget(nullptr);
    manager()->pauseTarget(nullptr);
    manager()->resumeTarget(nullptr);
    EXPECT_EQ(manager()->getActionByTag(1, nullptr), nullptr);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(nullptr), 0);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTargetByTag(nullptr, 1), 0);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 1);
    manager()->removeAllActions();
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 0);
}

TEST_F(ManagerTest, DestroyingTheManagerReleasesEverything)
{
    auto* own = new ActionManager();
    Node* node = held();
    const unsigned int before = node->getReferenceCount();
    Scripted* a = Scripted::create();
    const unsigned int unfiled = a->getReferenceCount();
    own->addAction(a, node, false);
    EXPECT_EQ(node->getReferenceCount(), before + 1);
    // Drops the only reference to this separate manager and so destroys it. Its references to the
    // node and the action must go with it, without stop being called on the action.
    own->release();
    EXPECT_EQ(node->getReferenceCount(), before);
    EXPECT_EQ(a->getReferenceCount(), unfiled);
    EXPECT_EQ(a->stops, 0);
}

} // namespace
} // namespace fw::test
