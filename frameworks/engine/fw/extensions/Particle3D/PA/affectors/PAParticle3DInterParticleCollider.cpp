/*
 * Creates the collider and copies its settings.
 */
#include "extensions/Particle3D/PA/affectors/PAParticle3DInterParticleCollider.h"

#include "extensions/Particle3D/PA/system/PAComponentSupport.h"

namespace fw {

PAParticle3DInterParticleCollider* PAParticle3DInterParticleCollider::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PAParticle3DInterParticleCollider(),
                                            "InterParticleCollider");
}

void PAParticle3DInterParticleCollider::copyInto(PAAffector* affector)
{
    // The base class copies its part first. The two members after it belong to this class, so the
    // affector passed in has to be of this kind.
    PABaseCollider::copyInto(affector);
    pa_component::copyMembers(this, affector, &PAParticle3DInterParticleCollider::_adjustment,
                              &PAParticle3DInterParticleCollider::_collisionResponse);
}

} // namespace fw
