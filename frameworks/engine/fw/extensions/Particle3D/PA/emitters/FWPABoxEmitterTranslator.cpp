#include "extensions/Particle3D/PA/emitters/FWPABoxEmitterTranslator.h"

#include "extensions/Particle3D/PA/emitters/FWPABoxEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"

namespace fw {

using namespace shape_translation;

bool FWPABoxEmitterTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* emitter = sectionOwnerOf<FWPABoxEmitter>(node);
    if (!emitter || node->type != PAAbstractNodeType::PROPERTY) {
        return false;
    }
    auto* prop = static_cast<PAPropertyAbstractNode*>(node);
    const std::string& key = prop->name;
    float value = 0.0f;
    if (isAny(key, {"box_width", "box_em_width"})) {
        if (readReal(*this, compiler, prop, &value)) {
            emitter->setWidth(value);
        }
        return true;
    }
    if (isAny(key, {"box_height", "box_em_height"})) {
        if (readReal(*this, compiler, prop, &value)) {
            emitter->setHeight(value);
        }
        return true;
    }
    if (isAny(key, {"box_depth", "box_em_depth"})) {
        if (readReal(*this, compiler, prop, &value)) {
            emitter->setDepth(value);
        }
        return true;
    }
    return false;
}

} // namespace fw
