// The flips, stepped by fixed frames on a 64 x 64 window: which way each
// orientation turns the scenes, when each scene shows, and the zoom.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/transitions/TransitionFlip.h"
#include "TransitionsTestSupport.h"

namespace fw::test {
namespace {

using MakeFlip = std::function<TransitionSceneOriented*(float, Scene*, int)>;
// An orientation, or none for the creator without one.
constexpr int kNone = -1;

struct FlipKind {
    const char* name;
    std::function<TransitionSceneOriented*(float, Scene*)> makeDefault;
    MakeFlip make;
    // The orientation that turns the scenes with a growing z angle.
    int growingWith;
};

template <class T>
FlipKind kind(const char* name, int growingWith)
{
    return {name, [](float t, Scene* s) { return T::create(t, s); },
            [](float t, Scene* s, int orientation) { return T::create(t, s, orientation); }, growingWith};
}

const std::vector<FlipKind>& flipKinds()
{
    static const std::vector<FlipKind> all = {
        kind<TransitionFlipX>("flip X", 1),
        kind<TransitionFlipY>("flip Y", 0),
        kind<TransitionFlipAngular>("flip angular", 1),
        kind<TransitionZoomFlipX>("zoom flip X", 1),
        kind<TransitionZoomFlipY>("zoom flip Y", 0),
        kind<TransitionZoomFlipAngular>("zoom flip angular", 1),
    };
    return all;
}

class FlipTransitionTest : public TransitionTest {
protected:
    // Starts the flip, takes the step that begins its actions, and runs a
    // quarter of its two seconds: the outgoing scene is half way through
    // its turn.
    RecordingScene* runToAQuarter(const FlipKind& k, int orientation)
    {
        RecordingScene* in = greenScene();
        start(orientation == kNone ? k.makeDefault(2.0f, in) : k.make(2.0f, in, orientation));
        step(1.0 / 60);
        step(0.5);
        return in;
    }
    // Back to the red scene for the next case.
    void handOver(Scene* in)
    {
        ASSERT_LT(runUntil(in, 0.25), 20);
        director->replaceScene(outScene);
        frames(1);
    }
};

TEST_F(FlipTransitionTest, TheOrientationPicksTheWayTheScenesTurn)
{
    // The outgoing scene's top right corner comes towards the viewer when
    // its z angle grows (delta +90) and goes away when it shrinks (-90).
    for (const FlipKind& k : flipKinds()) {
        for (int orientation : {kNone, 0, 1, 5}) {
            SCOPED_TRACE(std::string(k.name) + ", orientation " + std::to_string(orientation));
            const int effective = orientation == kNone ? 1 : orientation;
            RecordingScene* in = runToAQuarter(k, orientation);
            const float z = onView(outScene, Vec3(kSide, kSide, 0.0f)).z;
            if (effective == k.growingWith) {
                EXPECT_GT(z, 5.0f);
            } else {
                EXPECT_LT(z, -5.0f);
            }
            EXPECT_FALSE(in->isVisible()) << "the incoming scene waits hidden";
            handOver(in);
        }
    }
}

TEST_F(FlipTransitionTest, TheScenesChangePlacesAtTheMiddle)
{
    for (const FlipKind& k : flipKinds()) {
        SCOPED_TRACE(k.name);
        RecordingScene* in = runToAQuarter(k, kNone);
        EXPECT_TRUE(outScene->isVisible());
        EXPECT_EQ(at(32, 32), kRed);
        step(1.0);
        EXPECT_FALSE(outScene->isVisible());
        EXPECT_TRUE(in->isVisible());
        EXPECT_EQ(at(32, 32), kGreen);
        handOver(in);
    }
}

TEST_F(FlipTransitionTest, ZoomFlipsShrinkTheOutgoingSceneToHalfAndGrowTheIncomingOneFromIt)
{
    for (const FlipKind& k : flipKinds()) {
        SCOPED_TRACE(k.name);
        const bool zoom = std::string(k.name).rfind("zoom", 0) == 0;
        RecordingScene* in = runToAQuarter(k, kNone);
        EXPECT_NEAR(outScene->getScale(), zoom ? 0.75f : 1.0f, 1e-5f);
        EXPECT_NEAR(in->getScale(), zoom ? 0.5f : 1.0f, 1e-5f);
        step(1.0);
        EXPECT_NEAR(in->getScale(), zoom ? 0.75f : 1.0f, 1e-5f);
        handOver(in);
    }
}

} // namespace
} // namespace fw::test
