// The 2D physics as scripts see it: the module's classes, the error texts and
// conversions of their bindings, the factories' defaults, removal by tag or
// by object, the bitmasks, the joints and their kinds, and the hand-written
// helpers for lists of points and the world's constants.
#include <chipmunk/chipmunk.h>

#include <cfloat>
#include <string>
#include <vector>

#include "2d/ScenePhysics.h"
#include "BindingTestSupport.h"
#include "PhysicsScriptSupport.h"
#include "base/AutoreleasePool.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsShape.h"
#include "physics/PhysicsWorld.h"
#include "tolua++.h"

namespace fw::test {
namespace {

// Each test starts with a scene that has a physics world and, on a node in it, a box body 10 wide
// and 20 high. They are reached through the globals scene, world, node and body, which the
// snippets share within a test.
class PhysicsBindingsTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        // Must run before the script, whose createWithPhysics call needs the physics scenes
        // installed.
        installPhysicsScenes();
        // A scene with a world, and a box body on a node in it.
        run("scene = fw.Scene:createWithPhysics()\n"
            "scene:retain()\n"
            "world = scene:getPhysicsWorld()\n"
            "node = fw.Node:create()\n"
            "scene:addChild(node)\n"
            "body = fw.PhysicsBody:createBox({width = 10, height = 20})\n"
            "node:setPhysicsBody(body)");
    }

    void TearDown() override
    {
        // Gives back the reference taken by scene:retain() in SetUp. This happens while the Lua
        // state and the scene factory are still in place, so the factory is uninstalled afterwards
        // and the base class comes last.
        run("scene:release()");
        ScenePhysicsFactory::uninstall();
        BindingTest::TearDown();
    }
};

// Besides the type names, this checks identity: an object reached by two routes, such as the world
// through the body and through the scene, must be equal in Lua, so scripts can compare objects
// with ==.
TEST_F(PhysicsBindingsTest, TheModuleRegistersItsClassesUnderTheirTypes)
{
    EXPECT_EQ(text("return tolua.type(world)"), "fw.PhysicsWorld");
    EXPECT_EQ(text("return tolua.type(body)"), "fw.PhysicsBody");
    EXPECT_EQ(text("return tolua.type(body:getFirstShape())"), "fw.PhysicsShapeBox");
    EXPECT_TRUE(boolean("return body:getWorld() == world and body:getWorld() == scene:getPhysicsWorld()"));
    EXPECT_TRUE(boolean("return node:getPhysicsBody() == body and body:getNode() == node"));
    EXPECT_TRUE(boolean("return body:getFirstShape() == body:getFirstShape()"));
    // Compares the pointers behind the script values, which ties Lua's view of the world to the
    // one that the native body holds.
    EXPECT_EQ(native<PhysicsWorld>("return world"), native<PhysicsBody>("return body")->getWorld());
    // Pushed objects come back as their most-derived registered type.
    EXPECT_EQ(text("return tolua.type(fw.PhysicsBody:createEdgeBox({width = 1, height = 1}):getFirstShape())"),
              "fw.PhysicsShapeEdgeBox");
}

// Pins the texts together with their trailing white space, which differs between member and static
// functions. The searches look for a part of the message because the script position is put in
// front of it.
TEST_F(PhysicsBindingsTest, ErrorTextsOfTheBody)
{
    EXPECT_TRUE(boolean("return body:setTag(3) == body"));
    EXPECT_EQ(number("return body:getTag()"), 3);
    const std::string getMass = errorOf("body:getMass(1)");
    EXPECT_NE(getMass.find("fw.PhysicsBody:getMass has wrong number of arguments: 1, was expecting 0 \n"),
              std::string::npos)
        << getMass;
    // A reverse search limited to position 0 is a test for a prefix.
    EXPECT_EQ(getMass.rfind("[string", 0), 0u) << "the script position comes first: " << getMass;
    EXPECT_NE(errorOf("body:setMass('abc')").find("invalid arguments in function 'lua_fw_physics_PhysicsBody_setMass'"),
              std::string::npos);
    // A string that reads as a number is taken as that number, following Lua's own conversion, so
    // '0.5' sets the mass to 0.5 while 'abc' above is refused.
    EXPECT_EQ(errorOf("body:setMass('0.5')"), "");
    EXPECT_EQ(number("return body:getMass()"), 0.5);
    // The one argument could fit the form that takes a mass, but 'x' is no number. With no form
    // left to try, the message names 2, the count of the last form, and not the 1 that was passed.
    EXPECT_NE(errorOf("fw.PhysicsBody:create('x')")
                  .find("fw.PhysicsBody:create has wrong number of arguments: 1, was expecting 2"),
              std::string::npos);
    EXPECT_NE(errorOf("fw.PhysicsBody:createBox()")
                  .find("fw.PhysicsBody:createBox has wrong number of arguments: 0, was expecting 1\n "),
              std::string::npos);
}

