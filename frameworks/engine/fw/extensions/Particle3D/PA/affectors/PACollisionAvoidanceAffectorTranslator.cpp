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
    return readSetting(*this, compiler, prop, {"avoidance_radius"}, affector, &PACollisionAvoidanceAffector::setRadius)
        .value_or(false);
}

} // namespace fw
