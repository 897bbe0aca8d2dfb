// One widget's key-frame animation from the older UI files: its frame lists
// from either form, the action built from them, and seeking to a time.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "2d/ActionManager.h"
#include "2d/actions/ActionInterval.h"
#include "2d/core/Director.h"
#include "AtbWriter.h"
#include "base/AutoreleasePool.h"
#include "editor-support/atelier/action/ActionFadeFrame.h"
#include "editor-support/atelier/action/ActionMoveFrame.h"
#include "editor-support/atelier/action/ActionTintFrame.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/uiactions/ActionManagerEx.h"
#include "editor-support/atelier/uiactions/ActionNode.h"
#include "ui/Layout.h"
#include "ui/Widget.h"

namespace fw::test {
namespace atelierruntime_action_node_test {

namespace {

using atelier::ActionFrame;
using atelier::ActionMoveFrame;
using atelier::ActionNode;
using atelier::FrameType;
using V = AtbValue;

// Builds the smallest tree a node can look its widget up in: a 100 by 60 layout with one child
// under action tag 7. The root's anchor in the middle puts its anchor point at (50, 30), the
// offset that the test of older files relies on. The test holds its own references to root and
// node; target is reached through root.
class ActionNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = ui::Layout::create();
        root->retain();
        root->setContentSize(Size(100, 60));
        root->setAnchorPoint(Vec2(0.5f, 0.5f));
        target = ui::Widget::create();
        target->setActionTag(7);
        root->addChild(target);
        node = new ActionNode();
    }
    // The order matters. target has no reference of its own from the test, so its actions are
    // stopped before root is released. The pool is cleared last, dropping the creation references
    // of the frames and widgets made with autorelease.
    void TearDown() override
    {
        target->stopAllActions();
        node->release();
        root->release();
        atelier::ActionManagerEx::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // The frame's first reference belongs to the autorelease pool, so callers pass the result
    // straight to addFrame and never release it.
    static ActionMoveFrame* move(int index, float x, float y)
    {
        auto* frame = new ActionMoveFrame();
        frame->autorelease();
        frame->setFrameIndex(index);
        frame->setPosition(Vec2(x, y));
        return frame;
    }
    // A failed assertion leaves just this helper, not the calling test, which would go on with an
    // empty node.
    void readJson(const char* text, Ref* from)
    {
        rapidjson::Document doc;
        doc.Parse(text);
        ASSERT_FALSE(doc.HasParseError()) << text;
        node->initFromJson(doc, from);
    }
    // The buffer and the loader are members, so both outlive this call and stay valid for the rest
    // of the test.
    void readBinary(const V& value)
    {
        bytes = AtbWriter::write(value);
        ASSERT_TRUE(loader.readAtelierBinBuff(bytes.data(), bytes.size()));
        node->initFromBinary(&loader, loader.getRootNode(), root);
    }
    // The version is held by the shared manager, not by the node, so it is set by loading an empty
    // dictionary. It has to be set before readJson, because positions are converted while the file
    // is read.
    static void setStudioVersion(int version)
    {
        rapidjson::Document none;
        none.Parse("{}");
        atelier::ActionManagerEx::getInstance()->initWithDictionary("v.json", none, nullptr, version);
    }

    ui::Layout* root = nullptr;
    ui::Widget* target = nullptr;
    ActionNode* node = nullptr;
    std::vector<uint8_t> bytes;
    atelier::AtelierLoader loader;
};

// A lone key frame has no span to play over. Its index 3 at 0.1 s per frame does not delay it by
// 0.3 s: the target is at (40, 20) after 0.01 s.
TEST_F(ActionNodeTest, OneFramePlaysItsActionAtOnce)
{
    node->setTargetObject(target);
    node->addFrame(move(3, 40, 20));
    node->setFrameUnitTime(0.1f);
    ASSERT_NE(node->rebuildSpawn(), nullptr);
    // The engine keeps a zero duration as the smallest step it can divide by.
    EXPECT_LE(node->rebuildSpawn()->getDuration(), 1e-6f);
    // No scene runs in this test, so the target is entered by hand before playing and left again
    // at the end.
    target->onEnter();
    node->playNodeAction();
    // The first update starts the action without passing any time. The 0.01 s that follows is far
    // more than the near-zero duration checked above, so the action ends within it.
    Director::getInstance()->getActionManager()->update(0.0f);
    Director::getInstance()->getActionManager()->update(0.01f);
    EXPECT_EQ(target->getPosition(), Vec2(40, 20));
    EXPECT_TRUE(node->isActionFinished());
    target->onExit();
}

// The duration is the index span times the unit time: (10 - 0) * 0.1 = 1 s. Seeking to 0.5 s is
// half of it and gives half of (100, 50), which is (50, 25). Both ends count as inside the range.
// At 1.5 s the call returns false and the target stands at the last frame's position.
TEST_F(ActionNodeTest, TwoFramesTenApartAreAOneSecondStepAndSeekingLandsHalfWay)
{
    node->setTargetObject(target);
    node->addFrame(move(0, 0, 0));
    node->addFrame(move(10, 100, 50));
    node->setFrameUnitTime(0.1f);
    ASSERT_NE(node->rebuildSpawn(), nullptr);
    EXPECT_FLOAT_EQ(node->rebuildSpawn()->getDuration(), 1.0f);

    const struct {
        float time;
        bool result;
        Vec2 position;
    } cases[] = {{0.5f, true, Vec2(50, 25)},
                 {0.0f, true, Vec2(0, 0)},
                 {1.0f, true, Vec2(100, 50)},
                 {1.5f, false, Vec2(100, 50)}};
    // Seeking moves the target directly, without playNodeAction or an action manager update. The
    // rows share one target, so going from 0.5 s back to 0 s also shows that a seek can run
    // backwards.
    for (const auto& c : cases) {
        EXPECT_EQ(node->updateActionToTime(c.time), c.result) << c.time;
        EXPECT_NEAR(target->getPositionX(), c.position.x, 1e-3f) << c.time;
        EXPECT_NEAR(target->getPositionY(), c.position.y, 1e-3f) << c.time;
    }
}

// The result false does not mean that nothing happened: a time ahead of the first key frame still
// puts the target on that frame. The start position (1, 1) differs from both frames, so reaching
// (30, 30) can come from the seek alone.
TEST_F(ActionNodeTest, SeekingBeforeTheFirstFrameAppliesIt)
{
    node->setTargetObject(target);
    node->addFrame(move(5, 30, 30));
    node->addFrame(move(10, 60, 60));
    target->setPosition(Vec2(1, 1));
    EXPECT_FALSE(node->updateActionToTime(0.1f));
    EXPECT_EQ(target->getPosition(), Vec2(30, 30));
}

// The indexes are taken over the lists of all frame kinds together. With moves at 4 and 9 and a
// fade at 2, the first index comes from the fade and the last from the moves: 2 and 9.
TEST_F(ActionNodeTest, EmptyListsGiveFirstAndLastIndexZero)
{
    EXPECT_EQ(node->firstFrameIndex(), 0);
    EXPECT_EQ(node->lastFrameIndex(), 0);
    EXPECT_FALSE(node->updateActionToTime(0.3f));
    node->addFrame(move(4, 0, 0));
    node->addFrame(move(9, 0, 0));
    auto* fade = new atelier::ActionFadeFrame();
    fade->autorelease();
    fade->setFrameIndex(2);
    node->addFrame(fade);
    EXPECT_EQ(node->firstFrameIndex(), 2);
    EXPECT_EQ(node->lastFrameIndex(), 9);
}

// A node with nothing to play has to report itself finished. An ActionObject completes once its
// nodes are done, so a node without a widget would otherwise hold the whole animation open.
TEST_F(ActionNodeTest, WithoutATargetNothingIsBuiltOrPlayed)
{
    node->addFrame(move(0, 1, 1));
    EXPECT_EQ(node->rebuildSpawn(), nullptr);
    node->playNodeAction();
    EXPECT_TRUE(node->isActionFinished());
    EXPECT_EQ(node->getTargetNode(), nullptr);
}

// The first entry yields two key frames, a move and a fade, that share index 4 and the easing; the
// second yields a tint. Kinds whose fields are absent get no frame at all, so scale and rotation
// stay empty. A null in "tweenParameter" keeps its place in the list as 0. Version 1600 is set
// first so that the position is taken as written.
TEST_F(ActionNodeTest, JsonFrameObjectGivesOneKeyFramePerKindPresent)
{
    setStudioVersion(1600);
    readJson(R"({"ActionTag":7,"actionframelist":[
        {"frameid":4,"tweenType":2,"tweenParameter":[0.5,null],"positionx":10,"positiony":20,"opacity":128},
        {"frameid":6,"colorr":1,"colorg":2,"colorb":3}]})",
             root);
    EXPECT_EQ(node->getActionTag(), 7);
    EXPECT_EQ(node->getTargetNode(), target);
    ASSERT_EQ(node->getFrames(static_cast<int>(FrameType::Move)).size(), 1);
    ASSERT_EQ(node->getFrames(static_cast<int>(FrameType::Fade)).size(), 1);
    ASSERT_EQ(node->getFrames(static_cast<int>(FrameType::Tint)).size(), 1);
    EXPECT_TRUE(node->getFrames(static_cast<int>(FrameType::Scale)).empty());
    EXPECT_TRUE(node->getFrames(static_cast<int>(FrameType::Rotate)).empty());
    for (int kind : {static_cast<int>(FrameType::Move), static_cast<int>(FrameType::Fade)}) {
        ActionFrame* frame = node->getFrames(kind).at(0);
        EXPECT_EQ(frame->getFrameIndex(), 4);
        EXPECT_EQ(frame->getEasingType(), 2);
        EXPECT_EQ(frame->getEasingParameter(), (std::vector<float>{0.5f, 0.0f}));
    }
    auto* moveFrame = static_cast<ActionMoveFrame*>(node->getFrames(static_cast<int>(FrameType::Move)).at(0));
    EXPECT_EQ(moveFrame->getPosition(), Vec2(10, 20));
    auto* tint = static_cast<atelier::ActionTintFrame*>(node->getFrames(static_cast<int>(FrameType::Tint)).at(0));
    EXPECT_EQ(tint->getColor(), Color3B(1, 2, 3));
}