// Covers the loose spots of the conversion from Lua: nil for a bool, a table with a missing field,
// and functions called with a dot where a colon is meant.
TEST_F(PhysicsBindingsTest, ConversionsThroughThePhysicsBindings)
{
    // A bool from nil is false; a number is no bool.
    run("body:setGravityEnable(nil)");
    EXPECT_FALSE(boolean("return body:isGravityEnabled()"));
    EXPECT_NE(errorOf("body:setGravityEnable(1)").find("invalid arguments"), std::string::npos);
    // A point's missing coordinate is 0.
    run("body:setVelocity({x = 3})");
    EXPECT_TRUE(boolean("local v = body:getVelocity() return v.x == 3 and v.y == 0"));
    // Called with a dot, a static function takes its first argument for the
    // class: its arguments shift by one.
    EXPECT_EQ(number("return fw.PhysicsBody.create(5, 7):getMass()"), 7);
    // The count leaves out the slot where the class is expected. With nothing passed at all, 0
    // minus 1 gives the -1 in the text.
    EXPECT_NE(errorOf("fw.PhysicsBody.create()")
                  .find("fw.PhysicsBody:create has wrong number of arguments: -1, was expecting 2"),
              std::string::npos);
    // A member function called with a dot and no argument has no object to work on, and this is
    // found before its arguments are counted.
    EXPECT_NE(
        errorOf("fw.PhysicsBody.getMass()").find("invalid 'self' in function 'lua_fw_physics_PhysicsBody_getMass'"),
        std::string::npos);
    // Overloads that all fail end with the count text.
    EXPECT_NE(errorOf("body:removeShape('abc')")
                  .find("fw.PhysicsBody:removeShape has wrong number of arguments: 1, was expecting 1 \n"),
              std::string::npos);
}

// Zero and negative values are both refused, for the mass and for the moment alike. The factory
// answers nil instead of raising an error, so a script has to test the result.
TEST_F(PhysicsBindingsTest, ABodyOfAMassOrMomentThatIsNotPositiveIsNil)
{
    for (const char* call : {"fw.PhysicsBody:create(-1)", "fw.PhysicsBody:create(0)", "fw.PhysicsBody:create(-1, 1)",
                             "fw.PhysicsBody:create(1, 0)"}) {
        EXPECT_TRUE(boolean(std::string("return ") + call + " == nil")) << call;
    }
    // In the form with two numbers the second is the moment, so create(2, 3) must answer 3 for it.
    EXPECT_EQ(number("return fw.PhysicsBody:create(2, 3):getMoment()"), 3);
}

// Walks through shapes first and bodies second, with the count after each removal showing its
// effect. The steps build on each other, so their order cannot be changed freely.
TEST_F(PhysicsBindingsTest, RemovalByTagOrByObject)
{
    // The circle is taken from the temporary body that made it and added to body, which then has
    // two shapes: the box at index 0 and the circle at index 1.
    run("circle = body:addShape(fw.PhysicsBody:createCircle(2):getFirstShape())");
    EXPECT_EQ(text("return tolua.type(circle)"), "fw.PhysicsShapeCircle");
    EXPECT_EQ(number("return #body:getShapes()"), 2);
    PhysicsBody* body = native<PhysicsBody>("return body");
    // The native list counts from 0, so at(1) is the circle. With the tag set on it alone,
    // removeShape(5) must leave the box.
    body->getShapes().at(1)->setTag(5);
    run("body:removeShape(5)");
    EXPECT_EQ(number("return #body:getShapes()"), 1);
    // Nil is accepted and removes nothing, so the count stays at 1.
    run("body:removeShape(nil)");
    EXPECT_EQ(number("return #body:getShapes()"), 1);
    run("body:removeShape(body:getFirstShape(), false)");
    EXPECT_EQ(number("return #body:getShapes()"), 0);
    EXPECT_TRUE(boolean("local t = body:getShapes() return type(t) == 'table' and #t == 0"));

    // The second body needs a node of its own in the scene to enter the world. The first body has
    // lost its shapes by now but still counts, hence two.
    run("other = fw.PhysicsBody:create() other:setTag(9) n2 = fw.Node:create() scene:addChild(n2) "
        "n2:setPhysicsBody(other)");
    EXPECT_EQ(number("return #world:getAllBodies()"), 2);
    run("world:removeBody(nil)");
    EXPECT_EQ(number("return #world:getAllBodies()"), 2);
    run("world:removeBody(9)");
    EXPECT_EQ(number("return #world:getAllBodies()"), 1);
    // Removal by object is the other form of the call. Afterwards the world is empty and the body
    // no longer knows a world.
    run("world:removeBody(body)");
    EXPECT_EQ(number("return #world:getAllBodies()"), 0);
    EXPECT_TRUE(isNil("return body:getWorld()"));
}

// Reads the native shapes, since the border and material given by default come from the factories.
// The edge factories of the body use a border of 1, which Chipmunk keeps as the radius of each
// segment.
TEST_F(PhysicsBindingsTest, FactoryDefaults)
{
    PhysicsBody* box = native<PhysicsBody>("return fw.PhysicsBody:createBox({width = 10, height = 10})");
    const PhysicsMaterial& material = box->getFirstShape()->getMaterial();
    EXPECT_FLOAT_EQ(material.density, 0.1f);
    EXPECT_FLOAT_EQ(material.restitution, 0.5f);
    EXPECT_FLOAT_EQ(material.friction, 0.5f);
    EXPECT_EQ(box->getFirstShape()->getCenter(), Vec2::ZERO);

    PhysicsBody* edge = native<PhysicsBody>("return fw.PhysicsBody:createEdgeBox({width = 10, height = 10})");
    EXPECT_DOUBLE_EQ(cpSegmentShapeGetRadius(edge->getFirstShape()->getCPShapes()[0]), 1.0);
    PhysicsBody* segment =
        native<PhysicsBody>("return fw.PhysicsBody:createEdgeSegment({x = 0, y = 0}, {x = 1, y = 0})");
    EXPECT_DOUBLE_EQ(cpSegmentShapeGetRadius(segment->getFirstShape()->getCPShapes()[0]), 1.0);
    // Here the material is passed as a table and the offset comes third. A restitution of 0.25 in
    // place of the default 0.5 shows that the table was used.
    PhysicsBody* ball = native<PhysicsBody>(
        "return fw.PhysicsBody:createCircle(1, {density = 2, restitution = 0.25, friction = 1}, {x = 3, y = 0})");
    EXPECT_FLOAT_EQ(ball->getFirstShape()->getRestitution(), 0.25f);
    EXPECT_EQ(ball->getFirstShape()->getOffset(), Vec2(3, 0));

    // Chipmunk's own body is not handed to scripts; they get nil even though the body exists.
    EXPECT_TRUE(isNil("return body:getCPBody()"));
    EXPECT_TRUE(boolean("return fw.PhysicsBody:create():getFirstShape() == nil"));
}

