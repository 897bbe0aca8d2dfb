/*
 * Chooses what a render draws in a frame, folding a hidden render, a system of another type and an
 * empty live list into one null result.
 */
#include "extensions/Particle3D/PA/renderers/PARender.h"

#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

const ParticlePool::PoolList* PARender::liveParticlesToDraw(ParticleSystem3D* system, PAParticleSystem3D** effect) const
{
    *effect = dynamic_cast<PAParticleSystem3D*>(system);
    if (!_visible || !*effect) {
        return nullptr;
    }
    const ParticlePool::PoolList& live = (*effect)->getParticlePool().getActiveParticleList();
    return live.empty() ? nullptr : &live;
}

} // namespace fw
