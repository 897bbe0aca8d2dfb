// The collision geometry of a 2D physics body: one or more simulation shapes
// sharing one material and one set of collision filters, and the area, mass
// and moment they add to their body. Solid kinds (circle, box, polygon) have
// mass; edge kinds (segment, edge box, edge polygon, edge chain) are hollow
// outlines of segments with infinite mass, meant for static scenery.
#pragma once

#include <cfloat>
#include <vector>

#include "base/Ref.h"
#include "math/Geometry.h"
#include "math/Vec2.h"
#include "physics/PhysicsMaterial.h"

struct cpShape;
struct cpBody;

namespace fw {

// The infinite mass, moment and velocity limit of the 2D physics.
constexpr float PHYSICS_INFINITY = FLT_MAX;

class PhysicsBody;
class PhysicsWorld;

class PhysicsShape : public Ref {
public:
    enum class Type {
        UNKNOWN = 0,
        CIRCLE = 1,
        BOX = 2,
        POLYGON = 3,
        EDGESEGMENT = 4,
        EDGEBOX = 5,
        EDGEPOLYGON = 6,
        EDGECHAIN = 7,
    };

    ~PhysicsShape() override;

    PhysicsBody* getBody() const { return _body; }
    Type getType() const { return _type; }
    float getArea() const { return _area; }
    float getMoment() const { return _moment; }
    // Ignored when negative; the body's moment follows.
    void setMoment(float moment);
    float getMass() const { return _mass; }
    // Ignored when negative; the body's mass follows.
    void setMass(float mass);
    float getDensity() const { return _material.density; }
    void setDensity(float density);
    float getRestitution() const { return _material.restitution; }
    void setRestitution(float restitution);
    float getFriction() const { return _material.friction; }
    void setFriction(float friction);
    const PhysicsMaterial& getMaterial() const { return _material; }
    void setMaterial(const PhysicsMaterial& material);
    // A sensor reports contacts but never collides.
    bool isSensor() const { return _sensor; }
    void setSensor(bool sensor);

    virtual float calculateDefaultMoment() { return 0.0f; }
    // Where the shape sits in its body's space.
    virtual Vec2 getOffset() { return Vec2::ZERO; }
    virtual Vec2 getCenter() { return getOffset(); }
    bool containsPoint(const Vec2& point) const;

    // Moves the points so that their centroid lands on center.
    static void recenterPoints(Vec2* points, int count, const Vec2& center = Vec2::ZERO);
    static Vec2 getPolygonCenter(const Vec2* points, int count);

    // The categories this shape belongs to, those it collides with and those
    // whose contacts it reports: the world's contact rules read them.
    void setCategoryBitmask(int bitmask) { _categoryBitmask = bitmask; }
    int getCategoryBitmask() const { return _categoryBitmask; }
    void setContactTestBitmask(int bitmask) { _contactTestBitmask = bitmask; }
    int getContactTestBitmask() const { return _contactTestBitmask; }
    void setCollisionBitmask(int bitmask) { _collisionBitmask = bitmask; }
    int getCollisionBitmask() const { return _collisionBitmask; }
    // Shapes of one positive group always collide, of one negative group
    // never; group 0 leaves it to the masks.
    void setGroup(int group);
    int getGroup() const { return _group; }

    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

    // The simulation shapes (owned); each one's user data is this shape.
    const std::vector<cpShape*>& getCPShapes() const { return _cpShapes; }
    // Finds the shape a simulation shape belongs to.
    static PhysicsShape* fromCPShape(const cpShape* shape);

protected:
    PhysicsShape();

    bool init(Type type);
    // Gives the simulation shape this shape's user data and filter; false
    // (and nothing kept) for null.
    bool addCPShape(cpShape* shape);
    // Area, mass and moment after the geometry changed, then the material;
    // false (logged) for a negative density.
    bool finishInit(const PhysicsMaterial& material);
    // Moves the pieces to a new scale; false, and nothing done, when the
    // scale does not change.
    bool rescale(float scaleX, float scaleY);
    bool isEdge() const { return _type >= Type::EDGESEGMENT; }

    virtual float calculateArea() { return 0.0f; }
    // Called by the body with its node's world scale.
    virtual void setScale(float scaleX, float scaleY);
    virtual void updateScale() {}

    void setBody(PhysicsBody* body);
    // The one body that carries every shape not attached to a body.
    static cpBody* sharedStaticBody();

    PhysicsBody* _body = nullptr;
    std::vector<cpShape*> _cpShapes;
    Type _type = Type::UNKNOWN;
    float _area = 0.0f;
    float _mass = 0.0f;
    float _moment = 0.0f;
    bool _sensor = false;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _newScaleX = 1.0f;
    float _newScaleY = 1.0f;
    PhysicsMaterial _material;
    int _tag = 0;
    int _categoryBitmask = -1;
    int _collisionBitmask = -1;
    int _contactTestBitmask = 0;
    int _group = 0;

