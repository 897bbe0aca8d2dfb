/*
 * Routes the random_threshold property to the observer's setter through the shared settings
 * reader.
 */
#include "extensions/Particle3D/PA/observers/PAOnRandomObserverTranslator.h"

#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"
#include "extensions/Particle3D/PA/observers/PAObserverTranslatorSupport.h"
#include "extensions/Particle3D/PA/observers/PAOnRandomObserver.h"

namespace fw {

using namespace observer_translation;

bool PAOnRandomObserverTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // An empty result means that the row did not handle the property, and is reported to the
    // caller as false.
    return shape_translation::readSettings<PAOnRandomObserver>(
               *this, compiler, node,
               shape_translation::SettingRow{{"random_threshold"}, &PAOnRandomObserver::setThreshold})
        .value_or(false);
}

} // namespace fw
