// The rigid body of one node, attached as the component "PhysicsBody". It owns
// one simulation body and the shapes whose areas, masses and moments it sums,
// knows its joints and its world, and around every world step copies its
// node's world position, rotation and scale into the simulation and the
// simulated position and rotation back into the node.
#pragma once

#include <vector>

#include "2d/Component.h"
#include "base/fwVector.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "physics/PhysicsMaterial.h"
#include "physics/PhysicsShape.h"

struct cpBody;

namespace fw {

class Node;
class PhysicsJoint;
class PhysicsWorld;

class PhysicsBody : public NodePhysicsBody {
public:
    // The body factories' material: light, half bouncy, half rough.
    static const PhysicsMaterial DEFAULT_MATERIAL;
    static constexpr const char* COMPONENT_NAME = "PhysicsBody";

    // Each is autoreleased, or null when the simulation body cannot be made.
    static PhysicsBody* create();
    static PhysicsBody* create(float mass);
    static PhysicsBody* create(float mass, float moment);
    static PhysicsBody* createCircle(float radius, const PhysicsMaterial& material = DEFAULT_MATERIAL,
                                     const Vec2& offset = Vec2::ZERO);
    static PhysicsBody* createBox(const Size& size, const PhysicsMaterial& material = DEFAULT_MATERIAL,
                                  const Vec2& offset = Vec2::ZERO);
    static PhysicsBody* createPolygon(const Vec2* points, int count, const PhysicsMaterial& material = DEFAULT_MATERIAL,
                                      const Vec2& offset = Vec2::ZERO);
    // Edge bodies are not dynamic: scenery that moves only when told to.
    static PhysicsBody* createEdgeSegment(const Vec2& a, const Vec2& b,
                                          const PhysicsMaterial& material = DEFAULT_MATERIAL, float border = 1.0f);
    static PhysicsBody* createEdgeBox(const Size& size, const PhysicsMaterial& material = DEFAULT_MATERIAL,
                                      float border = 1.0f, const Vec2& offset = Vec2::ZERO);
    static PhysicsBody* createEdgePolygon(const Vec2* points, int count,
                                          const PhysicsMaterial& material = DEFAULT_MATERIAL, float border = 1.0f);
    static PhysicsBody* createEdgeChain(const Vec2* points, int count,
                                        const PhysicsMaterial& material = DEFAULT_MATERIAL, float border = 1.0f);

    ~PhysicsBody() override;
    bool init() override;

    // The shape is returned; null for null. The first shape's mass and moment
    // replace the defaults rather than add to them.
    virtual PhysicsShape* addShape(PhysicsShape* shape, bool addMassAndMoment = true);
    void removeShape(PhysicsShape* shape, bool reduceMassAndMoment = true);
    void removeShape(int tag, bool reduceMassAndMoment = true);
    void removeAllShapes(bool reduceMassAndMoment = true);
    const Vector<PhysicsShape*>& getShapes() const { return _shapes; }
    PhysicsShape* getFirstShape() const { return _shapes.empty() ? nullptr : _shapes.front(); }
    PhysicsShape* getShape(int tag) const;

    virtual void applyForce(const Vec2& force, const Vec2& offset = Vec2::ZERO);
    virtual void resetForces();
    virtual void applyImpulse(const Vec2& impulse, const Vec2& offset = Vec2::ZERO);
    // Sets the torque; it does not add to it.
    virtual void applyTorque(float torque);
    virtual void setVelocity(const Vec2& velocity);
    virtual Vec2 getVelocity();
    virtual void setAngularVelocity(float velocity);
    virtual Vec2 getVelocityAtLocalPoint(const Vec2& point);
    virtual Vec2 getVelocityAtWorldPoint(const Vec2& point);
    virtual float getAngularVelocity();
    virtual void setVelocityLimit(float limit);
    virtual float getVelocityLimit() { return _velocityLimit; }
    virtual void setAngularVelocityLimit(float limit);
    virtual float getAngularVelocityLimit() { return _angularVelocityLimit; }

    void removeFromWorld();
    PhysicsWorld* getWorld() const { return _world; }
    const std::vector<PhysicsJoint*>& getJoints() const { return _joints; }
    Node* getNode() const { return _owner; }

