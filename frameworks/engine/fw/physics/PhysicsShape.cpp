/*
 * Wraps Chipmunk collision shapes: a shape owns one or more cpShape pieces, and its area, mass and
 * moment are derived from their geometry and the material's density. A kind's create runs its
 * init, which refuses unusable input, makes the pieces through addCPShape and ends in finishInit;
 * the pieces must exist by then, because area and moment are read back from them. New pieces sit
 * on one shared static body until setBody moves them to a real body. Scaling starts from the
 * geometry stored at creation, not from the last scaled state. Changing mass or moment through the
 * setters also moves the owning body's totals.
 */
#include "physics/PhysicsShape.h"

#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_unsafe.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/fwCreate.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsHelper.h"
#include "physics/PhysicsWorld.h"

namespace fw {

using physics_detail::refusedNotFinite;
using physics_detail::toCp;
using physics_detail::toVec2;

namespace {

// Chipmunk computes with cpVect, so the points are copied into a vector the library calls can
// read. A negative count would become a huge size here, so callers rule it out first.
std::vector<cpVect> toCpPoints(const Vec2* points, int count)
{
    std::vector<cpVect> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        out[static_cast<size_t>(i)] = toCp(points[i]);
    }
    return out;
}

// The centroid of a polygon; for points without area (a straight chain, one
// point) the area weighting is undefined, so their mean stands in.
Vec2 centroidOf(const Vec2* points, int count)
{
    if (count <= 0) {
        return Vec2::ZERO;
    }
    std::vector<cpVect> verts = toCpPoints(points, count);
    // The area is signed by the winding, so its size is compared, not its value. For (0,0), (4,0)
    // the area is 0, and the mean (2,0) is returned instead of a division by zero.
    if (std::fabs(cpAreaForPoly(count, verts.data(), 0.0)) > 1e-9) {
        return toVec2(cpCentroidForPoly(count, verts.data()));
    }
    Vec2 sum;
    for (int i = 0; i < count; ++i) {
        sum += points[i];
    }
    return sum / static_cast<float>(count);
}

// Calls init on T itself, so the kind's own overload is chosen by the arguments, not the base init
// that takes a type. The values are named inside the lambda and therefore reach init as lvalues.
template <typename T, typename... Args>
T* createShape(Args&&... args)
{
    return createInitialized<T>([](T* shape, auto&&... values) { return shape->init(values...); },
                                std::forward<Args>(args)...);
}

} // namespace

// Makes sure the shared static body exists before an init builds a piece on it.
PhysicsShape::PhysicsShape()
{
    sharedStaticBody();
}

// The pieces are owned here. cpShapeFree does not take a piece out of a space, so they must have
// left theirs before the shape dies.
PhysicsShape::~PhysicsShape()
{
    for (cpShape* shape : _cpShapes) {
        cpShapeFree(shape);
    }
}

// One body stands in for a missing owner, because a Chipmunk piece needs a body to place its
// geometry. It is made on first use and kept in a plain pointer, so no destructor frees it at exit
// while shapes may still refer to it.
cpBody* PhysicsShape::sharedStaticBody()
{
    static cpBody* body = cpBodyNewStatic();
    return body;
}

// Finds the owner through the user data addCPShape stored, so all pieces of an outline lead back
// to the same object. Null gives null.
PhysicsShape* PhysicsShape::fromCPShape(const cpShape* shape)
{
    return shape ? static_cast<PhysicsShape*>(cpShapeGetUserData(shape)) : nullptr;
}

// Records the kind and makes no piece; the kinds call it before adding theirs.
bool PhysicsShape::init(Type type)
{
    _type = type;
    return true;
}

// Takes ownership of a new piece and links it back to this object. Null, a piece the library did
// not make, returns false so that init can fail; pieces kept before that stay in the list and are
// freed by the destructor.
bool PhysicsShape::addCPShape(cpShape* shape)
{
    if (!shape) {
        return false;
    }
    cpShapeSetUserData(shape, this);
    // Going through intptr_t keeps the sign when the group widens to cpGroup, so equal negative
    // groups give equal ids. Chipmunk lets pieces with the same non-zero group pass through each
    // other.
    cpShapeSetFilter(shape, physics_detail::allPassFilter(static_cast<cpGroup>(static_cast<intptr_t>(_group))));
    _cpShapes.push_back(shape);
    return true;
}

