// Easing curves: pure functions from a normalised time (0 at the start of a
// motion, 1 at its end) to an eased progress. No curve clamps its input. The
// ease actions call them one by one; editor animation data selects them by a
// stored type number through tweenTo, so the numbering is a file format.
#pragma once

#include <cstddef>

namespace fw::tweenfunc {

// Stored in animation files: never renumber.
enum TweenType {
    CUSTOM_EASING = -1,
    LINEAR = 0,
    SINE_EASE_IN,
    SINE_EASE_OUT,
    SINE_EASE_IN_OUT,
    QUAD_EASE_IN,
    QUAD_EASE_OUT,
    QUAD_EASE_IN_OUT,
    CUBIC_EASE_IN,
    CUBIC_EASE_OUT,
    CUBIC_EASE_IN_OUT,
    QUART_EASE_IN,
    QUART_EASE_OUT,
    QUART_EASE_IN_OUT,
    QUINT_EASE_IN,
    QUINT_EASE_OUT,
    QUINT_EASE_IN_OUT,
    EXPO_EASE_IN,
    EXPO_EASE_OUT,
    EXPO_EASE_IN_OUT,
    CIRC_EASE_IN,
    CIRC_EASE_OUT,
    CIRC_EASE_IN_OUT,
    ELASTIC_EASE_IN,
    ELASTIC_EASE_OUT,
    ELASTIC_EASE_IN_OUT,
    BACK_EASE_IN,
    BACK_EASE_OUT,
    BACK_EASE_IN_OUT,
    BOUNCE_EASE_IN,
    BOUNCE_EASE_OUT,
    BOUNCE_EASE_IN_OUT,
};

// The period elastic curves use when none is given.
constexpr float DEFAULT_ELASTIC_PERIOD = 0.3f;

namespace detail {

// v multiplied by itself, left to right, as the power curves were first
// written: the products must round the same way.
template <int N>
inline float power(float v)
{
    float r = v;
    for (int i = 1; i < N; ++i) {
        r *= v;
    }
    return r;
}

// How a family's out and in-out curves are made from its in curve. Out is in
// mirrored about the middle, 1 - in(1 - time).
template <float (*In)(float)>
inline float mirrored(float time)
{
    return 1.0f - In(1.0f - time);
}

// In-out runs in over the first half of the time and its mirror over the
// second, each at half the height, joined at 0.5.
template <float (*In)(float)>
inline float joined(float time)
{
    const float u = time * 2.0f;
    if (u < 1.0f) {
        return 0.5f * In(u);
    }
    return 0.5f * (2.0f - In(2.0f - u));
}

} // namespace detail

// Evaluates the curve of a tween type. The elastic types take their period
// from params[0] (0.3 without one); the custom type reads eight values (four
// control points, x and y each) and is linear with fewer. Every other type
// ignores the parameters; an unknown type eases as SINE_EASE_IN_OUT.
float tweenTo(float time, int type, const float* params = nullptr, size_t paramCount = 0);

float linear(float time);

float sineEaseIn(float time);
float sineEaseOut(float time);
float sineEaseInOut(float time);

float quadEaseIn(float time);
float quadEaseOut(float time);
float quadEaseInOut(float time);

// The cubic, quartic and quintic curves: time^N, and out and in-out made from
// it. Defined here so that the ease actions can inline them.
inline float cubicEaseIn(float time)
{
    return detail::power<3>(time);
}
inline float cubicEaseOut(float time)
{
    return detail::mirrored<detail::power<3>>(time);
}
inline float cubicEaseInOut(float time)
{
    return detail::joined<detail::power<3>>(time);
}

inline float quartEaseIn(float time)
{
    return detail::power<4>(time);
}
inline float quartEaseOut(float time)
{
    return detail::mirrored<detail::power<4>>(time);
}
inline float quartEaseInOut(float time)
{
    return detail::joined<detail::power<4>>(time);
}

inline float quintEaseIn(float time)
{
    return detail::power<5>(time);
}
inline float quintEaseOut(float time)
{
    return detail::mirrored<detail::power<5>>(time);
}
inline float quintEaseInOut(float time)
{
    return detail::joined<detail::power<5>>(time);
}

// In ends at 0.999, not 1: 0.001 comes off every time but 0.
float expoEaseIn(float time);
float expoEaseOut(float time);
// No special ends: 2^-11 at 0 and 1 - 2^-11 at 1.
float expoEaseInOut(float time);

float circEaseIn(float time);
float circEaseOut(float time);
float circEaseInOut(float time);

// A period of 0 would divide by zero: in and out take 0.3 instead, in-out
// takes 0.45.
float elasticEaseIn(float time, float period);
float elasticEaseOut(float time, float period);
float elasticEaseInOut(float time, float period);

float backEaseIn(float time);
float backEaseOut(float time);
float backEaseInOut(float time);

// The bouncing curve itself: four parabolas rising to 1.
float bounceTime(float time);
float bounceEaseIn(float time);
float bounceEaseOut(float time);
float bounceEaseInOut(float time);

// Curves of the rate eases: time^rate, time^(1/rate), and both halves.
float easeIn(float time, float rate);
float easeOut(float time, float rate);
float easeInOut(float time, float rate);

// A cubic Bezier through four values, evaluated at time.
float bezieratFunction(float a, float b, float c, float d, float time);

// A cubic through the y values of four control points (x0, y0 ... x3, y3);
// the x values take no part. Linear unless there are eight values.
float customEase(float time, const float* params, size_t paramCount);

} // namespace fw::tweenfunc
