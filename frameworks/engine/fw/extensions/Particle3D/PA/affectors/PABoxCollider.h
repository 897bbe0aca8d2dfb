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

    float getWidth() const { return _size.x; }
    void setWidth(float width) { _size.x = width; }
    float getHeight() const { return _size.y; }
    void setHeight(float height) { _size.y = height; }
    float getDepth() const { return _size.z; }
    void setDepth(float depth) { _size.z = depth; }
    bool isInnerCollision() const { return _innerCollision; }
    void setInnerCollision(bool innerCollision) { _innerCollision = innerCollision; }
    const AABB& getBox() const { return _box; }

protected:
    PABoxCollider();

    // Bounces off, or flows along, the face the particle is nearest.
    void calculateDirectionAfterCollision(PAParticle3D* particle);

    // Width, height and depth, before the affector's scale.
    Vec3 _size{100.0f, 100.0f, 100.0f};
    AABB _box;
    Vec3 _predictedPosition;
    bool _innerCollision = false;
};

} // namespace fw
