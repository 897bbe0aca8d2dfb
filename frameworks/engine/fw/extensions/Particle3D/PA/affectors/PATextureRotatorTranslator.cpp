#include "extensions/Particle3D/PA/affectors/PATextureRotatorTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PATextureRotator.h"

namespace fw {

using namespace affector_support;

namespace {

struct Setting {
    const char* keyword;
    const char* alias;
    void (PATextureRotator::*set)(PADynamicAttribute*);
};

const Setting kSettings[] = {
    {"rotation_speed", "tex_rot_speed", &PATextureRotator::setRotationSpeed},
    {"rotation", "tex_rot_rotation", &PATextureRotator::setRotation},
};

} // namespace

bool PATextureRotatorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto [affector, prop] = sectionPropertyOf<PATextureRotator>(node);
    if (!prop) {
        return false;
    }
    const std::string& key = prop->name;
    if (auto read = readSetting(*this, compiler, prop, {"use_own_rotation", "tex_rot_use_own_rotation"}, affector,
                                &PATextureRotator::setUseOwnRotationSpeed)) {
        return *read;
    }
    for (const auto& setting : kSettings) {
        if (key == setting.keyword || key == setting.alias) {
            PADynamicAttribute* attribute = readFixed(*this, compiler, prop);
            if (!attribute) {
                return false;
            }
            (affector->*setting.set)(attribute);
            return true;
        }
    }
    return false;
}

bool PATextureRotatorTranslator::translateChildObject(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* affector = sectionOwnerOf<PATextureRotator>(node);
    PAObjectAbstractNode* section = sectionOf(node);
    if (!affector || !section) {
        return false;
    }
    for (const auto& setting : kSettings) {
        if (section->className == setting.keyword || section->className == setting.alias) {
            PADynamicAttribute* attribute = readAttributeSection(compiler, section);
            if (!attribute) {
                return false;
            }
            (affector->*setting.set)(attribute);
            return true;
        }
    }
    return false;
}

} // namespace fw