    void setCategoryBitmask(int bitmask);
    void setContactTestBitmask(int bitmask);
    void setCollisionBitmask(int bitmask);
    int getCategoryBitmask() const;
    int getContactTestBitmask() const;
    int getCollisionBitmask() const;
    void setGroup(int group);
    int getGroup() const;

    // The owner's centre in world coordinates, as last simulated.
    Vec2 getPosition() const;
    // Degrees, clockwise positive, as nodes count them.
    float getRotation();
    void setPositionOffset(const Vec2& position);
    const Vec2& getPositionOffset() const { return _positionOffset; }
    // Changes of half a degree or less are ignored.
    void setRotationOffset(float rotation);
    float getRotationOffset() const { return _rotationOffset; }

    bool isDynamic() const { return _dynamic; }
    void setDynamic(bool dynamic);
    void setMass(float mass);
    float getMass() const { return _mass; }
    // Adds to the mass; the defaults come back when it would reach zero.
    void addMass(float mass);
    void setMoment(float moment);
    float getMoment() const { return _moment; }
    void addMoment(float moment);
    float getLinearDamping() const { return _linearDamping; }
    void setLinearDamping(float damping);
    float getAngularDamping() const { return _angularDamping; }
    void setAngularDamping(float damping);
    bool isResting() const;
    void setResting(bool rest) const;
    bool isRotationEnabled() const { return _rotationEnabled; }
    void setRotationEnable(bool enable);
    bool isGravityEnabled() const { return _gravityEnabled; }
    void setGravityEnable(bool enable) { _gravityEnabled = enable; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

    Vec2 world2Local(const Vec2& point);
    Vec2 local2World(const Vec2& point);
    cpBody* getCPBody() const { return _cpBody; }

    // A disabled body stays in its world's list but leaves the simulation.
    void setEnabled(bool enable) override;
    // The per-second damping, called with each frame's and each step's time.
    void update(float delta) override;
    void onEnter() override;
    void onExit() override;
    void onAdd() override;
    void onRemove() override;

    // Puts the simulation at the owner's centre as the node tree has it now.
    void syncPositionFromOwner();
    // Erases the joint from this body's list without deleting it.
    void removeJoint(PhysicsJoint* joint);

protected:
    PhysicsBody();

    virtual void setSimulationPosition(float x, float y);
    virtual void setSimulationRotation(float rotation);
    virtual void setSimulationScale(float scaleX, float scaleY);

    // Around each world step (the world walks the node tree).
    void beforeSimulation(const Mat4& parentToWorld, const Mat4& nodeToWorld, float scaleX, float scaleY,
                          float rotation);
    void afterSimulation(const Mat4& parentToWorld, float parentRotation);

    PhysicsWorld* worldOfOwnerScene() const;
    void applyBodyType();
    bool simulatedDynamic() const;
    static PhysicsBody* createWithShape(PhysicsShape* shape, bool edge);

    std::vector<PhysicsJoint*> _joints;
    Vector<PhysicsShape*> _shapes;
    PhysicsWorld* _world = nullptr;
    cpBody* _cpBody = nullptr;
    bool _dynamic = true;
    bool _rotationEnabled = true;
    bool _gravityEnabled = true;
    bool _massDefault = true;
    bool _momentDefault = true;
    float _mass = 1.0f;
    float _area = 0.0f;
    float _density = 0.0f;
    float _moment = 200.0f;
    float _velocityLimit = PHYSICS_INFINITY;
    float _angularVelocityLimit = PHYSICS_INFINITY;
    bool _isDamping = false;
    float _linearDamping = 0.0f;
    float _angularDamping = 0.0f;
    int _tag = 0;
    bool _massSetByUser = false;
    bool _momentSetByUser = false;
    Vec2 _positionOffset;
    float _rotationOffset = 0.0f;
    float _recordedRotation = 0.0f;
    double _recordedAngle = 0.0;
    Vec3 _ownerCenterOffset;
    Vec2 _offset;
    float _recordScaleX = 1.0f;
    float _recordScaleY = 1.0f;
    float _recordPosX = 0.0f;
    float _recordPosY = 0.0f;

    friend class PhysicsWorld;
    friend class PhysicsJoint;
};

} // namespace fw
