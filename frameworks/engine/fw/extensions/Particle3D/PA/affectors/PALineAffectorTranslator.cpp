/*
 * Passes a line affector's script values through its setters, which keeps the scaled deviation and
 * the complement of the drift in step with them.
 */
#include "extensions/Particle3D/PA/affectors/PALineAffectorTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PALineAffector.h"

namespace fw {

using namespace affector_support;

bool PALineAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // Every setting has a short name and a line_aff_ one. A property that yields no result is
    // reported as false.
    return readSettings<PALineAffector>(
               *this, compiler, node,
               SettingRow{{"max_deviation", "line_aff_max_deviation"}, &PALineAffector::setMaxDeviation},
               SettingRow{{"time_step", "line_aff_time_step"}, &PALineAffector::setTimeStep},
               SettingRow{{"end", "line_aff_end"}, &PALineAffector::setEnd},
               SettingRow{{"drift", "line_aff_drift"}, &PALineAffector::setDrift})
        .value_or(false);
}

} // namespace fw
