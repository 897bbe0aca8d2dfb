// The progress transitions, stepped by fixed frames from a red scene to a
// green one on a 64 x 64 window and read back pixel by pixel: the shape each
// kind's wipe has part-way, which real scenes still show, and the timer gone
// at the end. Also the transitions that draw through pictures when there is
// no time to run or no picture to be had: they still hand over.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/RenderTexture.h"
#include "2d/Sprite.h"
#include "2d/nodes/ProgressTimer.h"
#include "2d/transitions/TransitionFade.h"
#include "2d/transitions/TransitionProgress.h"
#include "TransitionsTestSupport.h"

namespace fw::test {
namespace {

using MakeProgress = std::function<TransitionScene*(float, Scene*)>;

template <class T>
MakeProgress maker()
{
    return [](float t, Scene* s) { return T::create(t, s); };
}

class ProgressTransitionTest : public TransitionTest {
protected:
    // Starts the transition and takes the step that begins its actions.
    void begin(TransitionScene* transition)
    {
        keep(transition);
        start(transition);
        step(1.0 / 60);
    }
    // Back to the red scene for the next case.
    void backToRed()
    {
        director->replaceScene(outScene);
        frames(1);
    }
    static ProgressTimer* timerOf(Scene* transition)
    {
        return dynamic_cast<ProgressTimer*>(transition->getChildByTag(TransitionProgress::kTimerTag));
    }
};

TEST_F(ProgressTransitionTest, EachKindWipesItsPictureInItsOwnShape)
{
    // Three quarters of the way through one second. Red is the outgoing
    // scene (its picture, or for in-out the real scene), green the incoming
    // one. Points in pixels from the bottom left.
    struct Case {
        const char* name;
        MakeProgress make;
        float percentage;
        std::vector<Vec2> red;
        std::vector<Vec2> green;
        bool outgoingSceneShown;
    };
    const Case cases[] = {
        {"radial CCW: the last quarter clockwise from twelve o'clock",
         maker<TransitionProgressRadialCCW>(),
         25,
         {{48, 56}, {36, 48}},
         {{16, 56}, {16, 8}, {48, 8}, {56, 28}},
         false},
        {"radial CW: the last quarter counter-clockwise from twelve",
         maker<TransitionProgressRadialCW>(),
         25,
         {{16, 56}, {28, 48}},
         {{48, 56}, {16, 8}, {48, 8}, {8, 28}},
         false},
        {"horizontal: a quarter at the right edge",
         maker<TransitionProgressHorizontal>(),
         25,
         {{50, 32}, {62, 60}},
         {{46, 32}, {4, 4}},
         false},
        {"vertical: a quarter at the bottom",
         maker<TransitionProgressVertical>(),
         25,
         {{32, 14}, {60, 2}},
         {{32, 18}, {4, 60}},
         false},
        {"out-in: a quarter of each side round the middle",
         maker<TransitionProgressOutIn>(),
         25,
         {{32, 32}, {25, 38}},
         {{22, 32}, {32, 42}, {4, 4}},
         false},
        {"in-out: three quarters of each side round the middle",
         maker<TransitionProgressInOut>(),
         75,
         {{4, 32}, {32, 60}},
         {{32, 32}, {10, 10}, {54, 54}},
         true},
    };
    // A blue mark in the outgoing scene's top left corner: the picture is
    // the right way up.
    outScene->addChild(rect(0, 52, 12, 64, Color4F(0.0f, 0.0f, 1.0f, 1.0f)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingScene* in = greenScene();
        TransitionScene* transition = c.make(1.0f, in);
        begin(transition);
        EXPECT_EQ(at(6, 58), kBlue);
        EXPECT_EQ(at(6, 6), kRed);
        EXPECT_EQ(outScene->isVisible(), c.outgoingSceneShown) << "from the first frame";
        EXPECT_TRUE(in->isVisible());
        ProgressTimer* timer = keep(timerOf(transition));
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->getLocalZOrder(), 2);

        step(0.75);
        EXPECT_NEAR(timer->getPercentage(), c.percentage, 1e-3f);
        for (const Vec2& p : c.red) {
            EXPECT_EQ(at(static_cast<int>(p.x), static_cast<int>(p.y)), kRed) << "at " << p.x << ", " << p.y;
        }
        for (const Vec2& p : c.green) {
            EXPECT_EQ(at(static_cast<int>(p.x), static_cast<int>(p.y)), kGreen) << "at " << p.x << ", " << p.y;
        }
        ASSERT_LT(runUntil(in, 0.25), 5);
        EXPECT_EQ(timerOf(transition), nullptr) << "the timer goes on exit";
        EXPECT_EQ(timer->getParent(), nullptr);
        EXPECT_EQ(timer->getNumberOfRunningActions(), 0);
        frames(1);
        EXPECT_EQ(at(32, 32), kGreen);
        backToRed();
    }
}

TEST_F(ProgressTransitionTest, WithNoTimeThePictureTransitionsEndAtOnceAndHandOverAtTheNextTick)
{
    struct Case {
        const char* name;
        MakeProgress make;
    };
    const Case cases[] = {
        {"cross-fade", maker<TransitionCrossFade>()},
        {"radial CCW", maker<TransitionProgressRadialCCW>()},
        {"in-out", maker<TransitionProgressInOut>()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingScene* in = greenScene();
        TransitionScene* transition = c.make(0.0f, in);
        begin(transition);
        EXPECT_EQ(director->getRunningScene(), transition) << "the step that ran the whole effect";
        if (ProgressTimer* timer = timerOf(transition)) {
            EXPECT_EQ(timer->getPercentage(), dynamic_cast<TransitionProgressInOut*>(transition) ? 100.0f : 0.0f)
                << "at its end value";
        }
        step(1.0 / 60);
        EXPECT_EQ(director->getRunningScene(), in) << "handed over at the next tick";
        EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
        backToRed();
    }
}

TEST_F(ProgressTransitionTest, WithoutAPictureOrATimerTheTransitionHandsOverAtOnce)
{
    // A window wider than the largest texture leaves the picture
    // transitions without their pictures; the progress base makes no timer
    // on any window.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    const float tooWide = static_cast<float>(maxSize) + 1.0f;
    struct Case {
        const char* name;
        MakeProgress make;
        float width;
    };
    const Case cases[] = {
        {"cross-fade", maker<TransitionCrossFade>(), tooWide},
        {"radial CW", maker<TransitionProgressRadialCW>(), tooWide},
        {"in-out", maker<TransitionProgressInOut>(), tooWide},
        {"the progress base", maker<TransitionProgress>(), kSide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->setDesignResolutionSize(c.width, kSide, ResolutionPolicy::EXACT_FIT);
        RecordingScene* in = greenScene();
        TransitionScene* transition = c.make(10.0f, in);
        start(transition);
        EXPECT_FALSE(director->getEventDispatcher()->isEnabled());
        EXPECT_EQ(transition->getChildByTag(TransitionFade::kLayerTag), nullptr) << "nothing to draw with";
        EXPECT_EQ(timerOf(transition), nullptr);
        EXPECT_EQ(runUntil(in, 1.0 / 60, 5), 2) << "finished as it entered, handed over as finish does";
        EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
        view->setDesignResolutionSize(kSide, kSide, ResolutionPolicy::EXACT_FIT);
        frames(1);
        EXPECT_EQ(at(32, 32), kGreen);
        backToRed();
    }
}

TEST_F(ProgressTransitionTest, ATransitionDroppedHalfWayLeavesNothingOfItsOwnRunning)
{
    // A paused leftover would hold its node (and the pictures) for ever.
    struct Case {
        const char* name;
        MakeProgress make;
    };
    const Case cases[] = {
        {"fade", maker<TransitionFade>()},
        {"cross-fade", maker<TransitionCrossFade>()},
        {"vertical", maker<TransitionProgressVertical>()},
        {"in-out", maker<TransitionProgressInOut>()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransitionScene* transition = c.make(1.0f, greenScene());
        begin(transition);
        // The node the effect runs on: the timer, the fade's layer, or the
        // cross-fade's outgoing picture.
        Node* animated = timerOf(transition);
        if (!animated) {
            Node* layer = transition->getChildByTag(TransitionFade::kLayerTag);
            ASSERT_NE(layer, nullptr);
            animated = layer->getChildrenCount() == 2
                           ? static_cast<RenderTexture*>(layer->getChildren().at(1))->getSprite()
                           : layer;
        }
        keep(animated);
        ASSERT_EQ(animated->getNumberOfRunningActions(), 1);
        step(0.25);

        RecordingScene* next = keep(recordingScene("next", kRedF));
        director->replaceScene(next);
        ASSERT_LT(runUntil(next, 0.25), 5);
        EXPECT_EQ(animated->getNumberOfRunningActions(), 0);
        EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
        for (int i = 0; i < 4; ++i) {
            step(0.25);
        }
        EXPECT_EQ(director->getRunningScene(), next) << "no hand-over after all";
        backToRed();
    }
}

} // namespace
} // namespace fw::test
