#include "extensions/Particle3D/PA/emitters/PASlaveEmitterTranslator.h"

#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"
#include "extensions/Particle3D/PA/emitters/PASlaveEmitter.h"

namespace fw {

using namespace shape_translation;

bool PASlaveEmitterTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto [emitter, prop] = sectionPropertyOf<PASlaveEmitter>(node);
    if (!prop) {
        return false;
    }
    const std::string& key = prop->name;
    const bool technique = key == "master_technique_name";
    if (!technique && key != "master_emitter_name") {
        return false;
    }
    std::string name;
    if (!passValidateProperty(compiler, prop, key, PAValidateType::STRING) ||
        !getString(*prop->values.front(), &name)) {
        return false;
    }
    if (technique) {
        emitter->setMasterTechniqueName(name);
    } else {
        emitter->setMasterEmitterName(name);
    }
    return true;
}

} // namespace fw
