/*
 * Reads the two script settings of a slave emitter by pairing each keyword with its setter.
 * Reading master_emitter_name also switches on the emitter filter, and an empty result from
 * readSettings is reported as not handled.
 */
#include "extensions/Particle3D/PA/emitters/PASlaveEmitterTranslator.h"

#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"
#include "extensions/Particle3D/PA/emitters/PASlaveEmitter.h"

namespace fw {

using namespace shape_translation;

bool PASlaveEmitterTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    return readSettings<PASlaveEmitter>(*this, compiler, node,
                                        SettingRow{{"master_technique_name"}, &PASlaveEmitter::setMasterTechniqueName},
                                        SettingRow{{"master_emitter_name"}, &PASlaveEmitter::setMasterEmitterName})
        .value_or(false);
}

} // namespace fw