    friend class PhysicsBody;
    friend class PhysicsWorld;
};

class PhysicsShapeCircle : public PhysicsShape {
public:
    static PhysicsShapeCircle* create(float radius, const PhysicsMaterial& material = PhysicsMaterial(),
                                      const Vec2& offset = Vec2::ZERO);
    static float calculateArea(float radius);
    static float calculateMoment(float mass, float radius, const Vec2& offset = Vec2::ZERO);

    float calculateDefaultMoment() override;
    float getRadius() const;
    Vec2 getOffset() override;

    bool init(float radius, const PhysicsMaterial& material, const Vec2& offset);

protected:
    float calculateArea() override;
    void setScale(float scaleX, float scaleY) override;
    void updateScale() override;

    // The geometry at scale 1, so any scale (0 included) can be applied.
    float _baseRadius = 0.0f;
    Vec2 _baseOffset;
};

class PhysicsShapePolygon : public PhysicsShape {
public:
    // Keeps the convex hull of the points, moved by offset and rounded by radius.
    static PhysicsShapePolygon* create(const Vec2* points, int count,
                                       const PhysicsMaterial& material = PhysicsMaterial(),
                                       const Vec2& offset = Vec2::ZERO, float radius = 0.0f);
    static float calculateArea(const Vec2* points, int count);
    static float calculateMoment(float mass, const Vec2* points, int count, const Vec2& offset = Vec2::ZERO,
                                 float radius = 0.0f);

    float calculateDefaultMoment() override;
    Vec2 getPoint(int i) const;
    void getPoints(Vec2* outPoints) const;
    int getPointsCount() const;
    Vec2 getCenter() override;

    bool init(const Vec2* points, int count, const PhysicsMaterial& material, const Vec2& offset, float radius);

protected:
    bool initPolygon(Type type, const Vec2* points, int count, const PhysicsMaterial& material, const Vec2& offset,
                     float radius);
    float calculateArea() override;
    void updateScale() override;

    std::vector<Vec2> _baseVerts;
};

class PhysicsShapeBox : public PhysicsShapePolygon {
public:
    static PhysicsShapeBox* create(const Size& size, const PhysicsMaterial& material = PhysicsMaterial(),
                                   const Vec2& offset = Vec2::ZERO, float radius = 0.0f);
    // Width and height of the current (scaled) box.
    Size getSize() const;
    Vec2 getOffset() override { return getCenter(); }

    bool init(const Size& size, const PhysicsMaterial& material, const Vec2& offset, float radius);

protected:
};

// The segment shapes' common part: their end points at scale 1 and scaling.
class PhysicsShapeEdge : public PhysicsShape {
protected:
    bool addSegment(const Vec2& a, const Vec2& b, float border);
    // Segments between the points in turn, and from the last back to the
    // first when closed; `caller` names the call in the refusal messages.
    bool initOutline(const char* caller, Type type, const Vec2* points, int count, const PhysicsMaterial& material,
                     float border, bool closed);
    // The first end point of each segment.
    void getSegmentStarts(Vec2* outPoints) const;
    void updateScale() override;
    void setScale(float scaleX, float scaleY) override;

    std::vector<Vec2> _baseEnds; // two per segment
};

class PhysicsShapeEdgeSegment : public PhysicsShapeEdge {
public:
    static PhysicsShapeEdgeSegment* create(const Vec2& a, const Vec2& b,
                                           const PhysicsMaterial& material = PhysicsMaterial(), float border = 1.0f);
    Vec2 getPointA() const;
    Vec2 getPointB() const;
    Vec2 getCenter() override;

    bool init(const Vec2& a, const Vec2& b, const PhysicsMaterial& material, float border);

protected:
};

class PhysicsShapeEdgePolygon : public PhysicsShapeEdge {
public:
    // Closed: one segment per side. Null for fewer than two points.
    static PhysicsShapeEdgePolygon* create(const Vec2* points, int count,
                                           const PhysicsMaterial& material = PhysicsMaterial(), float border = 1.0f);
    Vec2 getCenter() override;
    // The first end point of every segment.
    void getPoints(Vec2* outPoints) const;
    int getPointsCount() const;

protected:
    bool initEdgePolygon(Type type, const Vec2* points, int count, const PhysicsMaterial& material, float border);
};

class PhysicsShapeEdgeBox : public PhysicsShapeEdgePolygon {
public:
    static PhysicsShapeEdgeBox* create(const Size& size, const PhysicsMaterial& material = PhysicsMaterial(),
                                       float border = 1.0f, const Vec2& offset = Vec2::ZERO);
    Vec2 getOffset() override { return getCenter(); }

    bool init(const Size& size, const PhysicsMaterial& material, float border, const Vec2& offset);

protected:
};

class PhysicsShapeEdgeChain : public PhysicsShapeEdge {
public:
    // Open: one segment per consecutive pair. Null for fewer than two points.
    static PhysicsShapeEdgeChain* create(const Vec2* points, int count,
                                         const PhysicsMaterial& material = PhysicsMaterial(), float border = 1.0f);
    Vec2 getCenter() override;
    // The first end point of every segment, then the last one's second.
    void getPoints(Vec2* outPoints) const;
    int getPointsCount() const;

    bool init(const Vec2* points, int count, const PhysicsMaterial& material, float border);

protected:
};

} // namespace fw
