#include "extensions/Particle3D/PA/affectors/PAScaleVelocityAffectorTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PAScaleVelocityAffector.h"

namespace fw {

using namespace affector_support;

bool PAScaleVelocityAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* affector = sectionOwnerOf<PAScaleVelocityAffector>(node);
    PAPropertyAbstractNode* prop = propertyOf(node);
    if (!affector || !prop) {
        return false;
    }
    const std::string& key = prop->name;
    if (key == "velocity_scale") {
        PADynamicAttribute* attribute = readFixed(*this, compiler, prop);
        if (!attribute) {
            return false;
        }
        affector->setDynScaleVelocity(attribute);
        return true;
    }
    bool value = false;
    if (key == "since_start_system") {
        if (!readBool(*this, compiler, prop, &value)) {
            return false;
        }
        affector->setSinceStartSystem(value);
        return true;
    }
    if (key == "stop_at_flip" && readBool(*this, compiler, prop, &value)) {
        affector->setStopAtFlip(value);
        return true;
    }
    return false;
}

bool PAScaleVelocityAffectorTranslator::translateChildObject(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    return readAttributeSetting<PAScaleVelocityAffector>(compiler, node, {"velocity_scale"},
                                                         &PAScaleVelocityAffector::setDynScaleVelocity);
}

} // namespace fw
