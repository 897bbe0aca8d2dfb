// Shapes: geometry, area, mass and moment per kind, scaling, filters and the
// refusal of outlines without a side.
#include <cmath>
#include <vector>

#include "PhysicsTestSupport.h"

namespace fw::test {
namespace {

// Checks the numbers shapes work out from their outlines and how these follow a node's scale. Most
// tests create shapes directly and compare area, mass, moment, points or centre with values worked
// out by hand. The scaling test also needs a body on a node and a world update after each change,
// because the update carries the scale to the shape. Where the engine and the library each hold a
// value, such as the group or the corners, the library's shape is read too.
class PhysicsShapeTest : public PhysicsTest {};

TEST_F(PhysicsShapeTest, SolidKindsHaveAreaMassAndMomentEdgesAreInfinite)
{
    PhysicsShapeBox* box = PhysicsShapeBox::create(Size(10, 20), PhysicsMaterial(2, 0.3f, 0.4f));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getType(), PhysicsShape::Type::BOX);
    EXPECT_NEAR(box->getArea(), 200.0f, 1e-3f);
    // Mass is area times density: 10 * 20 = 200, and 200 * 2 = 400. The moment is then 400 * 500 /
    // 12, about 16667.
    EXPECT_NEAR(box->getMass(), 400.0f, 1e-3f);
    // A rectangle about its centre: m (w² + h²) / 12.
    EXPECT_NEAR(box->getMoment(), 400.0f * (100 + 400) / 12.0f, 0.1f);
    EXPECT_EQ(box->getSize(), Size(10, 20));
    EXPECT_FLOAT_EQ(box->getRestitution(), 0.3f);
    EXPECT_FLOAT_EQ(box->getFriction(), 0.4f);

    PhysicsShapeEdgeBox* edge = PhysicsShapeEdgeBox::create(Size(10, 20), PhysicsMaterial(2, 0, 0));
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->getArea(), 0.0f);
    // The density of 2 in the material has no effect, since an edge has no area to fill.
    EXPECT_EQ(edge->getMass(), PHYSICS_INFINITY);
    EXPECT_EQ(edge->getMoment(), PHYSICS_INFINITY);
    EXPECT_EQ(edge->getPointsCount(), 4);

    PhysicsShapeCircle* circle = PhysicsShapeCircle::create(2, PhysicsMaterial(1, 0, 0), Vec2(1, 0));
    ASSERT_NE(circle, nullptr);
    EXPECT_NEAR(circle->getArea(), 4 * M_PI, 1e-4);
    // About the body's origin: m r² / 2 + m d².
    EXPECT_NEAR(circle->getMoment(), circle->getMass() * (2.0f + 1.0f), 1e-3f);
    EXPECT_EQ(circle->getOffset(), Vec2(1, 0));

    // An infinite density gives an infinite mass and moment.
    PhysicsShapeCircle* heavy = PhysicsShapeCircle::create(1, PhysicsMaterial(PHYSICS_INFINITY, 0, 0));
    EXPECT_EQ(heavy->getMass(), PHYSICS_INFINITY);
    EXPECT_EQ(heavy->getMoment(), PHYSICS_INFINITY);
}

TEST_F(PhysicsShapeTest, PointListsOfTheOutlines)
{
    const Vec2 points[] = {Vec2(0, 0), Vec2(4, 0), Vec2(4, 3)};
    PhysicsShapeEdgeChain* chain = PhysicsShapeEdgeChain::create(points, 3);
    ASSERT_NE(chain, nullptr);
    // A chain stays open: three points give two segments. The polygon below joins its last point
    // to the first and has three.
    EXPECT_EQ(chain->getCPShapes().size(), 2u);
    ASSERT_EQ(chain->getPointsCount(), 3);
    std::vector<Vec2> out(3);
    chain->getPoints(out.data());
    EXPECT_EQ(out, std::vector<Vec2>(points, points + 3));

    PhysicsShapeEdgePolygon* polygon = PhysicsShapeEdgePolygon::create(points, 3);
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->getCPShapes().size(), 3u);
    EXPECT_EQ(polygon->getPointsCount(), 3);

    // A straight chain has no area; its centre is still its middle.
    const Vec2 line[] = {Vec2(0, 0), Vec2(10, 0)};
    // An area-weighted centre would divide by 0 here; the expected result is the middle, (0 + 10)
    // / 2 = 5.
    EXPECT_EQ(PhysicsShapeEdgeChain::create(line, 2)->getCenter(), Vec2(5, 0));

    PhysicsShapeEdgeSegment* segment = PhysicsShapeEdgeSegment::create(Vec2(0, 0), Vec2(2, 4));
    EXPECT_EQ(segment->getCenter(), Vec2(1, 2));
}

TEST_F(PhysicsShapeTest, OutlinesWithoutASideAreRefused)
{
    const Vec2 one[] = {Vec2(1, 1)};
    EXPECT_EQ(PhysicsShapeEdgeChain::create(one, 1), nullptr);
    EXPECT_EQ(PhysicsShapeEdgeChain::create(one, 0), nullptr);
    EXPECT_EQ(PhysicsShapeEdgePolygon::create(one, 1), nullptr);
    EXPECT_EQ(PhysicsShapeEdgePolygon::create(nullptr, 3), nullptr);
    EXPECT_EQ(PhysicsShapePolygon::create(nullptr, 3), nullptr);
    // The body's create passes the refusal on and gives null, not a body without a shape.
    EXPECT_EQ(PhysicsBody::createEdgeChain(one, 1), nullptr);
}

