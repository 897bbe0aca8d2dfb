// base + amplitude * wave(phase + 2 pi frequency x).
#pragma once

#include "extensions/Particle3D/PA/system/PADynamicAttribute.h"

namespace fw {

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

} // namespace fw
