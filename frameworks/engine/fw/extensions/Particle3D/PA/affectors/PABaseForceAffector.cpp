/*
 * Copies the force vector and its way of application; the scaled vector belongs to a single frame
 * and is left out.
 */
#include "extensions/Particle3D/PA/affectors/PABaseForceAffector.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"

namespace fw {

void PABaseForceAffector::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    pa_component::copyMembers(this, affector, &PABaseForceAffector::_forceVector,
                              &PABaseForceAffector::_forceApplication);
}

} // namespace fw
