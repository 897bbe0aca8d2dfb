/*
 * Hands the velocity_threshold property to the shared threshold reader, typed for a float, and
 * returns that reader's answer to the caller.
 */
#include "extensions/Particle3D/PA/observers/PAOnVelocityObserverTranslator.h"

#include "extensions/Particle3D/PA/observers/PAObserverTranslatorSupport.h"
#include "extensions/Particle3D/PA/observers/PAOnVelocityObserver.h"

namespace fw {

using namespace observer_translation;

bool PAOnVelocityObserverTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    return readObserverThreshold<PAOnVelocityObserver, float>(node, "velocity_threshold");
}

} // namespace fw
