// The base of a 3D particle system's emitter. The system retains it and sets
// the back pointer; the emitter never retains its system.
#pragma once

#include "extensions/Particle3D/Particle3DComponent.h"

namespace fw {

class Particle3DEmitter : public Particle3DComponent {
public:
    Particle3DEmitter() = default;
    ~Particle3DEmitter() override = default;

    virtual void emit(int count) {}
};

} // namespace fw
