#include "extensions/Particle3D/PU/PABehaviourRegistry.h"

namespace fw {

PABehaviourRegistry* PABehaviourRegistry::getInstance()
{
    static PABehaviourRegistry instance;
    return &instance;
}

// Each type's translator is a member, added here in the order of the
// family's types, as the types are built.
PABehaviourRegistry::PABehaviourRegistry() = default;

} // namespace fw
