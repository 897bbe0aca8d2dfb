/*
 * Passes a script's avoidance_radius to the affector's setter.
 */
#include "extensions/Particle3D/PA/affectors/PACollisionAvoidanceAffectorTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PACollisionAvoidanceAffector.h"

namespace fw {

using namespace affector_support;

bool PACollisionAvoidanceAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // Any other property gives an empty result, which becomes false, so the caller can tell it was
    // not read here.
    return readSettings<PACollisionAvoidanceAffector>(
               *this, compiler, node, SettingRow{{"avoidance_radius"}, &PACollisionAvoidanceAffector::setRadius})
        .value_or(false);
}

} // namespace fw
