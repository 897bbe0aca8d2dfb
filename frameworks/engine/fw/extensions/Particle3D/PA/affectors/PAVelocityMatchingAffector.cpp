/*
 * Creates the affector under the type name "VelocityMatching" and copies its radius along with the
 * base settings.
 */
#include "extensions/Particle3D/PA/affectors/PAVelocityMatchingAffector.h"

#include "extensions/Particle3D/PA/system/PAComponentSupport.h"

namespace fw {

PAVelocityMatchingAffector* PAVelocityMatchingAffector::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PAVelocityMatchingAffector(), "VelocityMatching");
}

void PAVelocityMatchingAffector::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    // The cast is unchecked, so the target must be a PAVelocityMatchingAffector.
    static_cast<PAVelocityMatchingAffector*>(affector)->_radius = _radius;
}

} // namespace fw
