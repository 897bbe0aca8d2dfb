// The affector types a particle script may name: for each type name, the
// translator of that type's own properties and a new affector of that type.
#pragma once

#include <string>

#include "extensions/Particle3D/PU/PAAffector.h"
#include "extensions/Particle3D/PU/PAAlignAffectorTranslator.h"
#include "extensions/Particle3D/PU/PABaseColliderTranslator.h"
#include "extensions/Particle3D/PU/PABaseForceAffectorTranslator.h"
#include "extensions/Particle3D/PU/PABoxColliderTranslator.h"
#include "extensions/Particle3D/PU/PACollisionAvoidanceAffectorTranslator.h"
#include "extensions/Particle3D/PU/PAColorAffectorTranslator.h"
#include "extensions/Particle3D/PU/PAFlockCenteringAffectorTranslator.h"
#include "extensions/Particle3D/PU/PAForceFieldAffectorTranslator.h"
#include "extensions/Particle3D/PU/PAGeometryRotatorTranslator.h"
#include "extensions/Particle3D/PU/PAGravityAffectorTranslator.h"
#include "extensions/Particle3D/PU/PAInterParticleColliderTranslator.h"
#include "extensions/Particle3D/PU/PAJetAffectorTranslator.h"
#include "extensions/Particle3D/PU/PALineAffectorTranslator.h"
#include "extensions/Particle3D/PU/PALinearForceAffectorTranslator.h"
#include "extensions/Particle3D/PU/PAParticleFollowerTranslator.h"
#include "extensions/Particle3D/PU/PAPathFollowerTranslator.h"
#include "extensions/Particle3D/PU/PAPlaneColliderTranslator.h"
#include "extensions/Particle3D/PU/PARandomiserTranslator.h"
#include "extensions/Particle3D/PU/PAScaleAffectorTranslator.h"
#include "extensions/Particle3D/PU/PAScaleVelocityAffectorTranslator.h"
#include "extensions/Particle3D/PU/PASineForceAffectorTranslator.h"
#include "extensions/Particle3D/PU/PASphereColliderTranslator.h"
#include "extensions/Particle3D/PU/PATextureAnimatorTranslator.h"
#include "extensions/Particle3D/PU/PATextureRotatorTranslator.h"
#include "extensions/Particle3D/PU/PATypeTable.h"
#include "extensions/Particle3D/PU/PAVelocityMatchingAffectorTranslator.h"
#include "extensions/Particle3D/PU/PAVortexAffectorTranslator.h"

namespace fw {

// Lookups go by name through _types, while the translators are plain members that live exactly as
// long as their registry. A new affector type needs its translator's header included above, a
// member here and an entry in _types.
class PAAffectorRegistry {
public:
    static PAAffectorRegistry* getInstance();

    // Public, so a registry can also be built directly; each one has its own translators and
    // table.
    PAAffectorRegistry();
    // Copying is barred: a copied table could still point at the translators inside the source
    // registry, and those pointers would dangle once that registry was gone.
    PAAffectorRegistry(const PAAffectorRegistry&) = delete;
    PAAffectorRegistry& operator=(const PAAffectorRegistry&) = delete;

    // Null for a name that is no affector type.
    PAScriptTranslator* getTranslator(const std::string& name) const { return _types.getTranslator(name); }
    // A new autoreleased affector, or null when the name has no class.
    PAAffector* createAffector(const std::string& name) const { return _types.create(name); }

private:
    // Members are built in the order written and destroyed in reverse. The translators thus exist
    // before _types is built and before the constructor body runs, and they outlive the table at
    // destruction.
    PAAlignAffectorTranslator _alignTranslator;
    PACollisionAvoidanceAffectorTranslator _collisionAvoidanceTranslator;
    PAFlockCenteringAffectorTranslator _flockCenteringTranslator;
    PAVelocityMatchingAffectorTranslator _velocityMatchingTranslator;
    PAParticleFollowerTranslator _particleFollowerTranslator;
    PAPathFollowerTranslator _pathFollowerTranslator;
    PALineAffectorTranslator _lineTranslator;
    PARandomiserTranslator _randomiserTranslator;
    // The field is spelled colour and its type Color, so a search for one spelling misses the
    // other.
    PAColorAffectorTranslator _colourTranslator;
    PAScaleAffectorTranslator _scaleTranslator;
    PAScaleVelocityAffectorTranslator _scaleVelocityTranslator;
    PATextureAnimatorTranslator _textureAnimatorTranslator;
    PATextureRotatorTranslator _textureRotatorTranslator;
    PAGeometryRotatorTranslator _geometryRotatorTranslator;
    // An object of its own, apart from the translators of the four collider types that follow.
    PABaseColliderTranslator _baseColliderTranslator;
    PAPlaneColliderTranslator _planeColliderTranslator;
    PABoxColliderTranslator _boxColliderTranslator;
    PASphereColliderTranslator _sphereColliderTranslator;
    PAInterParticleColliderTranslator _interParticleColliderTranslator;
    // Likewise separate from the linear and sine force translators below.
    PABaseForceAffectorTranslator _baseForceTranslator;
    PALinearForceAffectorTranslator _linearForceTranslator;
    PASineForceAffectorTranslator _sineForceTranslator;
    PAGravityAffectorTranslator _gravityTranslator;
    PAVortexAffectorTranslator _vortexTranslator;
    PAJetAffectorTranslator _jetTranslator;
    PAForceFieldAffectorTranslator _forceFieldTranslator;
    // Keep this last, so that it is destroyed first and does not outlive translators it may point
    // at. Both lookups read only this table, so a translator member without an entry here is not
    // found by name.
    PATypeTable<PAAffector> _types;
};

} // namespace fw