// Last step of an init. Outlines get infinite mass and moment; solid shapes derive theirs, for
// example density 2 on an area of 50 gives mass 100.
bool PhysicsShape::finishInit(const PhysicsMaterial& material)
{
    if (physics_detail::refusedNegative("PhysicsShape::create", material.density)) {
        return false;
    }
    if (isEdge()) {
        _mass = PHYSICS_INFINITY;
        _moment = PHYSICS_INFINITY;
    } else {
        _area = calculateArea();
        _mass = material.density == PHYSICS_INFINITY ? PHYSICS_INFINITY : material.density * _area;
        // The moment is computed from _mass, so it has to follow the mass.
        _moment = calculateDefaultMoment();
    }
    // Stores the material and hands restitution and friction to the pieces, which is why they must
    // have been added already. For an outline a finite density leaves the infinite mass alone, as
    // its area stays 0.
    setMaterial(material);
    return true;
}

namespace {

// Replaces the shape's share of one of its body's totals (mass or moment):
// the body's total moves by the difference. Negative values are refused.
void replaceShapeShare(const char* caller, PhysicsBody* body, void (PhysicsBody::*addToBody)(float), float* share,
                       float value)
{
    if (refusedNotFinite(caller, value) || physics_detail::refusedNegative(caller, value)) {
        return;
    }
    // The old share is taken out before the new one goes in: a share going from 2 to 5 gives the
    // body -2, then +5, a net change of 3. Without a body just the shape's own field changes.
    if (body) {
        (body->*addToBody)(-*share);
        (body->*addToBody)(value);
    }
    *share = value;
}

// Sets one surface property of the material and of every piece of the shape.
void setSurfaceProperty(const char* caller, const std::vector<cpShape*>& pieces, void (*setOnPiece)(cpShape*, cpFloat),
                        float* field, float value)
{
    if (refusedNotFinite(caller, value)) {
        return;
    }
    *field = value;
    for (cpShape* piece : pieces) {
        setOnPiece(piece, value);
    }
}

} // namespace

void PhysicsShape::setMoment(float moment)
{
    replaceShapeShare("PhysicsShape::setMoment", _body, &PhysicsBody::addMoment, &_moment, moment);
}

// Sets the share directly and leaves the density as it is, so a later change of density or scale
// can derive the mass anew and replace this value.
void PhysicsShape::setMass(float mass)
{
    replaceShapeShare("PhysicsShape::setMass", _body, &PhysicsBody::addMass, &_mass, mass);
}

// Mass follows from density times area. An infinite density makes the mass infinite without
// multiplying.
void PhysicsShape::setDensity(float density)
{
    if (refusedNotFinite("PhysicsShape::setDensity", density) ||
        physics_detail::refusedNegative("PhysicsShape::setDensity", density)) {
        return;
    }
    _material.density = density;
    if (density == PHYSICS_INFINITY) {
        // A shape without area keeps the mass it has; for outlines that is the infinite mass from
        // finishInit, which a product with 0 would wipe out.
        setMass(PHYSICS_INFINITY);
    } else if (_area > 0.0f) {
        setMass(density * _area);
    }
}

void PhysicsShape::setRestitution(float restitution)
{
    setSurfaceProperty("PhysicsShape::setRestitution", _cpShapes, cpShapeSetElasticity, &_material.restitution,
                       restitution);
}

void PhysicsShape::setFriction(float friction)
{
    setSurfaceProperty("PhysicsShape::setFriction", _cpShapes, cpShapeSetFriction, &_material.friction, friction);
}

void PhysicsShape::setMaterial(const PhysicsMaterial& material)
{
    // Checked as a whole before anything is written, so one number that is not finite leaves all
    // three properties as they were.
    if (refusedNotFinite("PhysicsShape::setMaterial", material)) {
        return;
    }
    setDensity(material.density);
    setRestitution(material.restitution);
    setFriction(material.friction);
}

void PhysicsShape::setSensor(bool sensor)
{
    if (sensor == _sensor) {
        return;
    }
    for (cpShape* shape : _cpShapes) {
        cpShapeSetSensor(shape, sensor);
    }
    _sensor = sensor;
}

