#include "extensions/Particle3D/PA/behaviours/PABehaviour.h"

#include "base/fwCreate.h"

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
    behaviour->_particleSystem = _particleSystem;
    behaviour->_typeName = _typeName;
    behaviour->_behaviourScale = _behaviourScale;
}

} // namespace fw
