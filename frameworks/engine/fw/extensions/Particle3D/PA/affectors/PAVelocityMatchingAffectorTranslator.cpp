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
    return readSetting(*this, compiler, prop, {"radius", "velocity_matching_radius"}, affector,
                       &PAVelocityMatchingAffector::setRadius)
        .value_or(false);
}

} // namespace fw
