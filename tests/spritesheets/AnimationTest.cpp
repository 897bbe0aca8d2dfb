// Frame animations: unit arithmetic, building from sprite frames, files and
// textures, and what clones share.
#include <gtest/gtest.h>

#include "2d/Animation.h"
#include "2d/SpriteFrame.h"
#include "SheetTestSupport.h"

namespace fw::test {
namespace {

using AnimationTest = NoGLSheetTest;
using AnimationImageTest = SheetTest;

// Pins down how an Animation adds up delay units, turns them into a duration and shares its
// entries. Frames come from frameAt, which needs no texture, so the unit tests run without a GL
// view; the last test loads real pictures and therefore uses the GL fixture. Factory results are
// used without a release, while the reference-count test makes its entry with new and must release
// it by hand.
SpriteFrame* frameAt(float x)
{
    return SpriteFrame::createWithTexture(nullptr, Rect(x, 0, 2, 2), false, Vec2::ZERO, Size(2, 2));
}

// Plain sprite frames get a weight of one unit, so three frames at 0.1 seconds per unit give 3 *
// 0.1 = 0.3 seconds.
TEST_F(AnimationTest, SpriteFramesCountOneUnitEach)
{
    Vector<SpriteFrame*> list{frameAt(0), frameAt(2), frameAt(4)};
    Animation* animation = Animation::createWithSpriteFrames(list, 0.1f);
    ASSERT_NE(animation, nullptr);
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 3.0f);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.3f);
    EXPECT_EQ(animation->getLoops(), 1u);
    ASSERT_EQ(animation->getFrames().size(), 3);
    EXPECT_EQ(animation->getFrames().at(1)->getSpriteFrame(), list.at(1));
    EXPECT_TRUE(animation->getFrames().at(1)->getUserInfo().empty());
}

// Entries carry their own weights: 1 + 2 + 3 = 6 units, and 6 * 0.1 = 0.6 seconds for one pass.
// The 4 loops do not enter the duration.
TEST_F(AnimationTest, AnimationFramesAddTheirUnits)
{
    Vector<AnimationFrame*> list;
    for (int units = 1; units <= 3; ++units) {
        list.pushBack(AnimationFrame::create(frameAt(0), static_cast<float>(units), ValueMap()));
    }
    Animation* animation = Animation::create(list, 0.1f, 4);
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 6.0f);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.6f);
    EXPECT_EQ(animation->getLoops(), 4u);

    // An animation created empty starts from zero units, so one added frame brings the total to
    // exactly 1.
    Animation* empty = Animation::create();
    EXPECT_EQ(empty->getLoops(), 1u);
    empty->addSpriteFrame(frameAt(0));
    EXPECT_FLOAT_EQ(empty->getTotalDelayUnits(), 1.0f);
    EXPECT_EQ(empty->getLoops(), 1u);
}

TEST_F(AnimationTest, CloneSharesEntriesButAnEntryCloneCopiesItsFrame)
{
    ValueMap info{{"event", Value("step")}};
    Vector<AnimationFrame*> list{AnimationFrame::create(frameAt(0), 2.0f, info)};
    Animation* animation = Animation::create(list, 0.25f, 3);
    animation->setRestoreOriginalFrame(true);

    Animation* copy = animation->clone();
    ASSERT_NE(copy, animation);
    // The copy holds the same entry pointers, so changing an entry through one animation shows in
    // the other.
    EXPECT_EQ(copy->getFrames().at(0), animation->getFrames().at(0));
    EXPECT_FLOAT_EQ(copy->getDelayPerUnit(), 0.25f);
    EXPECT_EQ(copy->getLoops(), 3u);
    EXPECT_TRUE(copy->getRestoreOriginalFrame());
    EXPECT_FLOAT_EQ(copy->getTotalDelayUnits(), 2.0f);

    AnimationFrame* entry = animation->getFrames().at(0);
    AnimationFrame* entryCopy = entry->clone();
    ASSERT_NE(entryCopy->getSpriteFrame(), nullptr);
    // Cloning an entry goes one level deeper: the sprite frame is a new object with an equal rect.
    EXPECT_NE(entryCopy->getSpriteFrame(), entry->getSpriteFrame());
    EXPECT_EQ(entryCopy->getSpriteFrame()->getRectInPixels(), entry->getSpriteFrame()->getRectInPixels());
    EXPECT_FLOAT_EQ(entryCopy->getDelayUnits(), 2.0f);
    EXPECT_EQ(entryCopy->getUserInfo().at("event").asString(), "step");
}

TEST_F(AnimationTest, SpriteFrameRetainedAndReleasedByItsEntry)
{
    SpriteFrame* frame = frameAt(0);
    frame->retain();
    // Counts are compared with this base rather than fixed numbers, since the factory and the
    // retain above already hold references.
    const unsigned int base = frame->getReferenceCount();
    auto* entry = new AnimationFrame();
    entry->initWithSpriteFrame(frame, 1.0f, ValueMap());
    EXPECT_EQ(frame->getReferenceCount(), base + 1);
    entry->setSpriteFrame(frame); // same frame again keeps one reference
    EXPECT_EQ(frame->getReferenceCount(), base + 1);
    entry->release();
    EXPECT_EQ(frame->getReferenceCount(), base);
    frame->release();
}

TEST_F(AnimationImageTest, FramesFromFilesAndTextures)
{
    writePng("walk.png", 6, 4);
    Animation* animation = Animation::create();
    animation->addSpriteFrameWithFile("walk.png");
    animation->addSpriteFrameWithFile("missing.png"); // nothing to frame: skipped
    ASSERT_EQ(animation->getFrames().size(), 1);
    SpriteFrame* frame = animation->getFrames().at(0)->getSpriteFrame();
    EXPECT_EQ(frame->getRect(), Rect(0, 0, 6, 4));

    animation->addSpriteFrameWithTexture(frame->getTexture(), Rect(1, 1, 2, 2));
    ASSERT_EQ(animation->getFrames().size(), 2);
    EXPECT_EQ(animation->getFrames().at(1)->getSpriteFrame()->getRect(), Rect(1, 1, 2, 2));
    // Two entries of one unit each; the skipped file added no units either.
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 2.0f);
}

} // namespace
} // namespace fw::test
