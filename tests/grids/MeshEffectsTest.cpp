// The mesh effects move each point of a Grid3D from its base shape: waves in
// depth, ripples, a lens computed once, shaking, liquid, planar waves, a
// twirl and the page flips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "2d/actions/ActionGrid3D.h"
#include "GridsTestSupport.h"

namespace fw::test {
namespace {

// Written out to float precision, so that the expected values below are worked out in float as
// well.
constexpr float kPi = 3.1415927f;

// Each test starts an effect with run, calls update by hand at chosen times and compares the mesh
// with a formula written out in the test. No frame has to be drawn: update alone writes the
// vertices.
class MeshEffectsTest : public GridSceneTest {
protected:
    // A grid node of the whole 64 x 64 view with the effect started on it.
    template <class A>
    A* run(A* action)
    {
        // A second run in the same test replaces this pointer, so mesh() reads the grid of the
        // effect started last. The earlier node stays in the scene unless the test removes it.
        node = addGridNode();
        return start(action, node);
    }
    // The cast is unchecked: it holds for effects that put a Grid3D on the node, and it needs a
    // run first, since node is null until then.
    Grid3D* mesh() const { return static_cast<Grid3D*>(node->getGrid()); }
    // Where point (x, y) lies before any effect, on a grid of `columns` x
    // `rows` over the view.
    static Vec3 base(const Vec2& p, int columns, int rows)
    {
        // On a 4 x 4 grid a step is 64 / 4 = 16, so point (1, 2) lies at (16, 32, 0).
        return Vec3(p.x * 64.0f / static_cast<float>(columns), p.y * 64.0f / static_cast<float>(rows), 0.0f);
    }

