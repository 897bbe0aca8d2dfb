/*
 * Fills the table that links the type names in particle scripts to affector classes and their
 * translators. All the registration happens in the constructor, so a registry is complete as soon
 * as it exists. The concrete affector headers are needed only here, where the classes are passed
 * as template arguments; users of the registry see just the base class and the translators.
 */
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

// The translators are members, and members are constructed before this body runs, so their
// addresses can be handed over here whatever order they are declared in.
PAAffectorRegistry::PAAffectorRegistry()
{
    // Each line joins three things that must belong together: the class to create, the name in the
    // script and the translator that reads that type's properties. A mismatched translator would
    // be given an affector of the wrong class.
    add<PAAlignAffector>("Align", &_alignTranslator);
    add<PACollisionAvoidanceAffector>("CollisionAvoidance", &_collisionAvoidanceTranslator);
    add<PAFlockCenteringAffector>("FlockCentering", &_flockCenteringTranslator);
    add<PAVelocityMatchingAffector>("VelocityMatching", &_velocityMatchingTranslator);
    add<PAParticleFollower>("ParticleFollower", &_particleFollowerTranslator);
    add<PAPathFollower>("PathFollower", &_pathFollowerTranslator);
    add<PALineAffector>("Line", &_lineTranslator);
    add<PARandomiser>("Randomiser", &_randomiserTranslator);
    // The string is what scripts must write, and it need not match the class name: here it is
    // Colour for PAColorAffector. Changing a string breaks the scripts that use it, while renaming
    // a class does not.
    add<PAColorAffector>("Colour", &_colourTranslator);
    add<PAScaleAffector>("Scale", &_scaleTranslator);
    add<PAScaleVelocityAffector>("ScaleVelocity", &_scaleVelocityTranslator);
    add<PATextureAnimator>("TextureAnimator", &_textureAnimatorTranslator);
    add<PATextureRotator>("TextureRotator", &_textureRotatorTranslator);
    add<PAGeometryRotator>("GeometryRotator", &_geometryRotatorTranslator);
    // Registers a translator with no class behind it, so asking createAffector for this name gives
    // null and callers have to allow for that.
    addWithoutClass("Dummy02", &_baseColliderTranslator);
    add<PAPlaneCollider>("PlaneCollider", &_planeColliderTranslator);
    add<PABoxCollider>("BoxCollider", &_boxColliderTranslator);
    add<PASphereCollider>("SphereCollider", &_sphereColliderTranslator);
    // Class and translator differ in name here, but they form one pair under the shorter script
    // name.
    add<PAParticle3DInterParticleCollider>("InterParticleCollider", &_interParticleColliderTranslator);
    // The force counterpart of the collider entry above: the base force translator has a name but
    // nothing to create.
    addWithoutClass("Dummy01", &_baseForceTranslator);
    add<PALinearForceAffector>("LinearForce", &_linearForceTranslator);
    add<PASineForceAffector>("SineForce", &_sineForceTranslator);
    add<PAGravityAffector>("Gravity", &_gravityTranslator);
    add<PAVortexAffector>("Vortex", &_vortexTranslator);
    add<PAJetAffector>("Jet", &_jetTranslator);
    // A new type needs a line here, the include of its class above and a translator member in the
    // header.
    add<PAForceFieldAffector>("ForceField", &_forceFieldTranslator);
}

} // namespace fw