// Below version 1600 the parent's anchor point is added to the position: half of 100 by 60 is (50,
// 30), and (10, 20) becomes (60, 50). From 1600 on the numbers stay as they are. Each row reads
// into a new node, so at(0) is the frame read under that row's version.
TEST_F(ActionNodeTest, OlderFilesPlaceMovesFromTheParentsAnchor)
{
    const struct {
        int version;
        Vec2 position;
    } cases[] = {{1599, Vec2(60, 50)}, {1600, Vec2(10, 20)}};
    for (const auto& c : cases) {
        setStudioVersion(c.version);
        node->release();
        node = new ActionNode();
        readJson(R"({"ActionTag":7,"actionframelist":[{"positionx":10,"positiony":20}]})", root);
        auto* frame = static_cast<ActionMoveFrame*>(node->getFrames(static_cast<int>(FrameType::Move)).at(0));
        EXPECT_EQ(frame->getPosition(), c.position) << c.version;
    }
}

// The root is checked before the fields are read, so even the action tag stays 0 though the file
// gives 7.
TEST_F(ActionNodeTest, ARootThatIsNotAWidgetLeavesAJsonNodeEmpty)
{
    Node* plain = Node::create();
    readJson(R"({"ActionTag":7,"actionframelist":[{"frameid":1,"positionx":1,"positiony":2}]})", plain);
    EXPECT_EQ(node->getActionTag(), 0);
    EXPECT_EQ(node->getTargetNode(), nullptr);
    EXPECT_EQ(node->lastFrameIndex(), 0);
}

