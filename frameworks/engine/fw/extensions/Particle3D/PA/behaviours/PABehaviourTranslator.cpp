#include "extensions/Particle3D/PA/behaviours/PABehaviourTranslator.h"

#include "extensions/Particle3D/PA/behaviours/PABehaviour.h"
#include "extensions/Particle3D/PA/behaviours/PABehaviourRegistry.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

void PABehaviourTranslator::translate(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* object = static_cast<PAObjectAbstractNode*>(node);
    const std::string& typeName = object->name;
    if (typeName.empty()) {
        return;
    }
    PABehaviourRegistry* registry = PABehaviourRegistry::getInstance();
    PAScriptTranslator* typeTranslator = registry->getTranslator(typeName);
    if (!typeTranslator) {
        return;
    }
    PABehaviour* behaviour = registry->createBehaviour(typeName);
    _behaviour = behaviour;
    if (!behaviour) {
        return;
    }
    behaviour->setBehaviourType(typeName);
    if (object->parent && object->parent->context) {
        static_cast<PAParticleSystem3D*>(object->parent->context)->addBehaviourTemplate(behaviour);
    }
    object->context = behaviour;
    translateComponentChildren(compiler, object, typeTranslator, readsNothing, readsNothing);
}

} // namespace fw
