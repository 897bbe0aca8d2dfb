#include "extensions/Particle3D/PA/affectors/PAGeometryRotatorTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PAGeometryRotator.h"

namespace fw {

using namespace affector_support;

bool PAGeometryRotatorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* affector = sectionOwnerOf<PAGeometryRotator>(node);
    PAPropertyAbstractNode* prop = propertyOf(node);
    if (!affector || !prop) {
        return false;
    }
    const std::string& key = prop->name;
    if (auto read = readSetting(*this, compiler, prop, {"use_own_rotation", "geom_rot_use_own_rotation"}, affector,
                                &PAGeometryRotator::setUseOwnRotationSpeed)) {
        return *read;
    }
    if (auto read = readSetting(*this, compiler, prop, {"rotation_speed", "geom_rot_rotation_speed"}, affector,
                                &PAGeometryRotator::setRotationSpeed)) {
        return *read;
    }
    Vec3 axis;
    if (isAny(key, {"rotation_axis", "geom_rot_axis"}) && readVector3(*this, compiler, prop, &axis)) {
        affector->setRotationAxis(axis);
        return true;
    }
    return false;
}

bool PAGeometryRotatorTranslator::translateChildObject(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    return readAttributeSetting<PAGeometryRotator>(compiler, node, {"rotation_speed", "geom_rot_rotation_speed"},
                                                   &PAGeometryRotator::setRotationSpeed);
}

} // namespace fw
