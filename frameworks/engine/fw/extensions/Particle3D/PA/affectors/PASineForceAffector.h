// A force that swells and fades with a sine of a running phase; each time
// the phase wraps, a new frequency may be drawn from a range.
#pragma once

#include "extensions/Particle3D/PA/affectors/PABaseForceAffector.h"

namespace fw {

class PASineForceAffector : public PABaseForceAffector {
public:
    static PASineForceAffector* create();

    // Moves the phase on and prepares the frame's share of the force.
    void beginUpdate(float deltaTime) override;
    void affectParticle(PAParticle3D* particle, float deltaTime) override;
    // The phase and the frequencies, not the force vector.
    void copyInto(PAAffector* affector) override;

    float getFrequencyMin() const { return _frequencyMin; }
    // Also the current frequency when above the maximum.
    void setFrequencyMin(float frequency);
    float getFrequencyMax() const { return _frequencyMax; }
    // Also the current frequency.
    void setFrequencyMax(float frequency);
    float getFrequency() const { return _frequency; }
    float getAngle() const { return _angle; }

protected:
    PASineForceAffector() = default;

    // Radians; the first frame starts from 360 and then wraps to 0.
    float _angle = 360.0f;
    float _frequencyMin = 1.0f;
    float _frequencyMax = 1.0f;
    float _frequency = 1.0f;
};

} // namespace fw
