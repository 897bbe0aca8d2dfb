/*
 * Moves transforms between a node and its rigid body or collider in a Bullet world. On entering a
 * scene whose 3D world is a Physics3DWorld, the component hands over its object, unless that
 * object already has a world. The world then calls syncBeforeStep and syncAfterStep, and the two
 * bits of the sync flag decide which direction runs. Both directions share one offset matrix and
 * its cached inverse, and strip scale from the axes. Leaving the scene disables the component and
 * takes it off the world's list.
 */
#include "physics3d/Physics3DComponent.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <new>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/fwCreate.h"
#include "base/fwMacros.h"
#include "math/BulletConversion.h"
#include "physics3d/Physics3DFinite.h"
#include "physics3d/Physics3DObject.h"
#include "physics3d/Physics3DWorld.h"

namespace fw {

namespace {

// Divides each of the three axis columns by its length, removing scale.
void normalizeAxes(Mat4* m)
{
    // Columns start at elements 0, 4 and 8, so the translation in elements 12 to 14 is left alone.
    // A column (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8); one of length zero stays as it
    // is, which avoids a division by zero.
    for (int column = 0; column < 3; ++column) {
        float* axis = &m->m[column * 4];
        const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        if (length > 0.0f) {
            axis[0] /= length;
            axis[1] /= length;
            axis[2] /= length;
        }
    }
}

} // namespace

const std::string& Physics3DComponent::getPhysics3DComponentName()
{
    static const std::string name = "___Physics3DComponent___";
    return name;
}

Physics3DComponent* Physics3DComponent::create()
{
    return createInitialized<Physics3DComponent>(&Physics3DComponent::init);
}

Physics3DComponent* Physics3DComponent::create(Physics3DObject* physicsObj, const Vec3& translateInPhysics,
                                               const Quaternion& rotInPhysics)
{
    if (physics3d_detail::refusedNotFinite("Physics3DComponent::create", translateInPhysics, rotInPhysics)) {
        return nullptr;
    }
    Physics3DComponent* ret = create();
    if (ret) {
        ret->setPhysics3DObject(physicsObj);
        ret->setPhysicsOffset(translateInPhysics, rotInPhysics);
    }
    return ret;
}

Physics3DComponent::Physics3DComponent() = default;

Physics3DComponent::~Physics3DComponent()
{
    // A world must not keep a component that has ended.
    if (_listingWorld) {
        _listingWorld->removePhysics3DComponent(this);
    }
    FW_SAFE_RELEASE(_physics3DObject);
}

bool Physics3DComponent::init()
{
    setName(getPhysics3DComponentName());
    return Component::init();
}

void Physics3DComponent::setPhysics3DObject(Physics3DObject* physicsObj)
{
    // Retaining before releasing keeps the object alive when the same one is set again.
    FW_SAFE_RETAIN(physicsObj);
    FW_SAFE_RELEASE(_physics3DObject);
    _physics3DObject = physicsObj;
}

void Physics3DComponent::setPhysicsOffset(const Vec3& translateInPhysics, const Quaternion& rotInPhysics)
{
    if (physics3d_detail::refusedNotFinite("Physics3DComponent::setPhysicsOffset", translateInPhysics, rotInPhysics)) {
        return;
    }
    Mat4::createRotation(rotInPhysics, &_physicsOffset);
    _physicsOffset.m[12] = translateInPhysics.x;
    _physicsOffset.m[13] = translateInPhysics.y;
    _physicsOffset.m[14] = translateInPhysics.z;
    // The inverse is computed once here because syncNodeToPhysics needs it at each call; both
    // matrices have to change together.
    _inversePhysicsOffset = _physicsOffset.getInversed();
}

void Physics3DComponent::addToPhysicsWorld(Physics3DWorld* world)
{
    if (!_physics3DObject || !world) {
        return;
    }
    // The object learns its world first; onEnter later reads that link to tell whether the object
    // has already been placed.
    _physics3DObject->setPhysicsWorld(world);
    world->addPhysics3DObject(_physics3DObject);
    world->addPhysics3DComponent(this);
}

bool Physics3DComponent::followsNode() const
{
    if (!_physics3DObject || !_owner) {
        return false;
    }
    const Physics3DObject::ObjectType type = _physics3DObject->getObjType();
    return type == Physics3DObject::ObjectType::RIGID_BODY || type == Physics3DObject::ObjectType::COLLIDER;
}

void Physics3DComponent::syncNodeToPhysics()
{
    if (!followsNode()) {
        return;
    }
    Mat4 world = _owner->getNodeToWorldTransform();
    // A node placed with a NaN or infinite number keeps its body where it was.
    if (!physics3d_detail::isFinite(world)) {
        if (!_refusedTransform) {
            log("Physics3DComponent: a node transform that is not finite is refused");
        }
        _refusedTransform = true;
        return;
    }
    _refusedTransform = false;
    // The body gets rotation and position without scale. Since node = physics × offset, the body's
    // transform is node × inverse offset: with an offset of (0, 1, 0) and an unrotated node at (0,
    // 5, 0), the body goes to (0, 4, 0).
    normalizeAxes(&world);
    const btTransform transform = convertMat4TobtTransform(world * _inversePhysicsOffset);
    if (_physics3DObject->getObjType() == Physics3DObject::ObjectType::RIGID_BODY) {
        btRigidBody* body = static_cast<Physics3DRigidBody*>(_physics3DObject)->getRigidBody();
        btMotionState* motionState = body->getMotionState();
        motionState->setWorldTransform(transform);
        // Setting the state again copies its transform into the body.
        body->setMotionState(motionState);
    } else {
        static_cast<Physics3DCollider*>(_physics3DObject)->getGhostObject()->setWorldTransform(transform);
    }
}

void Physics3DComponent::syncPhysicsToNode()
{
    if (!followsNode()) {
        return;
    }
    const Node* parent = _owner->getParent();
    const Mat4 parentToWorld = parent ? parent->getNodeToWorldTransform() : Mat4::IDENTITY;
    // The simulated transform is brought into the parent's space, because the node's setters take
    // local values. With an unrotated parent at (10, 0, 0), a body at (12, 0, 0) and no offset,
    // the node gets (2, 0, 0).
    Mat4 local = parentToWorld.getInversed() * _physics3DObject->getWorldTransform();
    normalizeAxes(&local);
    local = local * _physicsOffset;
    Vec3 scale;
    Quaternion rotation;
    Vec3 translation;
    // The decomposed scale is not written back, so the node keeps its own.
    local.decompose(&scale, &rotation, &translation);
    _owner->setPosition3D(translation);
    rotation.normalize();
    _owner->setRotationQuat(rotation);
}

void Physics3DComponent::syncBeforeStep()
{
    // The flag is tested as bits, so BOTH (3) passes here (3 & 1 = 1) and in syncAfterStep (3 & 2
    // = 2).
    if ((static_cast<int32_t>(_syncFlag) & static_cast<int32_t>(SyncFlag::NODE_TO_PHYSICS)) != 0) {
        syncNodeToPhysics();
    }
}

void Physics3DComponent::syncAfterStep()
{
    if ((static_cast<int32_t>(_syncFlag) & static_cast<int32_t>(SyncFlag::PHYSICS_TO_NODE)) != 0) {
        syncPhysicsToNode();
    }
}

void Physics3DComponent::setEnabled(bool b)
{
    // Compared before the base call, which may update _enabled. Without a change the object is not
    // added or removed a second time.
    const bool changed = b != _enabled;
    Component::setEnabled(b);
    if (!changed || !_physics3DObject) {
        return;
    }
    if (Physics3DWorld* world = _physics3DObject->getPhysicsWorld()) {
        if (b) {
            world->addPhysics3DObject(_physics3DObject);
        } else {
            world->removePhysics3DObject(_physics3DObject);
        }
    }
}

void Physics3DComponent::onEnter()
{
    Component::onEnter();
    if (!_physics3DObject || _physics3DObject->getPhysicsWorld() || !_owner) {
        return;
    }
    Scene* scene = _owner->getScene();
    if (!scene) {
        return;
    }
    // A scene without a 3D world, or with one of another kind, gives null here and the object
    // stays out.
    if (auto* world = dynamic_cast<Physics3DWorld*>(scene->getPhysics3DWorld())) {
        addToPhysicsWorld(world);
    }
}

void Physics3DComponent::onExit()
{
    Component::onExit();
    // Takes the object out of its world if the component was still enabled; the component's own
    // listing is ended separately below.
    setEnabled(false);
    if (_listingWorld) {
        _listingWorld->removePhysics3DComponent(this);
    }
}

} // namespace fw
