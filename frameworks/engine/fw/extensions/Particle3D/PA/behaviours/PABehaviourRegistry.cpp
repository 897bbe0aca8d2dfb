#include "extensions/Particle3D/PA/behaviours/PABehaviourRegistry.h"

#include "extensions/Particle3D/PA/behaviours/PASlaveBehaviour.h"

namespace fw {

PABehaviourRegistry* PABehaviourRegistry::getInstance()
{
    static PABehaviourRegistry instance;
    return &instance;
}

// Each type's translator is a member, added here in the order of the
// family's types, as the types are built.
PABehaviourRegistry::PABehaviourRegistry()
{
    _types.add("Slave", &_slaveTranslator, []() -> PABehaviour* { return PASlaveBehaviour::create(); });
}

} // namespace fw
