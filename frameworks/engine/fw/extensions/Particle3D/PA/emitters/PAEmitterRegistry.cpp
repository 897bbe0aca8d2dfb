/*
 * Fills the table of emitter types: each script word is bound to an emitter class and to the
 * translator that reads that class's own properties. The translators are members of the registry,
 * so the pointers handed over in the constructor are valid only as long as the registry itself.
 */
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

PAEmitterRegistry::PAEmitterRegistry()
{
    // A word missing from these rows has no class, and createEmitter then returns null.
    add<FWPABoxEmitter>("Box", &_boxTranslator);
    add<PACircleEmitter>("Circle", &_circleTranslator);
    add<PALineEmitter>("Line", &_lineTranslator);
    add<PAPointEmitter>("Point", &_pointTranslator);
    add<PAPositionEmitter>("Position", &_positionTranslator);
    add<PASphereSurfaceEmitter>("SphereSurface", &_sphereSurfaceTranslator);
    add<PAMeshSurfaceEmitter>("MeshSurface", &_meshSurfaceTranslator);
    add<PASlaveEmitter>("Slave", &_slaveTranslator);
}

} // namespace fw
