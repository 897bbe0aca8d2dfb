// Control-point lists and the cardinal-spline actions that move a node
// through them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "2d/Node.h"
#include "2d/actions/ActionSpline.h"
#include "ActionsTestSupport.h"

namespace fw::test {
namespace {

// The list size goes to create() only as its argument. The points come from the addControlPoint()
// calls, so an empty initializer gives a list whose count is zero.
PointArray* points(std::initializer_list<Vec2> list)
{
    PointArray* array = PointArray::create(static_cast<ptrdiff_t>(list.size()));
    for (const Vec2& p : list) {
        array->addControlPoint(p);
    }
    return array;
}

::testing::AssertionResult near(const Vec2& got, const Vec2& want, float tolerance = 1e-3f)
{
    // Each axis is checked on its own, so a point may be off by the tolerance in x and in y at
    // once. A difference of exactly the tolerance still passes.
    if (std::fabs(got.x - want.x) > tolerance || std::fabs(got.y - want.y) > tolerance) {
        return ::testing::AssertionFailure()
               << "(" << got.x << ", " << got.y << ") instead of (" << want.x << ", " << want.y << ")";
    }
    return ::testing::AssertionSuccess();
}

class SplineActionTest : public ActionsTest {
protected:
    // GoogleTest builds a new fixture object for each test, so each test starts with its own node.
    // The initializer runs after the ActionsTest base is constructed.
    Node* node = Node::create();
};

TEST_F(SplineActionTest, ControlPointReadsAreClampedIntoTheList)
{
    PointArray* array = points({{1, 1}, {2, 2}, {3, 3}});
    struct Case {
        ptrdiff_t index;
        Vec2 expected;
    };
    // Both sides are covered: -3 reads index 0, and 3 + 5 = 8 reads index 2, the last of three
    // points.
    const Case cases[] = {{-3, {1, 1}}, {0, {1, 1}}, {1, {2, 2}}, {2, {3, 3}}, {3 + 5, {3, 3}}};
    for (const Case& c : cases) {
        EXPECT_EQ(array->getControlPointAtIndex(c.index), c.expected) << c.index;
    }
    EXPECT_EQ(PointArray::create(0)->getControlPointAtIndex(0), Vec2::ZERO) << "an empty list reads as zero";
}

TEST_F(SplineActionTest, PointListEditsAndCopies)
{
    PointArray* array = points({{1, 0}, {2, 0}, {3, 0}});
    PointArray* reversed = array->reverse();
    EXPECT_EQ(reversed->getControlPoints(), (std::vector<Vec2>{{3, 0}, {2, 0}, {1, 0}}));
    EXPECT_EQ(array->getControlPoints(), (std::vector<Vec2>{{1, 0}, {2, 0}, {3, 0}})) << "the source is unchanged";

    PointArray* copy = array->clone();
    // Index 1 is changed in the copy and then read from the source. A clone that shared its
    // storage would show (9, 9) there.
    copy->replaceControlPoint(Vec2(9, 9), 1);
    EXPECT_EQ(array->getControlPointAtIndex(1), Vec2(2, 0)) << "the clone owns its points";

    // By x value the list goes from 1 2 3 to 0 1 2 3, then to 0 1 2 3 4, and removing index 2
    // leaves 0 1 3 4. Inserting at index count() is legal and appends.
    array->insertControlPoint(Vec2(0, 0), 0);
    array->insertControlPoint(Vec2(4, 0), array->count());
    array->removeControlPointAtIndex(2);
    EXPECT_EQ(array->getControlPoints(), (std::vector<Vec2>{{0, 0}, {1, 0}, {3, 0}, {4, 0}}));

    // Indices outside the list change nothing.
    LogCapture capture;
    // The list holds four points. Insertion accepts 0 to 4, so 5 is the first bad index, while
    // replacing and removing accept only 0 to 3, so 4 is already bad. Each of the five refused
    // calls logs one line.
    array->insertControlPoint(Vec2(7, 7), 5);
    array->insertControlPoint(Vec2(7, 7), -1);
    array->replaceControlPoint(Vec2(7, 7), 4);
    array->removeControlPointAtIndex(-1);
    array->removeControlPointAtIndex(4);
    EXPECT_EQ(array->count(), 4);
    EXPECT_EQ(LogCapture::lines().size(), 5u);
}

TEST_F(SplineActionTest, CardinalPointFormulaEndsAtTheSegmentsEnds)
{
    const Vec2 p0(-50, 20), p1(0, 0), p2(100, 40), p3(130, -10);
    // The neighbours p0 and p3 and the tension shape only the path between p1 and p2. At times 0
    // and 1 their weights vanish, so one expected point serves for all three tensions.
    for (float tension : {0.0f, 0.5f, 1.0f}) {
        EXPECT_TRUE(near(fwCardinalSplineAt(p0, p1, p2, p3, tension, 0.0f), p1)) << tension;
        EXPECT_TRUE(near(fwCardinalSplineAt(p0, p1, p2, p3, tension, 1.0f), p2)) << tension;
    }
    // Tension 1 ignores the neighbours: the middle of the straight segment.
    EXPECT_TRUE(near(fwCardinalSplineAt(p0, p1, p2, p3, 1.0f, 0.5f), Vec2(50, 20)));
}

TEST_F(SplineActionTest, SplineToVisitsSegmentsByProgress)
{
    PointArray* path = points({{0, 0}, {100, 0}, {100, 100}});
    CardinalSplineTo* spline = CardinalSplineTo::create(2.0f, path, 0.2f);
    ASSERT_NE(spline, nullptr);
    spline->startWithTarget(node);
    // Three points: each segment is half the progress.
    spline->update(0.25f);
    // Progress 0.25 lies in the first segment, at local time 0.25 / 0.5 = 0.5. The first point has
    // no predecessor, so it stands in as its own neighbour, which is why (0, 0) is passed twice.
    EXPECT_TRUE(near(node->getPosition(),
                     fwCardinalSplineAt(Vec2(0, 0), Vec2(0, 0), Vec2(100, 0), Vec2(100, 100), 0.2f, 0.5f)));
    // update() takes progress from 0 to 1, not seconds: 1.0 is the end although the duration is 2.
    spline->update(1.0f);
    EXPECT_TRUE(near(node->getPosition(), Vec2(100, 100)));

    // Catmull-Rom passes through point k at progress k / (count - 1).
    PointArray* wiggle = points({{0, 0}, {40, 80}, {90, 10}, {150, 60}, {200, 0}});
    CatmullRomTo* rom = CatmullRomTo::create(1.0f, wiggle);
    rom->startWithTarget(node);
    for (ptrdiff_t k = 0; k < wiggle->count(); ++k) {
        // The divisor is count - 1 for the five points above and must change along with the list.
        rom->update(static_cast<float>(k) / 4.0f);
        EXPECT_TRUE(near(node->getPosition(), wiggle->getControlPointAtIndex(k))) << "point " << k;
    }
}

TEST_F(SplineActionTest, OutsideMovementIsCarriedOnlyInTheStepsItHappens)
{
    // Two points make one segment, and tension 1 makes it straight, so any offset in y can only
    // come from outside the action.
    CardinalSplineTo* spline = CardinalSplineTo::create(1.0f, points({{0, 0}, {100, 0}}), 1.0f);
    spline->startWithTarget(node);
    spline->update(0.5f);
    EXPECT_TRUE(near(node->getPosition(), Vec2(50, 0)));

    // The node now stands at (50, 30), while the action last put it at (50, 0). The next update
    // must find that difference of (0, 30) and add it to the curve point: x is 64.8 at time 0.6,
    // so (64.8, 30) is expected.
    node->setPosition(node->getPosition() + Vec2(0, 30)); // a script moves it
    spline->update(0.6f);
    const Vec2 onCurve = fwCardinalSplineAt(Vec2(0, 0), Vec2(0, 0), Vec2(100, 0), Vec2(100, 0), 1.0f, 0.6f);
    EXPECT_TRUE(near(node->getPosition(), onCurve + Vec2(0, 30)));

    // The offset is not accumulated. Nothing changed the position since the last update, so the
    // difference is zero and y returns to 0.
    spline->update(0.7f); // nobody moved it in between: back on the curve
    EXPECT_TRUE(
        near(node->getPosition(), fwCardinalSplineAt(Vec2(0, 0), Vec2(0, 0), Vec2(100, 0), Vec2(100, 0), 1.0f, 0.7f)));
}

TEST_F(SplineActionTest, SplineByRunsRelativeAndItsReverseComesBack)
{
    PointArray* path = points({{0, 0}, {50, 0}, {50, 50}});
    for (bool catmullRom : {false, true}) {
        // Both passes share one path but need the same start, since the By forms add their points
        // to the position found by startWithTarget().
        node->setPosition(10, 10);
        CardinalSplineBy* forward =
            catmullRom ? CatmullRomBy::create(1.0f, path) : CardinalSplineBy::create(1.0f, path, 0.3f);
        // With the start at (10, 10), the middle point (50, 0) is reached at (60, 10) and the last
        // one (50, 50) at (60, 60).
        forward->startWithTarget(node);
        forward->update(0.5f);
        EXPECT_TRUE(near(node->getPosition(), Vec2(60, 10))) << catmullRom;
        forward->update(1.0f);
        EXPECT_TRUE(near(node->getPosition(), Vec2(60, 60))) << catmullRom;

        // The way back starts at (60, 60), so as offsets it has to pass (0, 0), (0, -50) and (-50,
        // -50). Handing over the same points in reverse order would not do, because they would be
        // added to the new start.
        CardinalSplineBy* back = forward->reverse();
        ASSERT_NE(back, nullptr);
        // The static type is CardinalSplineBy in both passes, so the cast is what tells whether
        // reverse() kept the derived class.
        EXPECT_EQ(dynamic_cast<CatmullRomBy*>(back) != nullptr, catmullRom);
        back->startWithTarget(node);
        back->update(0.5f);
        EXPECT_TRUE(near(node->getPosition(), Vec2(60, 10))) << catmullRom << ": through the same middle point";
        back->update(1.0f);
        EXPECT_TRUE(near(node->getPosition(), Vec2(10, 10))) << catmullRom;
        EXPECT_EQ(path->getControlPoints(), (std::vector<Vec2>{{0, 0}, {50, 0}, {50, 50}}));
    }
}

TEST_F(SplineActionTest, ClonesAndReversesKeepTheirClass)
{
    PointArray* path = points({{0, 0}, {10, 0}});
    CatmullRomTo* to = CatmullRomTo::create(2.0f, path);
    CatmullRomTo* toCopy = to->clone();
    EXPECT_NE(toCopy->getPoints(), path) << "the copy has its own points";
    EXPECT_EQ(toCopy->getPoints()->getControlPoints(), path->getControlPoints());
    EXPECT_FLOAT_EQ(toCopy->getDuration(), 2.0f);
    // The To form has absolute points, so its reverse simply begins at the old last point.
    EXPECT_EQ(to->reverse()->getPoints()->getControlPointAtIndex(0), Vec2(10, 0));

    CardinalSplineTo* plain = CardinalSplineTo::create(2.0f, path, 0.7f);
    EXPECT_EQ(dynamic_cast<CatmullRomTo*>(plain->clone()), nullptr);
    EXPECT_NE(dynamic_cast<CardinalSplineBy*>(CardinalSplineBy::create(1, path, 0)->clone()), nullptr);
    EXPECT_NE(dynamic_cast<CatmullRomBy*>(CatmullRomBy::create(1, path)->clone()), nullptr);

    // The action keeps its list alive.
    const unsigned int before = path->getReferenceCount();
    // Actions created earlier in this test may hold the list too, so only the change against the
    // earlier count is checked, not a fixed number.
    CardinalSplineTo* holder = CardinalSplineTo::create(1, path, 0);
    EXPECT_EQ(path->getReferenceCount(), before + 1);
    // Replacing the list must release the old one, or the count would stay one too high.
    holder->setPoints(nullptr);
    EXPECT_EQ(path->getReferenceCount(), before);
}

TEST_F(SplineActionTest, ActionsWithoutPointsMoveNothingAndOnePointHolds)
{
    node->setPosition(5, 5);
    // The two lists are no list at all and a list created with 4 but never filled. The cast is
    // needed because a bare nullptr has another type and the braced list could not be deduced.
    for (PointArray* list : {static_cast<PointArray*>(nullptr), PointArray::create(4)}) {
        CardinalSplineTo* both[] = {CardinalSplineTo::create(1, list, 0.5f), CardinalSplineBy::create(1, list, 0.5f)};
        for (CardinalSplineTo* action : both) {
            ASSERT_NE(action, nullptr);
            node->runAction(action);
            node->onEnter();
            // Four frames of 0.5 make 2 seconds, twice the duration, so the action has certainly
            // ended.
            for (int frame = 0; frame < 4; ++frame) {
                manager()->update(0.5f);
            }
            node->onExit();
            EXPECT_EQ(node->getPosition(), Vec2(5, 5));
            EXPECT_EQ(node->getNumberOfRunningActions(), 0) << "it still ends after its duration";
            EXPECT_NE(action->reverse(), nullptr);
        }
    }

    // With one point there are count - 1 = 0 segments to divide the progress by. The action must
    // still give that point at each time, and exactly, hence no tolerance.
    CardinalSplineTo* single = CardinalSplineTo::create(1, points({{7, 8}}), 0.5f);
    single->startWithTarget(node);
    for (float t : {0.0f, 0.3f, 1.0f}) {
        single->update(t);
        EXPECT_EQ(node->getPosition(), Vec2(7, 8)) << t;
    }
}

} // namespace
} // namespace fw::test
