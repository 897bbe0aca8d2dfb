// Ends the life of the particle that met the condition: the technique expires it at its next expiry test.
#pragma once

#include <string>

#include "extensions/Particle3D/PA/eventhandlers/PAEventHandler.h"

namespace fw {

class PADoExpireEventHandler : public PAEventHandler {
public:
    static PADoExpireEventHandler* create();

    void handle(PAParticleSystem3D* system, PAParticle3D* particle, float timeElapsed) override;

protected:
    PADoExpireEventHandler() = default;
};

} // namespace fw