// The default category and collision masks have all 32 bits set, which reads as -1 when signed.
// Writing 4294967295 does not wrap round to -1: it exceeds the signed range and ends at the
// largest value, 2147483647. A script that wants all bits must write -1.
TEST_F(PhysicsBindingsTest, BitmasksAreSigned32BitNumbers)
{
    EXPECT_EQ(number("return body:getCategoryBitmask()"), -1);
    EXPECT_EQ(number("return body:getCollisionBitmask()"), -1);
    EXPECT_EQ(number("return body:getContactTestBitmask()"), 0);
    run("body:setCategoryBitmask(4294967295)");
    EXPECT_EQ(number("return body:getCategoryBitmask()"), 2147483647);
    run("body:setCategoryBitmask(-1)");
    EXPECT_EQ(number("return body:getCategoryBitmask()"), -1);
}

TEST_F(PhysicsBindingsTest, TheWorldFromScripts)
{
    // Stepping by itself is switched off here, before the script steps the world by hand further
    // down.
    run("world:setGravity({x = 0, y = -10}) world:setSpeed(2) world:setUpdateRate(3) world:setAutoStep(false)");
    EXPECT_TRUE(boolean("local g = world:getGravity() return g.x == 0 and g.y == -10"));
    EXPECT_EQ(number("return world:getSpeed()"), 2);
    EXPECT_EQ(number("return world:getUpdateRate()"), 3);
    EXPECT_FALSE(boolean("return world:isAutoStep()"));
    EXPECT_TRUE(boolean("return world:step(0.1) == world"));
    // The box is centred on its node at the origin and reaches 10 units up and down, so the short
    // step just taken leaves the point (0, 0) inside it. The point (500, 500) lies far outside.
    EXPECT_EQ(number("return #world:getShapes({x = 0, y = 0})"), 1);
    EXPECT_EQ(text("return tolua.type(world:getShape({x = 0, y = 0}))"), "fw.PhysicsShapeBox");
    EXPECT_TRUE(isNil("return world:getShape({x = 500, y = 500})"));
    run("body:setTag(4)");
    EXPECT_TRUE(boolean("return world:getBody(4) == body"));
    // An overloaded member function names the count of one of its forms, here 0, although it also
    // has a form that takes a bool.
    EXPECT_NE(errorOf("world:removeAllJoints(true, 1)")
                  .find("fw.PhysicsWorld:removeAllJoints has wrong number of arguments: 2, was expecting 0 \n"),
              std::string::npos);
    // With the right counts neither call raises anything, and an empty error text stands for
    // success.
    EXPECT_EQ(errorOf("world:removeAllJoints() world:removeAllBodies()"), "");
    EXPECT_EQ(number("return #world:getAllBodies()"), 0);
}

// The border a shape's first segment was made with.
float borderOf(PhysicsShape* shape)
{
    // Chipmunk's getter accepts nothing but a segment, so callers must pass an edge shape. The
    // first segment stands for the whole shape.
    return static_cast<float>(cpSegmentShapeGetRadius(shape->getCPShapes()[0]));
}

// Three corners in anticlockwise order, which already form a convex polygon, so the same list
// serves the polygon, edge polygon and edge chain factories.
constexpr const char* kTriangle = "{{x = 0, y = 0}, {x = 4, y = 0}, {x = 0, y = 4}}";

