#include "extensions/Particle3D/PA/affectors/PACollisionAvoidanceAffector.h"

#include "base/fwCreate.h"

namespace fw {

PACollisionAvoidanceAffector* PACollisionAvoidanceAffector::create()
{
    return initAutoreleased(new (std::nothrow) PACollisionAvoidanceAffector(),
                            [](PACollisionAvoidanceAffector* affector) {
                                affector->setAffectorType("CollisionAvoidance");
                                return true;
                            });
}

void PACollisionAvoidanceAffector::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    static_cast<PACollisionAvoidanceAffector*>(affector)->_radius = _radius;
}

} // namespace fw
