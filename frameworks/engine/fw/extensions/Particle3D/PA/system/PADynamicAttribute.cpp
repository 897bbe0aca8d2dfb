/*
 * Computes the value of a dynamic attribute at a position x and copies attributes, for the fixed,
 * random, curved and oscillating kinds. Callers may go through evaluateAttribute, which covers a
 * missing attribute and otherwise calls the kind's getValue. Each clone makes a new object of its
 * kind and fills it through copyInto, which does nothing when the target is null or of another
 * kind. A curve must have processControlPoints run after its points change and before it is
 * evaluated, since evaluation relies on sorted points and a built spline.
 */
#include "extensions/Particle3D/PA/system/PADynamicAttribute.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeCurved.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeFixed.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeOscillate.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeRandom.h"

#include <algorithm>
#include <cmath>

#include "base/RandomHelper.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"

namespace fw {

namespace {

constexpr double kPi = 3.141592653589793;

// Checks the kind tag before the static cast, so a copy between different kinds is dropped without
// a word. The source must not be null.
template <class Kind>
Kind* sameKind(PADynamicAttribute* source, PADynamicAttribute* target)
{
    return target && target->getKind() == source->getKind() ? static_cast<Kind*>(target) : nullptr;
}

} // namespace

// The fallback is for a null attribute only; an attribute that evaluates to 0 still returns 0.
float evaluateAttribute(PADynamicAttribute* attribute, float x, float fallback)
{
    return attribute ? attribute->getValue(x) : fallback;
}

void PADynamicAttributeFixed::copyInto(PADynamicAttribute* target)
{
    if (auto* fixed = sameKind<PADynamicAttributeFixed>(this, target)) {
        fixed->_value = _value;
    }
}

PADynamicAttribute* PADynamicAttributeFixed::clone()
{
    // Handed out as a raw pointer the caller owns and must delete, as with the other clones below.
    auto* copy = new PADynamicAttributeFixed();
    copyInto(copy);
    return copy;
}

float PADynamicAttributeRandom::getValue(float /*x*/)
{
    // One 32-bit draw scaled into [0, 1).
    const double u = static_cast<double>(RandomHelper::getEngine()()) * (1.0 / 4294967296.0);
    // With _min 2, _max 6 and a draw of 0.5 the result is 2 + 4 * 0.5 = 4. Equal bounds give that
    // bound but still use up a draw, which moves the generator on for its other users.
    return static_cast<float>(_min + (_max - _min) * u);
}

void PADynamicAttributeRandom::copyInto(PADynamicAttribute* target)
{
    if (auto* random = sameKind<PADynamicAttributeRandom>(this, target)) {
        random->_min = _min;
        random->_max = _max;
    }
}

PADynamicAttribute* PADynamicAttributeRandom::clone()
{
    auto* copy = new PADynamicAttributeRandom();
    copyInto(copy);
    return copy;
}

float PADynamicAttributeCurved::getValue(float x)
{
    if (_interpolation == Linear) {
        if (_controlPoints.empty()) {
            return 0.0f;
        }
        // Starts at the last point, which stands if no point lies beyond x. Otherwise the segment
        // begins just before the first point past x. For points (0,0), (10,5), (20,25) and x 15,
        // that point is index 2, so start is 1 and the result is 5 + 20 * 5 / 10 = 15.
        size_t start = _controlPoints.size() - 1;
        for (size_t i = 0; i < _controlPoints.size(); ++i) {
            if (_controlPoints[i].x > x) {
                // An x before the first point uses the first segment, whose line is extended
                // backwards: with the points above, x -2 gives -1.
                start = i == 0 ? 0 : i - 1;
                break;
            }
        }
        // At or past the last point the curve holds that point's value; this also covers a single
        // point and keeps start + 1 inside the list below.
        if (start + 1 == _controlPoints.size()) {
            return _controlPoints[start].y;
        }
        const Vec2& p0 = _controlPoints[start];
        const Vec2& p1 = _controlPoints[start + 1];
        // Points that share an x have no line through them: before them
        // the first one's value holds.
        if (p1.x == p0.x) {
            return p0.y;
        }
        return p0.y + (p1.y - p0.y) * (x - p0.x) / (p1.x - p0.x);
    }
    if (_interpolation == Spline) {
        // The spline is filled by processControlPoints, not when points are added, so it can be
        // empty while control points exist.
        if (_spline.getNumPoints() == 0) {
            return 0.0f;
        }
        // A span of 0 (one point, or all at one x) stands at the end.
        const float t = _range > 0.0f ? std::min(x / _range, 1.0f) : 1.0f;
        return _spline.interpolate(t).y;
    }
    return 0.0f;
}

void PADynamicAttributeCurved::processControlPoints()
{
    // The front and back reads below need at least one point.
    if (_controlPoints.empty()) {
        return;
    }
    std::sort(_controlPoints.begin(), _controlPoints.end(), [](const Vec2& a, const Vec2& b) { return a.x < b.x; });
    _range = _controlPoints.back().x - _controlPoints.front().x;
    if (_interpolation == Spline) {
        // Cleared first so that a repeated call does not add the same points to the spline twice.
        _spline.clear();
        for (const Vec2& point : _controlPoints) {
            _spline.addPoint(Vec3(point.x, point.y, 0.0f));
        }
    }
}

void PADynamicAttributeCurved::copyInto(PADynamicAttribute* target)
{
    auto* curved = sameKind<PADynamicAttributeCurved>(this, target);
    // Copying onto itself must stop here: inserting a vector's own range into itself is not
    // allowed.
    if (!curved || curved == this) {
        return;
    }
    pa_component::copyMembers(this, curved, &PADynamicAttributeCurved::_interpolation,
                              &PADynamicAttributeCurved::_spline, &PADynamicAttributeCurved::_range);
    // Appends to the target's list, so a fresh target, as in clone, ends with the same points. The
    // call after it then sorts them and rebuilds the range and the spline.
    curved->_controlPoints.insert(curved->_controlPoints.end(), _controlPoints.begin(), _controlPoints.end());
    curved->processControlPoints();
}

PADynamicAttribute* PADynamicAttributeCurved::clone()
{
    auto* copy = new PADynamicAttributeCurved();
    copyInto(copy);
    return copy;
}

float PADynamicAttributeOscillate::getValue(float x)
{
    const float cycles = _frequency * x;
    // The phase is in radians, while frequency times x counts whole cycles. With frequency 0.5, x
    // 0.5 and phase 0 that is a quarter cycle, whose sine is 1, so a Sine of base 3 and amplitude
    // 2 gives 5.
    const double s = std::sin(_phase + 2.0 * cycles * kPi);
    if (_oscillation == Sine) {
        return static_cast<float>(_base + _amplitude * s);
    }
    if (_oscillation == Square) {
        float value = static_cast<float>(s);
        if (std::fabs(value) < 0.00001f) {
            value = value > 0.0f ? 1.0f : -1.0f;
        }
        return _base + _amplitude * value;
    }
    return 0.0f;
}

void PADynamicAttributeOscillate::copyInto(PADynamicAttribute* target)
{
    if (auto* oscillate = sameKind<PADynamicAttributeOscillate>(this, target)) {
        pa_component::copyMembers(this, oscillate, &PADynamicAttributeOscillate::_oscillation,
                                  &PADynamicAttributeOscillate::_frequency, &PADynamicAttributeOscillate::_phase,
                                  &PADynamicAttributeOscillate::_base, &PADynamicAttributeOscillate::_amplitude);
    }
}

PADynamicAttribute* PADynamicAttributeOscillate::clone()
{
    auto* copy = new PADynamicAttributeOscillate();
    copyInto(copy);
    return copy;
}

} // namespace fw
