/*
 * Makes collision-avoidance affectors under their type name and copies the radius on top of what
 * the base class copies.
 */
#include "extensions/Particle3D/PA/affectors/PACollisionAvoidanceAffector.h"

#include "extensions/Particle3D/PA/system/PAComponentSupport.h"

namespace fw {

PACollisionAvoidanceAffector* PACollisionAvoidanceAffector::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PACollisionAvoidanceAffector(), "CollisionAvoidance");
}

void PACollisionAvoidanceAffector::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    // The cast is unchecked: the target must be of this type.
    static_cast<PACollisionAvoidanceAffector*>(affector)->_radius = _radius;
}

} // namespace fw
