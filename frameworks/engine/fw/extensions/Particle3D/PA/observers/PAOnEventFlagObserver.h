// Fires for a particle carrying any of the given event bits.
#pragma once

#include "extensions/Particle3D/PA/observers/PAComparisonOperator.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"

namespace fw {

class PAOnEventFlagObserver : public PAObserver {
public:
    static PAOnEventFlagObserver* create();

    bool observe(PAParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PAObserver* observer) override;

    unsigned int getEventFlag() const { return _eventFlag; }
    void setEventFlag(unsigned int flag) { _eventFlag = flag; }

protected:
    PAOnEventFlagObserver() = default;

    unsigned int _eventFlag = 0;
};

} // namespace fw