// True when the point lies strictly inside one of the pieces, placed by their body's current
// position. Outlines count by their border thickness alone: a point enclosed by an edge box but
// away from its sides is not contained.
bool PhysicsShape::containsPoint(const Vec2& point) const
{
    for (cpShape* shape : _cpShapes) {
        // A shape outside a space has no placed geometry until it is cached.
        cpShapeCacheBB(shape);
        // The query returns a signed distance, negative inside, so a point exactly on the surface
        // (0) does not count.
        if (cpShapePointQuery(shape, toCp(point), nullptr) < 0.0) {
            return true;
        }
    }
    return false;
}

// Shifts the points in place so that their centroid lands on center. The square (0,0), (2,0),
// (2,2), (0,2) has centroid (1,1); with center (5,5) its first corner becomes (4,4).
void PhysicsShape::recenterPoints(Vec2* points, int count, const Vec2& center)
{
    if (!points || count <= 0) {
        return;
    }
    // Taken before the loop, since the points it depends on change there.
    const Vec2 centroid = centroidOf(points, count);
    for (int i = 0; i < count; ++i) {
        points[i] -= centroid;
        if (center != Vec2::ZERO) {
            points[i] += center;
        }
    }
}

Vec2 PhysicsShape::getPolygonCenter(const Vec2* points, int count)
{
    return points ? centroidOf(points, count) : Vec2::ZERO;
}

void PhysicsShape::setGroup(int group)
{
    if (group < 0) {
        for (cpShape* shape : _cpShapes) {
            cpShapeSetFilter(shape, physics_detail::allPassFilter(static_cast<cpGroup>(static_cast<intptr_t>(group))));
        }
    }
    _group = group;
}

// Applies a scale and tells whether anything changed. The factors are absolute, because
// updateScale starts from the stored geometry: a scale of 2 followed by 3 gives three times the
// original size, not six.
bool PhysicsShape::rescale(float scaleX, float scaleY)
{
    if (std::fabs(scaleX - _scaleX) <= FLT_EPSILON && std::fabs(scaleY - _scaleY) <= FLT_EPSILON) {
        return false;
    }
    // The updateScale overrides take no arguments and read these two fields, so they must be set
    // before the call.
    _newScaleX = scaleX;
    _newScaleY = scaleY;
    updateScale();
    _scaleX = scaleX;
    _scaleY = scaleY;
    return true;
}

void PhysicsShape::setScale(float scaleX, float scaleY)
{
    if (refusedNotFinite("PhysicsShape::setScale", scaleX, scaleY) || !rescale(scaleX, scaleY)) {
        return;
    }
    // Each value feeds the next: the mass needs the new area, and the moment needs the new mass. A
    // mass or moment set by hand on the shape gives way to the derived ones.
    _area = calculateArea();
    _mass = _material.density == PHYSICS_INFINITY ? PHYSICS_INFINITY : _material.density * _area;
    _moment = calculateDefaultMoment();
}

// Moves the shape to another body, or back to the shared static body for null. Setting the present
// body again does nothing.
void PhysicsShape::setBody(PhysicsBody* body)
{
    if (body && _body == body) {
        return;
    }
    // Leaving the old body may drop its last reference to this shape.
    retain();
    if (_body && _body != body) {
        _body->removeShape(this);
    }
    cpBody* target = body ? body->getCPBody() : sharedStaticBody();
    for (cpShape* shape : _cpShapes) {
        // Chipmunk asserts when the body of a piece inside a space is changed, so such a piece
        // keeps the body it has.
        if (!cpShapeGetSpace(shape)) {
            cpShapeSetBody(shape, target);
        }
    }
    _body = body;
    release();
}

// Circle

PhysicsShapeCircle* PhysicsShapeCircle::create(float radius, const PhysicsMaterial& material, const Vec2& offset)
{
    return createShape<PhysicsShapeCircle>(radius, material, offset);
}

// The piece comes first, since finishInit reads radius and offset back from it. The unscaled
// values are kept for updateScale.
bool PhysicsShapeCircle::init(float radius, const PhysicsMaterial& material, const Vec2& offset)
{
    if (refusedNotFinite("PhysicsShapeCircle::create", radius, material, offset)) {
        return false;
    }
    PhysicsShape::init(Type::CIRCLE);
    if (!addCPShape(cpCircleShapeNew(sharedStaticBody(), radius, toCp(offset)))) {
        return false;
    }
    _baseRadius = radius;
    _baseOffset = offset;
    return finishInit(material);
}

