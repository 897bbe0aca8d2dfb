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
    const std::string& key = prop->name;
    if (key == "add_position") {
        Vec3 position;
        if (readVector3(*this, compiler, prop, &position)) {
            emitter->addPosition(position);
        }
        return true;
    }
    if (key == "random_position") {
        bool random = false;
        if (readBool(*this, compiler, prop, &random)) {
            emitter->setRandom(random);
        }
        return true;
    }
    return false;
}

} // namespace fw
