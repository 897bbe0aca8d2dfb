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

float cubicEaseIn(float time);
float cubicEaseOut(float time);
float cubicEaseInOut(float time);

float quartEaseIn(float time);
float quartEaseOut(float time);
float quartEaseInOut(float time);

float quintEaseIn(float time);
float quintEaseOut(float time);
float quintEaseInOut(float time);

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
