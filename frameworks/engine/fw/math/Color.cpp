/*
 * Holds the colour constants and converts between byte and float colours. Float to byte goes
 * through colorByteFromFloat in both the constructors and Color4B's comparison, while byte to
 * float is a plain division by 255. The two directions are not exact inverses, so which side of a
 * comparison is the byte colour decides the rule used.
 */
#include "math/Color.h"

namespace fw {

// The constructor is constexpr and its arguments are constants, so these are set before any
// dynamic initialiser runs and other static objects can read them.
const Color3B Color3B::WHITE(255, 255, 255);
const Color3B Color3B::YELLOW(255, 255, 0);
const Color3B Color3B::GREEN(0, 255, 0);
const Color3B Color3B::BLUE(0, 0, 255);
const Color3B Color3B::RED(255, 0, 0);
const Color3B Color3B::MAGENTA(255, 0, 255);
const Color3B Color3B::BLACK(0, 0, 0);
const Color3B Color3B::ORANGE(255, 127, 0);
const Color3B Color3B::GRAY(166, 166, 166);

const Color4B Color4B::WHITE(255, 255, 255, 255);
const Color4B Color4B::YELLOW(255, 255, 0, 255);
const Color4B Color4B::GREEN(0, 255, 0, 255);
const Color4B Color4B::BLUE(0, 0, 255, 255);
const Color4B Color4B::RED(255, 0, 0, 255);
const Color4B Color4B::MAGENTA(255, 0, 255, 255);
const Color4B Color4B::BLACK(0, 0, 0, 255);
const Color4B Color4B::ORANGE(255, 127, 0, 255);
const Color4B Color4B::GRAY(166, 166, 166, 255);

const Color4F Color4F::WHITE(1.0f, 1.0f, 1.0f, 1.0f);
const Color4F Color4F::YELLOW(1.0f, 1.0f, 0.0f, 1.0f);
const Color4F Color4F::GREEN(0.0f, 1.0f, 0.0f, 1.0f);
const Color4F Color4F::BLUE(0.0f, 0.0f, 1.0f, 1.0f);
const Color4F Color4F::RED(1.0f, 0.0f, 0.0f, 1.0f);
const Color4F Color4F::MAGENTA(1.0f, 0.0f, 1.0f, 1.0f);
const Color4F Color4F::BLACK(0.0f, 0.0f, 0.0f, 1.0f);
const Color4F Color4F::ORANGE(1.0f, 0.5f, 0.0f, 1.0f);
// 0.65 × 255 is 165.75, which converts to byte 165, so this does not compare equal to the byte
// GRAY of 166.
const Color4F Color4F::GRAY(0.65f, 0.65f, 0.65f, 1.0f);

uint8_t colorByteFromFloat(float component)
{
    const float v = component * 255.0f;
    // Converting a float outside the byte's range is undefined behaviour, and
    // scripts can hand over any number; the negated test also catches NaN.
    if (!(v > 0.0f)) {
        return 0;
    }
    // Infinity also stops here, before the cast.
    if (v >= 255.0f) {
        return 255;
    }
    // The value is now strictly between 0 and 255, so the cast only drops the fraction: 0.5 gives
    // 127.5 and then 127.
    return static_cast<uint8_t>(v);
}

Color3B::Color3B(const Color4B& color) : r(color.r), g(color.g), b(color.b)
{
}

Color3B::Color3B(const Color4F& color)
    : r(colorByteFromFloat(color.r)), g(colorByteFromFloat(color.g)), b(colorByteFromFloat(color.b))
{
}

Color4B::Color4B(const Color4F& color)
    : r(colorByteFromFloat(color.r)), g(colorByteFromFloat(color.g)), b(colorByteFromFloat(color.b)),
      a(colorByteFromFloat(color.a))
{
}

bool Color4B::operator==(const Color4F& o) const
{
    // Floats are clamped before comparing, so a component of 2.0 matches the byte 255.
    return r == colorByteFromFloat(o.r) && g == colorByteFromFloat(o.g) && b == colorByteFromFloat(o.b) &&
           a == colorByteFromFloat(o.a);
}

Color4F::Color4F(const Color3B& color, float alpha)
    : r(color.r / 255.0f), g(color.g / 255.0f), b(color.b / 255.0f), a(alpha)
{
}

Color4F::Color4F(const Color4B& color)
    : r(color.r / 255.0f), g(color.g / 255.0f), b(color.b / 255.0f), a(color.a / 255.0f)
{
}

bool Color4F::operator==(const Color4B& o) const
{
    // Uses the same division as the constructor from Color4B, so the two must change together.
    return r == o.r / 255.0f && g == o.g / 255.0f && b == o.b / 255.0f && a == o.a / 255.0f;
}

} // namespace fw
