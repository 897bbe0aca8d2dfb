// Stepping actions while they remove themselves and their targets.
#include <gtest/gtest.h>

#include <functional>

#include "2d/Action.h"
#include "2d/ActionManager.h"
#include "2d/Node.h"
#include "DirectorTestSupport.h"

namespace fw::test {
namespace {

// Steps the director's action manager by hand, using a scripted action that counts its steps, runs
// a callback inside each one and can finish after a set number. The tests add actions to a node,
// call update() and compare step counts, the stopped flag and the number of actions left on the
// target. Because the callback runs in the middle of the manager's own walk, it can remove actions
// while they are being stepped.
class ScriptedAction : public Action {
public:
    static ScriptedAction* create(std::function<void()> onStep, int stepsToDone = -1)
    {
        auto* a = new ScriptedAction();
        a->_onStep = std::move(onStep);
        a->_left = stepsToDone;
        a->autorelease();
        return a;
    }
    void step(float) override
    {
        ++steps;
        // Only a positive count goes down: 2 becomes 1, then 0, which isDone() reports. The
        // default of -1 never changes, so such an action never finishes.
        if (_left > 0) {
            --_left;
        }
        // Tests that need no callback pass {}, and calling an empty std::function would throw.
        if (_onStep) {
            _onStep();
        }
    }
    bool isDone() const override { return _left == 0; }
    void stop() override
    {
        stopped = true;
        Action::stop();
    }
    int steps = 0;
    bool stopped = false;

private:
    std::function<void()> _onStep;
    int _left = -1;
};

class ActionManagerTest : public DirectorTest {
protected:
    ActionManager* manager() { return director->getActionManager(); }
};

TEST_F(ActionManagerTest, FinishedActionsStopAndLeave)
{
    Node* node = Node::create();
    ScriptedAction* twice = ScriptedAction::create({}, 2);
    manager()->addAction(twice, node, false);
    manager()->update(0.1f);
    manager()->update(0.1f);
    EXPECT_TRUE(twice->stopped);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 0);
}

TEST_F(ActionManagerTest, PausedTargetsAreNotStepped)
{
    Node* node = Node::create();
    node->retain();
    ScriptedAction* a = ScriptedAction::create({});
    // Passing true adds the target paused, so the first update() must leave the count at 0 and
    // only the one after resumeTarget() raises it to 1.
    manager()->addAction(a, node, true);
    manager()->update(0.1f);
    EXPECT_EQ(a->steps, 0);
    manager()->resumeTarget(node);
    manager()->update(0.1f);
    EXPECT_EQ(a->steps, 1);
    node->cleanup();
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 0) << "cleanup stops the node's actions";
    node->release();
}

TEST_F(ActionManagerTest, RemovingEverythingFromInsideAStepIsSafe)
{
    Node* node = Node::create();
    node->retain();
    ScriptedAction* second = ScriptedAction::create({});
    // Added first, so it is stepped first and clears the target before second gets its turn.
    ScriptedAction* first = ScriptedAction::create([&] { manager()->removeAllActionsFromTarget(node); });
    manager()->addAction(first, node, false);
    manager()->addAction(second, node, false);
    manager()->update(0.1f);
    EXPECT_EQ(first->steps, 1);
    EXPECT_EQ(second->steps, 0);
    EXPECT_FALSE(first->stopped) << "removed, not stopped";
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 0);
    node->release();
}

TEST_F(ActionManagerTest, ATargetOnlyTheManagerHoldsIsDroppedAfterItsStep)
{
    bool destroyed = false;
    struct Watched : public Node {
        bool* flag;
        explicit Watched(bool* f) : flag(f) {}
        ~Watched() override { *flag = true; }
    };
    // Made with plain new and no autorelease(), so no pool keeps it alive behind the manager's
    // back.
    auto* node = new Watched(&destroyed);
    manager()->addAction(ScriptedAction::create({}), node, false);
    node->release(); // only the manager holds it now
    EXPECT_FALSE(destroyed);
    // The action is endless, so the node does not go because its action ended; the manager lets go
    // of a target that nobody else holds.
    manager()->update(0.1f);
    EXPECT_TRUE(destroyed);
}

} // namespace
} // namespace fw::test
