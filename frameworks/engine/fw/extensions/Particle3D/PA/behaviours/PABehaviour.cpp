/*
 * Makes plain behaviours and duplicates them: clone fills a fresh object through the virtual
 * copyAttributesTo.
 */
#include "extensions/Particle3D/PA/behaviours/PABehaviour.h"

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"

namespace fw {

PABehaviour* PABehaviour::create()
{
    return autoreleased(new (std::nothrow) PABehaviour());
}

PABehaviour* PABehaviour::clone()
{
    PABehaviour* behaviour = create();
    copyAttributesTo(behaviour);
    return behaviour;
}

void PABehaviour::copyAttributesTo(PABehaviour* behaviour)
{
    // The system pointer is copied as it is, so a clone refers to its template's system.
    pa_component::copyMembers(this, behaviour, &PABehaviour::_particleSystem, &PABehaviour::_typeName,
                              &PABehaviour::_behaviourScale);
}

} // namespace fw
