/*
 * Builds a model node whose component ties it to a rigid body, and passes object and
 * synchronisation requests on to that component. The component must stay attached to the node for
 * as long as these methods are called, since the pointer to it does not keep it alive.
 */
#include "physics3d/PhysicsSprite3D.h"

#include <new>

#include "base/fwCreate.h"
#include "physics3d/Physics3DFinite.h"
#include "physics3d/Physics3DObject.h"

namespace fw {

PhysicsSprite3D* PhysicsSprite3D::create(const std::string& modelPath, Physics3DRigidBodyDescriptor* rigidDes,
                                         const Vec3& translateInPhysics, const Quaternion& rotInPhysics)
{
    // Checked before anything is made, so a refused offset or rotation gives null and leaves no
    // node or body behind.
    if (physics3d_detail::refusedNotFinite("PhysicsSprite3D::create", translateInPhysics, rotInPhysics)) {
        return nullptr;
    }
    return createInitialized<PhysicsSprite3D>([&](PhysicsSprite3D* sprite) {
        if (!sprite->init() || !sprite->initWithFile(modelPath)) {
            return false;
        }
        // Null for a missing descriptor or shape: the component then has no body.
        Physics3DRigidBody* body = Physics3DRigidBody::create(rigidDes);
        sprite->_physicsComponent = Physics3DComponent::create(body, translateInPhysics, rotInPhysics);
        if (sprite->_physicsComponent) {
            sprite->addComponent(sprite->_physicsComponent);
        }
        // The bounding box comes from the loaded model, so this has to follow initWithFile.
        sprite->setContentSize(sprite->getBoundingBox().size);
        return true;
    });
}

Physics3DObject* PhysicsSprite3D::getPhysicsObj() const
{
    return _physicsComponent ? _physicsComponent->getPhysics3DObject() : nullptr;
}

void PhysicsSprite3D::setSyncFlag(Physics3DComponent::SyncFlag syncFlag)
{
    if (_physicsComponent) {
        _physicsComponent->setSyncFlag(syncFlag);
    }
}

void PhysicsSprite3D::syncNodeToPhysics()
{
    if (_physicsComponent) {
        _physicsComponent->syncNodeToPhysics();
    }
}

void PhysicsSprite3D::syncPhysicsToNode()
{
    if (_physicsComponent) {
        _physicsComponent->syncPhysicsToNode();
    }
}

} // namespace fw
