// The 2D physics simulation of one scene, over a Chipmunk2D space. It keeps
// the bodies of the scene's nodes and the joints between them, copies node
// transforms into the bodies before each step and the simulated positions and
// rotations back after it, turns the library's collision callbacks into
// contact events on the scene's dispatcher, answers ray, box and point
// queries, and can draw itself for debugging. The scene owns and deletes it.
#pragma once

#include <functional>
#include <vector>

#include "2d/ScenePhysics.h"
#include "base/fwVector.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsRayCastInfo.h"
#include "physics/PhysicsShape.h"

struct cpSpace;
struct cpArbiter;

namespace fw {

class DrawNode;
class EventDispatcher;
class Node;
class PhysicsBody;
class PhysicsContact;
class PhysicsJoint;
class PhysicsShape;
class PhysicsWorld;
class Scene;

using PhysicsQueryRayCallbackFunc =
    std::function<bool(PhysicsWorld& world, const PhysicsRayCastInfo& info, void* data)>;
using PhysicsQueryRectCallbackFunc = std::function<bool(PhysicsWorld& world, PhysicsShape& shape, void* data)>;
using PhysicsQueryPointCallbackFunc = PhysicsQueryRectCallbackFunc;

class PhysicsWorld : public ScenePhysicsWorld {
public:
    // The library's debug-draw flags.
    static constexpr int DEBUGDRAW_NONE = 0;
    static constexpr int DEBUGDRAW_SHAPE = 1;
    static constexpr int DEBUGDRAW_JOINT = 2;
    static constexpr int DEBUGDRAW_CONTACT = 4;
    static constexpr int DEBUGDRAW_ALL = DEBUGDRAW_SHAPE | DEBUGDRAW_JOINT | DEBUGDRAW_CONTACT;

    // A new world for the scene (deleted by it), or null when the space
    // cannot be made.
    static PhysicsWorld* construct(Scene* scene);
    // Makes the scenes made with physics get a world of this kind; the
    // application calls it once at start-up (other worlds keep their makers).
    static void installSceneFactory();
    ~PhysicsWorld() override;
    // Told of each world just before it is deleted, so that whoever handed it
    // out (a script's value of it) lets go of it. One observer at a time;
    // null for none.
    using DeleteObserver = void (*)(PhysicsWorld* world);
    static void setDeleteObserver(DeleteObserver observer);

    // Joints enter the space at the next update.
    virtual void addJoint(PhysicsJoint* joint);
    // With destroy the joint is deleted once out of the space.
    virtual void removeJoint(PhysicsJoint* joint, bool destroy = true);
    virtual void removeAllJoints(bool destroy = true);
    const std::vector<PhysicsJoint*>& getAllJoints() const { return _joints; }

    // A body of another world leaves it first; the space takes it at the
    // next update or query.
    virtual void addBody(PhysicsBody* body);
    virtual void removeBody(PhysicsBody* body);
    virtual void removeBody(int tag);
    virtual void removeAllBodies();
    const Vector<PhysicsBody*>& getAllBodies() const { return _bodies; }
    PhysicsBody* getBody(int tag) const;

    // The callbacks stop the reports by returning false (except queryPoint's).
    void rayCast(const PhysicsQueryRayCallbackFunc& func, const Vec2& point1, const Vec2& point2, void* data);
    void queryRect(const PhysicsQueryRectCallbackFunc& func, const Rect& rect, void* data);
    void queryPoint(const PhysicsQueryPointCallbackFunc& func, const Vec2& point, void* data);
    Vector<PhysicsShape*> getShapes(const Vec2& point) const;
    PhysicsShape* getShape(const Vec2& point) const;

