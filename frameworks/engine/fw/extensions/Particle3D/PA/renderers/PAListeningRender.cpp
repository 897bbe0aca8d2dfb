/*
 * Ties a render to the effect system it listens to, so that the system's records let go of their
 * render data before the render takes its parts down.
 */
#include "extensions/Particle3D/PA/renderers/PAListeningRender.h"

#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

void PAListeningRender::onListenerDropped(PAParticleSystem3D* system)
{
    if (system == _listenedSystem) {
        _listenedSystem = nullptr;
    }
}

void PAListeningRender::unprepare()
{
    auto* system = dynamic_cast<PAParticleSystem3D*>(_particleSystem);
    if (!system) {
        return;
    }
    // Must come before dropParts, while the objects the records refer to still exist.
    stopListening(system);
    dropParts();
}

void PAListeningRender::listenTo(PAParticleSystem3D* system)
{
    system->addListener(this);
    _listenedSystem = system;
}

void PAListeningRender::stopListening(PAParticleSystem3D* system)
{
    system->removeListener(this);
    system->clearAllRenderData();
}

void PAListeningRender::stopListening()
{
    if (_listenedSystem) {
        stopListening(_listenedSystem);
    }
}

} // namespace fw
