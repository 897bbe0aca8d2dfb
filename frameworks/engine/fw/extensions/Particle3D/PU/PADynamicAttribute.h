// A number a particle component asks for at a point in time (the system's
// time since start, or a particle's life fraction): a constant, a random
// draw, a curve through control points, or an oscillation. The component
// that holds one owns it outright and deletes it when replaced.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Ref.h"
#include "extensions/Particle3D/PU/PAHermiteSpline.h"
#include "math/Vec2.h"

namespace fw {

class PADynamicAttribute : public Ref {
public:
    enum Kind : int32_t {
        Fixed = 0,
        Random = 1,
        Curved = 2,
        Oscillate = 3,
    };

    ~PADynamicAttribute() override = default;

    virtual float getValue(float x) = 0;
    // Copies the settings into target when it is of the same kind.
    virtual void copyInto(PADynamicAttribute* target) = 0;
    // A new attribute with these settings; the caller owns it.
    virtual PADynamicAttribute* clone() = 0;

    Kind getKind() const { return _kind; }

protected:
    explicit PADynamicAttribute(Kind kind) : _kind(kind) {}

private:
    Kind _kind;
};

class PADynamicAttributeFixed : public PADynamicAttribute {
public:
    PADynamicAttributeFixed() : PADynamicAttribute(Fixed) {}

    float getValue(float x) override { return _value; }
    void copyInto(PADynamicAttribute* target) override;
    PADynamicAttribute* clone() override;
    virtual void setValue(float value) { _value = value; }

private:
    float _value = 0.0f;
};

// Draws uniformly between min and max from the engine's shared generator;
// min above max draws from the reversed interval.
class PADynamicAttributeRandom : public PADynamicAttribute {
public:
    PADynamicAttributeRandom() : PADynamicAttribute(Random) {}

    float getValue(float x) override;
    void copyInto(PADynamicAttribute* target) override;
    PADynamicAttribute* clone() override;

    void setMin(float min) { _min = min; }
    void setMax(float max) { _max = max; }
    float getMin() const { return _min; }
    float getMax() const { return _max; }

private:
    float _min = 0.0f;
    float _max = 0.0f;
};

// A curve through control points (x on the input axis, y the value), either
// straight between points or a smooth spline over the points' x span.
class PADynamicAttributeCurved : public PADynamicAttribute {
public:
    enum Interpolation : int32_t {
        Linear = 0,
        Spline = 1,
    };

    PADynamicAttributeCurved() : PADynamicAttribute(Curved) {}
    explicit PADynamicAttributeCurved(Interpolation interpolation)
        : PADynamicAttribute(Curved), _interpolation(interpolation)
    {
    }

    // Linear: before the first point the first segment's line goes on,
    // after the last point the last value holds. Spline: the curve over the
    // span, the last value from its end on. No points give 0.
    float getValue(float x) override;
    // Appends to the target's points, then sorts them.
    void copyInto(PADynamicAttribute* target) override;
    PADynamicAttribute* clone() override;
    // Appended as given; processControlPoints puts them in order.
    virtual void addControlPoint(float x, float y) { _controlPoints.emplace_back(x, y); }

    // Sorts the points by x, takes their span and, for a spline, builds it.
    void processControlPoints();

    Interpolation getInterpolation() const { return _interpolation; }
    void setInterpolation(Interpolation interpolation) { _interpolation = interpolation; }
    const std::vector<Vec2>& getControlPoints() const { return _controlPoints; }
    float getRange() const { return _range; }

private:
    float _range = 0.0f;
    PAHermiteSpline _spline;
    Interpolation _interpolation = Linear;
    std::vector<Vec2> _controlPoints;
};

// base + amplitude * wave(phase + 2 pi frequency x).
class PADynamicAttributeOscillate : public PADynamicAttribute {
public:
    enum Oscillation : int32_t {
        Sine = 0,
        Square = 1,
    };

    PADynamicAttributeOscillate() : PADynamicAttribute(Oscillate) {}

    // The square wave is the sine wave except within 1e-5 of a zero
    // crossing, where it jumps to plus or minus the amplitude.
    float getValue(float x) override;
    void copyInto(PADynamicAttribute* target) override;
    PADynamicAttribute* clone() override;

    void setOscillation(int oscillation) { _oscillation = oscillation; }
    void setFrequency(float frequency) { _frequency = frequency; }
    void setPhase(float phase) { _phase = phase; }
    void setBase(float base) { _base = base; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    int getOscillation() const { return _oscillation; }

private:
    int32_t _oscillation = Sine;
    float _frequency = 1.0f;
    float _phase = 0.0f;
    float _base = 0.0f;
    float _amplitude = 1.0f;
};

// The attribute's value at x, or fallback when there is no attribute.
float evaluateAttribute(PADynamicAttribute* attribute, float x, float fallback);

} // namespace fw
