// Keeps particles on the side of a plane through the affector that its
// normal points to. Until a normal is set every particle collides.
#pragma once

#include "extensions/Particle3D/PA/affectors/PABaseCollider.h"
#include "extensions/Particle3D/PA/system/PAPlane.h"

namespace fw {

class PAPlaneCollider : public PABaseCollider {
public:
    static PAPlaneCollider* create();

    // Puts the plane through the affector's place again; the scale itself
    // is not kept.
    void handleRescale(const Vec3& scale) override;
    void affectParticle(PAParticle3D* particle, float deltaTime) override;
    void copyInto(PAAffector* affector) override;

    const Vec3& getNormal() const { return _normal; }
    // Also puts the plane through the affector's place.
    void setNormal(const Vec3& normal);
    const PAPlane& getPlane() const { return _plane; }

protected:
    PAPlaneCollider() = default;

    // Bounces about the normal, or moves the particle along it.
    void calculateDirectionAfterCollision(PAParticle3D* particle, float deltaTime);

    Vec3 _normal;
    Vec3 _predictedPosition;
    PAPlane _plane;
};

} // namespace fw
