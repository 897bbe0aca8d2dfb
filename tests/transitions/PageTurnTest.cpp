// The page turn curls a grid node's picture about a cone and swings it over
// onto the left: flat at the start, flat and turned over at the end, its
// left edge (the spine) never moving, and drawn with depth testing.
#include <gtest/gtest.h>

#include <string>

#include "2d/actions/ActionPageTurn3D.h"
#include "2d/actions/ActionWrappers.h"
#include "GridsTestSupport.h"

namespace fw::test {
namespace {

// A page of 48 x 64 from x = 16, on a 4 x 4 grid: points 12 apart across
// and 16 apart up.
const Rect kPage(16, 0, 48, 64);

class PageTurnTest : public GridSceneTest {
protected:
    PageTurn3D* turn(const Rect& page = kPage, const Size& gridSize = Size(4, 4))
    {
        node = NodeGrid::create(page);
        scene->addChild(node);
        return start(PageTurn3D::create(1.0f, gridSize), node);
    }
    Grid3D* mesh() const { return static_cast<Grid3D*>(node->getGrid()); }

    NodeGrid* node = nullptr;
};

TEST_F(PageTurnTest, ThePageStartsFlatAndEndsFlatTurnedOverOntoTheLeft)
{
    PageTurn3D* action = turn();
    struct Moment {
        float t;
        float mirror; // 1 as laid out, -1 turned over about the spine
    };
    for (const Moment m : {Moment{0.0f, 1.0f}, Moment{1.0f, -1.0f}}) {
        SCOPED_TRACE("t = " + std::to_string(m.t));
        action->update(m.t);
        for (const Vec2& p : points(4, 4)) {
            const Vec3 base = mesh()->getBaseVertex(p);
            const Vec3 expected(kPage.origin.x + m.mirror * (base.x - kPage.origin.x), base.y, 0.5f);
            expectNear(mesh()->getVertex(p), expected, 2e-3f, where(p));
        }
    }
}

TEST_F(PageTurnTest, TheSpineStaysAndNoPointSinksBelowTheFlatPage)
{
    PageTurn3D* action = turn();
    for (float t : {0.1f, 0.25f, 0.5f, 0.75f, 0.9f}) {
        SCOPED_TRACE("t = " + std::to_string(t));
        action->update(t);
        for (const Vec2& p : points(4, 4)) {
            const Vec3 v = mesh()->getVertex(p);
            EXPECT_GE(v.z, 0.5f) << where(p);
            if (p.x == 0.0f) {
                expectNear(v, Vec3(kPage.origin.x, p.y * 16.0f, 0.5f), 1e-3f, where(p));
            }
        }
    }
}

TEST_F(PageTurnTest, PointsFollowTheSinkingCone)
{
    // Worked out by hand from the cone: its apex 100 below the page until a
    // quarter of the time, 125 below at half time.
    struct Case {
        float t;
        Vec2 point;
        Vec3 expected;
    };
    const Case cases[] = {
        {0.1f, Vec2(4, 4), Vec3(60.3185f, 64.0137f, 2.4621f)},
        {0.25f, Vec2(4, 2), Vec3(43.3325f, 32.0855f, 3.6066f)},
        {0.5f, Vec2(4, 0), Vec3(11.7976f, 0.0214f, 0.5f)},
    };
    PageTurn3D* action = turn();
    for (const Case& c : cases) {
        action->update(c.t);
        expectNear(mesh()->getVertex(c.point), c.expected, 1e-2f, "t = " + std::to_string(c.t));
    }
}

TEST_F(PageTurnTest, ItsGridDrawsWithDepthTestingAndShowsThePageTurnedOver)
{
    PageTurn3D* action = turn(Rect(32, 0, 32, 64), Size(8, 8));
    node->addChild(rect(32, 0, 48, 64, kRedF));
    node->addChild(rect(48, 0, 64, 64, kGreenF));
    ASSERT_NE(mesh(), nullptr);
    EXPECT_TRUE(mesh()->getNeedDepthTestForBlit());

    action->update(0.0f);
    frames();
    EXPECT_EQ(at(40, 30), kRed);
    EXPECT_EQ(at(56, 30), kGreen);
    EXPECT_EQ(at(16, 30), kBlack);

    action->update(1.0f);
    frames();
    EXPECT_EQ(at(24, 30), kRed) << "the page's left part, mirrored next to the spine";
    EXPECT_EQ(at(8, 30), kGreen);
    EXPECT_EQ(at(50, 30), kBlack) << "nothing left where the page lay";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PageTurnTest, CopiesAndReverseKeepTheDurationAndGrid)
{
    PageTurn3D* action = keep(PageTurn3D::create(2.0f, Size(16, 12)));
    ASSERT_NE(action, nullptr);
    PageTurn3D* copy = action->clone();
    EXPECT_EQ(copy->getDuration(), 2.0f);
    EXPECT_EQ(copy->getGridSize(), Size(16, 12));
    auto* reverse = dynamic_cast<ReverseTime*>(action->reverse());
    ASSERT_NE(reverse, nullptr);
    EXPECT_EQ(reverse->getDuration(), 2.0f);
    EXPECT_EQ(action->getGrid(), nullptr) << "no grid before it runs on a grid node";
    EXPECT_EQ(PageTurn3D::create(1.0f, Size(-1, 4)), nullptr);
}

} // namespace
} // namespace fw::test
