#include "extensions/Particle3D/PA/affectors/PAParticle3DInterParticleCollider.h"

#include "base/fwCreate.h"

namespace fw {

PAParticle3DInterParticleCollider* PAParticle3DInterParticleCollider::create()
{
    return initAutoreleased(new (std::nothrow) PAParticle3DInterParticleCollider(),
                            [](PAParticle3DInterParticleCollider* collider) {
                                collider->setAffectorType("InterParticleCollider");
                                return true;
                            });
}

void PAParticle3DInterParticleCollider::copyInto(PAAffector* affector)
{
    PABaseCollider::copyInto(affector);
    auto* target = static_cast<PAParticle3DInterParticleCollider*>(affector);
    target->_adjustment = _adjustment;
    target->_collisionResponse = _collisionResponse;
}

} // namespace fw
