/*
 * Hands a randomiser's reach, step and mode from script properties to its setters. Each axis is a
 * property of its own, so one left out keeps the value it had.
 */
#include "extensions/Particle3D/PA/affectors/PARandomiserTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PARandomiser.h"

namespace fw {

using namespace affector_support;

bool PARandomiserTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // The step goes through setTimeStep, which also fills the clock, so setting one does not delay
    // the first jitter by a full step.
    return readSettings<PARandomiser>(
               *this, compiler, node,
               SettingRow{{"max_deviation_x", "rand_aff_max_deviation_x"}, &PARandomiser::setMaxDeviationX},
               SettingRow{{"max_deviation_y", "rand_aff_max_deviation_y"}, &PARandomiser::setMaxDeviationY},
               SettingRow{{"max_deviation_z", "rand_aff_max_deviation_z"}, &PARandomiser::setMaxDeviationZ},
               SettingRow{{"time_step", "rand_aff_time_step"}, &PARandomiser::setTimeStep},
               SettingRow{{"use_direction", "rand_aff_direction"}, &PARandomiser::setRandomDirection})
        .value_or(false);
}

} // namespace fw
