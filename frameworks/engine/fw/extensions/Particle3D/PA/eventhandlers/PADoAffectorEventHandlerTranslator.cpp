/*
 * Connects the script keywords of the affector handler to its setters: force_affector gives the
 * name to search for, and pre_post chooses whether begin and end of update surround the
 * application. An empty result from readSettings becomes false, meaning not handled.
 */
#include "extensions/Particle3D/PA/eventhandlers/PADoAffectorEventHandlerTranslator.h"

#include <iterator>

#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoAffectorEventHandler.h"
#include "extensions/Particle3D/PA/observers/PAObserverTranslatorSupport.h"

namespace fw {

using namespace observer_translation;

bool PADoAffectorEventHandlerTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    return shape_translation::readSettings<PADoAffectorEventHandler>(
               *this, compiler, node,
               shape_translation::SettingRow{{"force_affector"}, &PADoAffectorEventHandler::setAffectorName},
               shape_translation::SettingRow{{"pre_post"}, &PADoAffectorEventHandler::setPrePost})
        .value_or(false);
}

} // namespace fw
