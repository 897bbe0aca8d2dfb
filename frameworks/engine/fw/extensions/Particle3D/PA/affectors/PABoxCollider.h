// Keeps particles out of an axis-aligned box around the affector, or, with
// inner collision, inside it.
#pragma once

#include "extensions/Particle3D/PA/affectors/PABaseCollider.h"

namespace fw {

class PABoxCollider : public PABaseCollider {
public:
    static PABoxCollider* create();

    // The velocity scale, then the box in world space for the frame.
    void beginUpdate(float deltaTime) override;
    void affectParticle(PAParticle3D* particle, float deltaTime) override;
    void copyInto(PAAffector* affector) override;

    float getWidth() const { return _width; }
    void setWidth(float width) { _width = width; }
    float getHeight() const { return _height; }
    void setHeight(float height) { _height = height; }
    float getDepth() const { return _depth; }
    void setDepth(float depth) { _depth = depth; }
    bool isInnerCollision() const { return _innerCollision; }
    void setInnerCollision(bool innerCollision) { _innerCollision = innerCollision; }
    const AABB& getBox() const { return _box; }

protected:
    PABoxCollider();

    // Bounces off, or flows along, the face the particle is nearest.
    void calculateDirectionAfterCollision(PAParticle3D* particle);

    float _width = 100.0f;
    float _height = 100.0f;
    float _depth = 100.0f;
    AABB _box;
    Vec3 _predictedPosition;
    bool _innerCollision = false;
};

} // namespace fw
