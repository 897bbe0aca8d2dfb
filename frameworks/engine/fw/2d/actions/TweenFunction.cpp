/*
 * Evaluates the easing formulas and maps a stored type number to one of them. The functions keep
 * no state, so a result depends on the arguments alone and calls need no order. The in-out curves
 * stretch the time to twice its length and switch formula at the middle, where both halves meet at
 * about 0.5. Back-out and bounce-in have no formula of their own: they mirror another curve
 * through detail::mirrored.
 */
#include "2d/actions/TweenFunction.h"

#include <cmath>

namespace fw::tweenfunc {

namespace {

// Single precision throughout: stored animations were authored against
// these exact values.
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = kPi * 2.0f;
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = 2.5949094f; // kBack * 1.525
constexpr float kDefaultInOutPeriod = 0.45f;

// A square root taken in double precision, as the circular curves need.
float sqrtDouble(float v)
{
    return static_cast<float>(std::sqrt(static_cast<double>(v)));
}

// The elastic curves' swing at x: a sine of the period, a quarter period
// late.
float elasticSwing(float x, float period)
{
    const float s = period / 4.0f;
    return std::sin((x - s) * kTwoPi / period);
}

// A period of 0 would divide by zero: the elastic curves take another.
float periodOrElse(float period, float zeroPeriod)
{
    return period == 0.0f ? zeroPeriod : period;
}

} // namespace

float tweenTo(float time, int type, const float* params, size_t paramCount)
{
    // Only the elastic cases use this value. A given period of 0 passes through unchanged and is
    // replaced inside the curve, because in-out has a different fallback from the other two.
    const float period = params && paramCount > 0 ? params[0] : DEFAULT_ELASTIC_PERIOD;
    switch (type) {
    case CUSTOM_EASING:
        return customEase(time, params, paramCount);
    case LINEAR:
        return linear(time);
    case SINE_EASE_IN:
        return sineEaseIn(time);
    case SINE_EASE_OUT:
        return sineEaseOut(time);
    case SINE_EASE_IN_OUT:
        return sineEaseInOut(time);
    case QUAD_EASE_IN:
        return quadEaseIn(time);
    case QUAD_EASE_OUT:
        return quadEaseOut(time);
    case QUAD_EASE_IN_OUT:
        return quadEaseInOut(time);
    case CUBIC_EASE_IN:
        return cubicEaseIn(time);
    case CUBIC_EASE_OUT:
        return cubicEaseOut(time);
    case CUBIC_EASE_IN_OUT:
        return cubicEaseInOut(time);
    case QUART_EASE_IN:
        return quartEaseIn(time);
    case QUART_EASE_OUT:
        return quartEaseOut(time);
    case QUART_EASE_IN_OUT:
        return quartEaseInOut(time);
    case QUINT_EASE_IN:
        return quintEaseIn(time);
    case QUINT_EASE_OUT:
        return quintEaseOut(time);
    case QUINT_EASE_IN_OUT:
        return quintEaseInOut(time);
    case EXPO_EASE_IN:
        return expoEaseIn(time);
    case EXPO_EASE_OUT:
        return expoEaseOut(time);
    case EXPO_EASE_IN_OUT:
        return expoEaseInOut(time);
    case CIRC_EASE_IN:
        return circEaseIn(time);
    case CIRC_EASE_OUT:
        return circEaseOut(time);
    case CIRC_EASE_IN_OUT:
        return circEaseInOut(time);
    case ELASTIC_EASE_IN:
        return elasticEaseIn(time, period);
    case ELASTIC_EASE_OUT:
        return elasticEaseOut(time, period);
    case ELASTIC_EASE_IN_OUT:
        return elasticEaseInOut(time, period);
    case BACK_EASE_IN:
        return backEaseIn(time);
    case BACK_EASE_OUT:
        return backEaseOut(time);
    case BACK_EASE_IN_OUT:
        return backEaseInOut(time);
    case BOUNCE_EASE_IN:
        return bounceEaseIn(time);
    case BOUNCE_EASE_OUT:
        return bounceEaseOut(time);
    case BOUNCE_EASE_IN_OUT:
        return bounceEaseInOut(time);
    default:
        return sineEaseInOut(time);
    }
}

float linear(float time)
{
    return time;
}

float sineEaseIn(float time)
{
    return -1.0f * std::cos(time * kHalfPi) + 1.0f;
}

float sineEaseOut(float time)
{
    return std::sin(time * kHalfPi);
}

float sineEaseInOut(float time)
{
    return -0.5f * (std::cos(kPi * time) - 1.0f);
}

float quadEaseIn(float time)
{
    return time * time;
}

float quadEaseOut(float time)
{
    // The parabola -t(t - 2) has its top at time 1, so the motion slows to a stop there: 0.5 gives
    // 0.75.
    return -1.0f * time * (time - 2.0f);
}

float quadEaseInOut(float time)
{
    const float u = time * 2.0f;
    if (u < 1.0f) {
        return 0.5f * u * u;
    }
    // Takes over at u = 1 with -0.5 * (0 * -2 - 1) = 0.5 and ends at u = 2 with -0.5 * (1 * -1 -
    // 1) = 1.
    return -0.5f * ((u - 1.0f) * (u - 3.0f) - 1.0f);
}

float expoEaseIn(float time)
{
    // Without the exact case, time 0 would give 2^-10 - 0.001, slightly below zero, and the motion
    // would not begin at its start value.
    return time == 0.0f ? 0.0f : std::exp2(10.0f * (time - 1.0f)) - 0.001f;
}

float expoEaseOut(float time)
{
    // The formula alone stops at 1 - 2^-10, about 0.999, so the end is returned exactly.
    return time == 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * time);
}

