#include "extensions/Particle3D/PA/affectors/PACollisionAvoidanceAffectorTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PACollisionAvoidanceAffector.h"

namespace fw {

using namespace affector_support;

bool PACollisionAvoidanceAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* affector = sectionOwnerOf<PACollisionAvoidanceAffector>(node);
    PAPropertyAbstractNode* prop = propertyOf(node);
    if (!affector || !prop) {
        return false;
    }
    const std::string& key = prop->name;
    float value = 0.0f;
    if (key == "avoidance_radius" && readReal(*this, compiler, prop, &value)) {
        affector->setRadius(value);
        return true;
    }
    return false;
}

} // namespace fw
