// Animate: which frame a sprite shows as the animation's time passes, the
// blend function and original frame it keeps, and the frames it announces.
#include <gtest/gtest.h>

#include <vector>

#include "../director/DirectorTestSupport.h"
#include "2d/ActionManager.h"
#include "2d/Animation.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/actions/Animate.h"
#include "base/EventListenerCustom.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"

namespace fw::test {
namespace {

// A 4 x 4 opaque texture; `premultiplied` decides the blend function a
// sprite takes when given it.
Texture2D* texture(bool premultiplied)
{
    std::vector<unsigned char> rgba(4 * 4 * 4, 255);
    auto* image = new Image();
    image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), 4, 4, 8, premultiplied);
    auto* tex = new Texture2D();
    tex->initWithImage(image);
    image->release();
    // The caller gets a texture it doesn't own and must retain it to keep it beyond the pool's
    // next drain.
    tex->autorelease();
    return tex;
}

// Holds one sprite and two textures that call for different blend functions. Some tests drive an
// Animate directly with a progress from 0 to 1, others run it through the action manager in
// seconds.
class AnimateTest : public GLDirectorTest {
protected:
    void SetUp() override
    {
        GLDirectorTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        plain = texture(true);
        straight = texture(false);
        original = SpriteFrame::createWithTexture(plain, Rect(0, 0, 4, 4));
        sprite = Sprite::createWithSpriteFrame(original);
        // The sprite belongs to no scene, so it is entered by hand here and left again in
        // TearDown.
        sprite->onEnter();
    }
    void TearDown() override
    {
        // Null when SetUp returned early for a skipped test.
        if (sprite) {
            sprite->onExit();
        }
        GLDirectorTest::TearDown();
    }

    // Frames that alternate between the two textures, one per delay-unit
    // count, each carrying {"n": its index} when `announced`. Frame i shows
    // a rectangle 1 + i wide, which its copies keep.
    Animation* animation(const std::vector<float>& units, unsigned int loops = 1, bool announced = false)
    {
        Vector<AnimationFrame*> list;
        for (size_t i = 0; i < units.size(); ++i) {
            // Even frames use the straight texture and odd ones the premultiplied one. The
            // original frame is premultiplied, so frame 0 is already a change of texture.
            SpriteFrame* picture = SpriteFrame::createWithTexture(i % 2 ? plain : straight, Rect(0, 0, 1.0f + i, 2));
            // The list is shared by all animations of a test: after one of four frames, the
            // pictures of the next are numbered from 4.
            frames.push_back(picture);
            ValueMap info;
            if (announced) {
                info["n"] = Value(static_cast<int>(i));
            }
            list.pushBack(AnimationFrame::create(picture, units[i], info));
        }
        // One delay unit lasts 0.1 seconds, so {1, 1, 2, 1} runs for 0.5 seconds per loop.
        return Animation::create(list, 0.1f, loops);
    }

    // The index of the picture the sprite shows: -1 for its original one.
    int shown() const
    {
        // Compares pointers, so a copy of a frame isn't recognised even when it shows the same
        // rectangle.
        for (size_t i = 0; i < frames.size(); ++i) {
            if (sprite->getSpriteFrame() == frames[i]) {
                return static_cast<int>(i);
            }
        }
        // -2 stands for a picture that is neither the original nor one made by animation().
        return sprite->getSpriteFrame() == original ? -1 : -2;
    }

    ActionManager* manager() { return director->getActionManager(); }

    Texture2D* plain = nullptr;
    Texture2D* straight = nullptr;
    Sprite* sprite = nullptr;
    SpriteFrame* original = nullptr;
    std::vector<SpriteFrame*> frames;
};

TEST_F(AnimateTest, EachFrameShowsFromItsShareOfTheLoop)
{
    // Units 1, 1, 2, 1 of five: the frames start at 0, 0.2, 0.4 and 0.8.
    Animate* animate = Animate::create(animation({1, 1, 2, 1}));
    ASSERT_NE(animate, nullptr);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.5f);
    animate->startWithTarget(sprite);
    // Probes just before and exactly on each start: 0.19 still shows frame 0 and 0.2 already shows
    // frame 1. At 1.0 the last frame holds.
    const std::pair<float, int> steps[] = {{0.0f, 0}, {0.19f, 0}, {0.2f, 1}, {0.39f, 1},
                                           {0.4f, 2}, {0.79f, 2}, {0.8f, 3}, {1.0f, 3}};
    for (const auto& [progress, frame] : steps) {
        animate->update(progress);
        EXPECT_EQ(shown(), frame) << "at " << progress;
        EXPECT_EQ(animate->getCurrentFrameIndex(), frame) << "at " << progress;
    }
}

