#include "extensions/Particle3D/PA/affectors/PAVelocityMatchingAffector.h"

#include "base/fwCreate.h"

namespace fw {

PAVelocityMatchingAffector* PAVelocityMatchingAffector::create()
{
    return initAutoreleased(new (std::nothrow) PAVelocityMatchingAffector(), [](PAVelocityMatchingAffector* affector) {
        affector->setAffectorType("VelocityMatching");
        return true;
    });
}

void PAVelocityMatchingAffector::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    static_cast<PAVelocityMatchingAffector*>(affector)->_radius = _radius;
}

} // namespace fw
