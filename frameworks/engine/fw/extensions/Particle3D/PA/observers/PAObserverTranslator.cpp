#include "extensions/Particle3D/PA/observers/PAObserverTranslator.h"

#include "extensions/Particle3D/PA/observers/PAObserver.h"
#include "extensions/Particle3D/PA/observers/PAObserverRegistry.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

void PAObserverTranslator::translate(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* object = static_cast<PAObjectAbstractNode*>(node);
    const PAObserverRegistry& registry = *PAObserverRegistry::getInstance();
    PAObserver* observer = makeSectionComponent<PAParticleSystem3D>(
        object, registry, &PAObserverRegistry::createObserver, &PAObserver::setObserverType,
        &PAParticleSystem3D::addObserver, &PAObserver::setName);
    _observer = observer;
    if (!observer) {
        return;
    }
    translateComponentChildren(
        compiler, object, registry.getTranslator(object->name), readsNothing,
        [&](PAPropertyAbstractNode* prop) { return translateCommonProperty(compiler, observer, prop); });
}

bool PAObserverTranslator::translateCommonProperty(PAScriptCompiler* compiler, PAObserver* observer,
                                                   PAPropertyAbstractNode* prop)
{
    const std::string& key = prop->name;
    if (key == "observe_particle_type") {
        std::string word;
        if (passValidateProperty(compiler, prop, key, PAValidateType::STRING) &&
            getString(*prop->values.front(), &word)) {
            static constexpr struct {
                const char* word;
                int type;
            } kTypes[] = {
                {"visual_particle", PAParticle3D::VISUAL},
                {"technique_particle", PAParticle3D::TECHNIQUE},
                {"emitter_particle", PAParticle3D::EMITTER},
                {"affector_particle", 3},
                {"system_particle", 4},
            };
            for (const auto& entry : kTypes) {
                if (word == entry.word) {
                    observer->setParticleTypeToObserve(static_cast<PAParticle3D::ParticleType>(entry.type));
                }
            }
        }
        return true;
    }
    if (key == "observe_interval") {
        float interval = 0.0f;
        if (passValidateProperty(compiler, prop, key, PAValidateType::REAL) &&
            getFloat(*prop->values.front(), &interval)) {
            observer->setObserveInterval(interval);
        }
        return true;
    }
    if (key == "observe_until_event" || key == "enabled") {
        bool value = false;
        if (passValidateProperty(compiler, prop, key, PAValidateType::BOOL) &&
            getBoolean(*prop->values.front(), &value)) {
            key == "enabled" ? observer->setEnabled(value) : observer->setObserveUntilEvent(value);
        }
        return true;
    }
    return false;
}

} // namespace fw
