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

PAObserverRegistry* PAObserverRegistry::getInstance()
{
    static PAObserverRegistry instance;
    return &instance;
}

// Each type's translator is a member, added here in the order of the
// family's types, as the types are built.
PAObserverRegistry::PAObserverRegistry()
{
    _types.add("OnClear", &_onClearTranslator, []() -> PAObserver* { return PAOnClearObserver::create(); });
    _types.add("OnCollision", &_onCollisionTranslator, []() -> PAObserver* { return PAOnCollisionObserver::create(); });
    _types.add("OnCount", &_onCountTranslator, []() -> PAObserver* { return PAOnCountObserver::create(); });
    _types.add("OnEmission", &_onEmissionTranslator, []() -> PAObserver* { return PAOnEmissionObserver::create(); });
    _types.add("OnEventFlag", &_onEventFlagTranslator, []() -> PAObserver* { return PAOnEventFlagObserver::create(); });
    _types.add("OnExpire", &_onExpireTranslator, []() -> PAObserver* { return PAOnExpireObserver::create(); });
    _types.add("OnPosition", &_onPositionTranslator, []() -> PAObserver* { return PAOnPositionObserver::create(); });
    _types.add("OnQuota", &_onQuotaTranslator, []() -> PAObserver* { return PAOnQuotaObserver::create(); });
    _types.add("OnRandom", &_onRandomTranslator, []() -> PAObserver* { return PAOnRandomObserver::create(); });
    _types.add("OnTime", &_onTimeTranslator, []() -> PAObserver* { return PAOnTimeObserver::create(); });
    _types.add("OnVelocity", &_onVelocityTranslator, []() -> PAObserver* { return PAOnVelocityObserver::create(); });
}

} // namespace fw