    NodeGrid* node = nullptr;
};

TEST_F(MeshEffectsTest, Waves3DAtTheStartAlreadyLiftsByTheBaseCoordinates)
{
    auto* waves = run(Waves3D::create(1.0f, Size(4, 4), 2, 10.0f));
    for (float t : {0.0f, 0.3f}) {
        waves->update(t);
        for (const Vec2& p : points(4, 4)) {
            const Vec3 b = base(p, 4, 4);
            // At t = 0 the time term is gone but the coordinate term stays: point (2, 1) at (32,
            // 16) is lifted by sin(0.48) * 10, about 4.62.
            const float z = std::sin(kPi * t * 2 * 2 + (b.x + b.y) * 0.01f) * 10.0f;
            expectNear(mesh()->getVertex(p), Vec3(b.x, b.y, z), 1e-4f, where(p) + " at " + std::to_string(t));
        }
    }
    // A rate of 0 cancels the lift. Had the update built on the vertices of the earlier ones,
    // their lift would still show here.
    waves->setAmplitudeRate(0.0f);
    waves->update(0.3f);
    EXPECT_EQ(mesh()->getVertices(), mesh()->getBaseVertices()) << "each frame starts from the base shape";
}

TEST_F(MeshEffectsTest, Ripple3DMovesOnlyInsideItsRadiusAndMostAtItsCentre)
{
    // Centre on point (2, 2), radius two steps: points (0, 2) and (4, 2) lie
    // exactly on the rim.
    auto* ripple = run(Ripple3D::create(1.0f, Size(4, 4), Vec2(32, 32), 32.0f, 1, 4.0f));
    const float t = 0.2f;
    ripple->update(t);
    for (const Vec2& p : points(4, 4)) {
        const Vec3 b = base(p, 4, 4);
        const float r = Vec2(b.x, b.y).distance(Vec2(32, 32));
        float z = 0.0f;
        // The comparison is strict, so a point at exactly 32 keeps z = 0. Point (1, 2) has r = 16
        // and d = 16: the rate is 0.5 squared = 0.25, and z = 0.25 * sin(1.6 + 0.4 pi) * 4, about
        // 0.28.
        if (r < 32.0f) {
            const float d = 32.0f - r;
            z = (d / 32.0f) * (d / 32.0f) * std::sin(d * 0.1f + kPi * t * 2) * 4.0f;
        }
        expectNear(mesh()->getVertex(p), Vec3(b.x, b.y, z), 1e-4f, where(p));
    }
    EXPECT_NEAR(mesh()->getVertex(Vec2(2, 2)).z, std::sin(3.2f + kPi * t * 2) * 4.0f, 1e-4f) << "rate 1 at r = 0";
    // Compared exactly, without a tolerance: a rim point must be left alone, not moved by a tiny
    // amount.
    EXPECT_EQ(mesh()->getVertex(Vec2(0, 2)).z, 0.0f);
}

TEST_F(MeshEffectsTest, Lens3DIsWorkedOutOnceAndAgainOnlyWhenItMoves)
{
    auto* lens = run(Lens3D::create(1.0f, Size(4, 4), Vec2(32, 32), 40.0f));
    EXPECT_FLOAT_EQ(lens->getLensEffect(), 0.7f);
    lens->update(0.0f);
    const std::vector<GLfloat> first = mesh()->getVertices();
    // Without this the steps below could pass on a lens that does nothing at all.
    ASSERT_NE(first, mesh()->getBaseVertices());
    // Point (1, 2) lies 16 from the centre.
    const float pre = (40.0f - 16.0f) / 40.0f;
    // Here pre is 24 / 40 = 0.6. Raised to the power 0.7 it is about 0.699, and times 40 * 0.7 =
    // 28 that gives a height of about 19.6.
    EXPECT_NEAR(mesh()->getVertex(Vec2(1, 2)).z, std::exp(std::log(pre) * 0.7f) * 40.0f * 0.7f, 1e-3f);
    EXPECT_EQ(mesh()->getVertex(Vec2(2, 2)).z, 0.0f) << "the centre itself is not raised";

    struct Step {
        const char* what;
        Vec2 position;
        bool recomputed;
    };
    // Neither setter makes the lens work its mesh out again. Both values wait for the next real
    // move, which is why the first step expects no change and the second one does.
    lens->setLensEffect(1.5f);
    lens->setConcave(true);
    const float nudged = 0.25f + 6e-8f; // a float step below the vector tolerance
    // Guards the third step: if the sum rounded back to 0.25, that step would set the same
    // position again and test nothing.
    ASSERT_NE(nudged, 0.25f);
    const Step steps[] = {
        {"new effect, same place", Vec2(32, 32), false},
        {"a real move", Vec2(0.25f, 32), true},
        {"a move below the tolerance", Vec2(nudged, 32), false},
    };
    std::vector<GLfloat> last = first;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        lens->setPosition(step.position);
        lens->update(0.5f);
        // Each step is compared with the mesh the step before it left, so the order of the table
        // matters.
        EXPECT_EQ(mesh()->getVertices() != last, step.recomputed);
        last = mesh()->getVertices();
    }
    // Point (1, 2) is 15.75 from the moved centre (0.25, 32), well inside the radius of 40, so the
    // concave lens pushes it below zero.
    EXPECT_LT(mesh()->getVertex(Vec2(1, 2)).z, 0.0f) << "concave now";
    // The clone takes over the current centre, but its lens effect and concavity go back to the
    // defaults of 0.7 and convex.
    auto* copy = keep(lens->clone());
    EXPECT_FLOAT_EQ(copy->getLensEffect(), 0.7f);
    EXPECT_FALSE(copy->isConcave());
    EXPECT_EQ(copy->getPosition(), Vec2(0.25f, 32));
}

TEST_F(MeshEffectsTest, LiquidNeverMovesTheBorder)
{
    auto* liquid = run(Liquid::create(1.0f, Size(4, 4), 3, 9.0f));
    liquid->update(0.4f);
    const float phase = kPi * 0.4f * 3 * 2;
    for (const Vec2& p : points(4, 4)) {
        const Vec3 b = base(p, 4, 4);
        const bool border = p.x == 0 || p.y == 0 || p.x == 4 || p.y == 4;
        // Inside the border x moves by its own x and y by its own y, with no change in depth.
        // Point (1, 1) starts at 16 on both axes and moves by sin(0.16 + 2.4 pi) * 9, about 8.89,
        // to 24.89.
        const Vec3 expected =
            border ? b
                   : Vec3(b.x + std::sin(b.x * 0.01f + phase) * 9.0f, b.y + std::sin(b.y * 0.01f + phase) * 9.0f, 0.0f);
        expectNear(mesh()->getVertex(p), expected, 1e-4f, where(p));
    }
}

TEST_F(MeshEffectsTest, WavesMoveYByTheAlreadyMovedX)
{
    struct Case {
        const char* name;
        bool horizontal;
        bool vertical;
    };
    // The horizontal flag moves y and the vertical flag moves x, which is why horizontal alone is
    // the up and down case.
    for (const Case& c :
         {Case{"both", true, true}, Case{"up and down only", true, false}, Case{"sideways only", false, true}}) {
        SCOPED_TRACE(c.name);
        auto* waves = run(Waves::create(1.0f, Size(2, 2), 1, 20.0f, c.horizontal, c.vertical));
        waves->update(0.1f);
        const float phase = kPi * 0.1f * 2;
        for (const Vec2& p : points(2, 2)) {
            Vec3 v = base(p, 2, 2);
            // This block has to come before the horizontal one, which reads the x written here.
            // With both flags, point (1, 1) goes from x = 32 to about 48.25, and y then moves by
            // sin(0.4825 + 0.2 pi) * 20 to about 49.92. From the old x it would be 48.25 too.
            if (c.vertical) {
                v.x += std::sin(v.y * 0.01f + phase) * 20.0f;
            }
            if (c.horizontal) {
                v.y += std::sin(v.x * 0.01f + phase) * 20.0f;
            }
            expectNear(mesh()->getVertex(p), v, 1e-4f, where(p));
        }
        // After this the pointer must not be used until the next run sets it again.
        node->removeFromParent();
    }
}

TEST_F(MeshEffectsTest, TwirlRotatesAboutItsCentreByTheDistanceFromTheGridsMiddle)
{
    auto* still = run(Twirl::create(1.0f, Size(4, 4), Vec2(20, 20), 1, 0.0f));
    still->update(0.6f);
    EXPECT_EQ(mesh()->getVertices(), mesh()->getBaseVertices()) << "amplitude 0";

    auto* twirl = run(Twirl::create(1.0f, Size(4, 4), Vec2(20, 20), 1, 5.0f));
    twirl->update(0.6f);
    // The angle grows with the distance from the grid's middle, not from the twirl's centre. Point
    // (2, 2) has distance 0 and so stays put, although it is not at (20, 20).
    const Vec3 middle = mesh()->getVertex(Vec2(2, 2));
    expectNear(middle, Vec3(32, 32, 0), 1e-5f, "the grid's middle point");
    // Point (0, 0) is √8 cells out: it turns about (20, 20).
    const float a = std::sqrt(8.0f) * std::cos(kPi / 2 + 0.6f * kPi * 2) * 5.0f * 0.1f;
    const Vec3 corner = mesh()->getVertex(Vec2(0, 0));
    // The angle is about 0.831 radians, and the corner starts at (-20, -20) from the centre. It
    // ends near (-8.25, 21.30).
    expectNear(corner, Vec3(20 + std::sin(a) * -20 + std::cos(a) * -20, 20 + std::cos(a) * -20 - std::sin(a) * -20, 0),
               1e-3f, "corner");
    // A pure turn keeps the distance to the centre, the square root of 20 * 20 + 20 * 20.
    EXPECT_NEAR(Vec2(corner.x, corner.y).distance(Vec2(20, 20)), std::sqrt(800.0f), 1e-3f);
}

TEST_F(MeshEffectsTest, ShakingStaysWithinItsRangeAndARangeOfNothingHoldsStill)
{
    auto* shaky = run(Shaky3D::create(1.0f, Size(3, 3), 4, true));
    // Seeded right before update, which draws the offsets, so that the second seeding below
    // repeats exactly the same draws.
    std::srand(11);
    shaky->update(0.5f);
    bool moved = false;
    for (const Vec2& p : points(3, 3)) {
        const Vec3 offset = mesh()->getVertex(p) - base(p, 3, 3);
        for (float k : {offset.x, offset.y, offset.z}) {
            // Offsets are whole numbers from -4 to 3: the upper end is left out.
            EXPECT_TRUE(k >= -4 && k < 4 && k == std::floor(k)) << where(p) << ": " << k;
            moved = moved || k != 0;
        }
    }
    EXPECT_TRUE(moved);
    // The same seed shakes the same way.
    const std::vector<GLfloat> once = mesh()->getVertices();
    std::srand(11);
    // Another time gives the same mesh, so the offsets come from the generator alone and are added
    // to the base shape, not to the last shaken one.
    shaky->update(0.7f);
    EXPECT_EQ(mesh()->getVertices(), once);

    for (int range : {0, -3}) {
        auto* still = run(Shaky3D::create(1.0f, Size(3, 3), range, true));
        still->update(0.5f);
        EXPECT_EQ(mesh()->getVertices(), mesh()->getBaseVertices()) << "range " << range;
    }
}

TEST_F(MeshEffectsTest, FlipsStartFlatAndEndWithTheEdgesSwapped)
{
    struct Case {
        const char* name;
        FlipX3D* flip;
        // Which coordinate the flip turns: 0 x, 1 y.
        int axis;
    };
    // Both flips are created before the first pass, but each is retained only when run reaches it.
    // Drawing a frame inside the loop could empty the autorelease pool and free the second one.
    for (const Case& c : {Case{"FlipX3D", FlipX3D::create(1.0f), 0}, Case{"FlipY3D", FlipY3D::create(1.0f), 1}}) {
        SCOPED_TRACE(c.name);
        run(c.flip)->update(0.0f);
        EXPECT_EQ(mesh()->getVertices(), mesh()->getBaseVertices());
        c.flip->update(1.0f);
        auto coordinate = [&](const Vec2& p) {
            const Vec3 v = mesh()->getVertex(p);
            return c.axis == 0 ? v.x : v.y;
        };
        // The near edge has gone to 64, the far one to 0.
        EXPECT_NEAR(coordinate(Vec2(0, 0)), 64.0f, 1e-3f);
        EXPECT_NEAR(coordinate(Vec2(1, 1)), 0.0f, 1e-3f);
        // The other end of the near edge, (0, 1) for the x flip and (1, 0) for the y flip, so that
        // the edge is seen to move as a whole.
        EXPECT_NEAR(coordinate(c.axis == 0 ? Vec2(0, 1) : Vec2(1, 0)), 64.0f, 1e-3f);
        node->removeFromParent();
    }
}

TEST_F(MeshEffectsTest, FlipsTakeOnlyAGridOfOneTile)
{
    auto* flip = keep(new FlipX3D());
    // Gives back the reference from new. The one taken by keep holds the object until the test
    // ends.
    flip->release();
    // A refused size leaves the object usable: the next line initialises the same one with a
    // single tile.
    EXPECT_FALSE(flip->initWithSize(Size(2, 1), 1.0f));
    EXPECT_TRUE(flip->initWithSize(Size(1, 1), 1.0f));
    EXPECT_TRUE(flip->getGridSize().equals(Size(1, 1)));
    EXPECT_TRUE(keep(FlipY3D::create(0.5f)->clone())->getGridSize().equals(Size(1, 1)));
}

TEST_F(MeshEffectsTest, ClonesStartOverWithAFullAmplitudeRate)
{
    auto* waves = keep(Waves3D::create(2.0f, Size(3, 2), 4, 7.0f));
    waves->setAmplitudeRate(0.25f);
    auto* copy = keep(waves->clone());
    EXPECT_EQ(copy->getDuration(), 2.0f);
    EXPECT_TRUE(copy->getGridSize().equals(Size(3, 2)));
    EXPECT_EQ(copy->getAmplitude(), 7.0f);
    // The amplitude itself is copied, but the rate of 0.25 set on the source is not.
    EXPECT_EQ(copy->getAmplitudeRate(), 1.0f);
}

} // namespace
} // namespace fw::test
