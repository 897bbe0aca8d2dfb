// Speeds particles up along their own directions (their emission direction
// when they stand still), by an acceleration over the particle's life.
#pragma once

#include "extensions/Particle3D/PA/affectors/PAAffector.h"
#include "extensions/Particle3D/PA/system/PAOwnedAttribute.h"

namespace fw {

class PADynamicAttribute;

class PAJetAffector : public PAAffector {
public:
    static PAJetAffector* create();

    void affectParticle(PAParticle3D* particle, float deltaTime) override;
    void copyInto(PAAffector* affector) override;

    // Takes ownership and deletes the one it replaces.
    void setDynAcceleration(PADynamicAttribute* attribute);
    PADynamicAttribute* getDynAcceleration() const { return _dynAcceleration.get(); }

protected:
    PAJetAffector() = default;

    float _scaled = 0.0f;
    PAOwnedAttribute _dynAcceleration{1.0f};
};

} // namespace fw