// The same shape gets a different material depending on who makes it: a shape factory leaves
// density, restitution and friction at 0, while a body factory fills in 0.1, 0.5 and 0.5. A
// material passed by the script wins over the shape factory's zeros.
TEST_F(PhysicsBindingsTest, ShapeFactoriesUseTheShapesEmptyMaterialAndBodyFactoriesTheirOwn)
{
    run(std::string("triangle = ") + kTriangle);
    // Each entry is an expression whose value is a shape. The body factories therefore end in
    // getFirstShape(), so that one loop can read both kinds.
    const struct {
        const char* shape;
        PhysicsMaterial material;
    } cases[] = {
        {"fw.PhysicsShapeCircle:create(2)", {0, 0, 0}},
        {"fw.PhysicsShapeBox:create({width = 2, height = 2})", {0, 0, 0}},
        {"fw.PhysicsShapeEdgeSegment:create({x = 0, y = 0}, {x = 1, y = 0})", {0, 0, 0}},
        {"fw.PhysicsShapeEdgeBox:create({width = 2, height = 2})", {0, 0, 0}},
        {"fw.PhysicsShapePolygon:create(triangle)", {0, 0, 0}},
        {"fw.PhysicsShapeEdgePolygon:create(triangle)", {0, 0, 0}},
        {"fw.PhysicsShapeEdgeChain:create(triangle)", {0, 0, 0}},
        {"fw.PhysicsBody:createCircle(2):getFirstShape()", {0.1f, 0.5f, 0.5f}},
        {"fw.PhysicsBody:createPolygon(triangle):getFirstShape()", {0.1f, 0.5f, 0.5f}},
        {"fw.PhysicsBody:createEdgePolygon(triangle):getFirstShape()", {0.1f, 0.5f, 0.5f}},
        {"fw.PhysicsBody:createEdgeChain(triangle):getFirstShape()", {0.1f, 0.5f, 0.5f}},
        {"fw.PhysicsShapeCircle:create(2, {density = 3, restitution = 0.25, friction = 1})", {3, 0.25f, 1}},
        {"fw.PhysicsShapePolygon:create(triangle, {density = 3, restitution = 0.25, friction = 1})", {3, 0.25f, 1}},
    };
    // The trace names the expression in a failure message, which the shared checks below would not
    // reveal by themselves.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        PhysicsShape* shape = native<PhysicsShape>(std::string("return ") + c.shape);
        ASSERT_NE(shape, nullptr);
        EXPECT_FLOAT_EQ(shape->getDensity(), c.material.density);
        EXPECT_FLOAT_EQ(shape->getRestitution(), c.material.restitution);
        EXPECT_FLOAT_EQ(shape->getFriction(), c.material.friction);
    }
    EXPECT_TRUE(boolean("local c = fw.PhysicsShapeCircle:create(2):getOffset() return c.x == 0 and c.y == 0"));
    // The material also travels the other way, from the native struct to a Lua table with the same
    // three fields.
    EXPECT_TRUE(boolean("local m = fw.PhysicsShapeCircle:create(2):getMaterial() "
                        "return m.density == 0 and m.restitution == 0 and m.friction == 0"));
}

// The border is the argument after the material. An empty material table therefore stands in
// wherever a case wants to set the border and nothing else.
TEST_F(PhysicsBindingsTest, EdgeBordersByFactory)
{
    run(std::string("triangle = ") + kTriangle);
    // The defaults are not uniform: 0 for the edge box made as a shape, 1 for the other edge
    // factories called here without a border. The values 3, 2 and 0.5 show that a given border
    // replaces either default.
    const struct {
        const char* shape;
        float border;
    } cases[] = {
        // A script's edge box alone has no border, unlike the body's.
        {"fw.PhysicsShapeEdgeBox:create({width = 2, height = 2})", 0},
        {"fw.PhysicsShapeEdgeBox:create({width = 2, height = 2}, {density = 1}, 3)", 3},
        {"fw.PhysicsBody:createEdgeBox({width = 2, height = 2}):getFirstShape()", 1},
        {"fw.PhysicsShapeEdgeSegment:create({x = 0, y = 0}, {x = 1, y = 0})", 1},
        {"fw.PhysicsShapeEdgePolygon:create(triangle)", 1},
        {"fw.PhysicsShapeEdgeChain:create(triangle, {}, 2)", 2},
        {"fw.PhysicsBody:createEdgePolygon(triangle):getFirstShape()", 1},
        {"fw.PhysicsBody:createEdgeChain(triangle, {}, 0.5):getFirstShape()", 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        EXPECT_FLOAT_EQ(borderOf(native<PhysicsShape>(std::string("return ") + c.shape)), c.border);
    }
    // The offset is the fourth argument, so the border has to be given as well, here as 0.
    PhysicsShape* edgeBox =
        native<PhysicsShape>("return fw.PhysicsShapeEdgeBox:create({width = 2, height = 2}, {}, 0, {x = 5, y = 1})");
    EXPECT_EQ(edgeBox->getOffset(), Vec2(5, 1));
}

// Gathers the messages of generated, overloaded and hand-written functions in one table. They
// differ in how they name the function and in the white space at the end, and scripts see them
// exactly as listed.
TEST_F(PhysicsBindingsTest, WrongCountsAndBadArgumentsOfShapesJointsAndHelpers)
{
    // Valid bodies, a point, a listener and a function, so that in most entries the count or one
    // argument is the sole reason for the refusal.
    run("a = fw.PhysicsBody:create() b = fw.PhysicsBody:create() p = {x = 0, y = 0} "
        "listener = fw.EventListenerPhysicsContact:create() f = function() end");
    // The number after "expecting" belongs to the message of the function and need not differ from
    // the count passed: getPolygonCenter is refused with 2 arguments while its text expects 2. For
    // the joint limit, the wrong 'low' among 6 arguments ends in the count text with 4, because
    // the form with 4 is tried last.
    const struct {
        const char* code;
        const char* ending; // what the error text ends with
    } cases[] = {
        {"fw.PhysicsShapeBox:create({width = 1, height = 1}, {}, p, 0, 5)",
         "fw.PhysicsShapeBox:create has wrong number of arguments: 5, was expecting 1\n "},
        {"fw.PhysicsShapeCircle:calculateMoment(1)",
         "fw.PhysicsShapeCircle:calculateMoment has wrong number of arguments: 1, was expecting 2\n "},
        {"fw.EventListenerPhysicsContact:create(1)",
         "fw.EventListenerPhysicsContact:create has wrong number of arguments: 1, was expecting 0\n "},
        {"fw.PhysicsShapeCircle:create(1):getRadius(1)",
         "fw.PhysicsShapeCircle:getRadius has wrong number of arguments: 1, was expecting 0 \n"},
        {"fw.PhysicsShapeCircle:create(1):setFriction('rough')",
         "invalid arguments in function 'lua_fw_physics_PhysicsShape_setFriction'"},
        // Overloaded joint factories name the count of their table, whatever
        // failed.
        {"fw.PhysicsJointPin:construct(a, b)",
         "fw.PhysicsJointPin:construct has wrong number of arguments: 2, was expecting 3"},
        {"fw.PhysicsJointLimit:construct(a, b, p, p, 1)",
         "fw.PhysicsJointLimit:construct has wrong number of arguments: 5, was expecting 4"},
        {"fw.PhysicsJointLimit:construct(a, b, p, p, 'low', 2)",
         "fw.PhysicsJointLimit:construct has wrong number of arguments: 6, was expecting 4"},
        {"fw.PhysicsJointRotaryLimit:construct(a, b, 1)",
         "fw.PhysicsJointRotaryLimit:construct has wrong number of arguments: 3, was expecting 4"},
        {"fw.PhysicsJointSpring:construct(a, b, p, p, 'stiff', 1)",
         "invalid arguments in function 'lua_fw_physics_PhysicsJointSpring_construct'"},
        {"fw.PhysicsJointMotor:construct(a, b)",
         "fw.PhysicsJointMotor:construct has wrong number of arguments: 2, was expecting 3\n "},
        // The hand-written ones name the method alone.
        {"fw.PhysicsBody:createPolygon()", "createPolygon has wrong number of arguments: 0, was expecting 2\n "},
        {"fw.PhysicsShape:getPolygonCenter({}, p)",
         "getPolygonCenter has wrong number of arguments: 2, was expecting 2\n "},
        {"fw.PhysicsShapePolygon:calculateMoment(1)",
         "calculateMoment has wrong number of arguments: 1, was expecting 3\n "},
        {"a:getJoints(1)", "getJoints has wrong number of arguments: 1, was expecting 0 \n"},
        {"fw.PhysicsShapeBox:create({width = 1, height = 1}):getPoints(1)",
         "getPoints has wrong number of arguments: 1, was expecting 1 \n"},
        {"world:getScene(1)", "getScene has wrong number of arguments: 1, was expecting 0 \n"},
        {"world:rayCast(f, p)", "rayCast has wrong number of arguments: 2, was expecting 4 \n"},
        {"world:queryPoint(f)", "queryPoint has wrong number of arguments: 1, was expecting 3 \n"},
        {"listener:registerScriptHandler(f)",
         "'registerScriptHandler' has wrong number of arguments: 1, was expecting 2\n"},
        {"fw.PhysicsBody.getJoints(nil)", "invalid 'self' in function 'lua_fw_physics_PhysicsBody_getJoints'"},
    };
    // Assigning the call to a local lets an entry be any expression. The comparison takes the end
    // of the text, so the script position in front does not matter.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string error = errorOf(std::string("local result = ") + c.code);
        EXPECT_TRUE(endsWith(error, c.ending)) << error;
    }
}

