// Ties a node to one 3D physics object: when the node enters a scene with a
// 3D world the object joins it, and around each step the node's world
// transform goes to the object and the simulated one comes back, as the sync
// flag asks.
#pragma once

#include <cstdint>
#include <string>

#include "2d/Component.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"

namespace fw {

class Physics3DObject;
class Physics3DWorld;

class Physics3DComponent : public Component {
public:
    enum class SyncFlag : int32_t {
        NONE = 0,
        NODE_TO_PHYSICS = 1,
        PHYSICS_TO_NODE = 2,
        BOTH = 3,
    };

    static Physics3DComponent* create();
    // A zero quaternion stands for no rotation.
    static Physics3DComponent* create(Physics3DObject* physicsObj, const Vec3& translateInPhysics = Vec3::ZERO,
                                      const Quaternion& rotInPhysics = Quaternion(0.0f, 0.0f, 0.0f, 0.0f));
    static const std::string& getPhysics3DComponentName();

    Physics3DComponent();
    ~Physics3DComponent() override;
    bool init() override;

    // Retains the new object and releases the previous one.
    void setPhysics3DObject(Physics3DObject* physicsObj);
    Physics3DObject* getPhysics3DObject() const { return _physics3DObject; }

    void setSyncFlag(SyncFlag syncFlag) { _syncFlag = syncFlag; }
    SyncFlag getSyncFlag() const { return _syncFlag; }

    // Node world transform = physics world transform × offset.
    void setPhysicsOffset(const Vec3& translateInPhysics, const Quaternion& rotInPhysics);
    const Mat4& getPhysicsOffset() const { return _physicsOffset; }

    // Puts the object into the world and lists the component there.
    void addToPhysicsWorld(Physics3DWorld* world);

    // One synchronisation in one direction, whatever the flag.
    void syncNodeToPhysics();
    void syncPhysicsToNode();

    // Called by the world around each step.
    void syncBeforeStep();
    void syncAfterStep();

    void setEnabled(bool b) override;
    void onEnter() override;
    void onExit() override;

    // The world that lists this component, or null.
    Physics3DWorld* getListingWorld() const { return _listingWorld; }

private:
    friend class Physics3DWorld;

    // Whether there are a node and an object that moves with it (a rigid
    // body or a collider) to sync.
    bool followsNode() const;

    Mat4 _physicsOffset = Mat4::IDENTITY;
    Mat4 _inversePhysicsOffset = Mat4::IDENTITY;
    Physics3DObject* _physics3DObject = nullptr;
    SyncFlag _syncFlag = SyncFlag::BOTH;
    // A node transform that was not finite was logged; said again only after a good one.
    bool _refusedTransform = false;
    Physics3DWorld* _listingWorld = nullptr;
};

} // namespace fw
