#include "extensions/Particle3D/PA/emitters/PASphereSurfaceEmitterTranslator.h"

#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"
#include "extensions/Particle3D/PA/emitters/PASphereSurfaceEmitter.h"

namespace fw {

using namespace shape_translation;

bool PASphereSurfaceEmitterTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* emitter = sectionOwnerOf<PASphereSurfaceEmitter>(node);
    if (!emitter || node->type != PAAbstractNodeType::PROPERTY) {
        return false;
    }
    auto* prop = static_cast<PAPropertyAbstractNode*>(node);
    const std::string& key = prop->name;
    float value = 0.0f;
    if (isAny(key, {"radius", "sphere_surface_em_radius"})) {
        if (readReal(*this, compiler, prop, &value)) {
            emitter->setRadius(value);
        }
        return true;
    }
    return false;
}

} // namespace fw
