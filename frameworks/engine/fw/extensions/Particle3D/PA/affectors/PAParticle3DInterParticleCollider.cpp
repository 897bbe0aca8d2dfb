#include "extensions/Particle3D/PA/affectors/PAParticle3DInterParticleCollider.h"

namespace fw {

PAParticle3DInterParticleCollider* PAParticle3DInterParticleCollider::create()
{
    auto* collider = new PAParticle3DInterParticleCollider();
    collider->setAffectorType("InterParticleCollider");
    collider->autorelease();
    return collider;
}

void PAParticle3DInterParticleCollider::copyInto(PAAffector* affector)
{
    PABaseCollider::copyInto(affector);
    auto* target = static_cast<PAParticle3DInterParticleCollider*>(affector);
    target->_adjustment = _adjustment;
    target->_collisionResponse = _collisionResponse;
}

} // namespace fw
