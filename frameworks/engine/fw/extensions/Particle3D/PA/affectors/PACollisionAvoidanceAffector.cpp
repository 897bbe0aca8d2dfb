#include "extensions/Particle3D/PA/affectors/PACollisionAvoidanceAffector.h"

namespace fw {

PACollisionAvoidanceAffector* PACollisionAvoidanceAffector::create()
{
    auto* affector = new PACollisionAvoidanceAffector();
    affector->setAffectorType("CollisionAvoidance");
    affector->autorelease();
    return affector;
}

void PACollisionAvoidanceAffector::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    static_cast<PACollisionAvoidanceAffector*>(affector)->_radius = _radius;
}

} // namespace fw
