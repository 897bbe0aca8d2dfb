// The base of a 3D particle system's affectors. The system retains each one
// and sets the back pointer; an affector never retains its system.
#pragma once

#include "base/Ref.h"

namespace fw {

class Particle3D;
class ParticleSystem3D;

class Particle3DAffector : public Ref {
public:
    Particle3DAffector() = default;
    ~Particle3DAffector() override = default;

    virtual void updateParticle(Particle3D* particle, float deltaTime) {}

    void setParticleSystem3D(ParticleSystem3D* system) { _particleSystem = system; }
    ParticleSystem3D* getParticleSystem3D() const { return _particleSystem; }
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

protected:
    ParticleSystem3D* _particleSystem = nullptr;
    bool _isEnabled = true;
};

} // namespace fw
