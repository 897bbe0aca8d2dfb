#include "extensions/Particle3D/PA/emitters/PALineEmitterTranslator.h"

#include "extensions/Particle3D/PA/emitters/PALineEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"

namespace fw {

using namespace shape_translation;

bool PALineEmitterTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* emitter = sectionOwnerOf<PALineEmitter>(node);
    if (!emitter || node->type != PAAbstractNodeType::PROPERTY) {
        return false;
    }
    auto* prop = static_cast<PAPropertyAbstractNode*>(node);
    const std::string& key = prop->name;
    float value = 0.0f;
    if (isAny(key, {"end", "line_em_end"})) {
        Vec3 end;
        if (readVector3(*this, compiler, prop, &end)) {
            emitter->setEnd(end);
        }
        return true;
    }
    if (isAny(key, {"max_increment", "line_em_max_increment"})) {
        if (readReal(*this, compiler, prop, &value)) {
            emitter->setMaxIncrement(value);
        }
        return true;
    }
    if (isAny(key, {"min_increment", "line_em_min_increment"})) {
        if (readReal(*this, compiler, prop, &value)) {
            emitter->setMinIncrement(value);
        }
        return true;
    }
    if (isAny(key, {"max_deviation", "line_em_max_deviation"})) {
        if (readReal(*this, compiler, prop, &value)) {
            emitter->setMaxDeviation(value);
        }
        return true;
    }
    return false;
}

} // namespace fw
