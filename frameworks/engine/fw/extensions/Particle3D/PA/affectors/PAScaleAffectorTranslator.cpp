/*
 * Connects script keywords to PAScaleAffector's setters, once for plain properties and once for
 * nested attribute sections. Going through the setters matters, because they also raise the flags
 * that put a rate in force: a script that gives xyz_scale makes the affector pass over x_scale,
 * y_scale and z_scale.
 */
#include "extensions/Particle3D/PA/affectors/PAScaleAffectorTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PAScaleAffector.h"

namespace fw {

using namespace affector_support;

bool PAScaleAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // readSettings may come back without a result, which is reported as false here.
    return readSettings<PAScaleAffector>(*this, compiler, node,
                                         SettingRow{{"xyz_scale"}, &PAScaleAffector::setDynScaleXYZ},
                                         SettingRow{{"x_scale"}, &PAScaleAffector::setDynScaleX},
                                         SettingRow{{"y_scale"}, &PAScaleAffector::setDynScaleY},
                                         SettingRow{{"z_scale"}, &PAScaleAffector::setDynScaleZ},
                                         SettingRow{{"since_start_system"}, &PAScaleAffector::setSinceStartSystem})
        .value_or(false);
}

bool PAScaleAffectorTranslator::translateChildObject(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // The keywords must match those of the property form above; since_start_system is absent
    // because its setter takes a switch, not an attribute.
    return readAttributeSettings<PAScaleAffector>(compiler, node,
                                                  SettingRow{{"xyz_scale"}, &PAScaleAffector::setDynScaleXYZ},
                                                  SettingRow{{"x_scale"}, &PAScaleAffector::setDynScaleX},
                                                  SettingRow{{"y_scale"}, &PAScaleAffector::setDynScaleY},
                                                  SettingRow{{"z_scale"}, &PAScaleAffector::setDynScaleZ});
}

} // namespace fw
