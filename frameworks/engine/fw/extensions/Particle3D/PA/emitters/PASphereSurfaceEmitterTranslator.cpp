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
    if (takeSetting(*this, compiler, prop, {"radius", "sphere_surface_em_radius"}, emitter,
                    &PASphereSurfaceEmitter::setRadius)) {
        return true;
    }
    return false;
}

} // namespace fw