float PhysicsShapeCircle::calculateArea(float radius)
{
    return static_cast<float>(cpAreaForCircle(0.0, radius));
}

// The moment is taken about the body's origin, so the offset adds to it: mass 2, radius 3 and
// offset (4,0) give 2 * (9 / 2 + 16) = 41. An infinite mass is passed through without arithmetic.
float PhysicsShapeCircle::calculateMoment(float mass, float radius, const Vec2& offset)
{
    return mass == PHYSICS_INFINITY ? PHYSICS_INFINITY
                                    : static_cast<float>(cpMomentForCircle(mass, 0.0, radius, toCp(offset)));
}

float PhysicsShapeCircle::calculateArea()
{
    return calculateArea(getRadius());
}

float PhysicsShapeCircle::calculateDefaultMoment()
{
    return calculateMoment(_mass, getRadius(), getOffset());
}

// Read from the piece, so it includes the current scale. Needs a circle whose init made its piece.
float PhysicsShapeCircle::getRadius() const
{
    return static_cast<float>(cpCircleShapeGetRadius(_cpShapes.front()));
}

Vec2 PhysicsShapeCircle::getOffset()
{
    return toVec2(cpCircleShapeGetOffset(_cpShapes.front()));
}

// Unequal factors are ignored altogether: (2, 1) leaves the circle at the last scale it accepted.
void PhysicsShapeCircle::setScale(float scaleX, float scaleY)
{
    // A circle stays a circle.
    if (scaleX != scaleY) {
        return;
    }
    PhysicsShape::setScale(scaleX, scaleY);
}

void PhysicsShapeCircle::updateScale()
{
    // A radius cannot be negative, so -2 doubles it just as 2 does.
    const float factor = std::fabs(_newScaleX);
    cpCircleShapeSetRadius(_cpShapes.front(), _baseRadius * factor);
    cpCircleShapeSetOffset(_cpShapes.front(), toCp(_baseOffset * factor));
}

// Polygon and box

PhysicsShapePolygon* PhysicsShapePolygon::create(const Vec2* points, int count, const PhysicsMaterial& material,
                                                 const Vec2& offset, float radius)
{
    return createShape<PhysicsShapePolygon>(points, count, material, offset, radius);
}

bool PhysicsShapePolygon::init(const Vec2* points, int count, const PhysicsMaterial& material, const Vec2& offset,
                               float radius)
{
    return initPolygon(Type::POLYGON, points, count, material, offset, radius);
}

// Shared by polygon and box, which differ in the type they record. Null points or a count of zero
// fail the init.
bool PhysicsShapePolygon::initPolygon(Type type, const Vec2* points, int count, const PhysicsMaterial& material,
                                      const Vec2& offset, float radius)
{
    if (refusedNotFinite("PhysicsShapePolygon::create", material, offset, radius)) {
        return false;
    }
    if (points && !physics_detail::pointsFinite(points, count)) {
        log("PhysicsShapePolygon::create: a number that is not finite is refused");
        return false;
    }
    PhysicsShape::init(type);
    if (!points || count <= 0) {
        return false;
    }
    std::vector<cpVect> verts = toCpPoints(points, count);
    if (!addCPShape(
            cpPolyShapeNew(sharedStaticBody(), count, verts.data(), cpTransformTranslate(toCp(offset)), radius))) {
        return false;
    }
    // Chipmunk keeps the convex hull of the points, so there may be fewer corners than were
    // passed, in another order. The base corners are therefore read back from the piece; they
    // already contain the offset, which is thus scaled along with them.
    const int kept = getPointsCount();
    _baseVerts.resize(static_cast<size_t>(kept));
    getPoints(_baseVerts.data());
    return finishInit(material);
}

// Works on bare points with no rounding radius, unlike the member overload, which adds the piece's
// own radius.
float PhysicsShapePolygon::calculateArea(const Vec2* points, int count)
{
    if (!points || count <= 0) {
        return 0.0f;
    }
    std::vector<cpVect> verts = toCpPoints(points, count);
    return static_cast<float>(cpAreaForPoly(count, verts.data(), 0.0));
}