float expoEaseInOut(float time)
{
    const float u = time * 2.0f;
    if (u < 1.0f) {
        return 0.5f * std::exp2(10.0f * (u - 1.0f));
    }
    return 0.5f * (2.0f - std::exp2(-10.0f * (u - 1.0f)));
}

float circEaseIn(float time)
{
    // The time must lie between -1 and 1: outside that range the root's argument is negative and
    // the result is NaN.
    return -1.0f * (sqrtDouble(1.0f - time * time) - 1.0f);
}

float circEaseOut(float time)
{
    const float v = time - 1.0f;
    return std::sqrt(1.0f - v * v);
}

float circEaseInOut(float time)
{
    const float u = time * 2.0f;
    if (u < 1.0f) {
        return -0.5f * (sqrtDouble(1.0f - u * u) - 1.0f);
    }
    // Runs from -1 to 0 over the second half, so the root goes from 0 to 1 and the result from 0.5
    // to 1.
    const float v = u - 2.0f;
    return 0.5f * (sqrtDouble(1.0f - v * v) + 1.0f);
}

float elasticEaseIn(float time, float period)
{
    // The swing has not died out at the far end: with a period of 0.3, time 0 would give about
    // -0.0005 instead of 0.
    if (time == 0.0f || time == 1.0f) {
        return time;
    }
    const float v = time - 1.0f;
    return -std::exp2(10.0f * v) * elasticSwing(v, periodOrElse(period, DEFAULT_ELASTIC_PERIOD));
}

float elasticEaseOut(float time, float period)
{
    // With a period of 0.3 the formula would give about 1.0005 at time 1, leaving the motion just
    // past its target.
    if (time == 0.0f || time == 1.0f) {
        return time;
    }
    return std::exp2(-10.0f * time) * elasticSwing(time, periodOrElse(period, DEFAULT_ELASTIC_PERIOD)) + 1.0f;
}

