// What a 3D particle system's affectors and emitter share: the back pointer
// to the system that retains them (never retained in turn), the enabled
// switch, and the per-particle step.
#pragma once

#include "base/Ref.h"

namespace fw {

class Particle3D;
class ParticleSystem3D;

class Particle3DComponent : public Ref {
public:
    Particle3DComponent() = default;
    ~Particle3DComponent() override = default;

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
