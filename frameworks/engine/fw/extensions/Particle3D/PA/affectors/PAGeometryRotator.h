// Turns particles' orientations about one common axis, or each about the
// random axis it was given at emission.
#pragma once

#include "extensions/Particle3D/PA/affectors/PAAffector.h"
#include "extensions/Particle3D/PA/system/PAOwnedAttribute.h"

namespace fw {

class PADynamicAttribute;

class PAGeometryRotator : public PAAffector {
public:
    static PAGeometryRotator* create();

    void affectParticle(PAParticle3D* particle, float deltaTime) override;
    void initEmittedParticle(PAParticle3D* particle) override;
    void copyInto(PAAffector* affector) override;

    // Takes ownership.
    void setRotationSpeed(PADynamicAttribute* attribute);
    PADynamicAttribute* getRotationSpeed() const { return _dynRotationSpeed.get(); }
    // Puts the common axis in force.
    void setRotationAxis(const Vec3& axis);
    const Vec3& getRotationAxis() const { return _rotationAxis; }
    bool isRotationAxisSet() const { return _rotationAxisSet; }
    bool isUseOwnRotationSpeed() const { return _useOwnRotationSpeed; }
    void setUseOwnRotationSpeed(bool useOwn) { _useOwnRotationSpeed = useOwn; }

protected:
    PAGeometryRotator() = default;

    float _scaledRotationSpeed = 0.0f;
    bool _useOwnRotationSpeed = false;
    PAOwnedAttribute _dynRotationSpeed{10.0f};
    Vec3 _rotationAxis;
    bool _rotationAxisSet = false;
};

} // namespace fw
