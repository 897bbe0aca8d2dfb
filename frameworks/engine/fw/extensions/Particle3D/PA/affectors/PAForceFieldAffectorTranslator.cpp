/*
 * Matches a script property against the table of force field settings and stores the value in the
 * affector that owns the section. Forwarding to the affector's field is switched off around the
 * read and on again afterwards, so setters called later by other code do reach the field.
 */
#include "extensions/Particle3D/PA/affectors/PAForceFieldAffectorTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PAForceFieldAffector.h"

namespace fw {

using namespace affector_support;

bool PAForceFieldAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* affector = sectionOwnerOf<PAForceFieldAffector>(node);
    // Leaves before the flag is touched, as there is no affector to suppress or restore.
    if (!affector) {
        return false;
    }
    // Generation is held off while a setting is stored, so translation
    // never builds the field.
    affector->suppressGeneration(true);
    // The result is held in a variable so that suppression can be lifted before returning. Two
    // rows are easily misread: "force" sets the multiplier applied to the sampled force, and
    // "delta" the sampling distance. Of "movement" and "movement_frequency", the one read last
    // decides whether the swing is on.
    const std::optional<bool> read = readSettings<PAForceFieldAffector>(
        *this, compiler, node,
        ChoiceRow{{"forcefield_type"},
                  {{"realtime", PAForceField::REALTIME}, {"matrix", PAForceField::MATRIX}},
                  &PAForceFieldAffector::setForceFieldType},
        SettingRow{{"octaves"}, &PAForceFieldAffector::setOctaves},
        SettingRow{{"forcefield_size"}, &PAForceFieldAffector::setForceFieldSize},
        SettingRow{{"delta"}, &PAForceFieldAffector::setDelta},
        SettingRow{{"force"}, &PAForceFieldAffector::setForceScale},
        SettingRow{{"frequency"}, &PAForceFieldAffector::setFrequency},
        SettingRow{{"amplitude"}, &PAForceFieldAffector::setAmplitude},
        SettingRow{{"persistence"}, &PAForceFieldAffector::setPersistence},
        SettingRow{{"movement_frequency"}, &PAForceFieldAffector::setMovementFrequency},
        SettingRow{{"worldsize"}, &PAForceFieldAffector::setWorldSize},
        SettingRow{{"movement"}, &PAForceFieldAffector::setMovement},
        SettingRow{{"ignore_negative_x"}, &PAForceFieldAffector::setIgnoreNegativeX},
        SettingRow{{"ignore_negative_y"}, &PAForceFieldAffector::setIgnoreNegativeY},
        SettingRow{{"ignore_negative_z"}, &PAForceFieldAffector::setIgnoreNegativeZ});
    affector->suppressGeneration(false);
    return read.value_or(false);
}

} // namespace fw
