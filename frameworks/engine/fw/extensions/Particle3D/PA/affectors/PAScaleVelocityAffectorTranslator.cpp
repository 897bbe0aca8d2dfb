/*
 * Connects script keywords to PAScaleVelocityAffector's setters. The rate can come as a property
 * or as a nested attribute section, and the two switches as properties alone.
 */
#include "extensions/Particle3D/PA/affectors/PAScaleVelocityAffectorTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PAScaleVelocityAffector.h"

namespace fw {

using namespace affector_support;

bool PAScaleVelocityAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // An empty result from readSettings counts as false.
    return readSettings<PAScaleVelocityAffector>(
               *this, compiler, node, SettingRow{{"velocity_scale"}, &PAScaleVelocityAffector::setDynScaleVelocity},
               SettingRow{{"since_start_system"}, &PAScaleVelocityAffector::setSinceStartSystem},
               SettingRow{{"stop_at_flip"}, &PAScaleVelocityAffector::setStopAtFlip})
        .value_or(false);
}

bool PAScaleVelocityAffectorTranslator::translateChildObject(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // Uses the same keyword and setter as the property form, so both must be changed together.
    return readAttributeSetting<PAScaleVelocityAffector>(compiler, node, {"velocity_scale"},
                                                         &PAScaleVelocityAffector::setDynScaleVelocity);
}

} // namespace fw
