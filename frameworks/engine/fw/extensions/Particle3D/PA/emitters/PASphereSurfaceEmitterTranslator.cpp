/*
 * Passes the radius to the emitter under either of two keywords. It tests has_value(), so any
 * result from readSettings counts as handled, even one that holds false.
 */
#include "extensions/Particle3D/PA/emitters/PASphereSurfaceEmitterTranslator.h"

#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"
#include "extensions/Particle3D/PA/emitters/PASphereSurfaceEmitter.h"

namespace fw {

using namespace shape_translation;

bool PASphereSurfaceEmitterTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    return readSettings<PASphereSurfaceEmitter>(
               *this, compiler, node,
               SettingRow{{"radius", "sphere_surface_em_radius"}, &PASphereSurfaceEmitter::setRadius})
        .has_value();
}

} // namespace fw
