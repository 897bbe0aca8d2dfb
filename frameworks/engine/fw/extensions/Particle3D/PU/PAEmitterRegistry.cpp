#include "extensions/Particle3D/PU/PAEmitterRegistry.h"

namespace fw {

PAEmitterRegistry* PAEmitterRegistry::getInstance()
{
    static PAEmitterRegistry instance;
    return &instance;
}

// Each type's translator is a member, added here in the order of the
// family's types, as the types are built.
PAEmitterRegistry::PAEmitterRegistry() = default;

} // namespace fw
