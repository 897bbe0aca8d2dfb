// Jitters particles on every jitter frame: their directions, or, when set
// so, the positions of the particles that are not frozen.
#pragma once

#include "extensions/Particle3D/PA/affectors/PAAffector.h"

namespace fw {

class PARandomiser : public PAAffector {
public:
    static PARandomiser* create();

    void beginUpdate(float deltaTime) override;
    void endUpdate(float deltaTime) override;
    void affectParticle(PAParticle3D* particle, float deltaTime) override;
    void copyInto(PAAffector* affector) override;

    float getMaxDeviationX() const { return _maxDeviationX; }
    void setMaxDeviationX(float deviation) { _maxDeviationX = deviation; }
    float getMaxDeviationY() const { return _maxDeviationY; }
    void setMaxDeviationY(float deviation) { _maxDeviationY = deviation; }
    float getMaxDeviationZ() const { return _maxDeviationZ; }
    void setMaxDeviationZ(float deviation) { _maxDeviationZ = deviation; }
    float getTimeStep() const { return _timeStep; }
    // Also primes the clock, so the next update with live particles jitters.
    void setTimeStep(float timeStep);
    bool isRandomDirection() const { return _randomDirection; }
    void setRandomDirection(bool randomDirection) { _randomDirection = randomDirection; }

protected:
    PARandomiser() = default;

    float _maxDeviationX = 0.0f;
    float _maxDeviationY = 0.0f;
    float _maxDeviationZ = 0.0f;
    float _timeSinceLastUpdate = 0.0f;
    float _timeStep = 0.0f;
    bool _randomDirection = true;
    bool _update = true;
};

} // namespace fw
