// The scroll view's timed motion: eased and linear scrolls ending exactly at
// their target, a flick's inertia, no inertia after a rest, a touch freezing
// a motion, braking past an edge, and the one-second spring back.
#include <algorithm>
#include <cmath>

#include "ScrollViewTestSupport.h"

namespace fw::test {
namespace {

// A vertical 200 x 100 view at (100, 100) of the window; its container is
// 200 x 1000, top shown (y = -900) and bottom shown at y = 0.
class ScrollViewMotion : public UiGLTest {
protected:
    void SetUp() override
    {
        UiGLTest::SetUp();
        if (!gl.context) {
            return;
        }
        view = ProbeScrollView::create();
        view->setContentSize(Size(200, 100));
        view->setPosition(Vec2(100, 100));
        view->setInnerContainerSize(Size(200, 1000));
        scene->addChild(view);
        followScrollEvents(view, &events);
    }

    // Frames of dt until the motion ends; the count, or -1 past the limit.
    int runMotion(float dt, int limit = 2000)
    {
        for (int frame = 1; frame <= limit; ++frame) {
            view->update(dt);
            if (!view->isAutoScrolling()) {
                return frame;
            }
        }
        return -1;
    }

    // Five moves of 10 points up, 10 ms apart: 1000 points per second.
    void flick(Finger& finger, const Vec2& from)
    {
        finger.down(from);
        Vec2 at = from;
        for (int i = 0; i < 5; ++i) {
            clock.clock.advance(0.01);
            at += Vec2(0, 10);
            finger.move(at);
        }
    }

    ProbeScrollView* view = nullptr;
    Log events;
};

TEST_F(ScrollViewMotion, AScrollEndsExactlyAtItsTargetEasedAtAbout96PercentOfItsTime)
{
    struct Case {
        bool attenuated;
        int firstFrame;
        int lastFrame;
    } cases[] = {
        // (1 - p)^5 is within the float epsilon from p = 0.959 on.
        {true, 96, 97},
        {false, 100, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attenuated);
        view->jumpToTop();
        events.clear();
        view->scrollToBottom(1.0f, c.attenuated);
        EXPECT_TRUE(events.empty()) << "nothing is raised at the start";
        const int frames = runMotion(0.01f);
        EXPECT_GE(frames, c.firstFrame);
        EXPECT_LE(frames, c.lastFrame);
        EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
        ASSERT_EQ(events.size(), static_cast<size_t>(frames) + 1);
        EXPECT_EQ(events[events.size() - 2], "AUTO_SCROLL_ENDED");
        EXPECT_EQ(events.back(), "CONTAINER_MOVED");
    }

    // Halfway through an eased scroll the container is well past halfway.
    view->jumpToTop();
    view->scrollToBottom(1.0f, true);
    for (int i = 0; i < 50; ++i) {
        view->update(0.01f);
    }
    const float eased = -900.0f + 900.0f * (1.0f - std::pow(0.5f, 5.0f));
    EXPECT_NEAR(view->getInnerContainerPosition().y, eased, 0.01f);
}

TEST_F(ScrollViewMotion, AFlickOf1000PointsPerSecondCarriesOn700PointsOverAbout376Seconds)
{
    view->setInnerContainerSize(Size(200, 3000));
    Finger finger(dispatcher, kHeight);
    flick(finger, Vec2(200, 110));
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -2850));
    events.clear();
    finger.up(Vec2(200, 160));
    ASSERT_TRUE(view->isAutoScrolling());
    EXPECT_NEAR(view->autoScrollTotalTime(), std::pow(200.0f, 0.25f), 1e-4f);
    EXPECT_NEAR(view->autoScrollTotalTime(), 3.76f, 0.01f);

    const int frames = runMotion(kFrame);
    EXPECT_NEAR(frames * kFrame, 0.959f * 3.7606f, 2 * kFrame);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -2150));
    // Motions raise no drag events.
    ASSERT_GE(events.size(), 2u);
    for (size_t i = 0; i + 2 < events.size(); ++i) {
        EXPECT_EQ(events[i], "CONTAINER_MOVED") << i;
    }
    EXPECT_EQ(events[events.size() - 2], "AUTO_SCROLL_ENDED");
}

