#include "extensions/Particle3D/PA/emitters/PACircleEmitterTranslator.h"

#include "extensions/Particle3D/PA/emitters/PACircleEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"

namespace fw {

using namespace shape_translation;

bool PACircleEmitterTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* emitter = sectionOwnerOf<PACircleEmitter>(node);
    if (!emitter || node->type != PAAbstractNodeType::PROPERTY) {
        return false;
    }
    auto* prop = static_cast<PAPropertyAbstractNode*>(node);
    const std::string& key = prop->name;
    float value = 0.0f;
    if (isAny(key, {"radius", "circle_em_radius"})) {
        if (readReal(*this, compiler, prop, &value)) {
            emitter->setRadius(value);
        }
        return true;
    }
    if (isAny(key, {"step", "circle_em_step"})) {
        if (readReal(*this, compiler, prop, &value)) {
            emitter->setStep(value);
        }
        return true;
    }
    if (key == "circle_em_angle") {
        if (readReal(*this, compiler, prop, &value)) {
            emitter->setCircleAngle(value);
        }
        return true;
    }
    if (isAny(key, {"emit_random", "circle_em_random"})) {
        bool random = false;
        if (readBool(*this, compiler, prop, &random)) {
            emitter->setRandom(random);
        }
        return true;
    }
    if (isAny(key, {"normal", "circle_em_normal"})) {
        // Three reals; values beyond them are ignored.
        Vec3 normal;
        if (getVector3(prop->values.begin(), prop->values.end(), &normal)) {
            emitter->setNormal(normal);
        }
        return true;
    }
    return false;
}

} // namespace fw
