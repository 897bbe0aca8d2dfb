/*
 * Places sprites and converts colours by plain calculation, with no state kept between calls. The
 * two colour conversions agree on a special hue: hsvFromRgb marks a grey with a hue that is not a
 * number, and rgbFromHsv reads that mark to give the grey back. Colours are worked on as doubles
 * from 0 to 1, and color3BFromRgb is the step that turns them into bytes.
 */
#include "extensions/controls/ControlUtils.h"

#include <algorithm>
#include <cmath>

#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"

namespace fw::extension {

// A null target skips only the adding: the placed sprite is still returned, without a parent.
Sprite* ControlHelpers::addSpriteAt(const std::string& spriteFrameName, Node* target, const Vec2& position,
                                    const Vec2& anchor)
{
    Sprite* sprite = Sprite::createWithSpriteFrameName(spriteFrameName);
    if (!sprite) {
        return nullptr;
    }
    sprite->setPosition(position);
    sprite->setAnchorPoint(anchor);
    if (target) {
        target->addChild(sprite);
    }
    return sprite;
}

HSV ControlHelpers::hsvFromRgb(const RGBA& value)
{
    HSV out;
    const double max = std::max({value.r, value.g, value.b});
    const double min = std::min({value.r, value.g, value.b});
    out.v = max;
    if (max <= 0.0) {
        out.h = -1.0;
        out.s = 0.0;
        return out;
    }
    // For a grey, delta is 0, so the red branch below divides 0 by 0; the resulting NaN passes
    // through the scaling and the sign test unchanged.
    const double delta = max - min;
    out.s = delta / max;
    if (value.r >= max) {
        out.h = (value.g - value.b) / delta;
    } else if (value.g >= max) {
        out.h = 2.0 + (value.b - value.r) / delta;
    } else {
        out.h = 4.0 + (value.r - value.g) / delta;
    }
    out.h *= 60.0;
    // Red with more blue than green lands below zero: (1, 0, 0.5) gives -0.5, then -30, then 330.
    if (out.h < 0.0) {
        out.h += 360.0;
    }
    return out;
}

RGBA ControlHelpers::rgbFromHsv(const HSV& value)
{
    RGBA out;
    out.a = 1.0;
    // Written as a negation so that a NaN saturation takes this branch too.
    if (!(value.s > 0.0)) {
        const double grey = std::isnan(value.h) ? value.v : 0.0;
        out.r = out.g = out.b = grey;
        return out;
    }
    const double hh = value.h < 360.0 ? value.h / 60.0 : 0.0;
    const double whole = std::trunc(hh);
    // Far outside the hue range the sector falls to the last case.
    const long i = std::isfinite(whole) && std::fabs(whole) < 1e9 ? static_cast<long>(whole) : -1;
    const double f = hh - whole;
    const double v = value.v;
    const double p = v * (1.0 - value.s);
    const double q = v * (1.0 - value.s * f);
    const double t = v * (1.0 - value.s * (1.0 - f));
    // Which of v, t, p, q each channel takes in each sixth of the hue
    // circle; the last row also serves every sector outside 0..4.
    enum : unsigned char { V, T, P, Q };
    static constexpr unsigned char kSectors[6][3] = {
        {V, T, P}, {Q, V, P}, {P, V, T}, {P, Q, V}, {T, P, V}, {V, P, Q},
    };
    const double levels[] = {v, t, p, q};
    // With hue 210, saturation 0.5 and value 0.8, hh is 3.5, so i is 3 and f is 0.5; p is 0.4, q
    // is 0.6, and the row P, Q, V gives (0.4, 0.6, 0.8).
    const unsigned char* sector = kSectors[i >= 0 && i < 5 ? i : 5];
    out.r = levels[sector[0]];
    out.g = levels[sector[1]];
    out.b = levels[sector[2]];
    return out;
}

Color3B ControlHelpers::color3BFromRgb(const RGBA& value)
{
    auto byteOf = [](double channel) { return static_cast<uint8_t>(std::clamp(channel, 0.0, 1.0) * 255.0); };
    return Color3B(byteOf(value.r), byteOf(value.g), byteOf(value.b));
}

Rect ControlHelpers::unionOfRects(const Rect& a, const Rect& b)
{
    const float minX = std::min(a.getMinX(), b.getMinX());
    const float minY = std::min(a.getMinY(), b.getMinY());
    const float maxX = std::max(a.getMaxX(), b.getMaxX());
    const float maxY = std::max(a.getMaxY(), b.getMaxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace fw::extension
