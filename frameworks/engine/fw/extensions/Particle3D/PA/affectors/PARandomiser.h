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

    float getMaxDeviationX() const { return _maxDeviation.x; }
    void setMaxDeviationX(float deviation) { _maxDeviation.x = deviation; }
    float getMaxDeviationY() const { return _maxDeviation.y; }
    void setMaxDeviationY(float deviation) { _maxDeviation.y = deviation; }
    float getMaxDeviationZ() const { return _maxDeviation.z; }
    void setMaxDeviationZ(float deviation) { _maxDeviation.z = deviation; }
    float getTimeStep() const { return _timeStep; }
    // Also primes the clock, so the next update with live particles jitters.
    void setTimeStep(float timeStep);
    bool isRandomDirection() const { return _randomDirection; }
    void setRandomDirection(bool randomDirection) { _randomDirection = randomDirection; }

protected:
    PARandomiser() = default;

    // How far each axis may be pushed either way.
    Vec3 _maxDeviation;
    float _timeSinceLastUpdate = 0.0f;
    float _timeStep = 0.0f;
    bool _randomDirection = true;
    bool _update = true;
};

} // namespace fw
