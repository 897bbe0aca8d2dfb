// Keeps particles out of a sphere around the affector, or, with inner
// collision, inside it. A whole direction covers one frame here: the
// velocity scale stays 1.
#pragma once

#include "extensions/Particle3D/PA/affectors/PABaseCollider.h"

namespace fw {

class PASphereCollider : public PABaseCollider {
public:
    struct Sphere {
        float radius = 1.0f;
        Vec3 centre;
    };

    static PASphereCollider* create();

    // Only places the sphere on the affector.
    void beginUpdate(float deltaTime) override;
    void affectParticle(PAParticle3D* particle, float deltaTime) override;
    // The affector's settings and the sphere's: not friction, bounce or the
    // collider types.
    void copyInto(PAAffector* affector) override;

    float getRadius() const { return _radius; }
    void setRadius(float radius);
    bool isInnerCollision() const { return _innerCollision; }
    void setInnerCollision(bool innerCollision) { _innerCollision = innerCollision; }
    const Sphere& getSphere() const { return _sphere; }

protected:
    PASphereCollider() = default;

    // distance is the particle's offset from the centre where it collided.
    void calculateDirectionAfterCollision(PAParticle3D* particle, Vec3 distance, float radius);

    float _radius = 100.0f;
    Sphere _sphere;
    Vec3 _predictedPosition;
    bool _innerCollision = false;
};

} // namespace fw
