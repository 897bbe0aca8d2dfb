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
    if (takeSetting(*this, compiler, prop, {"box_width", "box_em_width"}, emitter, &FWPABoxEmitter::setWidth)) {
        return true;
    }
    if (takeSetting(*this, compiler, prop, {"box_height", "box_em_height"}, emitter, &FWPABoxEmitter::setHeight)) {
        return true;
    }
    if (takeSetting(*this, compiler, prop, {"box_depth", "box_em_depth"}, emitter, &FWPABoxEmitter::setDepth)) {
        return true;
    }
    return false;
}

} // namespace fw
