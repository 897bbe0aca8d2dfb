/*
 * Feeds script settings into a geometry rotator through its setters, with plain properties taking
 * one path and nested sections the other. Both paths can end in setRotationSpeed, so a speed may
 * come in either form under the same two names.
 */
#include "extensions/Particle3D/PA/affectors/PAGeometryRotatorTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PAGeometryRotator.h"

namespace fw {

using namespace affector_support;

bool PAGeometryRotatorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // Each row ties a short name and its prefixed twin to one setter; an empty result from
    // readSettings counts as not translated.
    return readSettings<PAGeometryRotator>(
               *this, compiler, node,
               SettingRow{{"use_own_rotation", "geom_rot_use_own_rotation"},
                          &PAGeometryRotator::setUseOwnRotationSpeed},
               SettingRow{{"rotation_speed", "geom_rot_rotation_speed"}, &PAGeometryRotator::setRotationSpeed},
               SettingRow{{"rotation_axis", "geom_rot_axis"}, &PAGeometryRotator::setRotationAxis})
        .value_or(false);
}

bool PAGeometryRotatorTranslator::translateChildObject(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    return readAttributeSetting<PAGeometryRotator>(compiler, node, {"rotation_speed", "geom_rot_rotation_speed"},
                                                   &PAGeometryRotator::setRotationSpeed);
}

} // namespace fw
