/*
 * Adds one point to the path for each path_follower_point property it reads, so a script repeats
 * the property, in path order, to build a path.
 */
#include "extensions/Particle3D/PA/affectors/PAPathFollowerTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PAPathFollower.h"

namespace fw {

using namespace affector_support;

bool PAPathFollowerTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    return readSettings<PAPathFollower>(*this, compiler, node,
                                        SettingRow{{"path_follower_point"}, &PAPathFollower::addPoint})
        .value_or(false);
}

} // namespace fw
