/*
 * Reads a behaviour section in two steps: it makes the behaviour and adds it to the system as a
 * template, then has the children of the section read into it.
 */
#include "extensions/Particle3D/PA/behaviours/PABehaviourTranslator.h"

#include "extensions/Particle3D/PA/behaviours/PABehaviour.h"
#include "extensions/Particle3D/PA/behaviours/PABehaviourRegistry.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

void PABehaviourTranslator::translate(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* object = static_cast<PAObjectAbstractNode*>(node);
    const PABehaviourRegistry& registry = *PABehaviourRegistry::getInstance();
    // Behaviours carry no name of their own.
    _behaviour = makeSectionComponent<PAParticleSystem3D>(object, registry, &PABehaviourRegistry::createBehaviour,
                                                          &PABehaviour::setBehaviourType,
                                                          &PAParticleSystem3D::addBehaviourTemplate, nullptr);
    // Without a behaviour the children have nothing to set, so they are skipped.
    if (!_behaviour) {
        return;
    }
    // The translator is looked up by the same section name that chose the class.
    translateComponentChildren(compiler, object, registry.getTranslator(object->name), readsNothing, readsNothing);
}

} // namespace fw
