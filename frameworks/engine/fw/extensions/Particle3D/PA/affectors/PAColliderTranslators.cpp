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

namespace {

// The one word of prop, when it passes its check.
bool readWord(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
              std::string* word)
{
    return translator.passValidateProperty(compiler, prop, prop->name, PAValidateType::STRING) &&
           PAScriptTranslator::getString(*prop->values.front(), word);
}

} // namespace

bool PABaseColliderTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* collider = sectionOwnerOf<PABaseCollider>(node);
    PAPropertyAbstractNode* prop = propertyOf(node);
    if (!collider || !prop) {
        return false;
    }
    const std::string& key = prop->name;
    std::string word;
    if (auto read = readSetting(*this, compiler, prop, {"friction", "collision_friction"}, collider,
                                &PABaseCollider::setFriction)) {
        return *read;
    }
    if (auto read = readSetting(*this, compiler, prop, {"bouncyness", "collision_bouncyness"}, collider,
                                &PABaseCollider::setBouncyness)) {
        return *read;
    }
    if (isAny(key, {"intersection", "collision_intersection"})) {
        if (!readWord(*this, compiler, prop, &word) || !isAny(word, {"point", "box"})) {
            return false;
        }
        collider->setIntersectionType(word == "point" ? PABaseCollider::POINT : PABaseCollider::BOX);
        return true;
    }
    if (key == "collision_type") {
        if (!readWord(*this, compiler, prop, &word) || !isAny(word, {"bounce", "flow"})) {
            return false;
        }
        collider->setCollisionType(word == "bounce" ? PABaseCollider::BOUNCE : PABaseCollider::FLOW);
        return true;
    }
    return false;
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
    const std::string& key = prop->name;
    if (auto read = readSetting(*this, compiler, prop, {"adjustment", "ip_adjustment"}, collider,
                                &PAParticle3DInterParticleCollider::setAdjustment)) {
        return *read;
    }
    if (isAny(key, {"collision_response", "ip_collision_response"})) {
        std::string word;
        if (!readWord(*this, compiler, prop, &word) || !isAny(word, {"average_velocity", "angle_based_velocity"})) {
            return false;
        }
        collider->setCollisionResponse(word == "average_velocity"
                                           ? PAParticle3DInterParticleCollider::AVERAGE_VELOCITY
                                           : PAParticle3DInterParticleCollider::ANGLE_BASED_VELOCITY);
        return true;
    }
    return false;
}

} // namespace fw
