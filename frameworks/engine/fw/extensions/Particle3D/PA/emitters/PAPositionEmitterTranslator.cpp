#include "extensions/Particle3D/PA/emitters/PAPositionEmitterTranslator.h"

#include "extensions/Particle3D/PA/emitters/PAPositionEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"

namespace fw {

using namespace shape_translation;

bool PAPositionEmitterTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* emitter = sectionOwnerOf<PAPositionEmitter>(node);
    if (!emitter || node->type != PAAbstractNodeType::PROPERTY) {
        return false;
    }
    auto* prop = static_cast<PAPropertyAbstractNode*>(node);
    return takeSetting(*this, compiler, prop, {"add_position"}, emitter, &PAPositionEmitter::addPosition) ||
           takeSetting(*this, compiler, prop, {"random_position"}, emitter, &PAPositionEmitter::setRandom);
}

} // namespace fw
