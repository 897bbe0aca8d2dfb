/*
 * Hands the count_threshold property to the shared threshold reader, typed for an unsigned count,
 * and returns that reader's answer to the caller.
 */
#include "extensions/Particle3D/PA/observers/PAOnCountObserverTranslator.h"

#include "extensions/Particle3D/PA/observers/PAObserverTranslatorSupport.h"
#include "extensions/Particle3D/PA/observers/PAOnCountObserver.h"

namespace fw {

using namespace observer_translation;

bool PAOnCountObserverTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    return readObserverThreshold<PAOnCountObserver, unsigned int>(node, "count_threshold");
}

} // namespace fw
