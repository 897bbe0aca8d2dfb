// The affector types a particle script may name: for each type name, the
// translator of that type's own properties and a new affector of that type.
#pragma once

#include <string>

#include "extensions/Particle3D/PA/affectors/PAAffector.h"
#include "extensions/Particle3D/PA/affectors/PAAlignAffectorTranslator.h"
#include "extensions/Particle3D/PA/affectors/PABaseColliderTranslator.h"
#include "extensions/Particle3D/PA/affectors/PABaseForceAffectorTranslator.h"
#include "extensions/Particle3D/PA/affectors/PABoxColliderTranslator.h"
#include "extensions/Particle3D/PA/affectors/PACollisionAvoidanceAffectorTranslator.h"
#include "extensions/Particle3D/PA/affectors/PAColorAffectorTranslator.h"
#include "extensions/Particle3D/PA/affectors/PAFlockCenteringAffectorTranslator.h"
#include "extensions/Particle3D/PA/affectors/PAForceFieldAffectorTranslator.h"
#include "extensions/Particle3D/PA/affectors/PAGeometryRotatorTranslator.h"
#include "extensions/Particle3D/PA/affectors/PAGravityAffectorTranslator.h"
#include "extensions/Particle3D/PA/affectors/PAInterParticleColliderTranslator.h"
#include "extensions/Particle3D/PA/affectors/PAJetAffectorTranslator.h"
#include "extensions/Particle3D/PA/affectors/PALineAffectorTranslator.h"
#include "extensions/Particle3D/PA/affectors/PALinearForceAffectorTranslator.h"
#include "extensions/Particle3D/PA/affectors/PAParticleFollowerTranslator.h"
#include "extensions/Particle3D/PA/affectors/PAPathFollowerTranslator.h"
#include "extensions/Particle3D/PA/affectors/PAPlaneColliderTranslator.h"
#include "extensions/Particle3D/PA/affectors/PARandomiserTranslator.h"
#include "extensions/Particle3D/PA/affectors/PAScaleAffectorTranslator.h"
#include "extensions/Particle3D/PA/affectors/PAScaleVelocityAffectorTranslator.h"
#include "extensions/Particle3D/PA/affectors/PASineForceAffectorTranslator.h"
#include "extensions/Particle3D/PA/affectors/PASphereColliderTranslator.h"
#include "extensions/Particle3D/PA/affectors/PATextureAnimatorTranslator.h"
#include "extensions/Particle3D/PA/affectors/PATextureRotatorTranslator.h"
#include "extensions/Particle3D/PA/affectors/PAVelocityMatchingAffectorTranslator.h"
#include "extensions/Particle3D/PA/affectors/PAVortexAffectorTranslator.h"
#include "extensions/Particle3D/PA/system/PATypeRegistry.h"

namespace fw {

// Passes itself to PATypeRegistry as a template argument, so the base knows the concrete registry
// type at compile time. The base supplies the registration calls and the lookup by name; this
// class adds the set of types and owns their translators. An affector is made new for each
// request, whereas there is a single translator per type, shared by everything that is read
// through this registry. A translator should therefore carry nothing over from one affector to the
// next.
class PAAffectorRegistry : public PATypeRegistry<PAAffectorRegistry, PAAffector> {
public:
    // Registers 26 names, 24 of them with a class that can be created. The other two have a
    // translator only.
    PAAffectorRegistry();

    // A new autoreleased affector, or null when the name has no class.
    PAAffector* createAffector(const std::string& name) const { return create(name); }

private:
    // The translators are held by value, which is why this header includes their full definitions
    // and not just forward declarations. The constructor hands out their addresses, so an address
    // is good only as long as this registry lives and stays in place.
    PAAlignAffectorTranslator _alignTranslator;
    PACollisionAvoidanceAffectorTranslator _collisionAvoidanceTranslator;
    PAFlockCenteringAffectorTranslator _flockCenteringTranslator;
    PAVelocityMatchingAffectorTranslator _velocityMatchingTranslator;
    PAParticleFollowerTranslator _particleFollowerTranslator;
    PAPathFollowerTranslator _pathFollowerTranslator;
    PALineAffectorTranslator _lineTranslator;
    PARandomiserTranslator _randomiserTranslator;
    // Registered under the British spelling, Colour, although the translator and affector classes
    // are spelled Color.
    PAColorAffectorTranslator _colourTranslator;
    PAScaleAffectorTranslator _scaleTranslator;
    PAScaleVelocityAffectorTranslator _scaleVelocityTranslator;
    PATextureAnimatorTranslator _textureAnimatorTranslator;
    PATextureRotatorTranslator _textureRotatorTranslator;
    PAGeometryRotatorTranslator _geometryRotatorTranslator;
    // Paired with the name Dummy02 and no affector class; the four collider translators after it
    // each have a class.
    PABaseColliderTranslator _baseColliderTranslator;
    PAPlaneColliderTranslator _planeColliderTranslator;
    PABoxColliderTranslator _boxColliderTranslator;
    PASphereColliderTranslator _sphereColliderTranslator;
    // Belongs to PAParticle3DInterParticleCollider, whose name has a part that the translator's
    // lacks.
    PAInterParticleColliderTranslator _interParticleColliderTranslator;
    // Paired with the name Dummy01 and no affector class, like the base collider translator.
    PABaseForceAffectorTranslator _baseForceTranslator;
    PALinearForceAffectorTranslator _linearForceTranslator;
    PASineForceAffectorTranslator _sineForceTranslator;
    PAGravityAffectorTranslator _gravityTranslator;
    PAVortexAffectorTranslator _vortexTranslator;
    PAJetAffectorTranslator _jetTranslator;
    // Members are destroyed before the base class part, so the base must not use a translator in
    // its destructor. A translator added to this list has no effect until the constructor
    // registers it under a name.
    PAForceFieldAffectorTranslator _forceFieldTranslator;
};

} // namespace fw
