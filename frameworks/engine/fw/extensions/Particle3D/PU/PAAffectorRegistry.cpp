#include "extensions/Particle3D/PU/PAAffectorRegistry.h"

namespace fw {

PAAffectorRegistry* PAAffectorRegistry::getInstance()
{
    static PAAffectorRegistry instance;
    return &instance;
}

// Each type's translator is a member, added here in the order of the
// family's types, as the types are built.
PAAffectorRegistry::PAAffectorRegistry() = default;

} // namespace fw
