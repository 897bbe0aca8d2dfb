// What the controls share without state: a sprite placed from a sprite
// frame, RGB and HSV colours converted both ways (and RGB to a node's
// colour), the union of two rectangles, pi for the round controls' angles,
// and how a control keeps a retained part.
#pragma once

#include <string>

#include "math/Color.h"
#include "math/Geometry.h"
#include "math/Vec2.h"

namespace fw {
class Node;
class Sprite;
} // namespace fw

namespace fw::extension {

constexpr double kControlPi = 3.14159265358979323846;

// Points slot at object, which it retains, and releases what slot held
// before; keeping the same object again leaves it alive throughout.
template <class T>
void keepRetained(T*& slot, T* object)
{
    if (object) {
        object->retain();
    }
    if (slot) {
        slot->release();
    }
    slot = object;
}

// Each channel from 0 to 1.
struct RGBA {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 0.0;
};

// The hue in degrees from 0 up to 360; saturation and value from 0 to 1.
struct HSV {
    double h = 0.0;
    double s = 0.0;
    double v = 0.0;
};

class ControlHelpers {
public:
    // A sprite of the cached frame, placed and added to the target (which
    // owns it); null, and nothing added, when the cache has no such frame.
    static Sprite* addSpriteAt(const std::string& spriteFrameName, Node* target, const Vec2& position,
                               const Vec2& anchor);
    // Alpha is ignored. Black gives (-1, 0, 0); a grey gives a hue that is
    // not a number.
    static HSV hsvFromRgb(const RGBA& value);
    // Alpha of the result is 1. A hue of 360 or more, or not a number,
    // counts as 0.
    static RGBA rgbFromHsv(const HSV& value);
    // Each channel clamped to 0..1, then scaled to 0..255 and truncated;
    // alpha is ignored.
    static Color3B color3BFromRgb(const RGBA& value);
    // Empty rectangles are not skipped: a zero one pulls the union to the
    // origin.
    static Rect unionOfRects(const Rect& a, const Rect& b);
};

} // namespace fw::extension
