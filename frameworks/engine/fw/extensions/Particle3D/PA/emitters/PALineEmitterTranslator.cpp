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
    if (takeSetting(*this, compiler, prop, {"end", "line_em_end"}, emitter, &PALineEmitter::setEnd)) {
        return true;
    }
    if (takeSetting(*this, compiler, prop, {"max_increment", "line_em_max_increment"}, emitter,
                    &PALineEmitter::setMaxIncrement)) {
        return true;
    }
    if (takeSetting(*this, compiler, prop, {"min_increment", "line_em_min_increment"}, emitter,
                    &PALineEmitter::setMinIncrement)) {
        return true;
    }
    if (takeSetting(*this, compiler, prop, {"max_deviation", "line_em_max_deviation"}, emitter,
                    &PALineEmitter::setMaxDeviation)) {
        return true;
    }
    return false;
}

} // namespace fw
