/*
 * Maps script names onto a texture rotator's setters through rows that pair the accepted spellings
 * with a setter. Properties can set the own-rotation switch, the speed and the angle, while nested
 * sections cover just the speed and the angle.
 */
#include "extensions/Particle3D/PA/affectors/PATextureRotatorTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PATextureRotator.h"

namespace fw {

using namespace affector_support;

bool PATextureRotatorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // An empty result and a held false both come back as false.
    return readSettings<PATextureRotator>(
               *this, compiler, node,
               SettingRow{{"use_own_rotation", "tex_rot_use_own_rotation"}, &PATextureRotator::setUseOwnRotationSpeed},
               SettingRow{{"rotation_speed", "tex_rot_speed"}, &PATextureRotator::setRotationSpeed},
               SettingRow{{"rotation", "tex_rot_rotation"}, &PATextureRotator::setRotation})
        .value_or(false);
}

bool PATextureRotatorTranslator::translateChildObject(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    return readAttributeSettings<PATextureRotator>(
        compiler, node, SettingRow{{"rotation_speed", "tex_rot_speed"}, &PATextureRotator::setRotationSpeed},
        SettingRow{{"rotation", "tex_rot_rotation"}, &PATextureRotator::setRotation});
}

} // namespace fw
