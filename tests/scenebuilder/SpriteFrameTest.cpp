// Sprite-frame changes, on real sprites: they need a GL context for the
// sprites' textures.
#include <gtest/gtest.h>

#include "../sprite/SpriteTestSupport.h"
#include "2d/SpriteFrame.h"
#include "SceneBuilderTestSupport.h"
#include "editor-support/scenebuilder/SBAnimationManager.h"
#include "editor-support/scenebuilder/SBSetSpriteFrame.h"

namespace fw::test {
namespace scenebuilder_sprite_frame_test {

namespace {

using namespace scenebuilder;

// Checks that a sprite-frame change reaches a real sprite, both as an action run directly and as a
// timeline played by the animation manager. The fixture cuts two different frames from one small
// texture, and the tests start a sprite on the first and watch for the second. Time moves only
// through tick(), which steps the action manager by hand. Nodes are entered and exited by hand
// too, because actions on a node that is not running stay paused.
class SpriteFrameTest : public GLDirectorTest {
protected:
    void SetUp() override
    {
        GLDirectorTest::SetUp();
        // A skip raised in the base class ends only the base SetUp, so it is checked here before
        // any texture is made.
        if (IsSkipped()) {
            return;
        }
        texture = makeTexture(8, 8);
        ASSERT_NE(texture, nullptr);
        first = SpriteFrame::createWithTexture(texture, Rect(0, 0, 4, 4));
        second = SpriteFrame::createWithTexture(texture, Rect(4, 4, 4, 4));
    }
    void tick(float seconds) { director->getActionManager()->update(seconds); }

    Texture2D* texture = nullptr;
    SpriteFrame* first = nullptr;
    SpriteFrame* second = nullptr;
};

TEST_F(SpriteFrameTest, ShowsTheFrameOnASpriteAndReversesToTheSameFrame)
{
    Sprite* sprite = Sprite::createWithSpriteFrame(first);
    sprite->onEnter();
    auto* change = SBSetSpriteFrame::create(second);
    auto* reversed = change->reverse();
    auto* cloned = change->clone();
    EXPECT_NE(reversed, change);
    EXPECT_EQ(reversed->getSpriteFrame(), second);
    EXPECT_EQ(cloned->getSpriteFrame(), second);

    sprite->runAction(change);
    // The change is instant, so a step of zero seconds is enough to apply it.
    tick(0.0f);
    EXPECT_EQ(sprite->getSpriteFrame(), second);

    // Nothing changes without a frame.
    sprite->runAction(SBSetSpriteFrame::create(nullptr));
    tick(0.0f);
    EXPECT_EQ(sprite->getSpriteFrame(), second);
    sprite->onExit();
    sprite->cleanup();
}

TEST_F(SpriteFrameTest, DisplayFrameSwitchesAtTheEndOfTheTweenAndSkipsNodesThatAreNoSprite)
{
    Node* root = Node::create();
    Sprite* sprite = Sprite::createWithSpriteFrame(first);
    Node* plain = Node::create();
    root->addChild(sprite);
    root->addChild(plain);
    root->onEnter();

    auto* manager = SBAnimationManager::create();
    root->setUserObject(manager);
    manager->setRootNode(root);
    auto* s = sequence(1, "swap", 1.0f);
    manager->getSequences().pushBack(s);
    // The plain node gets the same timeline and base value as the sprite; the run merely has to
    // pass over it.
    for (Node* node : {static_cast<Node*>(sprite), plain}) {
        SBAnimationManager::SequenceMap map;
        // The frame travels as the keyframe's object, and the value stays empty.
        map[1].insert("displayFrame", timeline("displayFrame", {keyframe(0.0f, Value(), 1, 0, second)}));
        manager->addNodeSequences(node, map);
        manager->setObject(first, node, "displayFrame");
    }

    manager->runAnimationsForSequenceIdTweenDuration(1, 0.5f);
    tick(0.0f);
    // 0.4 s is still inside the 0.5 s tween, so the old frame shows; the next step reaches 0.6 s
    // and passes its end.
    tick(0.4f);
    EXPECT_EQ(sprite->getSpriteFrame(), first);
    tick(0.2f);
    EXPECT_EQ(sprite->getSpriteFrame(), second);

    // A sequence that does not animate the frame brings the base one back.
    manager->getSequences().pushBack(sequence(2, "rest", 1.0f));
    // With no tween the base frame is back as soon as the call returns, without a tick.
    manager->runAnimationsForSequenceIdTweenDuration(2, 0.0f);
    EXPECT_EQ(sprite->getSpriteFrame(), first);
    root->onExit();
    root->cleanup();
}

} // namespace
} // namespace scenebuilder_sprite_frame_test

} // namespace fw::test
