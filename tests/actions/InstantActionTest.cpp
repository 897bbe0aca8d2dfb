// Instant actions: visibility, removal, flips, placement and the function
// calls, alone and inside sequences.
#include <gtest/gtest.h>

#include <functional>

#include "2d/Node.h"
#include "2d/Sprite.h"
#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionInterval.h"
#include "2d/actions/ActionTransform.h"
#include "ActionsTestSupport.h"

namespace fw::test {
namespace {

// The node stays entered from SetUp to TearDown, because a node that has not entered holds its
// actions paused and the manager would step nothing. Time is driven by hand through
// manager()->update. A member initialiser makes the node, so it exists before SetUp runs.
class InstantActionTest : public ActionsTest {
protected:
    void SetUp() override
    {
        ActionsTest::SetUp();
        node->onEnter();
    }
    void TearDown() override
    {
        // Leaving pauses what still runs and cleanup drops it, so the node's actions are gone
        // before the base fixture tears down.
        node->onExit();
        node->cleanup();
        ActionsTest::TearDown();
    }
    // A sprite without a picture: enough to be flipped.
    static Sprite* bareSprite()
    {
        // autorelease hands the one reference from new to the pool, so the caller must not release
        // the sprite.
        auto* sprite = new Sprite();
        sprite->autorelease();
        return sprite;
    }

