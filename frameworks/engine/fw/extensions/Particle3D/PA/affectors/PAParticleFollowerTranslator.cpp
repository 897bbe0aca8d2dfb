/*
 * Takes the follower's two distances from script properties, each under a short or a follower_
 * name. Each is set on its own, and the two are not compared with each other here.
 */
#include "extensions/Particle3D/PA/affectors/PAParticleFollowerTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PAParticleFollower.h"

namespace fw {

using namespace affector_support;

bool PAParticleFollowerTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    return readSettings<PAParticleFollower>(
               *this, compiler, node,
               SettingRow{{"min_distance", "follower_min_distance"}, &PAParticleFollower::setMinDistance},
               SettingRow{{"max_distance", "follower_max_distance"}, &PAParticleFollower::setMaxDistance})
        .value_or(false);
}

} // namespace fw
