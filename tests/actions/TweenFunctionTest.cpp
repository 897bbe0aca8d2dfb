// The easing curves and their selection by stored type number.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "2d/actions/TweenFunction.h"

namespace fw::test {
namespace {

using namespace tweenfunc;

// Puts the type first, while tweenTo() takes the time first. An empty list is passed as null with
// a count of 0. The vector is a by-value parameter, so its data stays valid for the whole call.
float at(int type, float t, std::vector<float> params = {})
{
    return tweenTo(t, type, params.empty() ? nullptr : params.data(), params.size());
}

TEST(TweenFunctionTest, EveryCurveRunsFromZeroToOne)
{
    struct Ends {
        int type;
        float atZero;
        float atOne;
    };
    // The exponential curves do not quite reach their ends.
    const Ends exceptions[] = {
        {EXPO_EASE_IN, 0.0f, 0.999f},
        {EXPO_EASE_IN_OUT, 0.00048828125f, 1.0f - 0.00048828125f},
    };
    // Relies on the type numbers running without gaps from LINEAR to BOUNCE_EASE_IN_OUT. A curve
    // added between them is tested without further change and must run from 0 to 1 or get an entry
    // above.
    for (int type = LINEAR; type <= BOUNCE_EASE_IN_OUT; ++type) {
        // Starts with the ends 0 and 1 and replaces them if the type is listed. The listed values
        // follow from the formulas: 2^0 - 0.001 = 0.999, and half of 2^-10 = 0.00048828125.
        Ends ends{type, 0.0f, 1.0f};
        for (const Ends& e : exceptions) {
            if (e.type == type) {
                ends = e;
            }
        }
        EXPECT_NEAR(at(type, 0.0f), ends.atZero, 1e-6f) << "type " << type;
        EXPECT_NEAR(at(type, 1.0f), ends.atOne, 1e-6f) << "type " << type;
    }
    // Where the ends are special-cased they are exact.
    EXPECT_EQ(at(EXPO_EASE_IN, 0.0f), 0.0f);
    // Without its special case this curve would end at 1 - 2^-10, just short of 1.
    EXPECT_EQ(at(EXPO_EASE_OUT, 1.0f), 1.0f);
    EXPECT_EQ(at(EXPO_EASE_IN_OUT, 0.0f), 0.00048828125f);
    for (int type : {ELASTIC_EASE_IN, ELASTIC_EASE_OUT, ELASTIC_EASE_IN_OUT}) {
        // The ends must not depend on the period, not even for 0, which the curves replace by a
        // default.
        for (float period : {0.3f, 0.0f, 1.7f}) {
            EXPECT_EQ(at(type, 0.0f, {period}), 0.0f) << "type " << type << " period " << period;
            EXPECT_EQ(at(type, 1.0f, {period}), 1.0f) << "type " << type << " period " << period;
        }
    }
}

TEST(TweenFunctionTest, OutCurvesMirrorTheirInCurves)
{
    // Each pair is the in curve, then the out curve. The exponential pair is absent because its in
    // curve is lowered by 0.001 and so is no exact mirror.
    const int pairs[][2] = {
        {SINE_EASE_IN, SINE_EASE_OUT},       {QUAD_EASE_IN, QUAD_EASE_OUT},   {CUBIC_EASE_IN, CUBIC_EASE_OUT},
        {QUART_EASE_IN, QUART_EASE_OUT},     {QUINT_EASE_IN, QUINT_EASE_OUT}, {CIRC_EASE_IN, CIRC_EASE_OUT},
        {ELASTIC_EASE_IN, ELASTIC_EASE_OUT}, {BACK_EASE_IN, BACK_EASE_OUT},   {BOUNCE_EASE_IN, BOUNCE_EASE_OUT},
    };
    for (const auto& pair : pairs) {
        for (float t : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
            // Mirroring runs the in curve backwards and upside down. For the quadratic pair at
            // 0.3, the in curve gives 0.7 * 0.7 = 0.49 at 0.7, so the out curve must give 0.51.
            EXPECT_NEAR(at(pair[1], t), 1.0f - at(pair[0], 1.0f - t), 2e-5f)
                << "types " << pair[0] << "/" << pair[1] << " at " << t;
        }
    }
}

TEST(TweenFunctionTest, InOutCurvesPassTheMiddleAtHalfTime)
{
    // An in-out curve is made of two halves, and this is where they join. A wrong scale or offset
    // in either formula would show as a jump here.
    for (int type : {SINE_EASE_IN_OUT, QUAD_EASE_IN_OUT, CUBIC_EASE_IN_OUT, QUART_EASE_IN_OUT, QUINT_EASE_IN_OUT,
                     EXPO_EASE_IN_OUT, CIRC_EASE_IN_OUT, ELASTIC_EASE_IN_OUT, BACK_EASE_IN_OUT, BOUNCE_EASE_IN_OUT}) {
        EXPECT_NEAR(at(type, 0.5f), 0.5f, 1e-6f) << "type " << type;
    }
}

TEST(TweenFunctionTest, ValuesAtChosenTimes)
{
    struct Case {
        int type;
        float t;
        float expected;
    };
    // The quadratic in-out curve is 2 * t^2 before the middle, 0.125 at 0.25, and 1 - 2 * (1 -
    // t)^2 after it, 0.875 at 0.75. The four bounce times fall into four different parabolas: 0.2
    // gives 7.5625 * 0.04 = 0.3025, and 0.5, 0.8 and 0.95 lie in the second, third and fourth.
    const Case cases[] = {
        {SINE_EASE_IN, 0.5f, 0.29289322f},  // 1 - cos(pi / 4)
        {SINE_EASE_OUT, 0.5f, 0.70710678f}, // sin(pi / 4)
        {QUAD_EASE_IN, 0.5f, 0.25f},           {QUAD_EASE_IN_OUT, 0.25f, 0.125f},
        {QUAD_EASE_IN_OUT, 0.75f, 0.875f},     {CUBIC_EASE_IN, 0.5f, 0.125f},
        {CUBIC_EASE_OUT, 0.5f, 0.875f},        {QUART_EASE_IN, 0.5f, 0.0625f},
        {QUART_EASE_IN_OUT, 0.25f, 0.03125f},  {QUINT_EASE_IN, 0.5f, 0.03125f},
        {QUINT_EASE_IN_OUT, 0.75f, 0.984375f}, {EXPO_EASE_IN, 0.5f, 0.03125f - 0.001f}, // 2^-5, less the thousandth
        {EXPO_EASE_OUT, 0.5f, 0.96875f},       {CIRC_EASE_IN, 0.5f, 0.13397460f},       // 1 - sqrt(3) / 2
        {CIRC_EASE_IN_OUT, 0.25f, 0.0669873f}, {ELASTIC_EASE_OUT, 0.5f, 1.015625f},     // 1 + 2^-5 * sin(5 pi / 6)
        {BACK_EASE_IN, 0.5f, -0.0876975f},     {BOUNCE_EASE_OUT, 0.5f, 0.765625f},
        {BOUNCE_EASE_OUT, 0.2f, 0.3025f},      {BOUNCE_EASE_OUT, 0.8f, 0.94f},
        {BOUNCE_EASE_OUT, 0.95f, 0.98453125f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(at(c.type, c.t), c.expected, 2e-6f) << "type " << c.type << " at " << c.t;
    }
}

TEST(TweenFunctionTest, UnknownTypesEaseAsSineInOut)
{
    // Numbers on both sides of the known range, up to the limits of int, must reach the fallback.
    // The same function computes both sides, so the comparison can be exact.
    for (int type : {31, -2, 1000, INT_MIN, INT_MAX}) {
        for (float t : {0.0f, 0.2f, 0.5f, 0.9f}) {
            EXPECT_EQ(at(type, t), sineEaseInOut(t)) << "type " << type << " at " << t;
        }
    }
}

TEST(TweenFunctionTest, NoCurveClampsItsInput)
{
    // Times outside 0 to 1 go straight into the formulas, so a caller that wants the range kept
    // has to clamp first.
    EXPECT_EQ(at(LINEAR, -0.5f), -0.5f);
    EXPECT_EQ(at(LINEAR, 2.0f), 2.0f);
    EXPECT_EQ(at(LINEAR, 0.37f, {1, 2, 3}), 0.37f) << "parameters are ignored";
    EXPECT_EQ(at(QUAD_EASE_IN, 2.0f), 4.0f);
    EXPECT_EQ(at(CUBIC_EASE_IN, -1.0f), -1.0f);
}

TEST(TweenFunctionTest, CustomCurveUsesTheYValuesOfFourPoints)
{
    EXPECT_EQ(at(CUSTOM_EASING, 0.3f), 0.3f) << "no points: linear";
    // Four points take eight floats, x and y in turn. Six are not enough, and the values present
    // are ignored rather than partly used.
    EXPECT_EQ(at(CUSTOM_EASING, 0.3f, {0, 0, 0.3f, 0, 0.7f, 1}), 0.3f) << "too few values: linear";
    // With y = 0, 0, 1, 1 the cubic at 0.5 is 3 * 0.125 + 0.125 = 0.5.
    EXPECT_NEAR(at(CUSTOM_EASING, 0.5f, {0, 0, 0.3f, 0, 0.7f, 1, 1, 1}), 0.5f, 1e-6f);
    // The x values take no part.
    EXPECT_EQ(at(CUSTOM_EASING, 0.25f, {9, 0, -4, 0, 100, 1, 7, 1}),
              at(CUSTOM_EASING, 0.25f, {0, 0, 0.3f, 0, 0.7f, 1, 1, 1}));
    // y = 0, 1, 1, 0 peaks at 0.75 at half time.
    EXPECT_NEAR(at(CUSTOM_EASING, 0.5f, {0, 0, 0, 1, 0, 1, 0, 0}), 0.75f, 1e-6f);
}

TEST(TweenFunctionTest, ElasticCurvesTakeTheirPeriodFromTheParameters)
{
    for (float t : {0.25f, 0.45f, 0.7f}) {
        EXPECT_EQ(at(ELASTIC_EASE_OUT, t), elasticEaseOut(t, 0.3f)) << "default period";
        // Only the first parameter is the period; the 9 after it has no effect.
        EXPECT_EQ(at(ELASTIC_EASE_OUT, t, {0.6f, 9.0f}), elasticEaseOut(t, 0.6f));
        // Shows that the period matters at these times. Otherwise the equalities around it would
        // hold for any period.
        EXPECT_NE(elasticEaseOut(t, 0.6f), elasticEaseOut(t, 0.3f));
        // A period of 0 would divide by zero; in-out takes 0.45, the others 0.3.
        EXPECT_EQ(at(ELASTIC_EASE_IN_OUT, t, {0.0f}), at(ELASTIC_EASE_IN_OUT, t, {0.45f}));
        // The curve functions replace a period of 0 themselves, so direct callers are covered as
        // well as those going through tweenTo().
        EXPECT_EQ(elasticEaseIn(t, 0.0f), elasticEaseIn(t, 0.3f));
        EXPECT_EQ(elasticEaseOut(t, 0.0f), elasticEaseOut(t, 0.3f));
        EXPECT_TRUE(std::isfinite(at(ELASTIC_EASE_IN, t, {0.0f})));
    }
}

TEST(TweenFunctionTest, BackOvershootsAndBounceLands)
{
    float highest = 0.0f;
    float lowest = 0.0f;
    // The ends are left out, as only the values in between can leave the range from 0 to 1.
    for (int i = 1; i < 100; ++i) {
        const float t = static_cast<float>(i) / 100.0f;
        highest = std::max(highest, at(BACK_EASE_OUT, t));
        lowest = std::min(lowest, at(BACK_EASE_IN, t));
    }
    EXPECT_GT(highest, 1.09f) << "back out rises above 1 before it settles";
    EXPECT_LT(lowest, -0.09f) << "back in dips below 0 before it leaves";

    EXPECT_EQ(bounceTime(0.0f), 0.0f);
    EXPECT_NEAR(bounceTime(1.0f), 1.0f, 1e-6f);
    // The in curve is 1 - bounceTime(1 - t). At 0 it depends on bounceTime(1), which carries
    // rounding, so a tolerance is needed. At 1 it uses bounceTime(0), which is exactly 0.
    EXPECT_NEAR(at(BOUNCE_EASE_IN, 0.0f), 0.0f, 1e-6f);
    EXPECT_EQ(at(BOUNCE_EASE_IN, 1.0f), 1.0f);
    // Each bounce touches down at 1 where the parabolas meet.
    EXPECT_NEAR(bounceTime(1.0f / 2.75f), 1.0f, 1e-5f);
    // Here the second parabola gives 7.5625 * (0.5 / 2.75)^2 + 0.75 = 0.25 + 0.75 = 1. The third
    // starts from the same height, so the curve has no jump whichever branch takes the boundary.
    EXPECT_NEAR(bounceTime(2.0f / 2.75f), 1.0f, 1e-5f);
    EXPECT_NEAR(bounceTime(2.5f / 2.75f), 1.0f, 1e-5f);
}

TEST(TweenFunctionTest, RateAndBezierCurves)
{
    // The ease-in raises the time to the rate, 0.5^2 = 0.25. The ease-out uses the inverse of the
    // rate, so 0.25 gives its square root.
    EXPECT_FLOAT_EQ(easeIn(0.5f, 2.0f), 0.25f);
    EXPECT_FLOAT_EQ(easeOut(0.25f, 2.0f), 0.5f);
    EXPECT_FLOAT_EQ(easeInOut(0.25f, 2.0f), 0.125f);
    EXPECT_FLOAT_EQ(easeInOut(0.75f, 2.0f), 0.875f);
    // The second half is 1 - 0.5 * (2 - 2t)^rate: 2 - 1.5 = 0.5, cubed 0.125, so 1 - 0.0625 =
    // 0.9375.
    EXPECT_FLOAT_EQ(easeInOut(0.75f, 3.0f), 0.9375f);

    // The four values come first and the time last. The inner weights at 0.5 are 0.375 each: 0.075
    // + 0.3 + 0.125 = 0.5.
    EXPECT_FLOAT_EQ(bezieratFunction(0, 0.2f, 0.8f, 1, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(bezieratFunction(0, 0.2f, 0.8f, 1, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(bezieratFunction(0, 0.2f, 0.8f, 1, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(bezieratFunction(0, 1, 1, 0, 0.5f), 0.75f);
    // The four weights add up to 1 at each time, so equal values must come back unchanged.
    EXPECT_FLOAT_EQ(bezieratFunction(2, 2, 2, 2, 0.3f), 2.0f);
}

} // namespace
} // namespace fw::test
