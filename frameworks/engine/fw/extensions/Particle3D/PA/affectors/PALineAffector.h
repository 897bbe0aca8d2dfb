// Scatters particles around the line through their emission position, at
// right angles to a direction, drifting part of the way to each new target
// on every scatter frame; the line turns with the system.
#pragma once

#include "extensions/Particle3D/PA/affectors/PAAffector.h"

namespace fw {

class PALineAffector : public PAAffector {
public:
    static PALineAffector* create();

    void handleRescale(const Vec3& scale) override;
    void beginUpdate(float deltaTime) override;
    void endUpdate(float deltaTime) override;
    void onFirstParticle(PAParticle3D* particle, float deltaTime) override;
    void affectParticle(PAParticle3D* particle, float deltaTime) override;
    void copyInto(PAAffector* affector) override;

    float getMaxDeviation() const { return _maxDeviation; }
    void setMaxDeviation(float deviation);
    const Vec3& getEnd() const { return _end; }
    void setEnd(const Vec3& end) { _end = end; }
    float getTimeStep() const { return _timeStep; }
    // A step of 0 or less makes every frame with live particles scatter.
    void setTimeStep(float timeStep) { _timeStep = timeStep; }
    float getDrift() const { return _drift; }
    void setDrift(float drift);

protected:
    PALineAffector() = default;

    float _maxDeviation = 1.0f;
    float _scaledMaxDeviation = 1.0f;
    Vec3 _end;
    float _timeSinceLastUpdate = 0.0f;
    float _timeStep = 0.1f;
    float _drift = 0.0f;
    float _oneMinusDrift = 1.0f;
    bool _update = true;
    bool _first = true;
};

} // namespace fw
