/*
 * Hands a velocity matching affector's radius, under either of two script names, to its setter.
 */
#include "extensions/Particle3D/PA/affectors/PAVelocityMatchingAffectorTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PAVelocityMatchingAffector.h"

namespace fw {

using namespace affector_support;

bool PAVelocityMatchingAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // The caller sees true just when a result is present and is itself true.
    return readSettings<PAVelocityMatchingAffector>(
               *this, compiler, node,
               SettingRow{{"radius", "velocity_matching_radius"}, &PAVelocityMatchingAffector::setRadius})
        .value_or(false);
}

} // namespace fw
