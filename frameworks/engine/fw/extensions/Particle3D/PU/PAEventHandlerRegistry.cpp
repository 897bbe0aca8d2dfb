#include "extensions/Particle3D/PU/PAEventHandlerRegistry.h"

namespace fw {

PAEventHandlerRegistry* PAEventHandlerRegistry::getInstance()
{
    static PAEventHandlerRegistry instance;
    return &instance;
}

// Each type's translator is a member, added here in the order of the
// family's types, as the types are built.
PAEventHandlerRegistry::PAEventHandlerRegistry() = default;

} // namespace fw
