// A 3D model node made together with a rigid body and the component that
// keeps the two in step.
#pragma once

#include <string>

#include "3d/Sprite3D.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "physics3d/Physics3DComponent.h"

namespace fw {

class Physics3DObject;
struct Physics3DRigidBodyDescriptor;

class PhysicsSprite3D : public Sprite3D {
public:
    // The model file's sprite with a body made from the descriptor, offset as
    // Physics3DComponent::create takes it; autoreleased. Null when the model
    // cannot be read. A descriptor without a shape (or none at all) gives a
    // component without a body, which never joins a world.
    static PhysicsSprite3D* create(const std::string& modelPath, Physics3DRigidBodyDescriptor* rigidDes,
                                   const Vec3& translateInPhysics = Vec3::ZERO,
                                   const Quaternion& rotInPhysics = Quaternion(0.0f, 0.0f, 0.0f, 0.0f));

    // A bare sprite without a component, as scripts construct one.
    PhysicsSprite3D() = default;
    ~PhysicsSprite3D() override = default;

    // The component's object; null without a component.
    Physics3DObject* getPhysicsObj() const;
    // These forward to the component when there is one.
    void setSyncFlag(Physics3DComponent::SyncFlag syncFlag);
    void syncNodeToPhysics();
    void syncPhysicsToNode();

protected:
    // Held by the node's component container, not by this field.
    Physics3DComponent* _physicsComponent = nullptr;
};

} // namespace fw