// The binary form is read field by field in the order written, so a key frame takes the index and
// easing known when its own field turns up. In the first entry "frameid" and the tween fields
// precede the position, and the move gets index 3 and easing 1. Reordering these fields changes
// what the test expects.
TEST_F(ActionNodeTest, BinaryFramesTakeWhatCameBeforeAndZeroForWhatIsMissing)
{
    auto num = [](const char* text) { return V::scalar(6, text); };
    readBinary(
        V::object({{"ActionTag", V::num(7)},
                   {"actionframelist", V::array({V::object({{"frameid", V::num(3)},
                                                            {"tweenType", V::num(1)},
                                                            {"tweenParameter", V::array({num("0.25"), num("2")})},
                                                            {"positionx", num("5.5")},
                                                            {"positiony", num("6")},
                                                            {"colorg", V::num(9)},
                                                            {"colorr", V::num(8)}}),
                                                 V::object({{"opacity", V::num(77)}, {"frameid", V::num(9)}})})}}));
    EXPECT_EQ(node->getActionTag(), 7);
    EXPECT_EQ(node->getTargetNode(), target);
    auto* moveFrame = static_cast<ActionMoveFrame*>(node->getFrames(static_cast<int>(FrameType::Move)).at(0));
    EXPECT_EQ(moveFrame->getPosition(), Vec2(5.5f, 6));
    EXPECT_EQ(moveFrame->getFrameIndex(), 3);
    EXPECT_EQ(moveFrame->getEasingType(), 1);
    EXPECT_EQ(moveFrame->getEasingParameter(), (std::vector<float>{0.25f, 2.0f}));
    auto* tint = static_cast<atelier::ActionTintFrame*>(node->getFrames(static_cast<int>(FrameType::Tint)).at(0));
    // Green is written ahead of red, yet each value lands in its own channel. The entry has no
    // "colorb", and blue is expected as 255, not 0.
    EXPECT_EQ(tint->getColor(), Color3B(8, 9, 255));
    // The fade came before its entry's "frameid": it reads index and easing 0.
    ActionFrame* fade = node->getFrames(static_cast<int>(FrameType::Fade)).at(0);
    EXPECT_EQ(fade->getFrameIndex(), 0);
    EXPECT_EQ(fade->getEasingType(), 0);
    EXPECT_TRUE(fade->getEasingParameter().empty());
}

