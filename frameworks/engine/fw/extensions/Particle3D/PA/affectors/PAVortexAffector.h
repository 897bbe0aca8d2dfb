// Turns particles, their directions and their orientations about an axis
// through the affector, at a speed that may vary over the system's run.
#pragma once

#include "extensions/Particle3D/PA/affectors/PAAffector.h"
#include "math/Quaternion.h"

namespace fw {

class PADynamicAttribute;

class PAVortexAffector : public PAAffector {
public:
    static PAVortexAffector* create();
    ~PAVortexAffector() override;

    // The frame's rotation: the axis turned with the system, the speed at
    // the system's time since start (0 without a system).
    void beginUpdate(float deltaTime) override;
    // Frozen particles are left alone.
    void affectParticle(PAParticle3D* particle, float deltaTime) override;
    void copyInto(PAAffector* affector) override;

    const Vec3& getRotationVector() const { return _rotationVector; }
    void setRotationVector(const Vec3& rotationVector) { _rotationVector = rotationVector; }
    // Radians per second; takes ownership and deletes the one it replaces.
    void setRotationSpeed(PADynamicAttribute* attribute);
    PADynamicAttribute* getRotationSpeed() const { return _dynRotationSpeed; }
    const Quaternion& getRotation() const { return _rotation; }

protected:
    PAVortexAffector();

    Vec3 _rotationVector;
    Quaternion _rotation;
    PADynamicAttribute* _dynRotationSpeed;
};

} // namespace fw