TEST_F(AnimateTest, TheFirstStepShowsTheFirstFrame)
{
    sprite->runAction(Animate::create(animation({1, 1})));
    // Running the action doesn't touch the sprite yet. The first step of the manager does, even
    // with no time passed.
    EXPECT_EQ(shown(), -1);
    manager()->update(0.0f);
    EXPECT_EQ(shown(), 0);
    // 0.1 of 0.2 seconds is progress 0.5, which is exactly where the second frame starts.
    manager()->update(0.1f);
    EXPECT_EQ(shown(), 1);
    manager()->update(0.1f);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0);
    EXPECT_EQ(shown(), 1) << "without restoring, the last frame stays";
}

TEST_F(AnimateTest, ASecondLoopStartsAgainFromTheFirstFrame)
{
    Animate* animate = Animate::create(animation({1, 1, 1, 1}, 2));
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.8f);
    animate->startWithTarget(sprite);
    // Progress is scaled by the loop count: 0.45 * 2 = 0.9 of the first loop, and frame 3 starts
    // at 0.75.
    animate->update(0.45f);
    EXPECT_EQ(shown(), 3);
    animate->update(0.5f);
    EXPECT_EQ(shown(), 0) << "half way is the start of the second loop";
    // 0.9 * 2 = 1.8, which is 0.8 into the second loop.
    animate->update(0.9f);
    EXPECT_EQ(shown(), 3);
    // 1.0 * 2 = 2.0 would wrap to the start of a third loop if the end weren't treated on its own.
    animate->update(1.0f);
    EXPECT_EQ(shown(), 3) << "the end shows the last frame of the last loop";
}

TEST_F(AnimateTest, ASlowFrameShowsAndAnnouncesEveryFramePassed)
{
    std::vector<int> announced;
    std::vector<int> second;
    bool stopFirst = true;
    // The listener captures locals by reference, so it has to be removed before the test returns.
    // An ASSERT inside it leaves the lambda, not the test.
    auto* first = EventListenerCustom::create(Animate::FRAME_DISPLAYED_NOTIFICATION, [&](EventCustom* event) {
        auto* info = static_cast<Animate::FrameDisplayedInfo*>(event->getUserData());
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->target, sprite);
        announced.push_back(info->userInfo->at("n").asInt());
        if (stopFirst) {
            event->stopPropagation();
            stopFirst = false;
        }
    });
    auto* later = EventListenerCustom::create(Animate::FRAME_DISPLAYED_NOTIFICATION, [&](EventCustom* event) {
        second.push_back(static_cast<Animate::FrameDisplayedInfo*>(event->getUserData())->userInfo->at("n").asInt());
    });
    // Priority 1 is served before 2, so when the first listener stops the announcement of frame 0,
    // the second never hears of it.
    director->getEventDispatcher()->addEventListenerWithFixedPriority(first, 1);
    director->getEventDispatcher()->addEventListenerWithFixedPriority(later, 2);

    Animation* played = animation({1, 1, 1, 1}, 1, true);
    Animate* animate = Animate::create(played);
    animate->startWithTarget(sprite);
    animate->update(0.1f);
    EXPECT_EQ(announced, (std::vector<int>{0}));
    // The jump from 0.1 to 0.9 crosses the starts at 0.25, 0.5 and 0.75. Frames 1, 2 and 3 are
    // each announced in turn, and the sprite ends on the last.
    animate->update(0.9f);
    EXPECT_EQ(announced, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(shown(), 3);
    // A listener that stopped one announcement stopped that one only.
    EXPECT_EQ(second, (std::vector<int>{1, 2, 3}));

    // Frames without information show silently.
    announced.clear();
    Animate* quiet = Animate::create(animation({1, 1}));
    quiet->startWithTarget(sprite);
    quiet->update(1.0f);
    EXPECT_TRUE(announced.empty());
    director->getEventDispatcher()->removeEventListener(first);
    director->getEventDispatcher()->removeEventListener(later);
}

