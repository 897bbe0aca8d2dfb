// What a 3D physics world holds: the common base of its objects (kind, user
// data, world, collision callback, mask), the rigid body over a shape, and
// the collider, a shape that only detects overlaps (a trigger volume).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/Ref.h"
#include "math/Mat4.h"
#include "math/Vec3.h"

class btRigidBody;
class btGhostObject;

namespace fw {

class Physics3DConstraint;
class Physics3DObject;
class Physics3DShape;
class Physics3DWorld;

// The contacts of one pair of objects in one step; lives only during the call.
struct Physics3DCollisionInfo {
    struct CollisionPoint {
        Vec3 localPositionOnA;
        Vec3 worldPositionOnA;
        Vec3 localPositionOnB;
        Vec3 worldPositionOnB;
        Vec3 worldNormalOnB;
    };

    Physics3DObject* objA = nullptr;
    Physics3DObject* objB = nullptr;
    std::vector<CollisionPoint> collisionPointList;
};

class Physics3DObject : public Ref {
public:
    enum class ObjectType : int32_t {
        UNKNOWN = 0,
        RIGID_BODY = 1,
        COLLIDER = 2,
    };
    using CollisionCallbackFunc = std::function<void(const Physics3DCollisionInfo&)>;

    ~Physics3DObject() override;

    virtual ObjectType getObjType() const { return _type; }
    virtual Mat4 getWorldTransform() const = 0;

    void setUserData(void* userData) { _userData = userData; }
    void* getUserData() const { return _userData; }

    // Not retained. The world forgets the object when the object ends and
    // clears this when the world ends, so it never names a dead world.
    void setPhysicsWorld(Physics3DWorld* world);
    Physics3DWorld* getPhysicsWorld() const { return _physicsWorld; }

    // A world sees a change of interest only at its next add or remove.
    void setCollisionCallback(const CollisionCallbackFunc& callback) { _collisionCallback = callback; }
    const CollisionCallbackFunc& getCollisionCallback() const { return _collisionCallback; }
    bool needCollisionCallback() const { return static_cast<bool>(_collisionCallback); }

    // Kept for the application; the world does not filter with it.
    void setMask(uint32_t mask) { _mask = mask; }
    uint32_t getMask() const { return _mask; }

protected:
    Physics3DObject() = default;

    ObjectType _type = ObjectType::UNKNOWN;
    void* _userData = nullptr;
    Physics3DWorld* _physicsWorld = nullptr;
    CollisionCallbackFunc _collisionCallback;
    uint32_t _mask = 0xFFFFFFFF;

private:
    friend class Physics3DWorld;
};

// What a rigid body is built from.
struct Physics3DRigidBodyDescriptor {
    // 0 makes a static body.
    float mass = 0.0f;
    // Used only when the mass is 0; otherwise the shape's own for that mass.
    Vec3 localInertia = Vec3::ZERO;
    // Required; retained by the body.
    Physics3DShape* shape = nullptr;
    Mat4 originalTransform = Mat4::IDENTITY;
    // Keep the body always active.
    bool disableSleep = false;
};

class Physics3DRigidBody : public Physics3DObject {
public:
    // Null when the descriptor has no shape (or a shape not yet built).
    static Physics3DRigidBody* create(Physics3DRigidBodyDescriptor* info);

    // A body without a physics body until init.
    Physics3DRigidBody();
    ~Physics3DRigidBody() override;
    bool init(Physics3DRigidBodyDescriptor* info);

    Mat4 getWorldTransform() const override;
    btRigidBody* getRigidBody() const { return _btRigidBody; }
    Physics3DShape* getShape() const { return _physics3DShape; }

    // Wakes it (true) or lets it sleep (false); a body that never sleeps
    // stays awake.
    void setActive(bool active);
    // A kinematic body is moved by its owner, not by the simulation.
    void setKinematic(bool kinematic);
    bool isKinematic() const;

    void applyForce(const Vec3& force, const Vec3& relPos);
    void applyCentralForce(const Vec3& force);
    void applyTorque(const Vec3& torque);
    void applyImpulse(const Vec3& impulse, const Vec3& relPos);
    void applyCentralImpulse(const Vec3& impulse);
    void applyTorqueImpulse(const Vec3& torque);
    void applyDamping(float timeStep);
    Vec3 getTotalForce() const;
    Vec3 getTotalTorque() const;

    void setLinearVelocity(const Vec3& linVel);
    Vec3 getLinearVelocity() const;
    void setAngularVelocity(const Vec3& angVel);
    Vec3 getAngularVelocity() const;

    void setLinearFactor(const Vec3& linearFactor);
    Vec3 getLinearFactor() const;
    void setAngularFactor(const Vec3& angFac);
    void setAngularFactor(float angFac);
    Vec3 getAngularFactor() const;

    void setDamping(float linDamping, float angDamping);
    float getLinearDamping() const;
    float getAngularDamping() const;

    void setMassProps(float mass, const Vec3& inertia);
    float getInvMass() const;
    void setInvInertiaDiagLocal(const Vec3& diagInvInertia);
    Vec3 getInvInertiaDiagLocal() const;

    void setGravity(const Vec3& acceleration);
    Vec3 getGravity() const;

    void setCenterOfMassTransform(const Mat4& xform);
    Mat4 getCenterOfMassTransform() const;

    void setRestitution(float rest);
    float getRestitution() const;
    void setFriction(float frict);
    float getFriction() const;
    void setRollingFriction(float frict);
    float getRollingFriction() const;

    void setHitFraction(float hitFraction);
    float getHitFraction() const;
    void setCcdMotionThreshold(float ccdMotionThreshold);
    float getCcdMotionThreshold() const;
    void setCcdSweptSphereRadius(float radius);
    float getCcdSweptSphereRadius() const;

    // The constraints attached to this body, one reference each. These only
    // keep the list: the world's addPhysics3DConstraint places one.
    void addConstraint(Physics3DConstraint* constraint);
    void removeConstraint(Physics3DConstraint* constraint);
    // Nothing for an index at or past the count.
    void removeConstraint(unsigned int idx);
    // Null for an index at or past the count.
    Physics3DConstraint* getConstraint(unsigned int idx) const;
    unsigned int getConstraintCount() const { return static_cast<unsigned int>(_constraintList.size()); }

private:
    friend class Physics3DWorld;

    btRigidBody* _btRigidBody = nullptr;
    Physics3DShape* _physics3DShape = nullptr;
    std::vector<Physics3DConstraint*> _constraintList;
};

// A shape that reports what overlaps it and pushes nothing: the world lists
// it by its ghost object and installs the pair tracking it needs.
class Physics3DCollider : public Physics3DObject {
public:
    // Null without a built shape.
    static Physics3DCollider* create(Physics3DShape* shape, const Mat4& transform = Mat4::IDENTITY);

    ~Physics3DCollider() override;

    Mat4 getWorldTransform() const override;
    void setWorldTransform(const Mat4& transform);
    btGhostObject* getGhostObject() const { return _btGhostObject; }
    Physics3DShape* getShape() const { return _physics3DShape; }
    // The collision objects whose bounds overlap it, as of the last step.
    int getOverlappingCount() const;

private:
    Physics3DCollider() = default;
    bool init(Physics3DShape* shape, const Mat4& transform);

    btGhostObject* _btGhostObject = nullptr;
    Physics3DShape* _physics3DShape = nullptr;
};

} // namespace fw
