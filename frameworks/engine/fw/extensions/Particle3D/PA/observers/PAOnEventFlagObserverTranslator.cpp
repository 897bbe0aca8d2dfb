/*
 * Routes the event_flag property to the observer's setter through the shared settings reader.
 */
#include "extensions/Particle3D/PA/observers/PAOnEventFlagObserverTranslator.h"

#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"
#include "extensions/Particle3D/PA/observers/PAObserverTranslatorSupport.h"
#include "extensions/Particle3D/PA/observers/PAOnEventFlagObserver.h"

namespace fw {

using namespace observer_translation;

bool PAOnEventFlagObserverTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // The reader's result is optional; an empty one is turned into false, so the caller sees the
    // property as not handled.
    return shape_translation::readSettings<PAOnEventFlagObserver>(
               *this, compiler, node,
               shape_translation::SettingRow{{"event_flag"}, &PAOnEventFlagObserver::setEventFlag})
        .value_or(false);
}

} // namespace fw
