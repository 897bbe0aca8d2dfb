// The translators of the force affectors.
#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PABaseForceAffectorTranslator.h"
#include "extensions/Particle3D/PA/affectors/PAGravityAffector.h"
#include "extensions/Particle3D/PA/affectors/PAGravityAffectorTranslator.h"
#include "extensions/Particle3D/PA/affectors/PAJetAffector.h"
#include "extensions/Particle3D/PA/affectors/PAJetAffectorTranslator.h"
#include "extensions/Particle3D/PA/affectors/PALinearForceAffectorTranslator.h"
#include "extensions/Particle3D/PA/affectors/PASineForceAffector.h"
#include "extensions/Particle3D/PA/affectors/PASineForceAffectorTranslator.h"
#include "extensions/Particle3D/PA/affectors/PAVortexAffector.h"
#include "extensions/Particle3D/PA/affectors/PAVortexAffectorTranslator.h"

namespace fw {

using namespace affector_support;

bool PABaseForceAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* affector = sectionOwnerOf<PABaseForceAffector>(node);
    PAPropertyAbstractNode* prop = propertyOf(node);
    if (!affector || !prop) {
        return false;
    }
    if (auto read = readSetting(*this, compiler, prop, {"force_vector", "force_aff_vector"}, affector,
                                &PABaseForceAffector::setForceVector)) {
        return *read;
    }
    return readChoice(*this, compiler, prop, {"force_application", "force_aff_application"},
                      {{"add", PABaseForceAffector::ADD}, {"average", PABaseForceAffector::AVERAGE}}, affector,
                      &PABaseForceAffector::setForceApplication)
        .value_or(false);
}

bool PALinearForceAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    return PABaseForceAffectorTranslator::translateChildProperty(compiler, node);
}

bool PASineForceAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* affector = sectionOwnerOf<PASineForceAffector>(node);
    PAPropertyAbstractNode* prop = propertyOf(node);
    if (!affector || !prop) {
        return false;
    }
    const std::string& key = prop->name;
    const bool minimum = isAny(key, {"min_frequency", "sinef_aff_frequency_min"});
    if (minimum || isAny(key, {"max_frequency", "sinef_aff_frequency_max"})) {
        float value = 0.0f;
        if (!readReal(*this, compiler, prop, &value)) {
            return false;
        }
        if (minimum) {
            affector->setFrequencyMin(value);
        } else {
            affector->setFrequencyMax(value);
        }
        return true;
    }
    return PABaseForceAffectorTranslator::translateChildProperty(compiler, node);
}

bool PAGravityAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* affector = sectionOwnerOf<PAGravityAffector>(node);
    PAPropertyAbstractNode* prop = propertyOf(node);
    float value = 0.0f;
    if (!affector || !prop || prop->name != "gravity" || !readReal(*this, compiler, prop, &value)) {
        return false;
    }
    affector->setGravity(value);
    return true;
}

bool PAVortexAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* affector = sectionOwnerOf<PAVortexAffector>(node);
    PAPropertyAbstractNode* prop = propertyOf(node);
    if (!affector || !prop) {
        return false;
    }
    if (auto read = readSetting(*this, compiler, prop, {"rotation_axis", "vortex_aff_vector"}, affector,
                                &PAVortexAffector::setRotationVector)) {
        return *read;
    }
    if (auto read = readSetting(*this, compiler, prop, {"rotation_speed", "vortex_aff_speed"}, affector,
                                &PAVortexAffector::setRotationSpeed)) {
        return *read;
    }
    return false;
}

bool PAVortexAffectorTranslator::translateChildObject(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    return readAttributeSetting<PAVortexAffector>(compiler, node, {"rotation_speed", "vortex_aff_speed"},
                                                  &PAVortexAffector::setRotationSpeed);
}

bool PAJetAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* affector = sectionOwnerOf<PAJetAffector>(node);
    PAPropertyAbstractNode* prop = propertyOf(node);
    if (!affector || !prop || !isAny(prop->name, {"acceleration", "jet_aff_accel"})) {
        return false;
    }
    PADynamicAttribute* attribute = readFixed(*this, compiler, prop);
    if (!attribute) {
        return false;
    }
    affector->setDynAcceleration(attribute);
    return true;
}

bool PAJetAffectorTranslator::translateChildObject(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    return readAttributeSetting<PAJetAffector>(compiler, node, {"acceleration", "jet_aff_accel"},
                                               &PAJetAffector::setDynAcceleration);
}

} // namespace fw