float PhysicsShapePolygon::calculateMoment(float mass, const Vec2* points, int count, const Vec2& offset, float radius)
{
    if (mass == PHYSICS_INFINITY) {
        return PHYSICS_INFINITY;
    }
    if (!points || count <= 0) {
        return 0.0f;
    }
    std::vector<cpVect> verts = toCpPoints(points, count);
    return static_cast<float>(cpMomentForPoly(mass, count, verts.data(), toCp(offset), radius));
}

// Measures the corners the piece has now, so after updateScale it gives the scaled area.
float PhysicsShapePolygon::calculateArea()
{
    cpShape* shape = _cpShapes.front();
    const int count = cpPolyShapeGetCount(shape);
    std::vector<cpVect> verts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        verts[static_cast<size_t>(i)] = cpPolyShapeGetVert(shape, i);
    }
    return static_cast<float>(cpAreaForPoly(count, verts.data(), cpPolyShapeGetRadius(shape)));
}

float PhysicsShapePolygon::calculateDefaultMoment()
{
    if (_mass == PHYSICS_INFINITY) {
        return PHYSICS_INFINITY;
    }
    cpShape* shape = _cpShapes.front();
    const int count = cpPolyShapeGetCount(shape);
    std::vector<cpVect> verts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        verts[static_cast<size_t>(i)] = cpPolyShapeGetVert(shape, i);
    }
    // The offset is zero because the piece's corners already include it; passing it again would
    // count it twice.
    return static_cast<float>(cpMomentForPoly(_mass, count, verts.data(), cpvzero, cpPolyShapeGetRadius(shape)));
}

Vec2 PhysicsShapePolygon::getPoint(int i) const
{
    // The library asserts on an index past its corners.
    if (i < 0 || i >= getPointsCount()) {
        log("PhysicsShapePolygon::getPoint: the index %d is not one of its %d points", i, getPointsCount());
        return Vec2::ZERO;
    }
    return toVec2(cpPolyShapeGetVert(_cpShapes.front(), i));
}

// Writes getPointsCount() entries, so the caller's array must hold that many.
void PhysicsShapePolygon::getPoints(Vec2* outPoints) const
{
    const int count = getPointsCount();
    for (int i = 0; i < count; ++i) {
        outPoints[i] = getPoint(i);
    }
}

int PhysicsShapePolygon::getPointsCount() const
{
    return cpPolyShapeGetCount(_cpShapes.front());
}

Vec2 PhysicsShapePolygon::getCenter()
{
    std::vector<Vec2> points(static_cast<size_t>(getPointsCount()));
    getPoints(points.data());
    return centroidOf(points.data(), static_cast<int>(points.size()));
}

void PhysicsShapePolygon::updateScale()
{
    std::vector<cpVect> verts(_baseVerts.size());
    for (size_t i = 0; i < _baseVerts.size(); ++i) {
        verts[i] = cpv(_baseVerts[i].x * _newScaleX, _baseVerts[i].y * _newScaleY);
    }
    // A mirror turns the winding around; the simulation needs it kept.
    if (_newScaleX * _newScaleY < 0.0f) {
        std::reverse(verts.begin(), verts.end());
    }
    // The raw setter takes the corners as given, without building a hull, so their count stays the
    // same and the winding must already be right. The rounding radius is not touched.
    cpPolyShapeSetVertsRaw(_cpShapes.front(), static_cast<int>(verts.size()), verts.data());
}

PhysicsShapeBox* PhysicsShapeBox::create(const Size& size, const PhysicsMaterial& material, const Vec2& offset,
                                         float radius)
{
    return createShape<PhysicsShapeBox>(size, material, offset, radius);
}

// Just the size is checked here, before the corners are computed from it; initPolygon checks the
// rest. A size of 10 by 4 gives corners from (-5,-2) to (5,2).
bool PhysicsShapeBox::init(const Size& size, const PhysicsMaterial& material, const Vec2& offset, float radius)
{
    if (refusedNotFinite("PhysicsShapeBox::create", size)) {
        return false;
    }
    const float w = size.width / 2.0f;
    const float h = size.height / 2.0f;
    const Vec2 corners[4] = {Vec2(-w, -h), Vec2(-w, h), Vec2(w, h), Vec2(w, -h)};
    return initPolygon(Type::BOX, corners, 4, material, offset, radius);
}