    const Vec2& getGravity() const { return _gravity; }
    void setGravity(const Vec2& gravity);
    // The time scale of the automatic steps; negative values are ignored.
    void setSpeed(float speed);
    float getSpeed() const { return _speed; }
    // Steps once every this many updates, with their summed time.
    void setUpdateRate(int rate);
    int getUpdateRate() const { return _updateRate; }
    // Space steps per world step; anything but 1 sets the update rate to 1.
    void setSubsteps(int steps);
    int getSubsteps() const { return _substeps; }
    // Fixed steps a second; once on, it cannot be switched off.
    void setFixedUpdateRate(int updatesPerSecond);
    int getFixedUpdateRate() const { return _fixedUpdateRate; }
    void setDebugDrawMask(int mask);
    int getDebugDrawMask() const { return _debugDrawMask; }
    // With auto-step off the scene leaves the world alone and the game calls
    // step with the time to simulate.
    void setAutoStep(bool autoStep) { _autoStep = autoStep; }
    bool isAutoStep() const override { return _autoStep; }
    void step(float delta);
    Scene& getScene() const { return *_scene; }
    cpSpace* getSpace() const { return _space; }

    // One frame: pending bodies, node-to-body sync, pending joints, then
    // (unless delta is zero) the steps, debug drawing and body-to-node sync.
    void update(float delta, bool userCall = false) override;

protected:
    PhysicsWorld() = default;
    bool init();

    virtual void addShape(PhysicsShape* shape);
    virtual void removeShape(PhysicsShape* shape);
    virtual void debugDraw();

    virtual bool collisionBeginCallback(PhysicsContact& contact);
    virtual bool collisionPreSolveCallback(PhysicsContact& contact);
    virtual void collisionPostSolveCallback(PhysicsContact& contact);
    virtual void collisionSeparateCallback(PhysicsContact& contact);

    virtual void addBodyToSpace(PhysicsBody* body);
    virtual void removeBodyFromSpace(PhysicsBody* body);
    virtual void removeJointNow(PhysicsJoint* joint);
    virtual void addBodyOrQueue(PhysicsBody* body);
    virtual void removeBodyOrQueue(PhysicsBody* body);
    virtual void applyPendingBodies();
    virtual void applyPendingJoints();

    void beforeSimulation(Node* node, const Mat4& parentToWorld, float parentScaleX, float parentScaleY,
                          float parentRotation);
    void afterSimulation(Node* node, const Mat4& parentToWorld, float parentRotation);
    bool isLocked() const;
    // Puts the shape's pieces into the space (inSpace) or takes them out; in
    // the middle of a step that waits for the step's end.
    void placeShape(PhysicsShape* shape, bool inSpace);
    void settleShapeAfterStep(PhysicsShape* shape);
    // Drops every trace of a joint its owner deletes.
    void forgetJoint(PhysicsJoint* joint);
    void applyPendingBodiesIfAny();
    // True when a query may run: its arguments are finite and it has a
    // callback. Pending bodies are settled first, so it finds them.
    template <typename Func, typename... Values>
    bool startQuery(const char* call, const Func& func, const Values&... values);

    Vec2 _gravity{0.0f, -98.0f};
    float _speed = 1.0f;
    int _updateRate = 1;
    int _updateRateCount = 0;
    float _updateTime = 0.0f;
    int _substeps = 1;
    int _fixedUpdateRate = 0;
    cpSpace* _space = nullptr;
    Vector<PhysicsBody*> _bodies;
    std::vector<PhysicsJoint*> _joints;
    Scene* _scene = nullptr;
    bool _autoStep = true;
    DrawNode* _debugDrawNode = nullptr;
    int _debugDrawMask = DEBUGDRAW_NONE;
    EventDispatcher* _eventDispatcher = nullptr;
    Vector<PhysicsBody*> _pendingAddBodies;
    Vector<PhysicsBody*> _pendingRemoveBodies;
    std::vector<PhysicsJoint*> _pendingAddJoints;
    std::vector<PhysicsJoint*> _pendingRemoveJoints;

    friend class PhysicsBody;
    friend class PhysicsShape;
    friend class PhysicsJoint;
    friend struct PhysicsWorldCallbacks;
};

} // namespace fw
