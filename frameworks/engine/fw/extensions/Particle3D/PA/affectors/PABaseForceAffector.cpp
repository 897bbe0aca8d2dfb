#include "extensions/Particle3D/PA/affectors/PABaseForceAffector.h"

namespace fw {

void PABaseForceAffector::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    auto* target = static_cast<PABaseForceAffector*>(affector);
    target->_forceVector = _forceVector;
    target->_forceApplication = _forceApplication;
}

} // namespace fw