float elasticEaseInOut(float time, float period)
{
    if (time == 0.0f || time == 1.0f) {
        return time;
    }
    period = periodOrElse(period, kDefaultInOutPeriod);
    // Moves the middle of the motion to 0. There the swing is -1 and the power 1, so both branches
    // give 0.5.
    const float v = time * 2.0f - 1.0f;
    if (v < 0.0f) {
        return -0.5f * std::exp2(10.0f * v) * elasticSwing(v, period);
    }
    return 0.5f * std::exp2(-10.0f * v) * elasticSwing(v, period) + 1.0f;
}

float backEaseIn(float time)
{
    // Negative until time reaches kBack / (kBack + 1), about 0.63, which is the pull backwards
    // before the motion: time 0.5 gives about -0.088.
    return time * time * ((kBack + 1.0f) * time - kBack);
}

float backEaseOut(float time)
{
    return detail::mirrored<backEaseIn>(time);
}

float backEaseInOut(float time)
{
    const float u = time * 2.0f;
    if (u < 1.0f) {
        return 0.5f * u * u * ((kBackInOut + 1.0f) * u - kBackInOut);
    }
    const float v = u - 2.0f;
    // At v = -1 the bracket is -1, giving 0.5, where the first half ends; at v = 0 only the added
    // 1 is left.
    return 0.5f * v * v * ((kBackInOut + 1.0f) * v + kBackInOut) + 1.0f;
}

float bounceTime(float time)
{
    // The first parabola climbs from 0 to 1 at time 1/2.75. Each later one is centred in its own
    // stretch, dips to its added constant (0.75, 0.9375, 0.984375) and is back at 1 where the
    // stretch ends, so the pieces join without a jump.
    if (time < 1.0f / 2.75f) {
        return 7.5625f * time * time;
    }
    if (time < 2.0f / 2.75f) {
        const float v = time - 1.5f / 2.75f;
        return 7.5625f * v * v + 0.75f;
    }
    if (time < 2.5f / 2.75f) {
        const float v = time - 2.25f / 2.75f;
        return 7.5625f * v * v + 0.9375f;
    }
    const float v = time - 2.625f / 2.75f;
    return 7.5625f * v * v + 0.984375f;
}

float bounceEaseIn(float time)
{
    return detail::mirrored<bounceTime>(time);
}

float bounceEaseOut(float time)
{
    return bounceTime(time);
}

float bounceEaseInOut(float time)
{
    if (time < 0.5f) {
        // The first half plays the bounce backwards at half height: time 0.25 gives 0.5 * (1 -
        // 0.765625), about 0.117.
        return 0.5f * (1.0f - bounceTime(1.0f - time * 2.0f));
    }
    return 0.5f * bounceTime(time * 2.0f - 1.0f) + 0.5f;
}

float easeIn(float time, float rate)
{
    return std::pow(time, rate);
}

float easeOut(float time, float rate)
{
    // The rate must not be 0, since its reciprocal is the exponent.
    return std::pow(time, 1.0f / rate);
}

float easeInOut(float time, float rate)
{
    const float u = time * 2.0f;
    if (u < 1.0f) {
        return 0.5f * std::pow(u, rate);
    }
    // The first half turned about the middle: with rate 2, time 0.75 gives 1 - 0.5 * 0.25 = 0.875.
    return 1.0f - 0.5f * std::pow(2.0f - u, rate);
}

float bezieratFunction(float a, float b, float c, float d, float time)
{
    // The four weights add up to 1, so the result is a at time 0 and d at time 1, while b and c
    // only pull the curve towards them.
    const float rest = 1.0f - time;
    return a * std::pow(rest, 3.0f) + 3.0f * time * rest * rest * b + 3.0f * time * time * rest * c +
           std::pow(time, 3.0f) * d;
}

float customEase(float time, const float* params, size_t paramCount)
{
    if (!params || paramCount < 8) {
        return time;
    }
    const float rest = 1.0f - time;
    return rest * rest * rest * params[1] + 3.0f * time * rest * rest * params[3] +
           3.0f * time * time * rest * params[5] + time * time * time * params[7];
}

} // namespace fw::tweenfunc
