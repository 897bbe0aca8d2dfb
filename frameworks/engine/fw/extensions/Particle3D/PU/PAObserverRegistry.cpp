#include "extensions/Particle3D/PU/PAObserverRegistry.h"

namespace fw {

PAObserverRegistry* PAObserverRegistry::getInstance()
{
    static PAObserverRegistry instance;
    return &instance;
}

// Each type's translator is a member, added here in the order of the
// family's types, as the types are built.
PAObserverRegistry::PAObserverRegistry() = default;

} // namespace fw
