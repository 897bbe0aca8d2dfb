// Speeds particles up or slows them down along their directions, optionally
// stopping where a component of the direction would change sign.
#pragma once

#include "extensions/Particle3D/PA/affectors/PAAffector.h"

namespace fw {

class PADynamicAttribute;

class PAScaleVelocityAffector : public PAAffector {
public:
    static PAScaleVelocityAffector* create();
    ~PAScaleVelocityAffector() override;

    void affectParticle(PAParticle3D* particle, float deltaTime) override;
    void copyInto(PAAffector* affector) override;

    // Takes ownership.
    void setDynScaleVelocity(PADynamicAttribute* attribute);
    PADynamicAttribute* getDynScaleVelocity() const { return _dynScaleVelocity; }
    bool isSinceStartSystem() const { return _sinceStartSystem; }
    void setSinceStartSystem(bool sinceStartSystem) { _sinceStartSystem = sinceStartSystem; }
    bool isStopAtFlip() const { return _stopAtFlip; }
    void setStopAtFlip(bool stopAtFlip) { _stopAtFlip = stopAtFlip; }

protected:
    PAScaleVelocityAffector();

    PADynamicAttribute* _dynScaleVelocity;
    bool _sinceStartSystem = false;
    bool _stopAtFlip = false;
};

} // namespace fw