// Checks first that the two pin forms lead to different anchors, and then that each factory
// returns its own kind of joint, whichever of its forms was used.
TEST_F(PhysicsBindingsTest, JointFactoriesPickTheirFormByCount)
{
    run("a = fw.PhysicsBody:create() b = fw.PhysicsBody:create()");
    // Both bodies rest at the origin: a pivot gives both anchors its place,
    // the two-anchor form keeps the anchors given.
    auto anchors = [this](const std::string& code) {
        // The joint has no Chipmunk constraints to read until createConstraints is called. Neither
        // body is in a world here, and the constraints can be made all the same.
        auto* joint = native<PhysicsJoint>("local j = " + code + " j:createConstraints() return j");
        cpConstraint* pivot = joint->getCPConstraints().at(0);
        // Chipmunk keeps an anchor in the coordinates of its body. With both bodies at the origin
        // these equal the world's coordinates, so the pivot (5, 6) appears as 5, 6 for both.
        return std::vector<double>{cpPivotJointGetAnchorA(pivot).x, cpPivotJointGetAnchorA(pivot).y,
                                   cpPivotJointGetAnchorB(pivot).x, cpPivotJointGetAnchorB(pivot).y};
    };
    EXPECT_EQ(anchors("fw.PhysicsJointPin:construct(a, b, {x = 5, y = 6})"), (std::vector<double>{5, 6, 5, 6}));
    EXPECT_EQ(anchors("fw.PhysicsJointPin:construct(a, b, {x = 1, y = 2}, {x = 3, y = 4})"),
              (std::vector<double>{1, 2, 3, 4}));

    // The limit joints appear twice, with and without their minimum and maximum, and both forms
    // must give the same type. A nil body yields a nil joint and no error.
    const struct {
        const char* code;
        const char* type;
    } kinds[] = {
        {"fw.PhysicsJointFixed:construct(a, b, {x = 0, y = 0})", "fw.PhysicsJointFixed"},
        {"fw.PhysicsJointDistance:construct(a, b, {x = 0, y = 0}, {x = 1, y = 0})", "fw.PhysicsJointDistance"},
        {"fw.PhysicsJointSpring:construct(a, b, {x = 0, y = 0}, {x = 1, y = 0}, 10, 1)", "fw.PhysicsJointSpring"},
        {"fw.PhysicsJointGroove:construct(a, b, {x = 0, y = 0}, {x = 1, y = 0}, {x = 0, y = 0})",
         "fw.PhysicsJointGroove"},
        {"fw.PhysicsJointRotarySpring:construct(a, b, 10, 1)", "fw.PhysicsJointRotarySpring"},
        {"fw.PhysicsJointRatchet:construct(a, b, 0, 1)", "fw.PhysicsJointRatchet"},
        {"fw.PhysicsJointGear:construct(a, b, 0, 2)", "fw.PhysicsJointGear"},
        {"fw.PhysicsJointMotor:construct(a, b, 3)", "fw.PhysicsJointMotor"},
        {"fw.PhysicsJointLimit:construct(a, b, {x = 0, y = 0}, {x = 1, y = 0}, 1, 2)", "fw.PhysicsJointLimit"},
        {"fw.PhysicsJointLimit:construct(a, b, {x = 0, y = 0}, {x = 1, y = 0})", "fw.PhysicsJointLimit"},
        {"fw.PhysicsJointRotaryLimit:construct(a, b, -1, 1)", "fw.PhysicsJointRotaryLimit"},
        {"fw.PhysicsJointRotaryLimit:construct(a, b)", "fw.PhysicsJointRotaryLimit"},
        // No joint ties a body to nothing.
        {"fw.PhysicsJointMotor:construct(a, nil, 3)", "nil"},
    };
    for (const auto& c : kinds) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(text(std::string("return tolua.type(") + c.code + ")"), c.type);
    }
    // The last two numbers are the minimum and the maximum in this order; 1 and 2 differ, so
    // swapped arguments would show.
    EXPECT_TRUE(boolean("local j = fw.PhysicsJointLimit:construct(a, b, {x = 0, y = 0}, {x = 1, y = 0}, 1, 2) "
                        "return j:getMin() == 1 and j:getMax() == 2"));
}

