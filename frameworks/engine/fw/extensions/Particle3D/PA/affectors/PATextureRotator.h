// Turns particles' textures: a start angle at emission, then a speed that
// is each particle's own from emission or read afresh every frame.
#pragma once

#include "extensions/Particle3D/PA/affectors/PAAffector.h"

namespace fw {

class PADynamicAttribute;

class PATextureRotator : public PAAffector {
public:
    static PATextureRotator* create();
    ~PATextureRotator() override;

    void affectParticle(PAParticle3D* particle, float deltaTime) override;
    void initEmittedParticle(PAParticle3D* particle) override;
    void copyInto(PAAffector* affector) override;

    // Each takes ownership.
    void setRotation(PADynamicAttribute* attribute);
    void setRotationSpeed(PADynamicAttribute* attribute);
    PADynamicAttribute* getRotation() const { return _dynRotation; }
    PADynamicAttribute* getRotationSpeed() const { return _dynRotationSpeed; }
    bool isUseOwnRotationSpeed() const { return _useOwnRotationSpeed; }
    void setUseOwnRotationSpeed(bool useOwn) { _useOwnRotationSpeed = useOwn; }

protected:
    PATextureRotator();

    bool _useOwnRotationSpeed = false;
    float _scaledRotationSpeed = 0.0f;
    // 2 pi as a single-precision float.
    float _twoPiRad = 6.2831855f;
    PADynamicAttribute* _dynRotation;
    PADynamicAttribute* _dynRotationSpeed;
};

} // namespace fw
