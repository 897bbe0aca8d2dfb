#include "extensions/Particle3D/PA/emitters/PAEmitterRegistry.h"

#include "extensions/Particle3D/PA/emitters/FWPABoxEmitter.h"
#include "extensions/Particle3D/PA/emitters/PACircleEmitter.h"
#include "extensions/Particle3D/PA/emitters/PALineEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAMeshSurfaceEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAPointEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAPositionEmitter.h"
#include "extensions/Particle3D/PA/emitters/PASlaveEmitter.h"
#include "extensions/Particle3D/PA/emitters/PASphereSurfaceEmitter.h"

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
    _types.add("Box", &_boxTranslator, []() -> PAEmitter* { return FWPABoxEmitter::create(); });
    _types.add("Circle", &_circleTranslator, []() -> PAEmitter* { return PACircleEmitter::create(); });
    _types.add("Line", &_lineTranslator, []() -> PAEmitter* { return PALineEmitter::create(); });
    _types.add("Point", &_pointTranslator, []() -> PAEmitter* { return PAPointEmitter::create(); });
    _types.add("Position", &_positionTranslator, []() -> PAEmitter* { return PAPositionEmitter::create(); });
    _types.add("SphereSurface", &_sphereSurfaceTranslator,
               []() -> PAEmitter* { return PASphereSurfaceEmitter::create(); });
    _types.add("MeshSurface", &_meshSurfaceTranslator, []() -> PAEmitter* { return PAMeshSurfaceEmitter::create(); });
    _types.add("Slave", &_slaveTranslator, []() -> PAEmitter* { return PASlaveEmitter::create(); });
}

} // namespace fw
