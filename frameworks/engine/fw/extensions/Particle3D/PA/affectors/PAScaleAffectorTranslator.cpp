#include "extensions/Particle3D/PA/affectors/PAScaleAffectorTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PAScaleAffector.h"

namespace fw {

using namespace affector_support;

namespace {

struct Rate {
    const char* keyword;
    void (PAScaleAffector::*set)(PADynamicAttribute*);
};

const Rate kRates[] = {
    {"xyz_scale", &PAScaleAffector::setDynScaleXYZ},
    {"x_scale", &PAScaleAffector::setDynScaleX},
    {"y_scale", &PAScaleAffector::setDynScaleY},
    {"z_scale", &PAScaleAffector::setDynScaleZ},
};

} // namespace

bool PAScaleAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto [affector, prop] = sectionPropertyOf<PAScaleAffector>(node);
    if (!prop) {
        return false;
    }
    const std::string& key = prop->name;
    for (const auto& rate : kRates) {
        if (key == rate.keyword) {
            PADynamicAttribute* attribute = readFixed(*this, compiler, prop);
            if (!attribute) {
                return false;
            }
            (affector->*rate.set)(attribute);
            return true;
        }
    }
    bool value = false;
    if (key == "since_start_system" && readBool(*this, compiler, prop, &value)) {
        affector->setSinceStartSystem(value);
        return true;
    }
    return false;
}

bool PAScaleAffectorTranslator::translateChildObject(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* affector = sectionOwnerOf<PAScaleAffector>(node);
    PAObjectAbstractNode* section = sectionOf(node);
    if (!affector || !section) {
        return false;
    }
    for (const auto& rate : kRates) {
        if (section->className == rate.keyword) {
            PADynamicAttribute* attribute = readAttributeSection(compiler, section);
            if (!attribute) {
                return false;
            }
            (affector->*rate.set)(attribute);
            return true;
        }
    }
    return false;
}

} // namespace fw
