/*
 * Reads the script keywords of one event handler type into a PADoPlacementParticleEventHandler.
 * The single method passes a table of keyword rows to readSettings, which works on the handler
 * that the node belongs to, and hands back whether the property was read. Two row kinds are mixed:
 * one goes through a setter, the other names a data member directly.
 */
#include "extensions/Particle3D/PA/eventhandlers/PADoPlacementParticleEventHandlerTranslator.h"

#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoPlacementParticleEventHandler.h"

namespace fw {

using namespace shape_translation;

// An empty result and a stored false both come back as false, so the caller can't tell them apart.
bool PADoPlacementParticleEventHandlerTranslator::translateChildProperty(PAScriptCompiler* compiler,
                                                                         PAAbstractNode* node)
{
    // The left side is the word scripts write and need not match the member, as inherit_width
    // fills _inheritParticleWidth; changing it breaks existing scripts.
    return readSettings<PADoPlacementParticleEventHandler>(
               *this, compiler, node,
               SettingRow{{"force_emitter"}, &PADoPlacementParticleEventHandler::setForceEmitterName},
               SettingRow{{"number_of_particles"}, &PADoPlacementParticleEventHandler::setNumberOfParticles},
               FieldRow{{"inherit_position"}, &PADoPlacementParticleEventHandler::_inheritPosition},
               FieldRow{{"inherit_direction"}, &PADoPlacementParticleEventHandler::_inheritDirection},
               FieldRow{{"inherit_orientation"}, &PADoPlacementParticleEventHandler::_inheritOrientation},
               FieldRow{{"inherit_time_to_live"}, &PADoPlacementParticleEventHandler::_inheritTimeToLive},
               FieldRow{{"inherit_mass"}, &PADoPlacementParticleEventHandler::_inheritMass},
               FieldRow{{"inherit_texture_coord"}, &PADoPlacementParticleEventHandler::_inheritTextureCoordinate},
               FieldRow{{"inherit_colour"}, &PADoPlacementParticleEventHandler::_inheritColour},
               FieldRow{{"inherit_width"}, &PADoPlacementParticleEventHandler::_inheritParticleWidth},
               FieldRow{{"inherit_height"}, &PADoPlacementParticleEventHandler::_inheritParticleHeight},
               FieldRow{{"inherit_depth"}, &PADoPlacementParticleEventHandler::_inheritParticleDepth})
        .value_or(false);
}

} // namespace fw
