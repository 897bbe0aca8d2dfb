#include "extensions/Particle3D/PA/affectors/PAPathFollowerTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PAPathFollower.h"

namespace fw {

using namespace affector_support;

bool PAPathFollowerTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* affector = sectionOwnerOf<PAPathFollower>(node);
    PAPropertyAbstractNode* prop = propertyOf(node);
    if (!affector || !prop) {
        return false;
    }
    const std::string& key = prop->name;
    Vec3 point;
    if (key == "path_follower_point" && readVector3(*this, compiler, prop, &point)) {
        affector->addPoint(point);
        return true;
    }
    return false;
}

} // namespace fw
