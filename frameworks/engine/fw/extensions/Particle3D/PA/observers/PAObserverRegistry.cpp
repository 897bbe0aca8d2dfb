/*
 * Fills the table that links each observer type name to its class and its property translator.
 * PAObserverTranslator looks a section's type name up twice: once to create the observer and once
 * to find the translator for its own keywords.
 */
#include "extensions/Particle3D/PA/observers/PAObserverRegistry.h"

#include "extensions/Particle3D/PA/observers/PAOnClearObserver.h"
#include "extensions/Particle3D/PA/observers/PAOnCollisionObserver.h"
#include "extensions/Particle3D/PA/observers/PAOnCountObserver.h"
#include "extensions/Particle3D/PA/observers/PAOnEmissionObserver.h"
#include "extensions/Particle3D/PA/observers/PAOnEventFlagObserver.h"
#include "extensions/Particle3D/PA/observers/PAOnExpireObserver.h"
#include "extensions/Particle3D/PA/observers/PAOnPositionObserver.h"
#include "extensions/Particle3D/PA/observers/PAOnQuotaObserver.h"
#include "extensions/Particle3D/PA/observers/PAOnRandomObserver.h"
#include "extensions/Particle3D/PA/observers/PAOnTimeObserver.h"
#include "extensions/Particle3D/PA/observers/PAOnVelocityObserver.h"

namespace fw {

// The names are what scripts write, so changing one breaks the scripts that use it. The table
// stores addresses of this object's own translator members, which are constructed before this body
// runs and must outlive every lookup. A type needs both its member in the header and its line here
// to be usable.
PAObserverRegistry::PAObserverRegistry()
{
    add<PAOnClearObserver>("OnClear", &_onClearTranslator);
    add<PAOnCollisionObserver>("OnCollision", &_onCollisionTranslator);
    add<PAOnCountObserver>("OnCount", &_onCountTranslator);
    add<PAOnEmissionObserver>("OnEmission", &_onEmissionTranslator);
    add<PAOnEventFlagObserver>("OnEventFlag", &_onEventFlagTranslator);
    add<PAOnExpireObserver>("OnExpire", &_onExpireTranslator);
    add<PAOnPositionObserver>("OnPosition", &_onPositionTranslator);
    add<PAOnQuotaObserver>("OnQuota", &_onQuotaTranslator);
    add<PAOnRandomObserver>("OnRandom", &_onRandomTranslator);
    add<PAOnTimeObserver>("OnTime", &_onTimeTranslator);
    add<PAOnVelocityObserver>("OnVelocity", &_onVelocityTranslator);
}

} // namespace fw
