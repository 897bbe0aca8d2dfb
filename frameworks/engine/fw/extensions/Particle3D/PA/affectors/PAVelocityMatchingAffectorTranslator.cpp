#include "extensions/Particle3D/PA/affectors/PAVelocityMatchingAffectorTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PAVelocityMatchingAffector.h"

namespace fw {

using namespace affector_support;

bool PAVelocityMatchingAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* affector = sectionOwnerOf<PAVelocityMatchingAffector>(node);
    PAPropertyAbstractNode* prop = propertyOf(node);
    if (!affector || !prop) {
        return false;
    }
    const std::string& key = prop->name;
    float value = 0.0f;
    if (isAny(key, {"radius", "velocity_matching_radius"}) && readReal(*this, compiler, prop, &value)) {
        affector->setRadius(value);
        return true;
    }
    return false;
}

} // namespace fw
