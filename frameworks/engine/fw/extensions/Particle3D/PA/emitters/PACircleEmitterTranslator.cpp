#include "extensions/Particle3D/PA/emitters/PACircleEmitterTranslator.h"

#include "extensions/Particle3D/PA/emitters/PACircleEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"

namespace fw {

using namespace shape_translation;

bool PACircleEmitterTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto [emitter, prop] = sectionPropertyOf<PACircleEmitter>(node);
    if (!prop) {
        return false;
    }
    const std::string& key = prop->name;
    if (takeSetting(*this, compiler, prop, {"radius", "circle_em_radius"}, emitter, &PACircleEmitter::setRadius)) {
        return true;
    }
    if (takeSetting(*this, compiler, prop, {"step", "circle_em_step"}, emitter, &PACircleEmitter::setStep)) {
        return true;
    }
    if (takeSetting(*this, compiler, prop, {"circle_em_angle"}, emitter, &PACircleEmitter::setCircleAngle)) {
        return true;
    }
    if (takeSetting(*this, compiler, prop, {"emit_random", "circle_em_random"}, emitter, &PACircleEmitter::setRandom)) {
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
