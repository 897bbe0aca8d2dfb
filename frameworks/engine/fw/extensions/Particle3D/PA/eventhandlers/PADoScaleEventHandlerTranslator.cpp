#include "extensions/Particle3D/PA/eventhandlers/PADoScaleEventHandlerTranslator.h"

#include <iterator>

#include "extensions/Particle3D/PA/eventhandlers/PADoScaleEventHandler.h"
#include "extensions/Particle3D/PA/observers/PAObserverTranslatorSupport.h"

namespace fw {

using namespace observer_translation;

bool PADoScaleEventHandlerTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* handler = sectionOwnerOf<PADoScaleEventHandler>(node);
    if (!handler || node->type != PAAbstractNodeType::PROPERTY) {
        return false;
    }
    auto* prop = static_cast<PAPropertyAbstractNode*>(node);
    if (prop->name == "scale_fraction") {
        float fraction = 0.0f;
        if (!passValidateProperty(compiler, prop, prop->name, PAValidateType::REAL) ||
            !getFloat(*prop->values.front(), &fraction)) {
            return false;
        }
        handler->setScaleFraction(fraction);
        return true;
    }
    std::string word;
    if (prop->name != "scale_type" || !passValidateProperty(compiler, prop, prop->name, PAValidateType::STRING) ||
        !getString(*prop->values.front(), &word)) {
        return false;
    }
    if (word == "time_to_live" || word == "st_time_to_live") {
        handler->setScaleType(PADoScaleEventHandler::TIME_TO_LIVE);
    } else if (word == "velocity" || word == "st_velocity") {
        handler->setScaleType(PADoScaleEventHandler::VELOCITY);
    } else {
        return false;
    }
    return true;
}

} // namespace fw
