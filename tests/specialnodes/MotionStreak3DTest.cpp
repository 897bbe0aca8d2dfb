// A 3D motion streak records its head as it moves through space, ages its
// points over the fade time and draws them as one ribbon across its sweep
// axis.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "3d/MotionStreak3D.h"
#include "SpecialNodesTestSupport.h"
#include "SpriteTestSupport.h"
#include "renderer/Renderer.h"

namespace fw::test {
namespace {

// Steers a 3D streak by hand, then reads back its points and strip arrays, or the pixels of whole
// frames. A position setter only stores the head; the next update() ages the kept points, drops
// the dead ones and then appends the head if it lies far enough away, so each test sets a position
// first and updates after. An update of 0 seconds records a point without ageing any. Each point
// owns two neighbouring strip entries, so point i is found at 2 * i and 2 * i + 1.
class MotionStreak3DTest : public SceneFrameTest {
protected:
    void SetUp() override
    {
        SceneFrameTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so this one has to
        // check before it makes a texture.
        if (IsSkipped()) {
            return;
        }
        white = makeTexture(4, 4);
    }
    // A minimum segment of -1 asks the streak to derive it from the stroke, as stroke / 5.
    MotionStreak3D* streak(float fade = 1.0f, float minSeg = -1.0f, float stroke = 10.0f)
    {
        return MotionStreak3D::create(fade, minSeg, stroke, Color3B(255, 255, 255), white);
    }
    Texture2D* white = nullptr;
};

TEST_F(MotionStreak3DTest, RoomIsSixtyPointsASecondOfFadePlusTwo)
{
    struct Case {
        float fade;
        unsigned int points;
    };
    // Fade times 60, cut to a whole number, plus 2: 0.01 gives 0.6, which falls to 0 and leaves 2.
    const Case cases[] = {{0.5f, 32}, {1.0f, 62}, {0.01f, 2}, {2.0f, 122}};
    // The director's frame interval plays no part.
    director->setAnimationInterval(1.0f / 30.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fade);
        MotionStreak3D* s = streak(c.fade);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getMaxPoints(), c.points);
    }
}

TEST_F(MotionStreak3DTest, FadesThatGiveNoUsableRoomAndMissingTexturesAreRefused)
{
    LogCapture logs;
    // Zero, negative and not-a-number fades give no count of points, and the last two give one far
    // too large to allocate.
    const float fades[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           1e9f};
    for (float fade : fades) {
        SCOPED_TRACE(fade);
        EXPECT_EQ(streak(fade), nullptr);
    }
    // One line is logged for each refused fade. They are counted before the missing picture is
    // tried, as that may log lines of its own.
    EXPECT_EQ(LogCapture::lines().size(), 5u);
    EXPECT_EQ(MotionStreak3D::create(1.0f, -1.0f, 10.0f, Color3B::WHITE, "no-such-picture.png"), nullptr);
}

TEST_F(MotionStreak3DTest, AnUpdateAgesEveryPointByDeltaOverFade)
{
    MotionStreak3D* s = streak(0.5f);
    s->setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
    s->update(0.0f);
    s->setPosition3D(Vec3(10.0f, 0.0f, 0.0f));
    s->update(0.0f);
    ASSERT_EQ(s->getPointCount(), 2u);
    // Ages by (1/30) / 0.5 = 1/15 of a life, leaving 14/15. The head has not moved, so no third
    // point joins the two.
    s->update(1.0f / 30.0f);
    for (unsigned int i = 0; i < 2; ++i) {
        EXPECT_NEAR(s->getPointStates()[i], 1.0f - 1.0f / 15.0f, 1e-6f);
        EXPECT_EQ(s->getStripColors()[i * 2].a, static_cast<uint8_t>(s->getPointStates()[i] * 255.0f));
        EXPECT_EQ(s->getStripColors()[i * 2 + 1].a, s->getStripColors()[i * 2].a);
    }
    // Half a second later both are gone.
    s->update(0.5f);
    EXPECT_EQ(s->getPointCount(), 1u) << "only the head, appended anew";
}

