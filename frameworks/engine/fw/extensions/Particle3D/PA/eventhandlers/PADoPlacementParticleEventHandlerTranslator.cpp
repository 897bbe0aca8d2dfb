#include "extensions/Particle3D/PA/eventhandlers/PADoPlacementParticleEventHandlerTranslator.h"

#include <iterator>

#include "extensions/Particle3D/PA/eventhandlers/PADoPlacementParticleEventHandler.h"
#include "extensions/Particle3D/PA/observers/PAObserverTranslatorSupport.h"

namespace fw {

using namespace observer_translation;

bool PADoPlacementParticleEventHandlerTranslator::translateChildProperty(PAScriptCompiler* compiler,
                                                                         PAAbstractNode* node)
{
    auto [handler, prop] = sectionPropertyOf<PADoPlacementParticleEventHandler>(node);
    if (!prop) {
        return false;
    }
    if (prop->name == "force_emitter") {
        std::string name;
        if (!passValidateProperty(compiler, prop, prop->name, PAValidateType::STRING) ||
            !getString(*prop->values.front(), &name)) {
            return false;
        }
        handler->setForceEmitterName(name);
        return true;
    }
    if (prop->name == "number_of_particles") {
        unsigned int count = 0;
        if (!passValidateProperty(compiler, prop, prop->name, PAValidateType::UINT) ||
            !getUInt(*prop->values.front(), &count)) {
            return false;
        }
        handler->setNumberOfParticles(count);
        return true;
    }
    bool PADoPlacementParticleEventHandler::*const kFlags[] = {
        &PADoPlacementParticleEventHandler::_inheritPosition,
        &PADoPlacementParticleEventHandler::_inheritDirection,
        &PADoPlacementParticleEventHandler::_inheritOrientation,
        &PADoPlacementParticleEventHandler::_inheritTimeToLive,
        &PADoPlacementParticleEventHandler::_inheritMass,
        &PADoPlacementParticleEventHandler::_inheritTextureCoordinate,
        &PADoPlacementParticleEventHandler::_inheritColour,
        &PADoPlacementParticleEventHandler::_inheritParticleWidth,
        &PADoPlacementParticleEventHandler::_inheritParticleHeight,
        &PADoPlacementParticleEventHandler::_inheritParticleDepth,
    };
    static const char* const kKeywords[] = {
        "inherit_position",      "inherit_direction", "inherit_orientation", "inherit_time_to_live", "inherit_mass",
        "inherit_texture_coord", "inherit_colour",    "inherit_width",       "inherit_height",       "inherit_depth",
    };
    for (size_t i = 0; i < std::size(kKeywords); ++i) {
        if (prop->name != kKeywords[i]) {
            continue;
        }
        bool value = false;
        if (!passValidateProperty(compiler, prop, prop->name, PAValidateType::BOOL) ||
            !getBoolean(*prop->values.front(), &value)) {
            return false;
        }
        handler->*kFlags[i] = value;
        return true;
    }
    return false;
}

} // namespace fw
