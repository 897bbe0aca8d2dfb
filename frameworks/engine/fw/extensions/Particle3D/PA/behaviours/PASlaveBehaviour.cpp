/*
 * Copies the master's position and direction onto the particle at each update while there is a
 * live master.
 */
#include "extensions/Particle3D/PA/behaviours/PASlaveBehaviour.h"

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"

namespace fw {

PASlaveBehaviour* PASlaveBehaviour::create()
{
    return autoreleased(new (std::nothrow) PASlaveBehaviour());
}

void PASlaveBehaviour::updateBehaviour(PAParticle3D* particle, float /*deltaTime*/)
{
    // After the master expires, this behaviour leaves the particle's last position and direction
    // as they are.
    if (!_masterParticle || (_masterParticle->eventBits & PAParticle3D::EVENT_EXPIRED)) {
        return;
    }
    particle->position = _masterParticle->position;
    particle->direction = _masterParticle->direction;
}

PABehaviour* PASlaveBehaviour::clone()
{
    PASlaveBehaviour* behaviour = create();
    copyAttributesTo(behaviour);
    return behaviour;
}

void PASlaveBehaviour::copyAttributesTo(PABehaviour* behaviour)
{
    // _masterParticle is not passed on, so a clone does nothing until setMasterParticle is called.
    PABehaviour::copyAttributesTo(behaviour);
}

} // namespace fw
