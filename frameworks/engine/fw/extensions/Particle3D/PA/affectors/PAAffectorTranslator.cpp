#include "extensions/Particle3D/PA/affectors/PAAffectorTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffector.h"
#include "extensions/Particle3D/PA/affectors/PAAffectorRegistry.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

void PAAffectorTranslator::translate(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* object = static_cast<PAObjectAbstractNode*>(node);
    const PAAffectorRegistry& registry = *PAAffectorRegistry::getInstance();
    PAAffector* affector = makeSectionComponent<PAParticleSystem3D>(
        object, registry, &PAAffectorRegistry::createAffector, &PAAffector::setTypeName,
        &PAParticleSystem3D::addAffector, &PAAffector::setName);
    _affector = affector;
    if (!affector) {
        return;
    }
    translateComponentChildren(
        compiler, object, registry.getTranslator(object->name), readsNothing,
        [&](PAPropertyAbstractNode* prop) { return translateCommonProperty(compiler, affector, prop); });
}

bool PAAffectorTranslator::translateCommonProperty(PAScriptCompiler* compiler, PAAffector* affector,
                                                   PAPropertyAbstractNode* prop)
{
    const std::string& key = prop->name;
    if (key == "enabled") {
        bool enabled = false;
        if (passValidateProperty(compiler, prop, key, PAValidateType::BOOL) &&
            getBoolean(*prop->values.front(), &enabled)) {
            affector->setEnabled(enabled);
        }
        return true;
    }
    if (key == "position") {
        Vec3 position;
        if (passValidateProperty(compiler, prop, key, PAValidateType::VECTOR3) &&
            getVector3(prop->values.begin(), prop->values.end(), &position)) {
            affector->setPosition(position);
        }
        return true;
    }
    if (key == "mass_affector") {
        float mass = 0.0f;
        if (passValidateProperty(compiler, prop, key, PAValidateType::REAL) && getFloat(*prop->values.front(), &mass)) {
            affector->setMass(mass);
        }
        return true;
    }
    if (key == "affect_specialisation") {
        std::string word;
        if (passValidateProperty(compiler, prop, key, PAValidateType::STRING) &&
            getString(*prop->values.front(), &word)) {
            if (word == "special_default") {
                affector->setAffectSpecialisation(PAAffector::DEFAULT);
            } else if (word == "special_ttl_increase") {
                affector->setAffectSpecialisation(PAAffector::TTL_INCREASE);
            } else if (word == "special_ttl_decrease") {
                affector->setAffectSpecialisation(PAAffector::TTL_DECREASE);
            }
        }
        return true;
    }
    if (key == "exclude_emitter") {
        if (passValidatePropertyNotEmpty(compiler, prop)) {
            for (PAAbstractNode* value : prop->values) {
                std::string name;
                if (getString(*value, &name)) {
                    affector->excludeEmitter(name);
                }
            }
        }
        return true;
    }
    return false;
}

} // namespace fw
