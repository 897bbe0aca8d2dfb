// Stops the whole effect that holds the technique; a technique without an effect above it keeps running.
#pragma once

#include <string>

#include "extensions/Particle3D/PA/eventhandlers/PAEventHandler.h"

namespace fw {

class PADoStopSystemEventHandler : public PAEventHandler {
public:
    static PADoStopSystemEventHandler* create();

    void handle(PAParticleSystem3D* system, PAParticle3D* particle, float timeElapsed) override;

protected:
    PADoStopSystemEventHandler() = default;
};

} // namespace fw
