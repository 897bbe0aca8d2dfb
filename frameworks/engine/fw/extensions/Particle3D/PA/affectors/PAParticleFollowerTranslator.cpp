#include "extensions/Particle3D/PA/affectors/PAParticleFollowerTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PAParticleFollower.h"

namespace fw {

using namespace affector_support;

bool PAParticleFollowerTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* affector = sectionOwnerOf<PAParticleFollower>(node);
    PAPropertyAbstractNode* prop = propertyOf(node);
    if (!affector || !prop) {
        return false;
    }
    const std::string& key = prop->name;
    float value = 0.0f;
    if (isAny(key, {"min_distance", "follower_min_distance"})) {
        if (readReal(*this, compiler, prop, &value)) {
            affector->setMinDistance(value);
            return true;
        }
        return false;
    }
    if (isAny(key, {"max_distance", "follower_max_distance"}) && readReal(*this, compiler, prop, &value)) {
        affector->setMaxDistance(value);
        return true;
    }
    return false;
}

} // namespace fw
