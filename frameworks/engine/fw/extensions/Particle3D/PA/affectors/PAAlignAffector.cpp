#include "extensions/Particle3D/PA/affectors/PAAlignAffector.h"

#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"

namespace fw {

PAAlignAffector* PAAlignAffector::create()
{
    // Copies of a system are made by type name, scripted or not.
    return pa_component::autoreleasedOfType(new (std::nothrow) PAAlignAffector(), "Align");
}

void PAAlignAffector::onFirstParticle(PAParticle3D* particle, float deltaTime)
{
    _previousParticle = particle;
}

void PAAlignAffector::affectParticle(PAParticle3D* particle, float deltaTime)
{
    // Applied before any update (by an event handler, say) there is no
    // previous particle: the particle is aligned to itself.
    const PAParticle3D* previous = _previousParticle ? _previousParticle : particle;
    Vec3 towards = previous->position - particle->position;
    if (_resize) {
        particle->setOwnSize(particle->width, towards.length(), particle->depth);
    }
    towards.normalize();
    particle->orientation.x = towards.x;
    particle->orientation.y = towards.y;
    particle->orientation.z = towards.z;
    _previousParticle = particle;
}

void PAAlignAffector::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    static_cast<PAAlignAffector*>(affector)->_resize = _resize;
}

} // namespace fw