// However a script reaches a joint, through the factory or through either body's list, it gets the
// same Lua value with the joint's own type. Anything else would break comparison with ==.
TEST_F(PhysicsBindingsTest, AJointIsOneValueOfItsKindAndItsSettersReturnIt)
{
    run("a = fw.PhysicsBody:create() b = fw.PhysicsBody:create() "
        "spring = fw.PhysicsJointSpring:construct(a, b, {x = 0, y = 0}, {x = 3, y = 4}, 10, 1)");
    EXPECT_TRUE(boolean("return a:getJoints()[1] == spring and b:getJoints()[1] == spring"));
    EXPECT_EQ(text("return tolua.type(a:getJoints()[1])"), "fw.PhysicsJointSpring");
    EXPECT_EQ(number("return #a:getJoints()"), 1);
    EXPECT_EQ(number("return #body:getJoints()"), 0);
    // Each setter answers the joint, which allows chaining. Leaving a world is also accepted from
    // a joint that was never in one.
    EXPECT_TRUE(boolean("return spring:setStiffness(20) == spring and spring:setTag(4) == spring "
                        "and spring:setMaxForce(5) == spring and spring:removeFormWorld() == spring"));
    // The three values set above add up to 20 + 4 + 5 = 29.
    EXPECT_EQ(number("return spring:getStiffness() + spring:getTag() + spring:getMaxForce()"), 29);
    // The rest length was not given. It is the distance between the anchors, and with both bodies
    // at the origin that is from (0, 0) to (3, 4), which is 5.
    EXPECT_EQ(number("return spring:getRestLength()"), 5);
    EXPECT_TRUE(boolean("return spring:getBodyA() == a and spring:getWorld() == nil"));
}

// Asking again must succeed without building a second set. The count of 2 after two calls proves
// it, as a repeat would have left 4.
TEST_F(PhysicsBindingsTest, ConstraintsAreMadeOnceHoweverOftenAsked)
{
    run("a = fw.PhysicsBody:create() b = fw.PhysicsBody:create() "
        "fixed = fw.PhysicsJointFixed:construct(a, b, {x = 0, y = 0})");
    EXPECT_TRUE(boolean("return fixed:createConstraints() and fixed:createConstraints()"));
    // A fixed joint is a pivot and a gear.
    EXPECT_EQ(native<PhysicsJoint>("return fixed")->getCPConstraints().size(), 2u);
}

// A Lua value can outlive the object it stands for. Once the native joint or world is deleted, a
// call on the old value must raise the invalid-self error and not reach freed memory.
TEST_F(PhysicsBindingsTest, AValueOfADeletedJointOrWorldIsRefused)
{
    // The bodies and the second scene are retained so that the script alone decides when they go.
    // Joint and world are not retained, since they belong to a body and to the scene.
    run("a = fw.PhysicsBody:create() a:retain() b = fw.PhysicsBody:create() b:retain() "
        "motor = fw.PhysicsJointMotor:construct(a, b, 3) "
        "other = fw.Scene:createWithPhysics() other:retain() otherWorld = other:getPhysicsWorld()");
    // Emptying the pool drops the references that the factories left there, so the script's
    // release below is the last one and deletes at once. The fixture's objects survive: the scene
    // is retained, and it holds the node, which holds the body.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(number("return motor:getRate()"), 3);
    // The body deletes its joints with it, and the scene its world.
    run("a:release() other:release()");
    EXPECT_NE(errorOf("return motor:getRate()").find("invalid 'self'"), std::string::npos);
    EXPECT_NE(errorOf("return otherWorld:getSpeed()").find("invalid 'self'"), std::string::npos);
    // The joint has also left the list of the body that lives on, so b holds no stale entry.
    EXPECT_EQ(number("return #b:getJoints()"), 0);
    // A joint made later at any address is a value of its own kind.
    EXPECT_EQ(text("return tolua.type(fw.PhysicsJointGear:construct(b, body, 0, 1))"), "fw.PhysicsJointGear");
    // Balances the retain from the start of the test; a was given back above.
    run("b:release()");
}

