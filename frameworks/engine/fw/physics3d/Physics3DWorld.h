// A scene's 3D physics world: one discrete dynamics world of the physics
// library, the objects placed in it (retained), the components whose nodes it
// keeps in step, the contacts it reports to the objects that ask, ray casts,
// and its debug lines.
#pragma once

#include <vector>

#include "2d/ScenePhysics.h"
#include "math/Vec3.h"
#include "physics3d/Physics3DObject.h"

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionObject;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class btGhostPairCallback;

namespace fw {

class Physics3DComponent;
class Physics3DConstraint;
class Physics3DDebugDrawer;
class Renderer;

// The settings a world is made with: gravity (0, -9.8, 0), no debug lines.
using Physics3DWorldDescriptor = Physics3DWorldDes;

class Physics3DWorld : public ScenePhysics3DWorld {
public:
    struct HitResult {
        Vec3 hitPosition;
        Vec3 hitNormal;
        // Not retained; null when the hit object is not registered here.
        Physics3DObject* hitObj = nullptr;
    };

    // Always a world (autoreleased).
    static Physics3DWorld* create(Physics3DWorldDes* info);
    // Has scenes made with physics get their 3D world from here.
    static void installSceneFactory();

    // A world without the physics library's objects: every operation on it
    // does nothing and answers zero, false or null.
    Physics3DWorld();
    ~Physics3DWorld() override;
    bool init(Physics3DWorldDes* info);

    void setGravity(const Vec3& gravity);
    Vec3 getGravity() const;

    // Enabling again reuses the drawer made the first time.
    void setDebugDrawEnable(bool enableDebugDraw);
    bool isDebugDrawEnabled() const override;

    // Registers (and retains) an object once; a second add is ignored.
    void addPhysics3DObject(Physics3DObject* physicsObj);
    void removePhysics3DObject(Physics3DObject* physicsObj);
    void removeAllPhysics3DObjects();

    // Also records the constraint in its bodies' lists. A constraint already
    // placed in a world is not placed again.
    void addPhysics3DConstraint(Physics3DConstraint* constraint, bool disableCollisionsBetweenLinkedObjs = true);
    void removePhysics3DConstraint(Physics3DConstraint* constraint);
    // Every constraint held by a registered rigid body.
    void removeAllPhysics3DConstraints();

    // At most three fixed steps of 1/60 s, the rest interpolated; then the
    // contacts reach the callbacks.
    void stepSimulate(float dt) override;
    void debugDraw(Renderer* renderer) override;

    // Installs the physics library's overlap tracking for colliders when one
    // is registered, and removes it when none is (after a change only).
    void setGhostPairCallback();
    bool needCollisionChecking();
    void collisionChecking();

    // The closest hit along the segment; without one hitObj is null and the
    // positions keep what the caller put there.
    bool rayCast(const Vec3& startPos, const Vec3& endPos, HitResult* result);

    // The registered object whose physics side this is, or null.
    Physics3DObject* getPhysicsObject(const btCollisionObject* btObj) const;
    const std::vector<Physics3DObject*>& getPhysicsObjects() const { return _objects; }

    // The components kept in step, in the order of synchronisation (children
    // before their ancestors). Kept by the components; not retained.
    const std::vector<Physics3DComponent*>& getPhysicsComponents() const { return _physicsComponents; }
    // At the place the component's owner asks for; nothing when listed.
    void addPhysics3DComponent(Physics3DComponent* component);
    void removePhysics3DComponent(Physics3DComponent* component);

    btDiscreteDynamicsWorld* getBulletWorld() const { return _btWorld; }
    // Null until debug drawing is first enabled.
    Physics3DDebugDrawer* getDebugDrawer() const { return _debugDrawer; }

private:
    friend class Physics3DObject;
    friend class Physics3DConstraint;

    // Takes the constraint out of the simulation (not out of bodies' lists).
    void detachConstraint(Physics3DConstraint* constraint);

    // Objects whose world pointer names this world, cleared when it ends.
    void addReferrer(Physics3DObject* object);
    void removeReferrer(Physics3DObject* object);

    std::vector<Physics3DObject*> _objects;
    std::vector<Physics3DComponent*> _physicsComponents;
    std::vector<Physics3DObject*> _referrers;
    // The constraints in the simulation; not retained (their bodies hold them).
    std::vector<Physics3DConstraint*> _constraints;
    bool _needCollisionChecking = false;
    bool _collisionCheckingFlag = false;
    bool _needGhostPairCallbackChecking = false;
    bool _ghostCallbackInstalled = false;

    btDiscreteDynamicsWorld* _btWorld = nullptr;
    btCollisionConfiguration* _collisionConfiguration = nullptr;
    btCollisionDispatcher* _dispatcher = nullptr;
    btBroadphaseInterface* _broadphase = nullptr;
    btConstraintSolver* _constraintSolver = nullptr;
    btGhostPairCallback* _ghostCallback = nullptr;
    Physics3DDebugDrawer* _debugDrawer = nullptr;
};

} // namespace fw