TEST_F(AnimateTest, TheBlendFunctionSurvivesFrameChangesAndTheOriginalFrameReturns)
{
    // Differs from the blend function that either texture would give the sprite, so a frame change
    // that reset it would be seen.
    const BlendFunc additive{GL_SRC_ALPHA, GL_ONE};
    sprite->setBlendFunc(additive);
    Animation* played = animation({1, 1, 1});
    played->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(played);
    animate->startWithTarget(sprite);
    // With starts at 0, 1/3 and 2/3 these values land on frames 0, 1 and 2, and so switch the
    // texture each time.
    for (float progress : {0.0f, 0.4f, 0.7f}) {
        animate->update(progress);
        EXPECT_EQ(sprite->getBlendFunc(), additive) << "at " << progress;
    }
    EXPECT_EQ(shown(), 2);
    // The restore happens on stop: until then the sprite shows frame 2. The blend function set by
    // the test must survive this change too.
    animate->stop();
    EXPECT_EQ(shown(), -1);
    EXPECT_EQ(sprite->getBlendFunc(), additive);
}

TEST_F(AnimateTest, ReverseAndCopyPlayTheFramesInTheirOrder)
{
    Animation* played = animation({1, 2, 1}, 3);
    played->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(played);

    Animate* back = animate->reverse();
    ASSERT_NE(back, nullptr);
    Animation* reversed = back->getAnimation();
    ASSERT_EQ(reversed->getFrames().size(), 3);
    EXPECT_EQ(reversed->getLoops(), 3u);
    EXPECT_FLOAT_EQ(reversed->getDelayPerUnit(), 0.1f);
    EXPECT_TRUE(reversed->getRestoreOriginalFrame());
    EXPECT_NE(reversed->getFrames().at(0), played->getFrames().at(2)) << "copies of the frames";
    EXPECT_FLOAT_EQ(back->getDuration(), animate->getDuration());
    back->startWithTarget(sprite);
    back->update(0.0f);
    // Told by its width, 1 + 2 = 3 for frame 2, because shown() compares pointers and the reversed
    // animation holds copies.
    EXPECT_EQ(sprite->getSpriteFrame()->getRect().size.width, 3.0f) << "the last frame first";

    Animate* copy = animate->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->getAnimation(), played);
    copy->startWithTarget(sprite);
    copy->update(0.0f);
    // shown() finds the picture by pointer, so the clone has an Animation of its own but still
    // shows the same SpriteFrame objects.
    EXPECT_EQ(shown(), 0);
}

TEST_F(AnimateTest, BadInputIsRefusedOrLeftAlone)
{
    {
        LogCapture capture;
        EXPECT_EQ(Animate::create(nullptr), nullptr);
        // Compares the whole log, so a second line would fail the test as well.
        EXPECT_EQ(LogCapture::lines(), (Log{"Animate::initWithAnimation: argument Animation must be non-nullptr"}));
    }

    // Frames added after the action was made have no time of their own and
    // are never reached.
    Animation* played = animation({1, 1});
    Animate* animate = Animate::create(played);
    // The animation now has three frames, but the action keeps the two start times worked out when
    // it was created.
    played->addSpriteFrame(SpriteFrame::createWithTexture(plain, Rect(1, 1, 1, 1)));
    animate->startWithTarget(sprite);
    animate->update(1.0f);
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(animate->getCurrentFrameIndex(), 1);

    // Anything but a sprite is left alone for the whole duration.
    Node* node = Node::create();
    node->onEnter();
    node->runAction(Animate::create(animation({1, 1})));
    manager()->update(0.0f);
    manager()->update(0.1f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    // 0.1 + 0.15 = 0.25 seconds is past the duration of 0.2, so the action ends although it never
    // showed anything.
    manager()->update(0.15f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    node->onExit();

    // One made with "new" and never given an animation ends at once.
    auto* bare = new Animate();
    bare->autorelease();
    EXPECT_EQ(bare->clone(), nullptr);
    EXPECT_EQ(bare->reverse(), nullptr);
    SpriteFrame* before = sprite->getSpriteFrame();
    sprite->runAction(bare);
    // With no animation the duration is zero, so a step of no time is enough to finish the action.
    manager()->update(0.0f);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0);
    EXPECT_EQ(sprite->getSpriteFrame(), before);
}

} // namespace
} // namespace fw::test
