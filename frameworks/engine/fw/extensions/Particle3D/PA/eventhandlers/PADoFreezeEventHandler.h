// Stops the technique moving the particle that met the condition.
#pragma once

#include <string>

#include "extensions/Particle3D/PA/eventhandlers/PAEventHandler.h"

namespace fw {

class PADoFreezeEventHandler : public PAEventHandler {
public:
    static PADoFreezeEventHandler* create();

    void handle(PAParticleSystem3D* system, PAParticle3D* particle, float timeElapsed) override;

protected:
    PADoFreezeEventHandler() = default;
};

} // namespace fw
