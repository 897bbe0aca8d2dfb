/*
 * Holds the steps colliders have in common, from the velocity scale of a frame to the change of
 * spin after a hit. beginUpdate has to run before a derived collider tests particles, because the
 * scale it leaves turns a direction into the distance covered in that frame.
 */
#include "extensions/Particle3D/PA/affectors/PABaseCollider.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

void PABaseCollider::beginUpdate(float deltaTime)
{
    PAParticleSystem3D* system = getSystem();
    // Without a system the scale is the frame time alone. A system scale of 3 and a frame of 0.02
    // give 0.06.
    _velocityScale = (system ? system->getParticleSystemScaleVelocity() : 1.0f) * deltaTime;
}

void PABaseCollider::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    pa_component::copyMembers(this, affector, &PABaseCollider::_bouncyness, &PABaseCollider::_friction,
                              &PABaseCollider::_intersectionType, &PABaseCollider::_collisionType);
}

void PABaseCollider::populateAlignedBox(AABB& box, const Vec3& centre, float width, float height, float depth)
{
    const Vec3 half(width * 0.5f, height * 0.5f, depth * 0.5f);
    box.set(centre - half, centre + half);
}

void PABaseCollider::calculateRotationSpeedAfterCollision(PAParticle3D* particle)
{
    if (particle->particleType != PAParticle3D::VISUAL) {
        return;
    }
    // A friction of 0.2 gives -0.8, or 0.8 after the flip; a friction of 1 stops the rotation.
    float factor = _friction - 1.0f;
    if (affector_support::cUnit() > 0.5f) {
        factor = -factor;
    }
    particle->geometryRotationSpeed *= factor;
    particle->textureRotationSpeed *= factor;
}

} // namespace fw
