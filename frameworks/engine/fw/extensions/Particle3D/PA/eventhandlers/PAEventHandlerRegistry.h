// The event handler types a particle script may name: for each type name, the
// translator of that type's own properties and a new event handler of that type.
#pragma once

#include <string>

#include "extensions/Particle3D/PA/eventhandlers/PADoAffectorEventHandlerTranslator.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoEnableComponentEventHandlerTranslator.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoExpireEventHandlerTranslator.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoFreezeEventHandlerTranslator.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoPlacementParticleEventHandlerTranslator.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoScaleEventHandlerTranslator.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoStopSystemEventHandlerTranslator.h"
#include "extensions/Particle3D/PA/eventhandlers/PAEventHandler.h"
#include "extensions/Particle3D/PA/system/PATypeRegistry.h"

namespace fw {

class PAEventHandlerRegistry : public PATypeRegistry<PAEventHandlerRegistry, PAEventHandler> {
public:
    PAEventHandlerRegistry();

    // A new autoreleased event handler, or null when the name has no class.
    PAEventHandler* createEventHandler(const std::string& name) const { return create(name); }

private:
    PADoAffectorEventHandlerTranslator _doAffectorTranslator;
    PADoEnableComponentEventHandlerTranslator _doEnableComponentTranslator;
    PADoExpireEventHandlerTranslator _doExpireTranslator;
    PADoFreezeEventHandlerTranslator _doFreezeTranslator;
    PADoPlacementParticleEventHandlerTranslator _doPlacementParticleTranslator;
    PADoScaleEventHandlerTranslator _doScaleTranslator;
    PADoStopSystemEventHandlerTranslator _doStopSystemTranslator;
};

} // namespace fw