    Node* node = Node::create();
};

TEST_F(InstantActionTest, EachActsOnItsTargetInOneStep)
{
    struct Case {
        const char* what;
        std::function<Action*()> make;
        std::function<bool(Node*)> done;
    };
    const Case cases[] = {
        {"Hide", [] { return Hide::create(); }, [](Node* n) { return !n->isVisible(); }},
        {"Show", [] { return Show::create(); }, [](Node* n) { return n->isVisible(); }},
        {"ToggleVisibility", [] { return ToggleVisibility::create(); }, [](Node* n) { return !n->isVisible(); }},
        {"Place", [] { return Place::create(Vec2(3, 4)); }, [](Node* n) { return n->getPosition() == Vec2(3, 4); }},
        {"Hide's reverse", [] { return Hide::create()->reverse(); }, [](Node* n) { return n->isVisible(); }},
        {"Show's reverse", [] { return Show::create()->reverse(); }, [](Node* n) { return !n->isVisible(); }},
        {"Place's reverse", [] { return Place::create(Vec2(5, 6))->reverse(); },
         [](Node* n) { return n->getPosition() == Vec2(5, 6); }},
        {"a clone", [] { return Place::create(Vec2(7, 8))->clone(); },
         [](Node* n) { return n->getPosition() == Vec2(7, 8); }},
    };
    for (const Case& c : cases) {
        // The rows share one node, so each starts visible and at the origin. ToggleVisibility
        // depends on it: it ends hidden because it starts visible.
        node->setVisible(true);
        node->setPosition(0, 0);
        Action* action = c.make();
        ASSERT_NE(action, nullptr) << c.what;
        node->runAction(action);
        manager()->update(0.1f);
        EXPECT_TRUE(c.done(node)) << c.what;
        EXPECT_EQ(node->getNumberOfRunningActions(), 0) << c.what << ": done after one step";
    }
}

TEST_F(InstantActionTest, HideAfterAMoveHappensInTheUpdateThatCompletesTheMove)
{
    // The three updates bring the elapsed time to 0, 0.5 and 1.0 s, so x goes to 0, 50 and 100.
    // The last one ends the move, and the sequence goes on to Hide without waiting for another
    // update.
    node->runAction(Sequence::create(MoveBy::create(1.0f, Vec2(100, 0)), Hide::create(), nullptr));
    manager()->update(0.5f); // the first step only starts
    manager()->update(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50.0f);
    EXPECT_TRUE(node->isVisible());
    manager()->update(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.0f);
    EXPECT_FALSE(node->isVisible()) << "hidden in the same update";
}

TEST_F(InstantActionTest, RemoveSelfDetachesAndCleansUpOnRequest)
{
    for (bool cleanup : {true, false}) {
        Node* parent = Node::create();
        parent->onEnter();
        Node* child = Node::create();
        parent->addChild(child);
        // This action stays behind to show whether the removal also cleaned up; RemoveSelf itself
        // finishes in both rounds.
        child->runAction(Scripted::create()); // never done
        child->runAction(cleanup ? RemoveSelf::create() : RemoveSelf::create(false));
        manager()->update(0.1f);
        EXPECT_EQ(child->getParent(), nullptr) << cleanup;
        EXPECT_EQ(parent->getChildrenCount(), 0) << cleanup;
        EXPECT_EQ(child->getNumberOfRunningActions(), cleanup ? 0 : 1) << "the other action goes only with clean-up";
        parent->onExit();
        parent->cleanup();
        // The child has left the parent, so the parent's cleanup does not reach it. In the second
        // round its action is still registered and has to be dropped here.
        child->cleanup();
    }
}

TEST_F(InstantActionTest, FlipsTurnSpritesAndLeaveOtherNodesAlone)
{
    Sprite* sprite = bareSprite();
    sprite->onEnter();
    sprite->runAction(FlipX::create(true));
    sprite->runAction(FlipY::create(true));
    manager()->update(0.1f);
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_TRUE(sprite->isFlippedY());

    // The sprite is still flipped both ways from the first half, so the reverses have something to
    // undo.
    sprite->runAction(FlipX::create(true)->reverse());
    sprite->runAction(FlipY::create(true)->reverse());
    manager()->update(0.1f);
    EXPECT_FALSE(sprite->isFlippedX()) << "the reverse flips back";
    EXPECT_FALSE(sprite->isFlippedY());
    sprite->onExit();
    sprite->cleanup();

    // Not a sprite: nothing happens and nothing fails.
    node->runAction(FlipX::create(true));
    node->runAction(FlipY::create(true));
    manager()->update(0.1f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(InstantActionTest, ActionRunByACallOnItsOwnNodeStepsInTheSameFrame)
{
    Log log;
    // The call adds an action to the very node whose actions are being stepped. The recorder
    // starts at once and is stepped in the same update, with progress 0 because an interval's
    // first step counts no time.
    node->runAction(CallFuncN::create([&](Node* target) { target->runAction(Recorder::create(1, "r", &log)); }));
    manager()->update(0.1f);
    EXPECT_EQ(log, (Log{"r start", "r 0"}));
}

TEST_F(InstantActionTest, CallFuncClonesCarryTheFunctionOrTheTargetCallback)
{
    int calls = 0;
    CallFunc* plain = CallFunc::create([&] { ++calls; });
    // The clone and the reverse each carry the function, so executing both gives 2 although plain
    // itself is not executed.
    plain->clone()->execute();
    plain->reverse()->execute();
    EXPECT_EQ(calls, 2);

    // With a target callback the copy gets the callback and no function.
    CallFunc* both = CallFunc::create([&] { ++calls; });
    Node* holder = Node::create();
    both->initWithTarget(holder);
    CallFunc* copy = both->clone();
    EXPECT_EQ(copy->getTargetCallback(), holder);
    copy->execute();
    EXPECT_EQ(calls, 2) << "the copy calls nothing";

    int nodeCalls = 0;
    // The sum tells count and argument apart: one call with the right node gives 1, two give 2,
    // and a call with another node adds 100.
    CallFuncN* withNode = CallFuncN::create([&](Node* n) { nodeCalls += n == node ? 1 : 100; });
    node->runAction(withNode->clone());
    manager()->update(0.1f);
    EXPECT_EQ(nodeCalls, 1);

    CallFunc::create(nullptr)->execute(); // an empty function does nothing
}

} // namespace
} // namespace fw::test
