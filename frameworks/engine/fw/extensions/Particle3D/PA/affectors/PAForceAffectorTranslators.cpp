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

// Reads the settings the force affectors share. Each row lists two accepted names that end in the
// same setter, and the choice row also maps a word to its enum value. An empty result from
// readSettings becomes false, so the caller sees the property as not handled here.
bool PABaseForceAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    return readSettings<PABaseForceAffector>(
               *this, compiler, node,
               SettingRow{{"force_vector", "force_aff_vector"}, &PABaseForceAffector::setForceVector},
               ChoiceRow{{"force_application", "force_aff_application"},
                         {{"add", PABaseForceAffector::ADD}, {"average", PABaseForceAffector::AVERAGE}},
                         &PABaseForceAffector::setForceApplication})
        .value_or(false);
}

// Adds no settings of its own, so the shared force vector and application mode are all it accepts.
bool PALinearForceAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    return PABaseForceAffectorTranslator::translateChildProperty(compiler, node);
}

// Tries the sine affector's own frequency names first and the shared force settings second, so a
// sine section accepts both sets.
bool PASineForceAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    if (auto read = readSettings<PASineForceAffector>(
            *this, compiler, node,
            SettingRow{{"min_frequency", "sinef_aff_frequency_min"}, &PASineForceAffector::setFrequencyMin},
            SettingRow{{"max_frequency", "sinef_aff_frequency_max"}, &PASineForceAffector::setFrequencyMax})) {
        // An engaged result is final even when it holds false; the optional is tested here, not
        // the bool inside it. Testing the bool would send a property that already had its answer
        // on to the base translator.
        return *read;
    }
    // Reached only when the optional is empty, which is how force_vector and force_application get
    // to the shared rows.
    return PABaseForceAffectorTranslator::translateChildProperty(compiler, node);
}

// Does not fall back on the shared force rows: gravity is the one property name accepted.
bool PAGravityAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    return readSettings<PAGravityAffector>(*this, compiler, node,
                                           SettingRow{{"gravity"}, &PAGravityAffector::setGravity})
        .value_or(false);
}

// Handles the two vortex settings in property form; the speed can also arrive as a nested section,
// through translateChildObject.
bool PAVortexAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    return readSettings<PAVortexAffector>(
               *this, compiler, node,
               SettingRow{{"rotation_axis", "vortex_aff_vector"}, &PAVortexAffector::setRotationVector},
               SettingRow{{"rotation_speed", "vortex_aff_speed"}, &PAVortexAffector::setRotationSpeed})
        .value_or(false);
}

bool PAVortexAffectorTranslator::translateChildObject(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // Uses the same two names and the same setter as the property row for the speed, so a new
    // alias has to be added in both places. The rotation axis has no nested form.
    return readAttributeSetting<PAVortexAffector>(compiler, node, {"rotation_speed", "vortex_aff_speed"},
                                                  &PAVortexAffector::setRotationSpeed);
}

// Reads the acceleration given as a plain property; its names must stay in step with those in
// translateChildObject.
bool PAJetAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    return readSettings<PAJetAffector>(
               *this, compiler, node, SettingRow{{"acceleration", "jet_aff_accel"}, &PAJetAffector::setDynAcceleration})
        .value_or(false);
}

bool PAJetAffectorTranslator::translateChildObject(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // The nested form of the acceleration, stored through the same setter as the property form.
    return readAttributeSetting<PAJetAffector>(compiler, node, {"acceleration", "jet_aff_accel"},
                                               &PAJetAffector::setDynAcceleration);
}

} // namespace fw
