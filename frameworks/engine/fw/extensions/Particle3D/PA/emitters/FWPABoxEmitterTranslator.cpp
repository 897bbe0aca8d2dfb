/*
 * Maps the three box extents, each under two script names, onto the emitter's setters, which also
 * update the half extents.
 */
#include "extensions/Particle3D/PA/emitters/FWPABoxEmitterTranslator.h"

#include "extensions/Particle3D/PA/emitters/FWPABoxEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"

namespace fw {

using namespace shape_translation;

bool FWPABoxEmitterTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // Any held result counts as handled, even a held false; just an empty one makes this return
    // false.
    return readSettings<FWPABoxEmitter>(*this, compiler, node,
                                        SettingRow{{"box_width", "box_em_width"}, &FWPABoxEmitter::setWidth},
                                        SettingRow{{"box_height", "box_em_height"}, &FWPABoxEmitter::setHeight},
                                        SettingRow{{"box_depth", "box_em_depth"}, &FWPABoxEmitter::setDepth})
        .has_value();
}

} // namespace fw
