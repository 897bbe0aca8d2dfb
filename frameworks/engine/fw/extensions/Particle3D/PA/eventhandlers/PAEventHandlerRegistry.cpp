#include "extensions/Particle3D/PA/eventhandlers/PAEventHandlerRegistry.h"

#include "extensions/Particle3D/PA/eventhandlers/PADoAffectorEventHandler.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoEnableComponentEventHandler.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoExpireEventHandler.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoFreezeEventHandler.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoPlacementParticleEventHandler.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoScaleEventHandler.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoStopSystemEventHandler.h"

namespace fw {

PAEventHandlerRegistry* PAEventHandlerRegistry::getInstance()
{
    static PAEventHandlerRegistry instance;
    return &instance;
}

// Each type's translator is a member, added here in the order of the
// family's types, as the types are built.
PAEventHandlerRegistry::PAEventHandlerRegistry()
{
    _types.add("DoAffector", &_doAffectorTranslator,
               []() -> PAEventHandler* { return PADoAffectorEventHandler::create(); });
    _types.add("DoEnableComponent", &_doEnableComponentTranslator,
               []() -> PAEventHandler* { return PADoEnableComponentEventHandler::create(); });
    _types.add("DoExpire", &_doExpireTranslator, []() -> PAEventHandler* { return PADoExpireEventHandler::create(); });
    _types.add("DoFreeze", &_doFreezeTranslator, []() -> PAEventHandler* { return PADoFreezeEventHandler::create(); });
    _types.add("DoPlacementParticle", &_doPlacementParticleTranslator,
               []() -> PAEventHandler* { return PADoPlacementParticleEventHandler::create(); });
    _types.add("DoScale", &_doScaleTranslator, []() -> PAEventHandler* { return PADoScaleEventHandler::create(); });
    _types.add("DoStopSystem", &_doStopSystemTranslator,
               []() -> PAEventHandler* { return PADoStopSystemEventHandler::create(); });
}

} // namespace fw
