#include "extensions/Particle3D/PA/affectors/PAAffectorRegistry.h"

#include "extensions/Particle3D/PA/affectors/PAAlignAffector.h"
#include "extensions/Particle3D/PA/affectors/PABoxCollider.h"
#include "extensions/Particle3D/PA/affectors/PACollisionAvoidanceAffector.h"
#include "extensions/Particle3D/PA/affectors/PAColorAffector.h"
#include "extensions/Particle3D/PA/affectors/PAFlockCenteringAffector.h"
#include "extensions/Particle3D/PA/affectors/PAForceFieldAffector.h"
#include "extensions/Particle3D/PA/affectors/PAGeometryRotator.h"
#include "extensions/Particle3D/PA/affectors/PAGravityAffector.h"
#include "extensions/Particle3D/PA/affectors/PAJetAffector.h"
#include "extensions/Particle3D/PA/affectors/PALineAffector.h"
#include "extensions/Particle3D/PA/affectors/PALinearForceAffector.h"
#include "extensions/Particle3D/PA/affectors/PAParticle3DInterParticleCollider.h"
#include "extensions/Particle3D/PA/affectors/PAParticleFollower.h"
#include "extensions/Particle3D/PA/affectors/PAPathFollower.h"
#include "extensions/Particle3D/PA/affectors/PAPlaneCollider.h"
#include "extensions/Particle3D/PA/affectors/PARandomiser.h"
#include "extensions/Particle3D/PA/affectors/PAScaleAffector.h"
#include "extensions/Particle3D/PA/affectors/PAScaleVelocityAffector.h"
#include "extensions/Particle3D/PA/affectors/PASineForceAffector.h"
#include "extensions/Particle3D/PA/affectors/PASphereCollider.h"
#include "extensions/Particle3D/PA/affectors/PATextureAnimator.h"
#include "extensions/Particle3D/PA/affectors/PATextureRotator.h"
#include "extensions/Particle3D/PA/affectors/PAVelocityMatchingAffector.h"
#include "extensions/Particle3D/PA/affectors/PAVortexAffector.h"

namespace fw {

PAAffectorRegistry* PAAffectorRegistry::getInstance()
{
    static PAAffectorRegistry instance;
    return &instance;
}

// Each type's translator is a member, added here in the order of the
// family's types, as the types are built.
PAAffectorRegistry::PAAffectorRegistry()
{
    _types.add("Align", &_alignTranslator, []() -> PAAffector* { return PAAlignAffector::create(); });
    _types.add("CollisionAvoidance", &_collisionAvoidanceTranslator,
               []() -> PAAffector* { return PACollisionAvoidanceAffector::create(); });
    _types.add("FlockCentering", &_flockCenteringTranslator,
               []() -> PAAffector* { return PAFlockCenteringAffector::create(); });
    _types.add("VelocityMatching", &_velocityMatchingTranslator,
               []() -> PAAffector* { return PAVelocityMatchingAffector::create(); });
    _types.add("ParticleFollower", &_particleFollowerTranslator,
               []() -> PAAffector* { return PAParticleFollower::create(); });
    _types.add("PathFollower", &_pathFollowerTranslator, []() -> PAAffector* { return PAPathFollower::create(); });
    _types.add("Line", &_lineTranslator, []() -> PAAffector* { return PALineAffector::create(); });
    _types.add("Randomiser", &_randomiserTranslator, []() -> PAAffector* { return PARandomiser::create(); });
    _types.add("Colour", &_colourTranslator, []() -> PAAffector* { return PAColorAffector::create(); });
    _types.add("Scale", &_scaleTranslator, []() -> PAAffector* { return PAScaleAffector::create(); });
    _types.add("ScaleVelocity", &_scaleVelocityTranslator,
               []() -> PAAffector* { return PAScaleVelocityAffector::create(); });
    _types.add("TextureAnimator", &_textureAnimatorTranslator,
               []() -> PAAffector* { return PATextureAnimator::create(); });
    _types.add("TextureRotator", &_textureRotatorTranslator,
               []() -> PAAffector* { return PATextureRotator::create(); });
    _types.add("GeometryRotator", &_geometryRotatorTranslator,
               []() -> PAAffector* { return PAGeometryRotator::create(); });
    _types.add("Dummy02", &_baseColliderTranslator, nullptr);
    _types.add("PlaneCollider", &_planeColliderTranslator, []() -> PAAffector* { return PAPlaneCollider::create(); });
    _types.add("BoxCollider", &_boxColliderTranslator, []() -> PAAffector* { return PABoxCollider::create(); });
    _types.add("SphereCollider", &_sphereColliderTranslator,
               []() -> PAAffector* { return PASphereCollider::create(); });
    _types.add("InterParticleCollider", &_interParticleColliderTranslator,
               []() -> PAAffector* { return PAParticle3DInterParticleCollider::create(); });
    _types.add("Dummy01", &_baseForceTranslator, nullptr);
    _types.add("LinearForce", &_linearForceTranslator, []() -> PAAffector* { return PALinearForceAffector::create(); });
    _types.add("SineForce", &_sineForceTranslator, []() -> PAAffector* { return PASineForceAffector::create(); });
    _types.add("Gravity", &_gravityTranslator, []() -> PAAffector* { return PAGravityAffector::create(); });
    _types.add("Vortex", &_vortexTranslator, []() -> PAAffector* { return PAVortexAffector::create(); });
    _types.add("Jet", &_jetTranslator, []() -> PAAffector* { return PAJetAffector::create(); });
    _types.add("ForceField", &_forceFieldTranslator, []() -> PAAffector* { return PAForceFieldAffector::create(); });
}

} // namespace fw
