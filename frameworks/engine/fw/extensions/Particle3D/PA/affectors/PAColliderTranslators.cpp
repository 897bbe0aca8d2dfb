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

bool PABaseColliderTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* collider = sectionOwnerOf<PABaseCollider>(node);
    PAPropertyAbstractNode* prop = propertyOf(node);
    if (!collider || !prop) {
        return false;
    }
    if (auto read = readSetting(*this, compiler, prop, {"friction", "collision_friction"}, collider,
                                &PABaseCollider::setFriction)) {
        return *read;
    }
    if (auto read = readSetting(*this, compiler, prop, {"bouncyness", "collision_bouncyness"}, collider,
                                &PABaseCollider::setBouncyness)) {
        return *read;
    }
    if (auto read = readChoice(*this, compiler, prop, {"intersection", "collision_intersection"},
                               {{"point", PABaseCollider::POINT}, {"box", PABaseCollider::BOX}}, collider,
                               &PABaseCollider::setIntersectionType)) {
        return *read;
    }
    return readChoice(*this, compiler, prop, {"collision_type"},
                      {{"bounce", PABaseCollider::BOUNCE}, {"flow", PABaseCollider::FLOW}}, collider,
                      &PABaseCollider::setCollisionType)
        .value_or(false);
}

bool PABoxColliderTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* collider = sectionOwnerOf<PABoxCollider>(node);
    PAPropertyAbstractNode* prop = propertyOf(node);
    if (!collider || !prop) {
        return false;
    }
    std::optional<bool> read =
        readSetting(*this, compiler, prop, {"box_width", "box_collider_width"}, collider, &PABoxCollider::setWidth);
    if (!read) {
        read = readSetting(*this, compiler, prop, {"box_height", "box_collider_height"}, collider,
                           &PABoxCollider::setHeight);
    }
    if (!read) {
        read =
            readSetting(*this, compiler, prop, {"box_depth", "box_collider_depth"}, collider, &PABoxCollider::setDepth);
    }
    if (!read) {
        read = readSetting(*this, compiler, prop, {"inner_collision"}, collider, &PABoxCollider::setInnerCollision);
    }
    return read ? *read : PABaseColliderTranslator::translateChildProperty(compiler, node);
}

bool PAPlaneColliderTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* collider = sectionOwnerOf<PAPlaneCollider>(node);
    PAPropertyAbstractNode* prop = propertyOf(node);
    if (!collider || !prop) {
        return false;
    }
    if (auto read = readSetting(*this, compiler, prop, {"normal", "plane_collider_normal"}, collider,
                                &PAPlaneCollider::setNormal)) {
        return *read;
    }
    return PABaseColliderTranslator::translateChildProperty(compiler, node);
}

bool PASphereColliderTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* collider = sectionOwnerOf<PASphereCollider>(node);
    PAPropertyAbstractNode* prop = propertyOf(node);
    if (!collider || !prop) {
        return false;
    }
    if (auto read = readSetting(*this, compiler, prop, {"radius", "sphere_collider_radius"}, collider,
                                &PASphereCollider::setRadius)) {
        return *read;
    }
    if (auto read =
            readSetting(*this, compiler, prop, {"inner_collision"}, collider, &PASphereCollider::setInnerCollision)) {
        return *read;
    }
    return PABaseColliderTranslator::translateChildProperty(compiler, node);
}

bool PAInterParticleColliderTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* collider = sectionOwnerOf<PAParticle3DInterParticleCollider>(node);
    PAPropertyAbstractNode* prop = propertyOf(node);
    if (!collider || !prop) {
        return false;
    }
    if (auto read = readSetting(*this, compiler, prop, {"adjustment", "ip_adjustment"}, collider,
                                &PAParticle3DInterParticleCollider::setAdjustment)) {
        return *read;
    }
    return readChoice(*this, compiler, prop, {"collision_response", "ip_collision_response"},
                      {{"average_velocity", PAParticle3DInterParticleCollider::AVERAGE_VELOCITY},
                       {"angle_based_velocity", PAParticle3DInterParticleCollider::ANGLE_BASED_VELOCITY}},
                      collider, &PAParticle3DInterParticleCollider::setCollisionResponse)
        .value_or(false);
}

} // namespace fw