TEST_F(MotionStreak3DTest, AHeadIsAppendedOnlyWhenFarEnoughFromTheLastTwoPoints)
{
    // Minimum segment -1 with stroke 10: stroke / 5 = 2, squared 4.
    struct Case {
        const char* what;
        Vec3 head;
        unsigned int points;
    };
    // The recorded points are (0, 3, 0) and then (0, 5, 0). A head needs a squared distance of at
    // least 4 from the later one and 8 from the earlier one. (0, 5, 1.9) has only 3.61 to the
    // later. (0, 3, 2) has 8 to the later but just 4 to the earlier. (0, 7, 0) has 4 and 16, and a
    // distance equal to the limit is accepted.
    const Case cases[] = {
        {"closer than 2 to the last point", Vec3(0.0f, 5.0f, 1.9f), 2},
        {"2 from the last point, closer than sqrt(8) to the one before", Vec3(0.0f, 3.0f, 2.0f), 2},
        {"far from both", Vec3(0.0f, 5.0f, 3.0f), 3},
        {"exactly 2 along the path", Vec3(0.0f, 7.0f, 0.0f), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MotionStreak3D* s = streak(1.0f, -1.0f, 10.0f);
        EXPECT_EQ(s->getMinSegmentSquared(), 4.0f);
        s->setPosition3D(Vec3(0.0f, 3.0f, 0.0f));
        s->update(0.0f);
        s->setPosition3D(Vec3(0.0f, 5.0f, 0.0f));
        s->update(0.0f);
        ASSERT_EQ(s->getPointCount(), 2u);
        const Tex2F before = s->getStripTexCoords()[2];
        s->setPosition3D(c.head);
        s->update(0.0f);
        EXPECT_EQ(s->getPointCount(), c.points);
        if (c.points == 2) {
            EXPECT_EQ(s->getStripTexCoords()[2].v, before.v) << "the layout stays as it was";
        } else {
            EXPECT_EQ(s->getPoints()[2], c.head);
            // The v coordinate is the point's index over the point count, so a third point moves
            // the second from its old place to 1/3. Entry 5 is the far edge of the third point.
            EXPECT_FLOAT_EQ(s->getStripTexCoords()[2].v, 1.0f / 3.0f);
            EXPECT_EQ(s->getStripTexCoords()[5].u, 1.0f);
        }
    }
}

TEST_F(MotionStreak3DTest, AStreakNeverPositionedNeitherAgesNorAppends)
{
    MotionStreak3D* s = streak();
    s->update(0.1f);
    s->update(0.1f);
    EXPECT_EQ(s->getPointCount(), 0u);
    EXPECT_FALSE(s->isStartingPositionInitialized());
    // Points kept from before stop ageing when the flag is taken back.
    s->setPosition3D(Vec3(1.0f, 2.0f, 3.0f));
    s->update(0.0f);
    s->setStartingPositionInitialized(false);
    // Half a fade would leave 0.5 if the update ran; a state of exactly 1 shows that it returned
    // before ageing.
    s->update(0.5f);
    EXPECT_EQ(s->getPointStates()[0], 1.0f);
    // A streak made bare has no room, so a position gives it nothing to do.
    auto* bare = new MotionStreak3D();
    bare->autorelease();
    bare->setPosition3D(Vec3(1.0f, 2.0f, 3.0f));
    bare->update(0.1f);
    EXPECT_EQ(bare->getPointCount(), 0u);
}

TEST_F(MotionStreak3DTest, TheStripLiesAcrossTheUnitSweepAxis)
{
    MotionStreak3D* s = streak(1.0f, -1.0f, 4.0f);
    EXPECT_EQ(s->getSweepAxis(), Vec3(0.0f, 1.0f, 0.0f));
    s->setSweepAxis(Vec3(0.0f, 0.0f, 2.0f));
    EXPECT_EQ(s->getSweepAxis(), Vec3(0.0f, 0.0f, 1.0f));
    s->setPosition3D(Vec3(1.0f, 2.0f, 3.0f));
    s->update(0.0f);
    // Half the stroke of 4 to either side of z = 3 gives 5 and 1. An axis left at length 2 would
    // have doubled that offset.
    EXPECT_EQ(s->getStripVertices()[0], Vec3(1.0f, 2.0f, 5.0f));
    EXPECT_EQ(s->getStripVertices()[1], Vec3(1.0f, 2.0f, 1.0f));
    EXPECT_EQ(s->getStripTexCoords()[0].u, 0.0f);
    EXPECT_EQ(s->getStripTexCoords()[1].u, 1.0f);
}

TEST_F(MotionStreak3DTest, PositionSettersMoveTheHeadAndNotTheNode)
{
    struct Case {
        const char* what;
        void (*set)(MotionStreak3D*);
        Vec3 head;
    };
    const Case cases[] = {
        {"Vec2 puts z at 0", [](MotionStreak3D* s) { s->setPosition(Vec2(4.0f, 5.0f)); }, Vec3(4.0f, 5.0f, 0.0f)},
        {"x and y keep z", [](MotionStreak3D* s) { s->setPosition(4.0f, 5.0f); }, Vec3(4.0f, 5.0f, 3.0f)},
        {"x alone", [](MotionStreak3D* s) { s->setPositionX(4.0f); }, Vec3(4.0f, 2.0f, 3.0f)},
        {"y alone", [](MotionStreak3D* s) { s->setPositionY(5.0f); }, Vec3(1.0f, 5.0f, 3.0f)},
        {"3D", [](MotionStreak3D* s) { s->setPosition3D(Vec3(7.0f, 8.0f, 9.0f)); }, Vec3(7.0f, 8.0f, 9.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MotionStreak3D* s = streak();
        s->setPosition3D(Vec3(1.0f, 2.0f, 3.0f));
        // No update has run yet, so (1, 2, 3) is stored as the head but not recorded. Taking the
        // flag back makes each setter prove that it raises the flag itself, and the first point
        // recorded is then the setter's result.
        s->setStartingPositionInitialized(false);
        c.set(s);
        EXPECT_TRUE(s->isStartingPositionInitialized());
        s->update(0.0f);
        EXPECT_EQ(s->getPoints()[0], c.head);
        EXPECT_EQ(s->getPosition(), Vec2(c.head.x, c.head.y));
        float x = 0.0f;
        float y = 0.0f;
        s->getPosition(&x, &y);
        EXPECT_EQ(Vec2(x, y), Vec2(c.head.x, c.head.y));
        EXPECT_EQ(s->getPositionX(), c.head.x);
        EXPECT_EQ(s->getPositionY(), c.head.y);
        EXPECT_EQ(s->getPosition3D(), Vec3(c.head.x, c.head.y, 0.0f)) << "z is the node's own";
        EXPECT_EQ(s->Node::getPosition(), Vec2::ZERO);
    }
}

TEST_F(MotionStreak3DTest, TintingKeepsTheFadingAlphas)
{
    MotionStreak3D* s = streak();
    s->setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
    s->update(0.0f);
    s->setPosition3D(Vec3(10.0f, 0.0f, 0.0f));
    // Ageing comes before appending, so the first point drops to 0.75 while the new one starts at
    // full life. That gives the tint two different alphas to preserve.
    s->update(0.25f);
    ASSERT_EQ(s->getPointCount(), 2u);
    const uint8_t oldAlpha = s->getStripColors()[0].a;
    ASSERT_LT(oldAlpha, 255);
    s->tintWithColor(Color3B(10, 20, 30));
    for (unsigned int i = 0; i < 4; ++i) {
        const Color4B c = s->getStripColors()[i];
        EXPECT_EQ(Color3B(c.r, c.g, c.b), Color3B(10, 20, 30));
        EXPECT_EQ(c.a, i < 2 ? oldAlpha : 255);
    }
    EXPECT_EQ(s->getColor(), Color3B(10, 20, 30));
}

TEST_F(MotionStreak3DTest, OnePointDrawsNothingAndTwoQueueOneCommand)
{
    MotionStreak3D* s = streak();
    Renderer* renderer = director->getRenderer();
    s->setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
    s->update(0.0f);
    s->draw(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(renderer->getRenderQueue(0).size(), 0u);
    s->setPosition3D(Vec3(10.0f, 0.0f, 0.0f));
    s->update(0.0f);
    s->draw(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(renderer->getRenderQueue(0).size(), 1u);
    // Empties the queue, so the command from this direct draw call is not left for a later frame.
    renderer->clean();
    s->reset();
    EXPECT_EQ(s->getPointCount(), 0u);
}

TEST_F(MotionStreak3DTest, TheRibbonIsDrawnAlongThePath)
{
    MotionStreak3D* s = streak(1.0f, -1.0f, 8.0f);
    s->setTexture(makeTexture(4, 4, true, [](int, int) { return Color4B(255, 0, 0, 255); }));
    scene->addChild(s);
    s->setPosition3D(Vec3(8.0f, 32.0f, 0.0f));
    frames();
    // Steps of 8 are well over the minimum segment of 8 / 5 = 1.6, so every stop is recorded.
    for (float x = 16.0f; x <= 56.0f; x += 8.0f) {
        s->setPosition3D(Vec3(x, 32.0f, 0.0f));
        frames();
    }
    const Pixel onPath = at(32, 32);
    // The bound is loose because the points have been fading since they were recorded.
    EXPECT_GT(onPath[0], 100) << str(onPath);
    EXPECT_EQ(onPath[1], 0) << str(onPath);
    EXPECT_EQ(at(32, 48), kBlack) << "beyond the stroke";
    EXPECT_EQ(at(32, 16), kBlack) << "beyond the stroke";
    // The default axis is y, so a stroke of 8 spans y from 28 to 36.
    EXPECT_EQ(s->getStripVertices()[0].y, 36.0f);
}

} // namespace
} // namespace fw::test