// Uses a square of side 2 with its corner at the origin, so the results can be worked out by hand:
// the centre is (1, 1) and the area 4.
TEST_F(PhysicsBindingsTest, PointHelpers)
{
    run("square = {{x = 0, y = 0}, {x = 2, y = 0}, {x = 2, y = 2}, {x = 0, y = 2}}");
    // Recentring subtracts the centre, so the first corner (0, 0) becomes (-1, -1) and the third,
    // (2, 2), becomes (1, 1). A second argument is added afterwards: -1 + 5 gives the 4,4. An
    // infinite mass gives an infinite moment. The entry with select counts the values returned,
    // which tells no value from a nil.
    const struct {
        const char* code;
        const char* result;
    } cases[] = {
        {"local c = fw.PhysicsShape:getPolygonCenter(square) return c.x .. ',' .. c.y", "1,1"},
        {"local c = fw.PhysicsShape:getPolyonCenter(square) return c.x .. ',' .. c.y", "1,1"},
        {"local p = fw.PhysicsShape:recenterPoints(square) return #p .. ':' .. p[1].x .. ',' .. p[3].y", "4:-1,1"},
        {"local p = fw.PhysicsShape:recenterPoints(square, {x = 5, y = 5}) return p[1].x .. ',' .. p[1].y", "4,4"},
        {"return fw.PhysicsShapePolygon:calculateArea(square)", "4"},
        {"return fw.PhysicsShapePolygon:calculateMoment(PHYSICS_INFINITY, square) == PHYSICS_INFINITY", "true"},
        {"return fw.PhysicsShapePolygon:calculateMoment(3, square) > 0", "true"},
        // A mass that is no number gives no answer at all.
        {"return select('#', fw.PhysicsShapePolygon:calculateMoment('heavy', square))", "0"},
        {"return #fw.PhysicsShapeBox:create({width = 2, height = 4}):getPoints()", "4"},
        {"return #fw.PhysicsShapePolygon:create(square):getPoints()", "4"},
        {"return #fw.PhysicsShapeEdgeBox:create({width = 2, height = 4}):getPoints()", "4"},
        {"return #fw.PhysicsShapeEdgePolygon:create(square):getPoints()", "4"},
        {"return #fw.PhysicsShapeEdgeChain:create(square):getPoints()", "4"},
        {"local p = fw.PhysicsShapeEdgeChain:create(square):getPoints() return p[4].x .. ',' .. p[4].y", "0,2"},
        {"return tolua.type(fw.PhysicsShapePolygon:create(square))", "fw.PhysicsShapePolygon"},
        {"return tolua.type(fw.PhysicsShapeEdgeChain:create(square))", "fw.PhysicsShapeEdgeChain"},
        {"return tolua.type(fw.PhysicsBody:createEdgeChain(square))", "fw.PhysicsBody"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The wrapping function lets an entry hold several statements, and tostring brings
        // numbers, booleans and names to one form for the comparison.
        EXPECT_EQ(text(std::string("return tostring((function() ") + c.code + " end)())"), c.result);
    }
}

// Makes a body from points alone and checks the shape behind it, including the material that the
// body factory fills in.
TEST_F(PhysicsBindingsTest, APolygonBodyFromThreePoints)
{
    PhysicsBody* triangle = native<PhysicsBody>(std::string("return fw.PhysicsBody:createPolygon(") + kTriangle + ")");
    ASSERT_NE(triangle, nullptr);
    EXPECT_TRUE(triangle->isDynamic());
    ASSERT_EQ(triangle->getShapes().size(), 1u);
    // The cast succeeds only for a real polygon shape, so the assertion after it checks the kind
    // as well as the presence of the shape.
    auto* shape = dynamic_cast<PhysicsShapePolygon*>(triangle->getFirstShape());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->getPointsCount(), 3);
    EXPECT_FLOAT_EQ(shape->getDensity(), 0.1f);
    EXPECT_FLOAT_EQ(shape->getRestitution(), 0.5f);
    EXPECT_FLOAT_EQ(shape->getFriction(), 0.5f);
    // The offset stays at zero although the triangle's centroid is at (4/3, 4/3): it is the
    // default of the argument and is not worked out from the points.
    EXPECT_EQ(shape->getOffset(), Vec2::ZERO);
}

