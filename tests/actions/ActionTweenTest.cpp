// ActionTween: a named number handed to a node that knows what it means.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "2d/Node.h"
#include "2d/actions/ActionTween.h"
#include "ActionsTestSupport.h"

namespace fw::test {
namespace {

// Being both a node and a delegate, it is the target the action runs on and the receiver of the
// values. It keeps each call in order, so a test can compare the whole sequence, not just the
// final value.
class TweenedNode : public Node, public ActionTweenDelegate {
public:
    static TweenedNode* create()
    {
        auto* node = new TweenedNode();
        node->init();
        node->autorelease();
        return node;
    }
    void updateTweenAction(float value, const std::string& key) override { calls.emplace_back(value, key); }
    std::vector<std::pair<float, std::string>> calls;
};

class ActionTweenTest : public ActionsTest {
protected:
    // Runs the action through the manager: a first frame, then 0.5 s frames
    // until it ends; the number of frames that took.
    int runToEnd(Node* node, Action* action)
    {
        node->onEnter();
        node->runAction(action);
        int frames = 0;
        // The zero-length update is the first frame and is not counted, so a 2 s action takes 2 /
        // 0.5 = 4 frames. The limit of 100 ends the loop even if the action never finishes.
        for (manager()->update(0.0f); node->getNumberOfRunningActions() > 0 && frames < 100; ++frames) {
            manager()->update(0.5f);
        }
        node->onExit();
        return frames;
    }
};

TEST_F(ActionTweenTest, HandsTheValueAndKeyToItsNode)
{
    using Calls = std::vector<std::pair<float, std::string>>;
    TweenedNode* node = TweenedNode::create();
    ActionTween* tween = ActionTween::create(2.0f, "width", 100.0f, 200.0f);
    ASSERT_NE(tween, nullptr);
    EXPECT_EQ(runToEnd(node, tween), 4);
    // Five calls for four counted frames, because the first frame already passes the start value.
    // Each later frame adds a quarter of the distance: 100 + 100 * 0.25 = 125.
    EXPECT_EQ(node->calls, (Calls{{100, "width"}, {125, "width"}, {150, "width"}, {175, "width"}, {200, "width"}}));

    node->calls.clear();
    EXPECT_EQ(runToEnd(node, tween->reverse()), 4);
    EXPECT_EQ(node->calls, (Calls{{200, "width"}, {175, "width"}, {150, "width"}, {125, "width"}, {100, "width"}}));

    node->calls.clear();
    EXPECT_EQ(runToEnd(node, tween->clone()), 4);
    EXPECT_EQ(node->calls.back(), (std::pair<float, std::string>{200, "width"}));
}

TEST_F(ActionTweenTest, APlainNodeIsLeftAloneForTheWholeDuration)
{
    // This node is no delegate, so there is nobody to hand values to. The action must still last
    // its 4 frames rather than end early.
    Node* node = Node::create();
    EXPECT_EQ(runToEnd(node, ActionTween::create(2.0f, "width", 100.0f, 200.0f)), 4);
}

TEST_F(ActionTweenTest, TheLastStepPassesTheEndValueExactly)
{
    TweenedNode* node = TweenedNode::create();
    ActionTween* tween = ActionTween::create(1.0f, "angle", 0.1f, 0.7f);
    tween->startWithTarget(node);
    tween->update(1.0f);
    // Compared without a tolerance, since adding a rounded difference to 0.1f need not give back
    // exactly 0.7f.
    EXPECT_EQ(node->calls.back().first, 0.7f);
}

} // namespace
} // namespace fw::test
