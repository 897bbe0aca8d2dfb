// A motion streak records the followed point as it moves, fades its points
// out over the fade time and draws them as one ribbon.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "2d/nodes/MotionStreak.h"
#include "SpecialNodesTestSupport.h"
#include "SpriteTestSupport.h"
#include "renderer/Renderer.h"

namespace fw::test {
namespace {

// Moves a 2D streak step by step and checks its point count, strip colours and queued commands, or
// the pixels of whole frames. Setting a position only stores it; update() then ages the points,
// removes the dead and appends the stored position if there is room and it is far enough away. The
// room is fixed at creation from the director's frame interval, so the fixture sets that interval
// before any streak is made.
class MotionStreakTest : public SceneFrameTest {
protected:
    void SetUp() override
    {
        SceneFrameTest::SetUp();
        // The base SetUp may have skipped the test, and its return does not stop this function.
        if (IsSkipped()) {
            return;
        }
        director->setAnimationInterval(1.0f / 30.0f);
        white = makeTexture(4, 4);
    }
    MotionStreak* streak(float fade = 1.0f, float minSeg = -1.0f, float stroke = 10.0f)
    {
        return MotionStreak::create(fade, minSeg, stroke, Color3B(255, 255, 255), white);
    }
    Texture2D* white = nullptr;
};

TEST_F(MotionStreakTest, RoomComesFromTheFadeAndTheFrameInterval)
{
    struct Case {
        float interval;
        float fade;
        unsigned int points;
    };
    // The room is fade / interval, cut to a whole number, plus 2: 2 / 0.5 + 2 = 6, while 0.1 /
    // 0.25 = 0.4 falls to 0 and leaves 2.
    const Case cases[] = {
        // 1 / 0.033333335f is 29.999998 in float: 29 + 2, not 32.
        {1.0f / 30.0f, 1.0f, 31},
        {1.0f / 60.0f, 0.5f, 31},
        {0.5f, 2.0f, 6},
        {0.25f, 0.1f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.interval) + " s frames, fade " + std::to_string(c.fade));
        // Must come before streak(), which reads the interval when it creates the node.
        director->setAnimationInterval(c.interval);
        MotionStreak* s = streak(c.fade);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getMaxPoints(), c.points);
    }
}

TEST_F(MotionStreakTest, FadesThatGiveNoUsableRoomAreRefused)
{
    LogCapture logs;
    const float fades[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           1e9f};
    for (float fade : fades) {
        SCOPED_TRACE(fade);
        EXPECT_EQ(streak(fade), nullptr);
    }
    // Counted before the missing picture is tried, so that only the five refused fades are in the
    // log.
    EXPECT_EQ(LogCapture::lines().size(), 5u);
    EXPECT_EQ(MotionStreak::create(1.0f, -1.0f, 10.0f, Color3B::WHITE, "no-such-picture.png"), nullptr);
}

TEST_F(MotionStreakTest, NothingIsRecordedOrDrawnBeforeTheFirstPosition)
{
    MotionStreak* s = streak();
    s->update(0.1f);
    s->update(0.1f);
    EXPECT_EQ(s->getPointCount(), 0u);
    EXPECT_FALSE(s->isStartingPositionInitialized());
    Renderer* renderer = director->getRenderer();
    s->draw(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(renderer->getRenderQueue(0).size(), 0u);

    s->setPosition(Vec2(5, 5));
    EXPECT_EQ(s->getPosition(), Vec2(5, 5));
    EXPECT_EQ(s->getPosition3D(), Vec3(5, 5, 0));
    s->update(0.1f);
    EXPECT_EQ(s->getPointCount(), 1u);
}

TEST_F(MotionStreakTest, PointsCloserThanTheMinimumSegmentAreSkipped)
{
    // minSeg -1 with stroke 10: a minimum segment of 2.
    MotionStreak* s = streak(1.0f, -1.0f, 10.0f);
    // Distance is measured from the last recorded point, not the last position set: 4.0 is 1.9
    // from 2.1 and is skipped, then 5.0 is 2.9 from 2.1 and is kept.
    const struct {
        float x;
        unsigned int points;
    } steps[] = {{0.0f, 1}, {1.9f, 1}, {2.1f, 2}, {4.0f, 2}, {5.0f, 3}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.x);
        s->setPosition(step.x, 0.0f);
        s->update(0.001f);
        EXPECT_EQ(s->getPointCount(), step.points);
    }
}

