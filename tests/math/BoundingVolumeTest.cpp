/*
 * Checks the axis-aligned box, the oriented box, the plane and the ray against values worked out
 * by hand. Most oriented boxes are built from axis-aligned ones and then moved by a matrix, so
 * those tests also lean on the conversion and on the corner order the two types share. Matrices
 * are composed so that the step added last acts on a point first. Results that pass through
 * rotation or fitting are compared with a tolerance, while plain copies and comparisons must match
 * exactly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"
#include "math/AABB.h"
#include "math/Mat4.h"
#include "math/MathBase.h"
#include "math/OBB.h"
#include "math/Plane.h"
#include "math/Ray.h"

using fw::AABB;
using fw::Mat4;
using fw::OBB;
using fw::Plane;
using fw::PointSide;
using fw::Ray;
using fw::Vec3;
using fw::test::expectVec3Near;

namespace {

// Spans 0 to 1 on each axis, so it is not centred on the origin. Tests that change a box work on a
// copy.
const AABB kUnit(Vec3(0, 0, 0), Vec3(1, 1, 1));

// The corner order both box types share, as (x, y, z) signs.
const int kCornerSigns[8][3] = {{-1, 1, 1}, {-1, -1, 1}, {1, -1, 1},   {1, 1, 1},
                                {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}};

// Takes degrees and converts to radians. A positive angle turns +x towards +y, so 90 degrees sends
// (x, y) to (-y, x).
Mat4 rotationZ(float degrees)
{
    Mat4 m;
    Mat4::createRotationZ(degrees * static_cast<float>(M_PI) / 180.0f, &m);
    return m;
}

} // namespace

TEST(AABB, DefaultIsTheEmptySentinelBox)
{
    AABB box;
    EXPECT_TRUE(box.isEmpty());
    EXPECT_EQ(box._min, Vec3(99999, 99999, 99999));
    EXPECT_EQ(box._max, Vec3(-99999, -99999, -99999));

    // The minimum starts above the maximum, so the first merge replaces both: min(99999, 0) = 0
    // and max(-99999, 1) = 1. For the same reason merging an empty box into a real one changes
    // nothing.
    box.merge(kUnit);
    EXPECT_EQ(box._min, kUnit._min);
    EXPECT_EQ(box._max, kUnit._max);

    AABB unit = kUnit;
    unit.merge(AABB());
    EXPECT_EQ(unit._min, kUnit._min);
    EXPECT_EQ(unit._max, kUnit._max);
    unit.reset();
    EXPECT_TRUE(unit.isEmpty());
    EXPECT_FALSE(AABB(Vec3(1, 1, 1), Vec3(1, 1, 1)).isEmpty()) << "a point is a box";
}

TEST(AABB, CornersFollowTheSharedOrderAndAreContained)
{
    const AABB box(Vec3(-1, -2, -3), Vec3(4, 5, 6));
    Vec3 corners[8];
    box.getCorners(corners);
    for (int i = 0; i < 8; ++i) {
        // A negative sign picks the minimum and a positive one the maximum: corner 0 has signs
        // (-1, 1, 1) and must be (-1, 5, 6).
        const Vec3 expected(kCornerSigns[i][0] < 0 ? -1.0f : 4.0f, kCornerSigns[i][1] < 0 ? -2.0f : 5.0f,
                            kCornerSigns[i][2] < 0 ? -3.0f : 6.0f);
        EXPECT_EQ(corners[i], expected) << "corner " << i;
        EXPECT_TRUE(box.containPoint(corners[i])) << "corner " << i;
    }
    EXPECT_EQ(box.getCenter(), Vec3(1.5f, 1.5f, 1.5f));
    EXPECT_FALSE(box.containPoint(Vec3(4.001f, 0, 0)));
    // Zero is not at or above the sentinel minimum of 99999, so an empty box holds no point.
    EXPECT_FALSE(AABB().containPoint(Vec3(0, 0, 0)));
}

TEST(AABB, IntersectsWhenOverlappingOrTouchingOnEveryAxis)
{
    struct Case {
        AABB other;
        bool expected;
    };
    const Case cases[] = {
        {AABB(Vec3(1, 0, 0), Vec3(2, 1, 1)), true},          // shares the x = 1 face
        {AABB(Vec3(1, 1, 1), Vec3(2, 2, 2)), true},          // shares one corner
        {AABB(Vec3(0.5f, 0.5f, 0.5f), Vec3(3, 3, 3)), true}, // overlaps
        {AABB(Vec3(-1, -1, -1), Vec3(2, 2, 2)), true},       // contains
        {AABB(Vec3(1.01f, 0, 0), Vec3(2, 1, 1)), false},     // apart on x
        {AABB(Vec3(0, 0, -3), Vec3(1, 1, -0.5f)), false},    // apart on z only
    };
    for (const Case& c : cases) {
        // Bounds are inclusive: x ranges 0..1 and 1..2 meet at 1 and count, while 1.01..2 does
        // not. A gap on one axis is enough to separate the boxes.
        EXPECT_EQ(kUnit.intersects(c.other), c.expected) << c.other._min.x << "," << c.other._min.z;
        EXPECT_EQ(c.other.intersects(kUnit), c.expected) << "symmetric";
    }
}

TEST(AABB, UpdateMinMaxGrowsByPointsAndIgnoresEmptyCounts)
{
    const Vec3 points[] = {Vec3(1, -2, 3), Vec3(-1, 5, 0)};
    AABB box;
    // A zero count, a negative count and a null array must each leave the box as it was, here
    // still empty.
    box.updateMinMax(points, 0);
    box.updateMinMax(points, -3);
    box.updateMinMax(nullptr, 2);
    EXPECT_TRUE(box.isEmpty());
    box.updateMinMax(points, 2);
    // Each component is taken on its own: x and z of the minimum come from the second point and y
    // from the first, so the corner need not be an input point.
    EXPECT_EQ(box._min, Vec3(-1, -2, 0));
    EXPECT_EQ(box._max, Vec3(1, 5, 3));
}

TEST(AABB, TransformBoundsTheMovedCorners)
{
    AABB box = kUnit;
    // The turn maps x to -y and y to x, so the x range 0..1 becomes -1..0 and y stays 0..1.
    box.transform(rotationZ(90));
    expectVec3Near(box._min, Vec3(-1, 0, 0));
    expectVec3Near(box._max, Vec3(0, 1, 1));

    Mat4 scaleAndMove;
    Mat4::createTranslation(10, 0, 0, &scaleAndMove);
    // The scale acts before the move: x = 1 becomes 1 * 2 + 10 = 12. In the other order it would
    // be 22.
    scaleAndMove.scale(2.0f);
    box = kUnit;
    box.transform(scaleAndMove);
    expectVec3Near(box._min, Vec3(10, 0, 0));
    expectVec3Near(box._max, Vec3(12, 2, 2));

    // The empty box goes through its sentinel corners: it comes out as the
    // huge box they span, not as empty.
    AABB empty;
    empty.transform(Mat4::IDENTITY);
    EXPECT_FALSE(empty.isEmpty());
    EXPECT_EQ(empty._min, Vec3(-99999, -99999, -99999));
    EXPECT_EQ(empty._max, Vec3(99999, 99999, 99999));
}

TEST(OBB, FromAABBHasTheSameCornersInTheSameOrder)
{
    const AABB box(Vec3(-1, -2, -3), Vec3(4, 5, 6));
    const OBB obb(box);
    Vec3 expected[8];
    Vec3 actual[8];
    box.getCorners(expected);
    obb.getCorners(actual);
    for (int i = 0; i < 8; ++i) {
        expectVec3Near(actual[i], expected[i]);
        EXPECT_TRUE(obb.containPoint(actual[i])) << "corner " << i;
    }
    EXPECT_FALSE(obb.containPoint(Vec3(4.01f, 0, 0)));
}

TEST(OBB, DefaultResetAndNullPointsAreAllZero)
{
    const Vec3 zero;
    // The count of 8 must not matter when there is no array to read.
    OBB fromNothing(nullptr, 8);
    OBB cleared(kUnit);
    cleared.reset();
    for (const OBB& b : {OBB(), fromNothing, cleared}) {
        for (const Vec3* v :
             {&b._center, &b._xAxis, &b._yAxis, &b._zAxis, &b._extentX, &b._extentY, &b._extentZ, &b._extents}) {
            EXPECT_EQ(*v, zero);
        }
    }
}

TEST(OBB, FitToAxisAlignedCornersKeepsTheAxes)
{
    const AABB box(Vec3(1, 2, 3), Vec3(3, 6, 9));
    Vec3 corners[8];
    box.getCorners(corners);
    const OBB obb(corners, 8);
    EXPECT_EQ(obb._xAxis, Vec3(1, 0, 0));
    EXPECT_EQ(obb._yAxis, Vec3(0, 1, 0));
    EXPECT_EQ(obb._zAxis, Vec3(0, 0, 1));
    // Extents are half sizes: (3 - 1) / 2 = 1, (6 - 2) / 2 = 2 and (9 - 3) / 2 = 3.
    expectVec3Near(obb._extents, Vec3(1, 2, 3));
    expectVec3Near(obb._center, Vec3(2, 4, 6));
}

TEST(OBB, FitToRotatedPointsFindsTheRotatedAxes)
{
    // A long thin box turned 30 degrees about Z: the fit must find its
    // frame, not the world's.
    const Mat4 turn = rotationZ(30);
    Vec3 corners[8];
    AABB(Vec3(-4, -1, -0.5f), Vec3(4, 1, 0.5f)).getCorners(corners);
    for (Vec3& c : corners) {
        turn.transformPoint(&c);
        // Added after the turn, so the centre ends at exactly this offset.
        c += Vec3(5, 0, 0);
    }
    const OBB obb(corners, 8);
    const Vec3 longAxis(std::cos(static_cast<float>(M_PI) / 6), std::sin(static_cast<float>(M_PI) / 6), 0);
    const Vec3* axes[3] = {&obb._xAxis, &obb._yAxis, &obb._zAxis};
    const float extents[3] = {obb._extents.x, obb._extents.y, obb._extents.z};
    int found = -1;
    for (int k = 0; k < 3; ++k) {
        // The fit may put the long axis in any of the three slots and point it either way, hence
        // the search and the absolute value. A dot product above 0.999 means within about 2.6
        // degrees.
        if (std::fabs(axes[k]->dot(longAxis)) > 0.999f) {
            found = k;
        }
    }
    ASSERT_GE(found, 0) << "no axis along the box's length";
    EXPECT_NEAR(extents[found], 4.0f, 1e-4f);
    expectVec3Near(obb._center, Vec3(5, 0, 0), 1e-4f);
    for (const Vec3& c : corners) {
        // Rounding may put a corner a hair outside.
        EXPECT_TRUE(obb.containPoint(obb._center + (c - obb._center) * 0.9999f));
    }
}

TEST(OBB, SetThenCornersUseTheNewFields)
{
    OBB obb(kUnit);
    // The arguments are centre, three axes and half sizes. The axes are already turned 90 degrees,
    // so the y extent vector is (-1, 0, 0) * 2 = (-2, 0, 0).
    obb.set(Vec3(10, 0, 0), Vec3(0, 1, 0), Vec3(-1, 0, 0), Vec3(0, 0, 1), Vec3(1, 2, 3));
    expectVec3Near(obb._extentX, Vec3(0, 1, 0));
    expectVec3Near(obb._extentY, Vec3(-2, 0, 0));
    Vec3 corners[8];
    obb.getCorners(corners);
    for (int i = 0; i < 8; ++i) {
        const Vec3 expected = Vec3(10, 0, 0) + obb._extentX * static_cast<float>(kCornerSigns[i][0]) +
                              obb._extentY * static_cast<float>(kCornerSigns[i][1]) +
                              obb._extentZ * static_cast<float>(kCornerSigns[i][2]);
        expectVec3Near(corners[i], expected);
    }
    // Corner 6 has all signs negative: (10, 0, 0) - (0, 1, 0) - (-2, 0, 0) - (0, 0, 3) = (12, -1,
    // -3).
    expectVec3Near(corners[6], Vec3(12, -1, -3));
}

TEST(OBB, IntersectsBySeparatingAxes)
{
    const OBB unit(kUnit);
    // Turned 45 degrees about Z and placed so its box bounds overlap the unit
    // box's while the boxes themselves are apart across the diagonal.
    OBB diamond(AABB(Vec3(-0.5f, -0.5f, 0), Vec3(0.5f, 0.5f, 1)));
    Mat4 place;
    // The diamond reaches 0.707 from its centre along x and y, so its bounds start at 1.6 - 0.707
    // = 0.893, inside the unit box. Along the diagonal its near face lies at 1.6 * 1.414 - 0.5 =
    // 1.763, beyond the unit corner at 1.414.
    Mat4::createTranslation(1.6f, 1.6f, 0, &place);
    Mat4 turnAndPlace;
    Mat4::multiply(place, rotationZ(45), &turnAndPlace);
    diamond.transform(turnAndPlace);

    struct Case {
        const char* name;
        OBB other;
        bool expected;
    };
    const Case cases[] = {
        {"shares a face", OBB(AABB(Vec3(1, 0, 0), Vec3(2, 1, 1))), true},
        {"overlaps", OBB(AABB(Vec3(0.5f, 0.5f, 0.5f), Vec3(2, 2, 2))), true},
        {"apart on y", OBB(AABB(Vec3(0, 1.5f, 0), Vec3(1, 2, 1))), false},
        {"apart across the diagonal", diamond, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unit.intersects(c.other), c.expected) << c.name;
        // The result must not depend on which box supplies the axes first.
        EXPECT_EQ(c.other.intersects(unit), c.expected) << c.name << ", reversed";
    }
    // Moved in along the diagonal until its face crosses the corner.
    Mat4 closer;
    // The centre goes to 1.3 on x and y, which puts the near face at 1.3 * 1.414 - 0.5 = 1.338,
    // short of the corner at 1.414.
    Mat4::createTranslation(-0.3f, -0.3f, 0, &closer);
    diamond.transform(closer);
    EXPECT_TRUE(unit.intersects(diamond));
}

TEST(OBB, TransformMovesCentreTurnsAxesAndScalesExtents)
{
    OBB obb(AABB(Vec3(-1, -1, -1), Vec3(1, 1, 1)));
    Mat4 m;
    Mat4::createTranslation(0, 0, 5, &m);
    m.multiply(rotationZ(90));
    // Acts first, along the box's own axes before the turn, so the extents become 2, 3 and 1.
    m.scale(2.0f, 3.0f, 1.0f);
    obb.transform(m);
    expectVec3Near(obb._center, Vec3(0, 0, 5));
    expectVec3Near(obb._xAxis, Vec3(0, 1, 0));
    expectVec3Near(obb._yAxis, Vec3(-1, 0, 0));
    expectVec3Near(obb._extents, Vec3(2, 3, 1));
    // After the turn the extent of 3 lies along world x and that of 2 along world y. This point
    // fits within both, while the next has y = 2.9 and is outside.
    EXPECT_TRUE(obb.containPoint(Vec3(-2.9f, 1.9f, 5.9f)));
    EXPECT_FALSE(obb.containPoint(Vec3(-2.1f, 2.9f, 5)));

    // A mirror keeps the box holding its points.
    OBB mirrored(kUnit);
    Mat4 mirror;
    Mat4::createScale(1, 1, -1, &mirror);
    // z runs from -1 to 0 afterwards, so the point tested at -0.5 lies in the middle.
    mirrored.transform(mirror);
    EXPECT_TRUE(mirrored.containPoint(Vec3(0.5f, 0.5f, -0.5f)));
}

TEST(Plane, SetPlaneNormalisesAndGetSideIsExact)
{
    Plane plane;
    EXPECT_EQ(plane.getNormal(), Vec3(0, 0, 1));
    EXPECT_EQ(plane.getDist(), 0.0f);

    // Normal and distance are both divided by the normal's length of 2, so the plane remains z = 2
    // with a unit normal.
    plane.setPlane(Vec3(0, 0, 2), 4);
    EXPECT_EQ(plane.getNormal(), Vec3(0, 0, 1));
    EXPECT_EQ(plane.getDist(), 2.0f);
    EXPECT_EQ(plane.getSide(Vec3(0, 0, 3)), PointSide::FRONT_OF_PLANE);
    EXPECT_EQ(plane.getSide(Vec3(7, -3, 2)), PointSide::ON_PLANE);
    EXPECT_EQ(plane.getSide(Vec3(0, 0, 1.5f)), PointSide::BEHIND_PLANE);
    // Pins the numeric values of the enumerators, not just their names.
    EXPECT_EQ(static_cast<int>(PointSide::FRONT_OF_PLANE), 1);
    EXPECT_EQ(static_cast<int>(PointSide::BEHIND_PLANE), 2);

    // A zero normal stays finite rather than dividing by zero.
    plane.setPlane(Vec3(0, 0, 0), 3);
    EXPECT_EQ(plane.getDist(), 3.0f);
    EXPECT_EQ(plane.getNormal(), Vec3(0, 0, 0));
}

TEST(Ray, HitsAxisAlignedBoxAtTheNearestFace)
{
    const AABB box(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    struct Case {
        Vec3 origin;
        Vec3 direction;
        bool hit;
        float distance;
    };
    // In the slanted case the ray gains 2 on x to reach the face at -1, and 2 on y to reach -0.5,
    // within the face; the length is sqrt(4 + 4). A start inside the box counts as a hit at
    // distance 0.
    const Case cases[] = {
        {Vec3(0, 0, -5), Vec3(0, 0, 1), true, 4.0f},
        {Vec3(0, 0, -5), Vec3(0, 0, -1), false, 0.0f},
        {Vec3(0, 0, 5), Vec3(0, 0, -3), true, 4.0f}, // direction normalised
        {Vec3(-3, 0, 0), Vec3(1, 0, 0), true, 2.0f},
        {Vec3(0, 4, 0), Vec3(0, -1, 0), true, 3.0f},
        {Vec3(-3, -2.5f, 0), Vec3(1, 1, 0), true, std::sqrt(8.0f)}, // slanted
        {Vec3(0, 2, -5), Vec3(0, 0, 1), false, 0.0f},               // passes above
        {Vec3(1, 0, -5), Vec3(0, 0, 1), true, 4.0f},                // grazes a face
        {Vec3(0, 0, 0), Vec3(1, 0, 0), true, 0.0f},                 // starts inside
    };
    for (const Case& c : cases) {
        const Ray ray(c.origin, c.direction);
        // Starts at a value no case expects, so a miss has to write 0 itself to pass.
        float distance = -1.0f;
        EXPECT_EQ(ray.intersects(box, &distance), c.hit) << c.origin.x << "," << c.origin.y << "," << c.origin.z;
        EXPECT_NEAR(distance, c.distance, 1e-5f) << c.origin.x << "," << c.origin.y << "," << c.origin.z;
        EXPECT_EQ(ray.intersects(box), c.hit) << "without a distance";
    }
}

TEST(Ray, SetAndTransformKeepAUnitDirection)
{
    Ray ray;
    EXPECT_EQ(ray._origin, Vec3(0, 0, 0));
    EXPECT_EQ(ray._direction, Vec3(0, 0, 1));
    ray.set(Vec3(1, 0, 0), Vec3(0, 5, 0));
    EXPECT_EQ(ray._direction, Vec3(0, 1, 0));

    Mat4 m;
    Mat4::createTranslation(0, 0, 7, &m);
    m.multiply(rotationZ(90));
    m.scale(3.0f);
    // The origin is scaled to (3, 0, 0), turned to (0, 3, 0) and moved to (0, 3, 7). The direction
    // ignores the move and is normalised again: (0, 3, 0) turns to (-3, 0, 0) and becomes (-1, 0,
    // 0).
    ray.transform(m);
    expectVec3Near(ray._origin, Vec3(0, 3, 7));
    expectVec3Near(ray._direction, Vec3(-1, 0, 0));
}

TEST(Ray, HitsOrientedBoxInItsOwnFrame)
{
    // A 2 x 2 x 2 box turned 45 degrees about Z and moved to x = 10: a ray
    // along +x at height 0.2 meets its near face at 10 - sqrt(2) + 0.2.
    OBB box(AABB(Vec3(-1, -1, -1), Vec3(1, 1, 1)));
    Mat4 m;
    Mat4::createTranslation(10, 0, 0, &m);
    m.multiply(rotationZ(45));
    box.transform(m);

    float distance = -1.0f;
    EXPECT_TRUE(Ray(Vec3(0, 0.2f, 0), Vec3(1, 0, 0)).intersects(box, &distance));
    EXPECT_NEAR(distance, 10.0f - std::sqrt(2.0f) + 0.2f, 1e-4f);
    // The turned box reaches only sqrt(2), about 1.414, in y, so a ray at 1.5 passes over it. The
    // miss must also overwrite the distance left by the hit above.
    EXPECT_FALSE(Ray(Vec3(0, 1.5f, 0), Vec3(1, 0, 0)).intersects(box, &distance));
    EXPECT_EQ(distance, 0.0f);
    // The box lies behind this ray, and a hit may not be reported at a negative distance.
    EXPECT_FALSE(Ray(Vec3(0, 0, 0), Vec3(-1, 0, 0)).intersects(box));
}
