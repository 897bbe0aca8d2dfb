/*
 * Fills the table that links each event handler type name to its class and its property
 * translator. PAEventHandlerTranslator uses it to build handlers from scripts, and
 * PAObserver::copyAttributesTo uses it to make copies by type name.
 */
#include "extensions/Particle3D/PA/eventhandlers/PAEventHandlerRegistry.h"

#include "extensions/Particle3D/PA/eventhandlers/PADoAffectorEventHandler.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoEnableComponentEventHandler.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoExpireEventHandler.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoFreezeEventHandler.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoPlacementParticleEventHandler.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoScaleEventHandler.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoStopSystemEventHandler.h"

namespace fw {

// The translators are members, already constructed when this body runs, and the table gets their
// addresses, so those are valid only as long as the registry lives. A new type needs a member in
// the header and a line here.
PAEventHandlerRegistry::PAEventHandlerRegistry()
{
    add<PADoAffectorEventHandler>("DoAffector", &_doAffectorTranslator);
    add<PADoEnableComponentEventHandler>("DoEnableComponent", &_doEnableComponentTranslator);
    add<PADoExpireEventHandler>("DoExpire", &_doExpireTranslator);
    add<PADoFreezeEventHandler>("DoFreeze", &_doFreezeTranslator);
    add<PADoPlacementParticleEventHandler>("DoPlacementParticle", &_doPlacementParticleTranslator);
    add<PADoScaleEventHandler>("DoScale", &_doScaleTranslator);
    add<PADoStopSystemEventHandler>("DoStopSystem", &_doStopSystemTranslator);
}

} // namespace fw