// Runs half of a 1 s move, then starts over without calling stopNodeAction in between. The second
// play must end the first run itself, or two moves would pull at the same widget.
TEST_F(ActionNodeTest, PlayingAgainStopsTheRunBefore)
{
    node->setTargetObject(target);
    node->addFrame(move(0, 0, 0));
    node->addFrame(move(10, 100, 0));
    node->setFrameUnitTime(0.1f);
    target->onEnter();
    node->playNodeAction();
    Director::getInstance()->getActionManager()->update(0.0f);
    Director::getInstance()->getActionManager()->update(0.5f);
    // As the animation's object replays: back to the start, then play.
    node->updateActionToTime(0.0f);
    node->playNodeAction();
    // One running action, not two, shows that the earlier run is gone.
    EXPECT_EQ(target->getNumberOfRunningActions(), 1);
    Director::getInstance()->getActionManager()->update(0.0f);
    Director::getInstance()->getActionManager()->update(0.25f);
    // A quarter of the 1 s move from 0 to 100 is 25, so the 0.5 s played earlier left nothing
    // behind.
    EXPECT_NEAR(target->getPositionX(), 25.0f, 1e-3f);
    EXPECT_FALSE(node->isActionFinished());
    node->stopNodeAction();
    EXPECT_EQ(target->getNumberOfRunningActions(), 0);
    target->onExit();
}

} // namespace
} // namespace atelierruntime_action_node_test

} // namespace fw::test
