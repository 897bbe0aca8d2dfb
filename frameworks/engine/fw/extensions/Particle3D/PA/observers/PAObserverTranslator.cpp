/*
 * Builds an observer from its script section and fills it in. translate creates the observer,
 * attaches it to the enclosing technique and then walks the section's children with the translator
 * registered for the type. Keywords common to all observers are read by translateCommonProperty,
 * which the walk receives as a callback.
 */
#include "extensions/Particle3D/PA/observers/PAObserverTranslator.h"

#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"
#include "extensions/Particle3D/PA/observers/PAObserverRegistry.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

void PAObserverTranslator::translate(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* object = static_cast<PAObjectAbstractNode*>(node);
    const PAObserverRegistry& registry = *PAObserverRegistry::getInstance();
    // The type name in the section's header selects the class; the setter pointers store that type
    // name and the section's own name on the new observer.
    PAObserver* observer = makeSectionComponent<PAParticleSystem3D>(
        object, registry, &PAObserverRegistry::createObserver, &PAObserver::setObserverType,
        &PAParticleSystem3D::addObserver, &PAObserver::setName);
    _observer = observer;
    // With no observer there is nothing for the children to configure, so they are skipped.
    if (!observer) {
        return;
    }
    // The callback works on the local observer, not on _observer, which the next translate call
    // overwrites.
    translateComponentChildren(
        compiler, object, registry.getTranslator(object->name), readsNothing,
        [&](PAPropertyAbstractNode* prop) { return translateCommonProperty(compiler, observer, prop); });
}

bool PAObserverTranslator::translateCommonProperty(PAScriptCompiler* compiler, PAObserver* observer,
                                                   PAPropertyAbstractNode* prop)
{
    // Every one of these counts as read, whether or not its value does; the
    // last two particle kinds have no names of their own.
    using shape_translation::takeSetting;
    // has_value asks only whether the keyword matched, and the || chain stops at the first reader
    // that takes it. For "observe_interval 0.1" the first reader finds no match and the second
    // calls setObserveInterval, which also switches the interval gate on. "enabled" goes through
    // setEnabled, so as the first such call it also fixes the state restored at every start.
    return shape_translation::readChoice(*this, compiler, prop, {"observe_particle_type"},
                                         {{"visual_particle", PAParticle3D::VISUAL},
                                          {"technique_particle", PAParticle3D::TECHNIQUE},
                                          {"emitter_particle", PAParticle3D::EMITTER},
                                          {"affector_particle", static_cast<PAParticle3D::ParticleType>(3)},
                                          {"system_particle", static_cast<PAParticle3D::ParticleType>(4)}},
                                         observer, &PAObserver::setParticleTypeToObserve)
               .has_value() ||
           takeSetting(*this, compiler, prop, {"observe_interval"}, observer, &PAObserver::setObserveInterval) ||
           takeSetting(*this, compiler, prop, {"observe_until_event"}, observer, &PAObserver::setObserveUntilEvent) ||
           takeSetting(*this, compiler, prop, {"enabled"}, observer, &PAObserver::setEnabled);
}

} // namespace fw