// Separates three outcomes for a bad list: no value at all, one nil, and the number 0. It also
// checks which of them leave an entry in the log, since none of these calls raises an error.
TEST_F(PhysicsBindingsTest, ListsThatAreNoPointsAreLoggedAndMakeNothing)
{
    // An empty result text means that nothing was returned, while "nil" means that one nil was. A
    // list with wrong entries gives the former and an empty list passed to a factory the latter.
    const struct {
        const char* code;
        const char* result; // tostring of the results, joined
        bool logged;
    } cases[] = {
        // Not a list of points: no value at all.
        {"fw.PhysicsBody:createPolygon({1, 2})", "", true},
        {"fw.PhysicsShapePolygon:create('corners')", "", true},
        {"fw.PhysicsShape:getPolygonCenter({{x = 1}, 'x'})", "", true},
        // No points: the factories make nothing.
        {"fw.PhysicsBody:createPolygon({})", "nil", true},
        {"fw.PhysicsShapeEdgeChain:create({})", "nil", true},
        {"fw.PhysicsShapePolygon:calculateArea({})", "0", true},
        // A bad material or offset is refused without a log.
        {"fw.PhysicsBody:createPolygon({{x = 0, y = 0}, {x = 1, y = 0}, {x = 0, y = 1}}, 5)", "", false},
        {"fw.PhysicsShapePolygon:create({{x = 0, y = 0}, {x = 1, y = 0}, {x = 0, y = 1}}, {}, 'here')", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Lines from an earlier case would count as this one's, so the log is emptied before each
        // call.
        logLines().clear();
        // The script counts its results with select before turning them into text, because the
        // length of a table that holds nil would not be reliable.
        EXPECT_EQ(text(std::string("local function pack(...) return {n = select('#', ...), ...} end "
                                   "local r = pack(") +
                       c.code +
                       ") local t = {} for i = 1, r.n do t[i] = tostring(r[i]) end "
                       "return table.concat(t, ' ')"),
                  c.result);
        const std::vector<std::string>& lines = logLines();
        bool logged = false;
        // An entry in the log is a pair of neighbouring lines, one with the place and one with the
        // reason. The loop stops one line early to keep i + 1 within the list, and an empty log
        // skips it altogether.
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i].rfind("lua: ERROR: File ", 0) == 0 && lines[i + 1].rfind("Invalid Native Object", 0) == 0) {
                logged = true;
                EXPECT_NE(lines[i].find("Function: lua_fw_physics_"), std::string::npos) << lines[i];
            }
        }
        // Compares in both directions, so a case that should stay quiet fails if it logs.
        EXPECT_EQ(logged, c.logged);
    }
}

TEST_F(PhysicsBindingsTest, ConstantsAndTheWorldsScene)
{
    // The constant is the largest float and not an IEEE infinity. Widening a float to a double is
    // exact, so comparing for equality is sound.
    EXPECT_EQ(number("return PHYSICS_INFINITY"), static_cast<double>(FLT_MAX));
    EXPECT_TRUE(boolean("return PHYSICS_INFINITY == fw.PhysicsBody:create():getVelocityLimit()"));
    // The flags are single bits that can be combined, and the last is their union: 1 + 2 + 4 = 7.
    const struct {
        const char* name;
        int value;
    } masks[] = {{"DEBUGDRAW_NONE", 0},
                 {"DEBUGDRAW_SHAPE", 1},
                 {"DEBUGDRAW_JOINT", 2},
                 {"DEBUGDRAW_CONTACT", 4},
                 {"DEBUGDRAW_ALL", 7}};
    for (const auto& mask : masks) {
        EXPECT_EQ(number(std::string("return fw.PhysicsWorld.") + mask.name), mask.value) << mask.name;
    }
    // The world leads back to the very scene value that the script already holds, not to a second
    // one for the same object.
    EXPECT_TRUE(boolean("return world:getScene() == scene"));
    EXPECT_EQ(text("return tolua.type(world:getScene())"), "fw.Scene");
}

// Reads the shapes' own accessors, then the listeners that filter contacts by group, by bodies or
// by shapes. hitTest is called directly, so no contact has to be simulated.
TEST_F(PhysicsBindingsTest, ShapeAccessorsAndGroupListeners)
{
    run("circle = fw.PhysicsShapeCircle:create(2, {density = 1}, {x = 1, y = 0}) "
        "circle:setGroup(3) other = fw.PhysicsShapeCircle:create(1)");
    EXPECT_TRUE(boolean("return circle:setTag(7) == circle and circle:getTag() == 7"));
    EXPECT_EQ(number("return circle:getType()"), 1);
    EXPECT_EQ(number("return circle:getRadius()"), 2);
    // With radius 1 the area is pi itself; the tolerance leaves room for single precision.
    EXPECT_NEAR(number("return fw.PhysicsShapeCircle:calculateArea(1)"), 3.14159265, 1e-6);
    EXPECT_TRUE(boolean("return fw.PhysicsShapeBox:create({width = 2, height = 3}):getSize().height == 3"));
    EXPECT_TRUE(boolean("return fw.PhysicsShapeEdgeSegment:create({x = 1, y = 2}, {x = 3, y = 4}):getPointB().y == 4"));
    run("circle:setCategoryBitmask(-1)");
    EXPECT_EQ(number("return circle:getCategoryBitmask()"), -1);
    // The shape's mask follows the same rule as the body's: a number above the signed range stops
    // at 2147483647, while -1 keeps all bits set.
    run("circle:setCategoryBitmask(4294967295)");
    EXPECT_EQ(number("return circle:getCategoryBitmask()"), 2147483647);
    // The group rule, not the bodies' or shapes' one; no shape answers no.
    EXPECT_TRUE(boolean("return fw.EventListenerPhysicsContactWithGroup:create(3):hitTest(circle, other)"));
    // The circle is in group 3 and other was given no group. One matching shape is enough for the
    // listener of group 3 above, whereas group 4 matches neither.
    EXPECT_FALSE(boolean("return fw.EventListenerPhysicsContactWithGroup:create(4):hitTest(circle, other)"));
    EXPECT_FALSE(boolean("return fw.EventListenerPhysicsContactWithGroup:create(3):hitTest(nil, other)"));
    EXPECT_FALSE(boolean("return fw.EventListenerPhysicsContactWithBodies:create(body, body):hitTest(nil, nil)"));
    // The listener was made with the shapes the other way round, so their order in a contact does
    // not matter.
    EXPECT_TRUE(
        boolean("return fw.EventListenerPhysicsContactWithShapes:create(other, circle):hitTest(circle, other)"));
    EXPECT_EQ(text("return tolua.type(fw.EventListenerPhysicsContactWithGroup:create(1))"),
              "fw.EventListenerPhysicsContactWithGroup");
}

} // namespace
} // namespace fw::test
