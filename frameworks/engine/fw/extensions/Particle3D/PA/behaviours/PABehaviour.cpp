#include "extensions/Particle3D/PA/behaviours/PABehaviour.h"

namespace fw {

PABehaviour* PABehaviour::create()
{
    auto* behaviour = new PABehaviour();
    behaviour->autorelease();
    return behaviour;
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