// Measured on the current corners, so the scale is included. Width and height do not swap after a
// mirror: reversing four corners still leaves a horizontal side between points 0 and 1.
Size PhysicsShapeBox::getSize() const
{
    // The hull starts at the lower left corner and runs counter-clockwise.
    return Size(getPoint(0).distance(getPoint(1)), getPoint(1).distance(getPoint(2)));
}

// Edges

bool PhysicsShapeEdge::initOutline(const char* caller, Type type, const Vec2* points, int count,
                                   const PhysicsMaterial& material, float border, bool closed)
{
    if (refusedNotFinite(caller, material, border)) {
        return false;
    }
    if (points && !physics_detail::pointsFinite(points, count)) {
        log("%s: a number that is not finite is refused", caller);
        return false;
    }
    PhysicsShape::init(type);
    // Fewer than two points make no side, and an outline without sides has
    // no centre or point list.
    if (!points || count < 2) {
        return false;
    }
    // A closed outline has one side per point, an open one has one less. With 4 points the closed
    // form adds the side from point 3 back to point 0 through the modulo; in the open form the
    // index never wraps.
    const int segments = closed ? count : count - 1;
    for (int i = 0; i < segments; ++i) {
        if (!addSegment(points[i], points[(i + 1) % count], border)) {
            return false;
        }
    }
    return finishInit(material);
}

// Each side gives its first end, so outPoints needs room for as many points as there are pieces.
// The ends are read from the pieces and include the scale.
void PhysicsShapeEdge::getSegmentStarts(Vec2* outPoints) const
{
    for (size_t i = 0; i < _cpShapes.size(); ++i) {
        outPoints[i] = toVec2(cpSegmentShapeGetA(_cpShapes[i]));
    }
}

// Stores the unscaled ends once the piece is accepted, which keeps the two lists in step: piece i
// has its ends at 2 * i and 2 * i + 1, as updateScale expects.
bool PhysicsShapeEdge::addSegment(const Vec2& a, const Vec2& b, float border)
{
    if (!addCPShape(cpSegmentShapeNew(sharedStaticBody(), toCp(a), toCp(b), border))) {
        return false;
    }
    _baseEnds.push_back(a);
    _baseEnds.push_back(b);
    return true;
}

// Multiplies the stored ends by the new factors per axis, so outlines can be stretched unevenly or
// mirrored. The border thickness stays as made.
void PhysicsShapeEdge::updateScale()
{
    const Vec2 scale(_newScaleX, _newScaleY);
    for (size_t i = 0; i < _cpShapes.size(); ++i) {
        const Vec2& a = _baseEnds[2 * i];
        const Vec2& b = _baseEnds[2 * i + 1];
        cpSegmentShapeSetEndpoints(_cpShapes[i], cpv(a.x * scale.x, a.y * scale.y), cpv(b.x * scale.x, b.y * scale.y));
    }
}

void PhysicsShapeEdge::setScale(float scaleX, float scaleY)
{
    // Outlines have no area: their mass and moment stay infinite.
    rescale(scaleX, scaleY);
}

PhysicsShapeEdgeSegment* PhysicsShapeEdgeSegment::create(const Vec2& a, const Vec2& b, const PhysicsMaterial& material,
                                                         float border)
{
    return createShape<PhysicsShapeEdgeSegment>(a, b, material, border);
}

// A single side needs no point list, so it is added directly instead of through initOutline.
bool PhysicsShapeEdgeSegment::init(const Vec2& a, const Vec2& b, const PhysicsMaterial& material, float border)
{
    if (refusedNotFinite("PhysicsShapeEdgeSegment::create", a, b, material, border)) {
        return false;
    }
    PhysicsShape::init(Type::EDGESEGMENT);
    if (!addSegment(a, b, border)) {
        return false;
    }
    return finishInit(material);
}

Vec2 PhysicsShapeEdgeSegment::getPointA() const
{
    return toVec2(cpSegmentShapeGetA(_cpShapes.front()));
}

