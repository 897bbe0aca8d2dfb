#include "extensions/Particle3D/PA/affectors/PAVelocityMatchingAffector.h"

namespace fw {

PAVelocityMatchingAffector* PAVelocityMatchingAffector::create()
{
    auto* affector = new PAVelocityMatchingAffector();
    affector->setAffectorType("VelocityMatching");
    affector->autorelease();
    return affector;
}

void PAVelocityMatchingAffector::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    static_cast<PAVelocityMatchingAffector*>(affector)->_radius = _radius;
}

} // namespace fw
