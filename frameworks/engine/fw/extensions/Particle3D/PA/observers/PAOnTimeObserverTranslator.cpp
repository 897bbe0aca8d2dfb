/*
 * Handles since_start_system through the settings reader and on_time through the threshold reader,
 * in that order.
 */
#include "extensions/Particle3D/PA/observers/PAOnTimeObserverTranslator.h"

#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"
#include "extensions/Particle3D/PA/observers/PAObserverTranslatorSupport.h"
#include "extensions/Particle3D/PA/observers/PAOnTimeObserver.h"

namespace fw {

using namespace observer_translation;

bool PAOnTimeObserverTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // Any non-empty result ends here, even one holding false; only an empty one lets the property
    // go on to on_time.
    if (auto read = shape_translation::readSettings<PAOnTimeObserver>(
            *this, compiler, node,
            shape_translation::SettingRow{{"since_start_system"}, &PAOnTimeObserver::setSinceStartSystem})) {
        return *read;
    }
    return readObserverThreshold<PAOnTimeObserver, float>(node, "on_time");
}

} // namespace fw
