// A progress timer builds a fan (radial) or strips (bar) from its sprite's
// quad for the percentage, and draws only that part of the sprite.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "2d/nodes/ProgressTimer.h"
#include "SpecialNodesTestSupport.h"
#include "SpriteTestSupport.h"

namespace fw::test {
namespace {

// These tests check what a progress timer builds for a given type, direction, midpoint and
// percentage, then what it leaves on screen. Most read the vertices straight from the timer after
// its setters have run, without a frame; the last one puts timers into the scene and reads pixels
// back. The order of calls matters: a percentage change builds the geometry, while a change of
// type or direction throws it away. So a test sets the shape first and the percentage last. The
// helpers turn vertex positions into fractions of the sprite, which lets the expected shapes be
// written as corners and midpoints.
class ProgressTimerTest : public SceneFrameTest {
protected:
    // A 16 x 16 white sprite: its quad runs from (0, 0) to (16, 16).
    static ProgressTimer* timer(bool rotated = false)
    {
        Texture2D* texture = makeTexture(16, 16);
        Sprite* sprite = Sprite::createWithTexture(texture, Rect(0, 0, 16, 16), rotated);
        return ProgressTimer::create(sprite);
    }
    // The vertices as points of the sprite's unit square.
    static std::vector<Vec2> alphaPoints(const ProgressTimer* progress)
    {
        std::vector<Vec2> points;
        for (int i = 0; i < progress->getVertexCount(); ++i) {
            const Vec2& v = progress->getVertexData()[i].vertices;
            // Dividing by 16 only fits the 16 x 16 sprite that timer() makes: a vertex at (16, 8)
            // becomes (1, 0.5).
            points.emplace_back(v.x / 16.0f, v.y / 16.0f);
        }
        return points;
    }
    // Compares in order, since the order of the vertices decides which triangles a fan or strip
    // forms. The sizes are compared first, which keeps expected[i] in range in the loop, and the
    // first vertex that differs is the one reported.
    static ::testing::AssertionResult samePoints(const std::vector<Vec2>& got, const std::vector<Vec2>& expected)
    {
        if (got.size() != expected.size()) {
            return ::testing::AssertionFailure() << got.size() << " vertices, expected " << expected.size();
        }
        for (size_t i = 0; i < got.size(); ++i) {
            if (!near(got[i], expected[i], 1e-4f)) {
                return ::testing::AssertionFailure()
                       << "vertex " << i << " is (" << got[i].x << ", " << got[i].y << "), expected (" << expected[i].x
                       << ", " << expected[i].y << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(ProgressTimerTest, ShapesFollowTypePercentageMidpointAndDirection)
{
    // A radial case lists the fan's centre first, then the rim in drawing order. At 0% the hit
    // falls on the start, so the fan is three vertices without area; at 100% the rim passes all
    // four corners and ends where it began, seven in total. A bar case lists pairs, upper then
    // lower, from left to right.
    struct Case {
        const char* name;
        ProgressTimer::Type type;
        bool reversed;
        Vec2 midpoint;
        Vec2 rate;
        float percentage;
        std::vector<Vec2> expected;
    };
    const Vec2 mid(0.5f, 0.5f);
    const Vec2 top(0.5f, 1.0f);
    const auto radial = ProgressTimer::Type::RADIAL;
    const auto bar = ProgressTimer::Type::BAR;
    const Case cases[] = {
        // Clockwise from 12 o'clock: past the top-right corner to 3 o'clock.
        {"radial 25%", radial, false, mid, Vec2(1, 1), 25, {mid, top, {1, 1}, {1, 0.5f}}},
        {"radial 0%", radial, false, mid, Vec2(1, 1), 0, {mid, top, top}},
        {"radial 100%", radial, false, mid, Vec2(1, 1), 100, {mid, top, {1, 1}, {1, 0}, {0, 0}, {0, 1}, top}},
        {"reversed radial 25%", radial, true, mid, Vec2(1, 1), 25, {mid, top, {0, 1}, {0, 0.5f}}},
        // Grows from the left edge over the full height.
        {"bar 50% from the left", bar, false, Vec2(0, 0.5f), Vec2(1, 0), 50, {{0, 1}, {0, 0}, {0.5f, 1}, {0.5f, 0}}},
        // The outer quarters stay, the middle half opens.
        {"reversed bar 50%",
         bar,
         true,
         mid,
         Vec2(1, 0),
         50,
         {{0, 1}, {0, 0}, {0.25f, 1}, {0.25f, 0}, {0.75f, 1}, {0.75f, 0}, {1, 1}, {1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh timer for each case keeps the type, direction and midpoint of the previous one
        // out of it.
        ProgressTimer* progress = timer();
        // The shape is set before the percentage because a new type or direction empties the
        // vertices, and only the percentage calls below fill them again.
        progress->setType(c.type);
        progress->setReverseDirection(c.reversed);
        progress->setMidpoint(c.midpoint);
        progress->setBarChangeRate(c.rate);
        // Away and back, so that 0% is built too.
        progress->setPercentage(c.percentage == 50 ? 10 : 50);
        progress->setPercentage(c.percentage);
        EXPECT_TRUE(samePoints(alphaPoints(progress), c.expected));
    }
}

TEST_F(ProgressTimerTest, ANewTypeOrDirectionDrawsNothingUntilThePercentageChanges)
{
    ProgressTimer* progress = timer();
    EXPECT_EQ(progress->getVertexCount(), 0) << "0% at creation builds nothing";
    progress->setPercentage(25);
    // The centre, 12 o'clock, the top-right corner and the hit at 3 o'clock.
    ASSERT_EQ(progress->getVertexCount(), 4);

    // A fan's vertices do not make a strip, so the old ones are dropped rather than kept for the
    // new type.
    progress->setType(ProgressTimer::Type::BAR);
    EXPECT_EQ(progress->getVertexCount(), 0);
    progress->setPercentage(30);
    EXPECT_EQ(progress->getVertexCount(), 4);

    progress->setReverseDirection(true);
    EXPECT_EQ(progress->getVertexCount(), 0);
    progress->setMidpoint(Vec2(0.2f, 0.2f));
    EXPECT_EQ(progress->getVertexCount(), 0) << "the midpoint alone rebuilds nothing";
    progress->setSprite(Sprite::createWithTexture(makeTexture(8, 8)));
    EXPECT_EQ(progress->getVertexCount(), 0) << "a new sprite rebuilds only geometry that existed";
    progress->setPercentage(40);
    // A reversed bar leaves a strip on either side of the opening, four vertices each.
    EXPECT_EQ(progress->getVertexCount(), 8);
}

TEST_F(ProgressTimerTest, PercentageAndMidpointAreClamped)
{
    ProgressTimer* progress = timer();
    progress->setPercentage(250);
    EXPECT_EQ(progress->getPercentage(), 100);
    progress->setPercentage(-3);
    EXPECT_EQ(progress->getPercentage(), 0);
    // Each axis is clamped by itself: x goes from -1 up to 0, y from 7 down to 1.
    progress->setMidpoint(Vec2(-1, 7));
    EXPECT_EQ(progress->getMidpoint(), Vec2(0, 1));
}

TEST_F(ProgressTimerTest, ARotatedFrameSwapsOnlyTheTextureAxes)
{
    // The two timers differ in the rotated flag alone, so vertex 3 is the same point of the fan in
    // both and can be compared directly.
    ProgressTimer* plain = timer(false);
    ProgressTimer* turned = timer(true);
    for (ProgressTimer* progress : {plain, turned}) {
        progress->setPercentage(25);
    }
    const V3F_C4B_T2F_Quad& quad = turned->getSprite()->getQuad();
    // The hit at alpha (1, 0.5) reads the texture at (0.5, 1) of the quad's
    // texture-coordinate box; its position stays where the plain one is.
    const V2F_C4B_T2F& hit = turned->getVertexData()[3];
    // With the axes swapped, the hit's height 0.5 picks u halfway between the quad's left and
    // right, and its x of 1 picks v at the top-right corner's value.
    EXPECT_FLOAT_EQ(hit.texCoords.u, quad.bl.texCoords.u * 0.5f + quad.tr.texCoords.u * 0.5f);
    EXPECT_FLOAT_EQ(hit.texCoords.v, quad.tr.texCoords.v);
    EXPECT_EQ(hit.vertices, plain->getVertexData()[3].vertices);
}

TEST_F(ProgressTimerTest, ColourAndOpacityAreTheSpritesAndReachTheVertices)
{
    ProgressTimer* progress = timer();
    // The vertices exist before the colour is set, so the colour has to reach geometry already
    // built, not just the next build.
    progress->setPercentage(60);
    progress->setColor(Color3B(10, 20, 30));
    progress->setOpacity(40);
    EXPECT_EQ(progress->getSprite()->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(progress->getOpacity(), 40);
    // Taken from the sprite's quad because red, green and blue may be stored differently from the
    // values set; only the alpha of 40 is pinned down.
    const Color4B expected = progress->getSprite()->getQuad().tl.colors;
    EXPECT_EQ(expected.a, 40);
    for (int i = 0; i < progress->getVertexCount(); ++i) {
        EXPECT_EQ(progress->getVertexData()[i].colors, expected) << "vertex " << i;
    }
}

TEST_F(ProgressTimerTest, OnlyThePartForThePercentageIsDrawn)
{
    // A view pixel, y from the bottom, that must be white when lit and the scene's black
    // otherwise.
    struct Probe {
        int x;
        int y;
        bool lit;
    };
    struct Case {
        const char* name;
        ProgressTimer::Type type;
        bool reversed;
        Vec2 rate;
        std::vector<Probe> probes;
    };
    // The sprite fills the view: 16 points scaled by 4 around the centre.
    const Case cases[] = {
        {"radial 25%: the top-right quarter",
         ProgressTimer::Type::RADIAL,
         false,
         Vec2(1, 1),
         {{40, 50, true}, {50, 40, true}, {24, 50, false}, {50, 24, false}, {20, 20, false}}},
        {"reversed bar 25%: all but the middle quarter",
         ProgressTimer::Type::BAR,
         true,
         Vec2(1, 0),
         {{4, 32, true}, {60, 32, true}, {32, 32, false}, {32, 10, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressTimer* progress = timer();
        progress->setType(c.type);
        progress->setReverseDirection(c.reversed);
        progress->setBarChangeRate(c.rate);
        // For the radial case, (40, 50) and (50, 40) lie on either side of the diagonal, one in
        // each of the fan's two triangles. For the reversed bar, the opening is a quarter of 64
        // pixels around the centre, x 24 to 40, so x 32 is dark while 4 and 60 are lit.
        progress->setPercentage(25);
        progress->setPosition(32, 32);
        progress->setScale(4.0f);
        scene->addChild(progress);
        frames();
        for (const Probe& p : c.probes) {
            const Pixel expected = p.lit ? Pixel{255, 255, 255, 255} : kBlack;
            EXPECT_EQ(at(p.x, p.y), expected) << "at (" << p.x << ", " << p.y << ")";
        }
        // Each timer spans the whole view, so one left in the scene would light pixels that the
        // next case expects dark.
        progress->removeFromParent();
    }
}

} // namespace
} // namespace fw::test
