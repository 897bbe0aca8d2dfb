#include "extensions/Particle3D/PA/eventhandlers/PADoScaleEventHandlerTranslator.h"

#include <iterator>

#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"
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
    return shape_translation::readChoice(*this, compiler, prop, {"scale_type"},
                                         {{"time_to_live", PADoScaleEventHandler::TIME_TO_LIVE},
                                          {"st_time_to_live", PADoScaleEventHandler::TIME_TO_LIVE},
                                          {"velocity", PADoScaleEventHandler::VELOCITY},
                                          {"st_velocity", PADoScaleEventHandler::VELOCITY}},
                                         handler, &PADoScaleEventHandler::setScaleType)
        .value_or(false);
}

} // namespace fw
