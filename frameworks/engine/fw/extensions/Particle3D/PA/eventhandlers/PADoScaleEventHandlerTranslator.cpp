/*
 * Reads the two settings of a PADoScaleEventHandler from its script section: a number that goes to
 * setScaleFraction and a word that is looked up in a table and goes to setScaleType.
 */
#include "extensions/Particle3D/PA/eventhandlers/PADoScaleEventHandlerTranslator.h"

#include <iterator>

#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoScaleEventHandler.h"
#include "extensions/Particle3D/PA/observers/PAObserverTranslatorSupport.h"

namespace fw {

using namespace observer_translation;

bool PADoScaleEventHandlerTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // Each scale type has two accepted spellings, so "velocity" and "st_velocity" both store
    // VELOCITY. A new ScaleType value can't be chosen from a script until it has a row here, and
    // it also needs a case in PADoScaleEventHandler::handle, whose default does nothing.
    return shape_translation::readSettings<PADoScaleEventHandler>(
               *this, compiler, node,
               shape_translation::SettingRow{{"scale_fraction"}, &PADoScaleEventHandler::setScaleFraction},
               shape_translation::ChoiceRow{{"scale_type"},
                                            {{"time_to_live", PADoScaleEventHandler::TIME_TO_LIVE},
                                             {"st_time_to_live", PADoScaleEventHandler::TIME_TO_LIVE},
                                             {"velocity", PADoScaleEventHandler::VELOCITY},
                                             {"st_velocity", PADoScaleEventHandler::VELOCITY}},
                                            &PADoScaleEventHandler::setScaleType})
        .value_or(false);
}

} // namespace fw
