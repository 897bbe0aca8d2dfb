/*
 * Maps a position emitter's two script properties to its methods, answering true for either name
 * even when its value does not read.
 */
#include "extensions/Particle3D/PA/emitters/PAPositionEmitterTranslator.h"

#include "extensions/Particle3D/PA/emitters/PAPositionEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"

namespace fw {

using namespace shape_translation;

bool PAPositionEmitterTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // The add_position row appends, so repeating the property builds the list in the order read.
    return readSettings<PAPositionEmitter>(*this, compiler, node,
                                           SettingRow{{"add_position"}, &PAPositionEmitter::addPosition},
                                           SettingRow{{"random_position"}, &PAPositionEmitter::setRandom})
        .has_value();
}

} // namespace fw
