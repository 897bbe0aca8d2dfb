/*
 * Builds an affector from a script section and fills it in from the section's children. The
 * registry supplies both the factory for the affector and the translator for its own settings, the
 * latter looked up by the section's name. Keywords common to all affectors come back through the
 * lambda to translateCommonProperty.
 */
#include "extensions/Particle3D/PA/affectors/PAAffectorTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffector.h"
#include "extensions/Particle3D/PA/affectors/PAAffectorRegistry.h"
#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

void PAAffectorTranslator::translate(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* object = static_cast<PAObjectAbstractNode*>(node);
    const PAAffectorRegistry& registry = *PAAffectorRegistry::getInstance();
    PAAffector* affector = makeSectionComponent<PAParticleSystem3D>(
        object, registry, &PAAffectorRegistry::createAffector, &PAAffector::setTypeName,
        &PAParticleSystem3D::addAffector, &PAAffector::setName);
    // Stored before the null check, so a section that made no affector also clears the pointer
    // left by an earlier one.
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
    using shape_translation::takeSetting;
    // The chain stops at the first call that returns true, so one property reaches at most one of
    // these setters.
    if (takeSetting(*this, compiler, prop, {"enabled"}, affector, &PAAffector::setEnabled) ||
        takeSetting(*this, compiler, prop, {"position"}, affector, &PAAffector::setPosition) ||
        takeSetting(*this, compiler, prop, {"mass_affector"}, affector, &PAAffector::setMass)) {
        return true;
    }
    // Any word counts as read: one of no specialisation leaves it as it is.
    if (shape_translation::readChoice(*this, compiler, prop, {"affect_specialisation"},
                                      {{"special_default", PAAffector::DEFAULT},
                                       {"special_ttl_increase", PAAffector::TTL_INCREASE},
                                       {"special_ttl_decrease", PAAffector::TTL_DECREASE}},
                                      affector, &PAAffector::setAffectSpecialisation)
            .has_value()) {
        return true;
    }
    if (prop->name == "exclude_emitter") {
        if (passValidatePropertyNotEmpty(compiler, prop)) {
            // Each value is one emitter name, so a line with three names makes three
            // excludeEmitter calls. A value that does not read as a string is skipped and the
            // others still count.
            for (PAAbstractNode* value : prop->values) {
                std::string name;
                if (getString(*value, &name)) {
                    affector->excludeEmitter(name);
                }
            }
        }
        // True even for an empty list: the result tells that the keyword is known, not that its
        // values were usable.
        return true;
    }
    return false;
}

} // namespace fw
