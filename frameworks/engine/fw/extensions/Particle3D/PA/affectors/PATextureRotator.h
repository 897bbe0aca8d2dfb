// Turns particles' textures: a start angle at emission, then a speed that
// is each particle's own from emission or read afresh every frame.
#pragma once

#include "extensions/Particle3D/PA/affectors/PAAffector.h"
#include "extensions/Particle3D/PA/system/PAOwnedAttribute.h"

namespace fw {

class PADynamicAttribute;

class PATextureRotator : public PAAffector {
public:
    static PATextureRotator* create();

    void affectParticle(PAParticle3D* particle, float deltaTime) override;
    void initEmittedParticle(PAParticle3D* particle) override;
    void copyInto(PAAffector* affector) override;

    // Each takes ownership.
    void setRotation(PADynamicAttribute* attribute);
    void setRotationSpeed(PADynamicAttribute* attribute);
    PADynamicAttribute* getRotation() const { return _dynRotation.get(); }
    PADynamicAttribute* getRotationSpeed() const { return _dynRotationSpeed.get(); }
    bool isUseOwnRotationSpeed() const { return _useOwnRotationSpeed; }
    void setUseOwnRotationSpeed(bool useOwn) { _useOwnRotationSpeed = useOwn; }

protected:
    PATextureRotator() = default;

    bool _useOwnRotationSpeed = false;
    float _scaledRotationSpeed = 0.0f;
    // 2 pi as a single-precision float.
    float _twoPiRad = 6.2831855f;
    PAOwnedAttribute _dynRotation{0.0f};
    PAOwnedAttribute _dynRotationSpeed{10.0f};
};

} // namespace fw