Vec2 PhysicsShapeEdgeSegment::getPointB() const
{
    return toVec2(cpSegmentShapeGetB(_cpShapes.front()));
}

Vec2 PhysicsShapeEdgeSegment::getCenter()
{
    return (getPointA() + getPointB()) / 2.0f;
}

PhysicsShapeEdgePolygon* PhysicsShapeEdgePolygon::create(const Vec2* points, int count, const PhysicsMaterial& material,
                                                         float border)
{
    // createShape cannot serve here: the init step of this kind also takes the type, so that the
    // edge box can share it under its own type.
    return createInitialized<PhysicsShapeEdgePolygon>([&](PhysicsShapeEdgePolygon* shape) {
        return shape->initEdgePolygon(Type::EDGEPOLYGON, points, count, material, border);
    });
}

bool PhysicsShapeEdgePolygon::initEdgePolygon(Type type, const Vec2* points, int count, const PhysicsMaterial& material,
                                              float border)
{
    return initOutline("PhysicsShapeEdgePolygon::create", type, points, count, material, border, true);
}

void PhysicsShapeEdgePolygon::getPoints(Vec2* outPoints) const
{
    getSegmentStarts(outPoints);
}

// The outline is closed, so it has as many sides as corners.
int PhysicsShapeEdgePolygon::getPointsCount() const
{
    return static_cast<int>(_cpShapes.size());
}

// The centroid of the enclosed area, or the mean of the corners when they enclose none, as with
// two points.
Vec2 PhysicsShapeEdgePolygon::getCenter()
{
    std::vector<Vec2> points(_cpShapes.size());
    getPoints(points.data());
    return centroidOf(points.data(), static_cast<int>(points.size()));
}

PhysicsShapeEdgeBox* PhysicsShapeEdgeBox::create(const Size& size, const PhysicsMaterial& material, float border,
                                                 const Vec2& offset)
{
    return createShape<PhysicsShapeEdgeBox>(size, material, border, offset);
}

bool PhysicsShapeEdgeBox::init(const Size& size, const PhysicsMaterial& material, float border, const Vec2& offset)
{
    if (refusedNotFinite("PhysicsShapeEdgeBox::create", size, offset)) {
        return false;
    }
    const float w = size.width / 2.0f;
    const float h = size.height / 2.0f;
    // Segments are made without a transform, so the offset is added to the corners and grows with
    // the scale: a 2 by 2 box at offset (3,0) spans x from 2 to 4, and from 4 to 8 at scale 2.
    const Vec2 corners[4] = {offset + Vec2(-w, -h), offset + Vec2(w, -h), offset + Vec2(w, h), offset + Vec2(-w, h)};
    return initEdgePolygon(Type::EDGEBOX, corners, 4, material, border);
}

PhysicsShapeEdgeChain* PhysicsShapeEdgeChain::create(const Vec2* points, int count, const PhysicsMaterial& material,
                                                     float border)
{
    return createShape<PhysicsShapeEdgeChain>(points, count, material, border);
}

bool PhysicsShapeEdgeChain::init(const Vec2* points, int count, const PhysicsMaterial& material, float border)
{
    return initOutline("PhysicsShapeEdgeChain::create", Type::EDGECHAIN, points, count, material, border, false);
}

void PhysicsShapeEdgeChain::getPoints(Vec2* outPoints) const
{
    getSegmentStarts(outPoints);
    // The starts leave out the chain's last point, which is the end of the last side. This fills
    // one entry more than there are pieces, and it relies on init having refused chains without a
    // side.
    outPoints[_cpShapes.size()] = toVec2(cpSegmentShapeGetB(_cpShapes.back()));
}

int PhysicsShapeEdgeChain::getPointsCount() const
{
    return static_cast<int>(_cpShapes.size()) + 1;
}

// The points are treated as a polygon with its ends joined: the open chain (0,0), (4,0), (4,2),
// (0,2) has its centre at (2,1). A straight chain falls back to the mean of its points.
Vec2 PhysicsShapeEdgeChain::getCenter()
{
    std::vector<Vec2> points(static_cast<size_t>(getPointsCount()));
    getPoints(points.data());
    return centroidOf(points.data(), static_cast<int>(points.size()));
}

} // namespace fw
