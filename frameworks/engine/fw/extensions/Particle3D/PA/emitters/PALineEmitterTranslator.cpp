/*
 * Maps a line emitter's script properties to its setters through one table, in which each setting
 * goes by a short name or a line_em_ name.
 */
#include "extensions/Particle3D/PA/emitters/PALineEmitterTranslator.h"

#include "extensions/Particle3D/PA/emitters/PALineEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"

namespace fw {

using namespace shape_translation;

bool PALineEmitterTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // Only the name decides the answer: a listed property whose value does not read still returns
    // true, and its setter is not called.
    return readSettings<PALineEmitter>(
               *this, compiler, node, SettingRow{{"end", "line_em_end"}, &PALineEmitter::setEnd},
               SettingRow{{"max_increment", "line_em_max_increment"}, &PALineEmitter::setMaxIncrement},
               SettingRow{{"min_increment", "line_em_min_increment"}, &PALineEmitter::setMinIncrement},
               SettingRow{{"max_deviation", "line_em_max_deviation"}, &PALineEmitter::setMaxDeviation})
        .has_value();
}

} // namespace fw