TEST_F(PhysicsShapeTest, RecenterPointsMovesTheCentroid)
{
    Vec2 square[] = {Vec2(0, 0), Vec2(2, 0), Vec2(2, 2), Vec2(0, 2)};
    // Works in place: the centroid (1, 1) is subtracted from each point, so (0, 0) becomes (-1,
    // -1).
    PhysicsShape::recenterPoints(square, 4);
    const std::vector<Vec2> expected = {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)};
    EXPECT_EQ(std::vector<Vec2>(square, square + 4), expected);

    // The square is centred on the origin by now, so the offset alone moves it: (-1, -1) becomes
    // (4, 4).
    PhysicsShape::recenterPoints(square, 4, Vec2(5, 5));
    EXPECT_EQ(square[0], Vec2(4, 4));
    EXPECT_EQ(PhysicsShape::getPolygonCenter(square, 4), Vec2(5, 5));
}

TEST_F(PhysicsShapeTest, Scaling)
{
    PhysicsShapeCircle* circle = PhysicsShapeCircle::create(2, PhysicsMaterial(1, 0, 0));
    PhysicsBody* body = PhysicsBody::create();
    body->addShape(circle);
    addNode(body, Vec2(50, 50));
    Node* node = body->getNode();

    // A non-uniform scale would make an ellipse: the circle keeps its size.
    node->setScale(2, 3);
    world->update(0, false);
    EXPECT_FLOAT_EQ(circle->getRadius(), 2.0f);
    node->setScale(3);
    world->update(0, false);
    // The factor applies to the radius at creation, 2 * 3 = 6, and the refused scale leaves no
    // trace. The body's mass follows the new area, 36π at density 1.
    EXPECT_FLOAT_EQ(circle->getRadius(), 6.0f);
    EXPECT_NEAR(body->getMass(), 36 * M_PI, 1e-3);

    // A mirrored polygon keeps a winding the simulation accepts.
    const Vec2 triangle[] = {Vec2(0, 0), Vec2(4, 0), Vec2(0, 4)};
    PhysicsShapePolygon* polygon = PhysicsShapePolygon::create(triangle, 3, PhysicsMaterial(1, 0, 0));
    PhysicsBody* mirrored = PhysicsBody::create();
    mirrored->addShape(polygon);
    Node* mirroredNode = addNode(mirrored, Vec2(0, 0));
    // Mirroring turns (4, 0) into (-4, 0) and so reverses the order of the corners, while the area
    // stays 4 * 4 / 2 = 8.
    mirroredNode->setScaleX(-1);
    world->update(0, false);
    EXPECT_NEAR(polygon->getArea(), 8.0f, 1e-4f);
    std::vector<cpVect> verts;
    for (int i = 0; i < polygon->getPointsCount(); ++i) {
        // The corners are read from the library's shape, because the sign of their area shows the
        // winding the simulation really gets.
        verts.push_back(cpPolyShapeGetVert(polygon->getCPShapes()[0], i));
    }
    EXPECT_GT(cpAreaForPoly(3, verts.data(), 0), 0.0);

    // Scaling to nothing and back restores the geometry.
    mirroredNode->setScaleX(0);
    world->update(0, false);
    mirroredNode->setScaleX(1);
    world->update(0, false);
    EXPECT_NEAR(polygon->getArea(), 8.0f, 1e-4f);
}

TEST_F(PhysicsShapeTest, FiltersAndGroups)
{
    PhysicsShapeBox* box = PhysicsShapeBox::create(Size(1, 1));
    EXPECT_EQ(box->getCategoryBitmask(), -1);
    EXPECT_EQ(box->getCollisionBitmask(), -1);
    EXPECT_EQ(box->getContactTestBitmask(), 0);

    // The library stores the group as an unsigned number; the cast makes -1 readable as -1 again.
    // The filter is read anew on each call, so it shows the current state.
    auto filterGroup = [&] { return static_cast<intptr_t>(cpShapeGetFilter(box->getCPShapes()[0]).group); };
    box->setGroup(-1);
    EXPECT_EQ(filterGroup(), -1);
    // The library keeps negative groups apart itself; other groups are the
    // world's business, so the filter keeps the last negative one.
    box->setGroup(2);
    EXPECT_EQ(box->getGroup(), 2);
    EXPECT_EQ(filterGroup(), -1);

    box->setSensor(true);
    EXPECT_TRUE(cpShapeGetSensor(box->getCPShapes()[0]));
    // The shape has no body, so the point is in its own coordinates: it reaches from -0.5 to 0.5.
    // Being a sensor does not stop the query.
    EXPECT_TRUE(box->containsPoint(Vec2(0.25f, 0.25f)));
    EXPECT_FALSE(box->containsPoint(Vec2(2, 2)));
}

} // namespace
} // namespace fw::test
