#include "extensions/Particle3D/PU/PAEmitterRegistry.h"

#include "extensions/Particle3D/PU/PAPointEmitter.h"
#include "extensions/Particle3D/PU/PAPointEmitterTranslator.h"

namespace fw {

PAEmitterRegistry* PAEmitterRegistry::getInstance()
{
    static PAEmitterRegistry instance;
    return &instance;
}

// Each type's translator is a member, added here in the order of the
// family's types, as the types are built.
PAEmitterRegistry::PAEmitterRegistry()
{
    _types.add("Point", &_pointTranslator, []() -> PAEmitter* { return PAPointEmitter::create(); });
}

} // namespace fw