TEST_F(ScrollViewMotion, ALiftAfterARestOrWithoutMovesGivesNoInertia)
{
    struct Case {
        const char* what;
        int moves;
        double rest;
        bool inertia;
    } cases[] = {
        {"lifted at once", 5, 0.0, true},
        {"lifted after 0.45 s", 5, 0.45, true},
        {"lifted after 0.5 s", 5, 0.5, false},
        {"no move", 0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->jumpToTop();
        Finger finger(dispatcher, kHeight);
        Vec2 at(200, 110);
        finger.down(at);
        for (int i = 0; i < c.moves; ++i) {
            clock.clock.advance(0.01);
            at += Vec2(0, 10);
            finger.move(at);
        }
        clock.clock.advance(c.rest);
        finger.up(at);
        EXPECT_EQ(view->isAutoScrolling(), c.inertia);
        view->stopAutoScroll();
    }
}

TEST_F(ScrollViewMotion, ATouchFreezesARunningMotionWithoutAWord)
{
    view->scrollToBottom(1.0f, true);
    for (int i = 0; i < 10; ++i) {
        view->update(0.01f);
    }
    const Vec2 frozen = view->getInnerContainerPosition();
    events.clear();
    Finger finger(dispatcher, kHeight);
    finger.down(Vec2(200, 150));
    EXPECT_FALSE(view->isAutoScrolling());
    view->update(0.01f);
    finger.up(Vec2(200, 150));
    view->update(0.01f);
    EXPECT_EQ(view->getInnerContainerPosition(), frozen);
    EXPECT_TRUE(events.empty());
}

TEST_F(ScrollViewMotion, ASpringBackLastsOneSecondWhateverTheOvershoot)
{
    view->setBounceEnabled(true);
    for (float percent : {-1.0f, -30.0f}) {
        SCOPED_TRACE(percent);
        view->jumpToTop();
        events.clear();
        // Beyond the top: the jump starts the spring back.
        view->jumpToPercentVertical(percent);
        EXPECT_EQ(view->getInnerContainerPosition().y, -900.0f + 9.0f * percent);
        ASSERT_TRUE(view->isAutoScrolling());
        const int frames = runMotion(0.01f);
        EXPECT_GE(frames, 96);
        EXPECT_LE(frames, 97);
        EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -900));
        // Each frame while outside says so before the move.
        EXPECT_EQ(events[0], "BOUNCED_TOP");
        EXPECT_EQ(events[1], "CONTAINER_MOVED");
        EXPECT_EQ(events[2], "BOUNCED_TOP");
        // The end comes once; only the last move, when there is one, after it.
        const auto end = std::find(events.begin(), events.end(), "AUTO_SCROLL_ENDED");
        ASSERT_NE(end, events.end());
        EXPECT_EQ(std::count(end + 1, events.end(), "CONTAINER_MOVED"), events.end() - end - 1);
    }
}

TEST_F(ScrollViewMotion, WithoutBounceAMotionReachingAnEdgeEndsThere)
{
    view->jumpToPercentVertical(90); // y = -90
    events.clear();
    view->startAutoScrollWithSpeed(Vec2(0, 700), Vec2(0, 1000));
    const int frames = runMotion(kFrame);
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 20) << "the edge comes long before the motion's end";
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
    EXPECT_EQ(events[events.size() - 2], "AUTO_SCROLL_ENDED");
    EXPECT_EQ(events.back(), "CONTAINER_MOVED");
    EXPECT_EQ(std::count(events.begin(), events.end(), "AUTO_SCROLL_ENDED"), 1);
}

TEST_F(ScrollViewMotion, WithBounceAMotionBrakesPastTheEdgeThenSpringsBack)
{
    view->setBounceEnabled(true);
    view->jumpToPercentVertical(90);
    events.clear();
    view->startAutoScrollWithSpeed(Vec2(0, 700), Vec2(0, 1000));
    float farthest = 0.0f;
    int frames = 0;
    while (view->isAutoScrolling() && frames < 2000 &&
           std::find(events.begin(), events.end(), "AUTO_SCROLL_ENDED") == events.end()) {
        view->update(kFrame);
        farthest = std::max(farthest, view->getInnerContainerPosition().y);
        ++frames;
    }
    // The crossing frame's own step (at most 5 x 700 / 3.76 / 60 = 15.5
    // points), then 5 % of the rest of the way.
    EXPECT_GT(farthest, 0.0f);
    EXPECT_LT(farthest, 15.5f + 0.05f * 700.0f);
    EXPECT_NE(std::find(events.begin(), events.end(), "BOUNCED_BOTTOM"), events.end());
    ASSERT_TRUE(view->isAutoScrolling()) << "the spring back follows at once";
    EXPECT_FALSE(view->isBraking());
    EXPECT_GT(runMotion(kFrame), 0);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
}

TEST_F(ScrollViewMotion, AMotionFromOutsideGoingFurtherOutBrakesFromItsFirstStep)
{
    view->setInnerContainerPosition(Vec2(0, 10)); // 10 past the bottom
    view->setBounceEnabled(true);
    view->beginAutoScroll(Vec2(0, 100), 1.0f, false);
    EXPECT_TRUE(view->isBraking());
    view->update(0.01f);
    // 20 times faster, 5 % of the way: 10 + 100 * 0.2 * 0.05.
    EXPECT_NEAR(view->getInnerContainerPosition().y, 11.0f, 1e-4f);
}

TEST_F(ScrollViewMotion, AZeroTimeScrollLandsOnTheNextUpdate)
{
    for (float dt : {kFrame, 0.0f}) {
        SCOPED_TRACE(dt);
        view->jumpToBottom();
        events.clear();
        view->scrollToTop(0.0f, true);
        EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
        view->update(dt);
        EXPECT_FALSE(view->isAutoScrolling());
        EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -900));
        EXPECT_EQ(events, (Log{"AUTO_SCROLL_ENDED", "CONTAINER_MOVED"}));
    }
}

TEST_F(ScrollViewMotion, TheSceneDrivesTheMotionAndAScrollReplacesTheOneRunning)
{
    view->scrollToBottom(0.5f, false);
    view->scrollToPercentVertical(50, 0.5f, false);
    // Frames of the director, 0.1 s apart on the engine clock.
    for (int i = 0; i < 8; ++i) {
        clock.clock.advance(0.1);
        director->mainLoop();
    }
    EXPECT_FALSE(view->isAutoScrolling());
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -450));
}

} // namespace
} // namespace fw::test
