// The translators of the colliders.
#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PABaseColliderTranslator.h"
#include "extensions/Particle3D/PA/affectors/PABoxCollider.h"
#include "extensions/Particle3D/PA/affectors/PABoxColliderTranslator.h"
#include "extensions/Particle3D/PA/affectors/PAInterParticleColliderTranslator.h"
#include "extensions/Particle3D/PA/affectors/PAParticle3DInterParticleCollider.h"
#include "extensions/Particle3D/PA/affectors/PAPlaneCollider.h"
#include "extensions/Particle3D/PA/affectors/PAPlaneColliderTranslator.h"
#include "extensions/Particle3D/PA/affectors/PASphereCollider.h"
#include "extensions/Particle3D/PA/affectors/PASphereColliderTranslator.h"

namespace fw {

using namespace affector_support;

// Matches a property against the keywords colliders share. The box, plane and sphere translators
// call this after their own rows, so a keyword added here becomes available to those three as
// well.
bool PABaseColliderTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // The two choice rows turn a word into an enum value before calling the setter: "flow" under
    // collision_type becomes FLOW. When no row takes the property, the empty result becomes false.
    return readSettings<PABaseCollider>(
               *this, compiler, node, SettingRow{{"friction", "collision_friction"}, &PABaseCollider::setFriction},
               SettingRow{{"bouncyness", "collision_bouncyness"}, &PABaseCollider::setBouncyness},
               ChoiceRow{{"intersection", "collision_intersection"},
                         {{"point", PABaseCollider::POINT}, {"box", PABaseCollider::BOX}},
                         &PABaseCollider::setIntersectionType},
               ChoiceRow{{"collision_type"},
                         {{"bounce", PABaseCollider::BOUNCE}, {"flow", PABaseCollider::FLOW}},
                         &PABaseCollider::setCollisionType})
        .value_or(false);
}

// Tries the box's own keywords first and leaves the shared ones to the base translator.
bool PABoxColliderTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // The result has three states. A held true or false is final and is returned as it is, so a
    // box keyword whose value did not read is not offered to the base. Only an empty result goes
    // on: "box_width" ends here, while "friction" matches no row and reaches setFriction through
    // the base.
    if (auto read = readSettings<PABoxCollider>(
            *this, compiler, node, SettingRow{{"box_width", "box_collider_width"}, &PABoxCollider::setWidth},
            SettingRow{{"box_height", "box_collider_height"}, &PABoxCollider::setHeight},
            SettingRow{{"box_depth", "box_collider_depth"}, &PABoxCollider::setDepth},
            SettingRow{{"inner_collision"}, &PABoxCollider::setInnerCollision})) {
        return *read;
    }
    return PABaseColliderTranslator::translateChildProperty(compiler, node);
}

// Works in the same two steps as the box translator, with the plane's normal as its one keyword of
// its own.
bool PAPlaneColliderTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    if (auto read = readSettings<PAPlaneCollider>(
            *this, compiler, node, SettingRow{{"normal", "plane_collider_normal"}, &PAPlaneCollider::setNormal})) {
        return *read;
    }
    return PABaseColliderTranslator::translateChildProperty(compiler, node);
}

// Here inner_collision leads to the sphere's own setter; it is not among the shared collider
// keywords, so each shape that has the setting needs its own row.
bool PASphereColliderTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    if (auto read = readSettings<PASphereCollider>(
            *this, compiler, node, SettingRow{{"radius", "sphere_collider_radius"}, &PASphereCollider::setRadius},
            SettingRow{{"inner_collision"}, &PASphereCollider::setInnerCollision})) {
        return *read;
    }
    return PABaseColliderTranslator::translateChildProperty(compiler, node);
}

// Unlike the three translators above, this one does not fall back to the shared collider keywords,
// so friction, bouncyness, intersection and collision_type give false here.
bool PAInterParticleColliderTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    return readSettings<PAParticle3DInterParticleCollider>(
               *this, compiler, node,
               SettingRow{{"adjustment", "ip_adjustment"}, &PAParticle3DInterParticleCollider::setAdjustment},
               ChoiceRow{{"collision_response", "ip_collision_response"},
                         {{"average_velocity", PAParticle3DInterParticleCollider::AVERAGE_VELOCITY},
                          {"angle_based_velocity", PAParticle3DInterParticleCollider::ANGLE_BASED_VELOCITY}},
                         &PAParticle3DInterParticleCollider::setCollisionResponse})
        .value_or(false);
}

} // namespace fw
