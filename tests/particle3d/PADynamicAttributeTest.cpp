/*
 * Checks the numbers that drive particle settings: fixed, random, curved and oscillating
 * attributes, the slot that owns one, the Hermite spline and two vector helpers. An attribute maps
 * an input x to a value through getValue, and clone and copyInto duplicate its settings. Curves
 * have an order to keep: points are added first, then processed, then read. Expected values are
 * worked out by hand or from the formula, and random results are checked by their bounds or by
 * what every draw must keep.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "RandomSeed.h"
#include "extensions/Particle3D/PA/system/PADynamicAttribute.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeCurved.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeFixed.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeOscillate.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeRandom.h"
#include "extensions/Particle3D/PA/system/PAHermiteSpline.h"
#include "extensions/Particle3D/PA/system/PAOwnedAttribute.h"
#include "extensions/Particle3D/PA/system/PAVectorHelper.h"

namespace {

using fw::PADynamicAttribute;
using fw::PADynamicAttributeCurved;
using fw::PADynamicAttributeFixed;
using fw::PADynamicAttributeOscillate;
using fw::PADynamicAttributeRandom;
using fw::Vec3;

// Attributes are owned outright by their holders, not reference counted.
template <class T>
using Owned = std::unique_ptr<T>;

// Builds a curve ready to read. Points may come in any order, since they are sorted once all of
// them are in.
Owned<PADynamicAttributeCurved> curve(PADynamicAttributeCurved::Interpolation interpolation,
                                      std::vector<std::pair<float, float>> points)
{
    auto attribute = std::make_unique<PADynamicAttributeCurved>(interpolation);
    for (const auto& point : points) {
        attribute->addControlPoint(point.first, point.second);
    }
    // Has to follow the last point added, because sorting and the curve's range depend on the full
    // set.
    attribute->processControlPoints();
    return attribute;
}

TEST(PADynamicAttribute, FixedReturnsItsValueForAnyInput)
{
    PADynamicAttributeFixed fixed;
    EXPECT_EQ(fixed.getValue(3.0f), 0.0f);
    fixed.setValue(7.5f);
    // Negative, zero and very large inputs stand for the whole range, as the input should play no
    // part.
    for (float x : {-1.0f, 0.0f, 1e6f}) {
        EXPECT_EQ(fixed.getValue(x), 7.5f);
    }
}

TEST(PADynamicAttribute, RandomDrawsBetweenItsEndsEitherWayRound)
{
    fw::test::seedRandom(5);
    PADynamicAttributeRandom same;
    // With equal ends there is no width to draw from, so the result is exact whatever the random
    // number.
    same.setMin(4.0f);
    same.setMax(4.0f);
    EXPECT_EQ(same.getValue(0.0f), 4.0f);

    PADynamicAttributeRandom reversed;
    reversed.setMin(20.0f);
    reversed.setMax(5.0f);
    float low = 100.0f;
    float high = -100.0f;
    // The outer 0.5 at each end is a thirtieth of the range from 5 to 20, so 2000 draws all but
    // surely land in both. That shows the draws fill the range and do not just stay within it.
    for (int i = 0; i < 2000; ++i) {
        const float v = reversed.getValue(0.0f);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_GT(low, 5.0f - 1e-4f);
    EXPECT_LE(high, 20.0f);
    EXPECT_LT(low, 5.5f);
    EXPECT_GT(high, 19.5f);
}

// Below the first point the line through the first two is carried on, so (0, 0) and (1, 10) give
// -10 at x -1. Above the last point its value is held, so x 2 gives 10. A single point gives its
// value on either side, and no points give 0.
TEST(PADynamicAttribute, LinearCurveInterpolatesExtrapolatesBelowAndHoldsAbove)
{
    struct Case {
        std::vector<std::pair<float, float>> points;
        float x;
        float value;
    };
    const Case cases[] = {
        {{{0, 0}, {1, 10}}, 0.5f, 5.0f},
        {{{0, 0}, {1, 10}}, 2.0f, 10.0f},
        {{{0, 0}, {1, 10}}, -1.0f, -10.0f},
        {{{0, 0}, {1, 10}, {3, 0}}, 2.0f, 5.0f},
        {{{4, 6}}, -3.0f, 6.0f},
        {{{4, 6}}, 9.0f, 6.0f},
        // Points added out of order are sorted before use.
        {{{2, 300}, {0, 100}}, 1.0f, 200.0f},
        // Two points at one x have no line: no division by zero.
        {{{1, 3}, {1, 8}}, 0.0f, 3.0f},
        {{{1, 3}, {1, 8}}, 2.0f, 8.0f},
        {{}, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        auto attribute = curve(PADynamicAttributeCurved::Linear, c.points);
        EXPECT_FLOAT_EQ(attribute->getValue(c.x), c.value) << "x " << c.x << " points " << c.points.size();
    }
}

// The half-way value is only bounded, since the exact curve between points is not what matters
// here. At x 5, beyond the last point, the result stays at that point's 0.
TEST(PADynamicAttribute, SplineCurvePassesThroughItsPointsAndHoldsTheLast)
{
    auto attribute = curve(PADynamicAttributeCurved::Spline, {{0, 0}, {1, 1}, {2, 0}});
    EXPECT_FLOAT_EQ(attribute->getValue(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(attribute->getValue(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(attribute->getValue(2.0f), 0.0f);
    EXPECT_FLOAT_EQ(attribute->getValue(5.0f), 0.0f);
    const float between = attribute->getValue(0.5f);
    EXPECT_GT(between, 0.0f);
    EXPECT_LT(between, 1.0f);

    // One point (a span of 0) and no point at all give a number.
    EXPECT_FLOAT_EQ(curve(PADynamicAttributeCurved::Spline, {{3, 4}})->getValue(1.0f), 4.0f);
    EXPECT_FLOAT_EQ(curve(PADynamicAttributeCurved::Spline, {})->getValue(1.0f), 0.0f);
}

TEST(PADynamicAttribute, UnknownInterpolationOrOscillationGivesZero)
{
    // Both points have the value 5, so a curve that was still interpolated would give 5; only the
    // unknown kind can give 0.
    auto attribute = curve(PADynamicAttributeCurved::Linear, {{0, 5}, {1, 5}});
    attribute->setInterpolation(static_cast<PADynamicAttributeCurved::Interpolation>(7));
    EXPECT_EQ(attribute->getValue(0.5f), 0.0f);

    PADynamicAttributeOscillate oscillate;
    // The base is not 0, so the result shows that an unknown oscillation drops the base as well as
    // the wave.
    oscillate.setBase(3.0f);
    oscillate.setOscillation(9);
    EXPECT_EQ(oscillate.getValue(0.3f), 0.0f);
}

// The defaults amount to base 0, amplitude 1, frequency 1 and phase 0. With all four set the value
// is base + amplitude x sin(phase + 2 pi x frequency x x), where 2 x 0.1 gives the 0.2 below.
TEST(PADynamicAttribute, OscillationDefaultsToOneSineCyclePerUnit)
{
    PADynamicAttributeOscillate oscillate;
    for (float x : {0.0f, 0.1f, 0.25f, 0.6f, 1.3f}) {
        EXPECT_NEAR(oscillate.getValue(x), std::sin(2.0 * M_PI * x), 1e-6) << x;
    }
    oscillate.setBase(2.0f);
    oscillate.setAmplitude(3.0f);
    oscillate.setFrequency(2.0f);
    oscillate.setPhase(0.5f);
    EXPECT_NEAR(oscillate.getValue(0.1f), 2.0 + 3.0 * std::sin(0.5 + 2.0 * M_PI * 0.2), 1e-5);
}

TEST(PADynamicAttribute, SquareOscillationJumpsOnlyAtZeroCrossings)
{
    PADynamicAttributeOscillate square;
    square.setOscillation(PADynamicAttributeOscillate::Square);
    square.setAmplitude(2.0f);
    // Away from a crossing it follows the sine wave, unclamped.
    EXPECT_NEAR(square.getValue(0.1f), 2.0 * std::sin(0.2 * M_PI), 1e-5);
    // A quarter of a cycle is the sine's peak, so the value there equals the amplitude without
    // being a jump.
    EXPECT_NEAR(square.getValue(0.25f), 2.0f, 1e-5);
    // At a crossing it is plus or minus the amplitude.
    EXPECT_EQ(square.getValue(0.0f), -2.0f);
    // The sine of a float near pi is not exactly 0 and may fall on either side, so only the size
    // is checked here. At x 0 it is exactly 0, which is why the sign could be checked there.
    EXPECT_EQ(std::fabs(square.getValue(0.5f)), 2.0f);
    EXPECT_EQ(std::fabs(square.getValue(1.0f)), 2.0f);
}

TEST(PADynamicAttribute, CloneCopiesEachKindAndSortsCurvePoints)
{
    PADynamicAttributeFixed fixed;
    fixed.setValue(3.0f);
    // A clone belongs to whoever asked for it, so each is put straight into an owning pointer.
    Owned<PADynamicAttribute> fixedCopy(fixed.clone());
    EXPECT_EQ(fixedCopy->getKind(), PADynamicAttribute::Fixed);
    EXPECT_EQ(fixedCopy->getValue(0.0f), 3.0f);

    PADynamicAttributeOscillate oscillate;
    oscillate.setBase(1.0f);
    oscillate.setAmplitude(0.5f);
    Owned<PADynamicAttribute> oscillateCopy(oscillate.clone());
    EXPECT_FLOAT_EQ(oscillateCopy->getValue(0.3f), oscillate.getValue(0.3f));

    // Never processed, so its points are still in the order they were added. The clone must come
    // out sorted and with its range worked out: 4 - (-1) = 5.
    PADynamicAttributeCurved unsorted(PADynamicAttributeCurved::Linear);
    unsorted.addControlPoint(4.0f, 1.0f);
    unsorted.addControlPoint(-1.0f, 2.0f);
    unsorted.addControlPoint(2.0f, 3.0f);
    Owned<PADynamicAttribute> curvedCopy(unsorted.clone());
    auto* copy = static_cast<PADynamicAttributeCurved*>(curvedCopy.get());
    ASSERT_EQ(copy->getControlPoints().size(), 3u);
    EXPECT_EQ(copy->getControlPoints()[0].x, -1.0f);
    EXPECT_EQ(copy->getControlPoints()[1].x, 2.0f);
    EXPECT_EQ(copy->getControlPoints()[2].x, 4.0f);
    EXPECT_EQ(copy->getRange(), 5.0f);
}

// A target of another kind has no matching settings to fill, so it must stay as it was. Equal
// random ends of 1 make that visible in a single draw.
TEST(PADynamicAttribute, CopyIntoIgnoresNullAndOtherKinds)
{
    PADynamicAttributeFixed fixed;
    fixed.setValue(9.0f);
    PADynamicAttributeRandom random;
    random.setMin(1.0f);
    random.setMax(1.0f);
    fixed.copyInto(nullptr);
    fixed.copyInto(&random);
    EXPECT_EQ(random.getValue(0.0f), 1.0f);
    // With no attribute the last argument is the result; with one, the fallback is ignored.
    EXPECT_EQ(fw::evaluateAttribute(nullptr, 0.0f, 4.5f), 4.5f);
    EXPECT_EQ(fw::evaluateAttribute(&fixed, 0.0f, 4.5f), 9.0f);
}

// The slot deletes what it holds when it is given something else, so the cases here are the ones
// where ownership could go wrong: the same pointer put back, a clone passed to another slot, and
// an empty slot.
TEST(PAOwnedAttribute, StartsConstantKeepsWhatIsPutBackAndClonesApart)
{
    fw::PAOwnedAttribute slot(2.5f);
    ASSERT_NE(slot.get(), nullptr);
    EXPECT_EQ(slot.get()->getKind(), PADynamicAttribute::Fixed);
    EXPECT_EQ(slot.value(7.0f, -1.0f), 2.5f);

    // Putting back the attribute held must not delete it.
    PADynamicAttribute* held = slot.get();
    slot.reset(held);
    EXPECT_EQ(slot.get(), held);
    EXPECT_EQ(slot.value(0.0f, -1.0f), 2.5f);

    fw::PAOwnedAttribute other(0.0f);
    // The other slot takes over the clone. It has to be a different object, because two slots with
    // one pointer would both delete it.
    other.reset(slot.clone());
    ASSERT_NE(other.get(), nullptr);
    EXPECT_NE(other.get(), held);
    EXPECT_EQ(other.value(0.0f, -1.0f), 2.5f);

    // An empty slot gives the fallback and copies as empty.
    slot.reset(nullptr);
    EXPECT_EQ(slot.value(0.0f, -1.0f), -1.0f);
    EXPECT_EQ(slot.clone(), nullptr);
}

// The parameter from 0 to 1 is shared evenly among the segments, so with three points 0.5 falls
// exactly on the middle one. A spline without points gives the zero vector.
TEST(PAHermiteSpline, MeetsItsPointsAndFollowsTheHermiteCurve)
{
    fw::PAHermiteSpline spline;
    EXPECT_EQ(spline.interpolate(0.5f), Vec3::ZERO);
    spline.addPoint(Vec3(0, 0, 0));
    spline.addPoint(Vec3(1, 2, 0));
    spline.addPoint(Vec3(3, 1, 1));
    ASSERT_EQ(spline.getNumPoints(), 3);
    EXPECT_EQ(spline.interpolate(0.0f), Vec3(0, 0, 0));
    EXPECT_EQ(spline.interpolate(0.5f), Vec3(1, 2, 0));
    EXPECT_EQ(spline.interpolate(1.0f), Vec3(3, 1, 1));
    // Open curve: tangents (0.5, 1, 0) and (1.5, 0.5, 0.5) on the first
    // segment.
    const float t = 0.25f;
    // The weights h0 and h1 belong to the segment's ends and h2 and h3 to their tangents. At t
    // 0.25 they are 0.84375, 0.15625, 0.140625 and -0.046875, which puts y at 0.3125 + 0.140625 -
    // 0.0234375 = 0.4296875.
    const float h0 = 2 * t * t * t - 3 * t * t + 1;
    const float h1 = -2 * t * t * t + 3 * t * t;
    const float h2 = t * t * t - 2 * t * t + t;
    const float h3 = t * t * t - t * t;
    const Vec3 expected = h1 * Vec3(1, 2, 0) + h2 * Vec3(0.5f, 1, 0) + h3 * Vec3(1.5f, 0.5f, 0.5f) + h0 * Vec3(0, 0, 0);
    const Vec3 got = spline.interpolateSegment(0, t);
    EXPECT_NEAR(got.x, expected.x, 1e-5);
    EXPECT_NEAR(got.y, expected.y, 1e-5);
    EXPECT_NEAR(got.z, expected.z, 1e-5);
}

TEST(PAHermiteSpline, EqualEndsCloseTheCurve)
{
    // Closed, the first tangent is half of p[1] - p[n-2] = (0, -0.5, 0);
    // open, half of p[1] - p[0] = (0.5, 0, 0). The second tangent is
    // (0.5, 0.5, 0) in both, so at t = 0.2 the height differs by the first
    // tangent's pull alone.
    fw::PAHermiteSpline closed;
    for (const Vec3& p : {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 0, 0)}) {
        closed.addPoint(p);
    }
    fw::PAHermiteSpline open;
    // Only the last point differs from the closed curve, and it is not part of the first segment.
    // Any difference there comes from how the first tangent is chosen.
    for (const Vec3& p : {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 0.5f, 0)}) {
        open.addPoint(p);
    }
    // At t 0.2 the tangent weights are 0.128 and -0.032, and both ends of the segment have y 0.
    // Closed gives 0.128 x -0.5 - 0.032 x 0.5 = -0.08; open has no y in its first tangent, which
    // leaves -0.016.
    EXPECT_NEAR(closed.interpolateSegment(0, 0.2f).y, -0.08f, 1e-6f);
    EXPECT_NEAR(open.interpolateSegment(0, 0.2f).y, -0.016f, 1e-6f);
}

// The x axis is the troublesome input, as a cross product of it with itself has no length. Vectors
// along x in both directions are therefore tried next to ordinary ones, and each result must have
// unit length whatever the input's.
TEST(PAVectorHelper, PerpendicularFallsBackToTheYAxis)
{
    for (const Vec3& v : {Vec3(1, 0, 0), Vec3(-3, 0, 0), Vec3(0, 2, 0), Vec3(1, 2, 3)}) {
        const Vec3 w = fw::anyPerpendicular(v);
        EXPECT_NEAR(w.length(), 1.0f, 1e-6f);
        EXPECT_NEAR(w.dot(v), 0.0f, 1e-5f);
    }
    const Vec3 w = fw::anyPerpendicular(Vec3(1, 0, 0));
    // Perpendicular to both x and the fallback y leaves only the z axis; either sign will do.
    EXPECT_NEAR(std::fabs(w.z), 1.0f, 1e-6f);
}

TEST(PAVectorHelper, DeviationTurnsByTheAngleAndZeroKeepsTheDirection)
{
    fw::test::seedRandom(3);
    const Vec3 direction(0, 0, 2);
    // An angle of 0 must give the direction back with its length of 2, even when the up vector is
    // zero.
    const Vec3 same = fw::randomlyDeviated(direction, 0.0f, Vec3::ZERO);
    EXPECT_NEAR(same.x, 0.0f, 1e-6f);
    EXPECT_NEAR(same.y, 0.0f, 1e-6f);
    EXPECT_NEAR(same.z, 2.0f, 1e-6f);
    // The turn around the direction is random but the angle is not, so each draw must keep the
    // length of 2 and lie 0.5 radians from z, recovered here as the arc cosine of z over the
    // length.
    for (int i = 0; i < 50; ++i) {
        const Vec3 turned = fw::randomlyDeviated(direction, 0.5f, Vec3(0, 1, 0));
        EXPECT_NEAR(turned.length(), 2.0f, 1e-4f);
        EXPECT_NEAR(std::acos(turned.z / 2.0f), 0.5f, 1e-3f);
    }
}

} // namespace