TEST_F(MotionStreakTest, AStreakThatStopsFadesOutCompletely)
{
    MotionStreak* s = streak(1.0f, -1.0f, 10.0f);
    s->setPosition(0.0f, 0.0f);
    s->update(0.0f);
    s->setPosition(20.0f, 0.0f);
    s->update(0.0f);
    ASSERT_EQ(s->getPointCount(), 2u);
    s->update(0.5f);
    EXPECT_EQ(s->getPointCount(), 2u) << "standing still adds nothing";
    // Half a life left gives 0.5 * 255 = 127.5, cut to 127.
    EXPECT_EQ(s->getStripColors()[0].a, 127);
    // The dead points go; what stays is the one current point, too few for
    // a ribbon.
    s->update(0.5f);
    EXPECT_LE(s->getPointCount(), 1u);
    Renderer* renderer = director->getRenderer();
    s->draw(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(renderer->getRenderQueue(0).size(), 0u);
}

TEST_F(MotionStreakTest, TintingKeepsTheFadingAlphas)
{
    MotionStreak* s = streak();
    s->setPosition(0.0f, 0.0f);
    s->update(0.0f);
    s->setPosition(20.0f, 0.0f);
    // The first point ages to 0.75, and 0.75 * 255 is cut to 191. The second is appended after the
    // ageing, so it keeps 255.
    s->update(0.25f);
    s->tintWithColor(Color3B(10, 20, 30));
    const Color4B* colors = s->getStripColors();
    EXPECT_EQ(colors[0], Color4B(10, 20, 30, 191));
    EXPECT_EQ(colors[1], Color4B(10, 20, 30, 191));
    EXPECT_EQ(colors[2], Color4B(10, 20, 30, 255));
    EXPECT_EQ(s->getColor(), Color3B(10, 20, 30));
}

TEST_F(MotionStreakTest, AFullStreakDropsNewPositionsUntilPointsDie)
{
    MotionStreak* s = streak(1.0f, 1.0f, 4.0f);
    const unsigned int room = s->getMaxPoints();
    // The loop runs room + 1 times, so its last position already finds the streak full. The steps
    // of 10 exceed the minimum segment of 1, and the ageing adds up to only a few hundredths of a
    // life, so no point dies on the way.
    for (unsigned int i = 0; i <= room; ++i) {
        s->setPosition(static_cast<float>(i) * 10.0f, 0.0f);
        s->update(0.001f);
    }
    EXPECT_EQ(s->getPointCount(), room);
    s->setPosition(-50.0f, 0.0f);
    s->update(0.001f);
    EXPECT_EQ(s->getPointCount(), room) << "no room for the new position";

    // Ages every point past its life: the dead go and the new one comes.
    s->update(2.0f);
    // Dead points are removed before the append within the same update, so the position refused
    // above finds room at once and starts at full alpha.
    EXPECT_EQ(s->getPointCount(), 1u);
    EXPECT_EQ(s->getStripColors()[0].a, 255);
}

TEST_F(MotionStreakTest, TheRibbonIsDrawnAlongThePath)
{
    MotionStreak* s = streak(1.0f, -1.0f, 8.0f);
    scene->addChild(s);
    s->setPosition(8.0f, 32.0f);
    frames();
    // The position at 8 was recorded by the frames before the loop. Each further step of 8 exceeds
    // the minimum segment of 1.6, so the ribbon passes through x = 32.
    for (float x = 16.0f; x <= 56.0f; x += 8.0f) {
        s->setPosition(x, 32.0f);
        frames();
    }
    const Pixel onPath = at(32, 32);
    EXPECT_GT(onPath[0], 100) << str(onPath);
    // A stroke of 8 around y = 32 reaches from 28 to 36, so both probes lie well outside it.
    EXPECT_EQ(at(32, 48), kBlack) << "beyond the stroke";
    EXPECT_EQ(at(32, 16), kBlack) << "beyond the stroke";
    EXPECT_EQ(s->getPosition(), Vec2(56.0f, 32.0f));
    EXPECT_EQ(s->Node::getPosition(), Vec2::ZERO) << "the node itself stays put";
}

} // namespace
} // namespace fw::test
