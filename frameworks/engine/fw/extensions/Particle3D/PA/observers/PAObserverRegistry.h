// The observer types a particle script may name: for each type name, the
// translator of that type's own properties and a new observer of that type.
#pragma once

#include <string>

#include "extensions/Particle3D/PA/observers/PAObserver.h"
#include "extensions/Particle3D/PA/observers/PAOnClearObserverTranslator.h"
#include "extensions/Particle3D/PA/observers/PAOnCollisionObserverTranslator.h"
#include "extensions/Particle3D/PA/observers/PAOnCountObserverTranslator.h"
#include "extensions/Particle3D/PA/observers/PAOnEmissionObserverTranslator.h"
#include "extensions/Particle3D/PA/observers/PAOnEventFlagObserverTranslator.h"
#include "extensions/Particle3D/PA/observers/PAOnExpireObserverTranslator.h"
#include "extensions/Particle3D/PA/observers/PAOnPositionObserverTranslator.h"
#include "extensions/Particle3D/PA/observers/PAOnQuotaObserverTranslator.h"
#include "extensions/Particle3D/PA/observers/PAOnRandomObserverTranslator.h"
#include "extensions/Particle3D/PA/observers/PAOnTimeObserverTranslator.h"
#include "extensions/Particle3D/PA/observers/PAOnVelocityObserverTranslator.h"
#include "extensions/Particle3D/PA/system/PATypeRegistry.h"

namespace fw {

class PAObserverRegistry : public PATypeRegistry<PAObserverRegistry, PAObserver> {
public:
    PAObserverRegistry();

    // A new autoreleased observer, or null when the name has no class.
    PAObserver* createObserver(const std::string& name) const { return create(name); }

private:
    PAOnClearObserverTranslator _onClearTranslator;
    PAOnCollisionObserverTranslator _onCollisionTranslator;
    PAOnCountObserverTranslator _onCountTranslator;
    PAOnEmissionObserverTranslator _onEmissionTranslator;
    PAOnEventFlagObserverTranslator _onEventFlagTranslator;
    PAOnExpireObserverTranslator _onExpireTranslator;
    PAOnPositionObserverTranslator _onPositionTranslator;
    PAOnQuotaObserverTranslator _onQuotaTranslator;
    PAOnRandomObserverTranslator _onRandomTranslator;
    PAOnTimeObserverTranslator _onTimeTranslator;
    PAOnVelocityObserverTranslator _onVelocityTranslator;
};

} // namespace fw
