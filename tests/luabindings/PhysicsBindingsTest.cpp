// The 2D physics world and body as scripts see them: the module's classes,
// the error texts and conversions of their bindings, the factories'
// defaults, removal by tag or by object, and the bitmasks.
#include <chipmunk/chipmunk.h>

#include "2d/ScenePhysics.h"
#include "BindingTestSupport.h"
#include "base/AutoreleasePool.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsWorld.h"
#include "tolua++.h"

namespace fw::test {
namespace {

// A scene made with physics also needs a 3D world; this one stands still.
class Still3DWorld : public ScenePhysics3DWorld {
public:
    void stepSimulate(float) override {}
    bool isDebugDrawEnabled() const override { return false; }
    void debugDraw(Renderer*) override {}
};

class PhysicsBindingsTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        ScenePhysicsFactory factory;
        factory.create3DWorld = [](const Physics3DWorldDes&) -> ScenePhysics3DWorld* {
            auto* world = new Still3DWorld();
            world->autorelease();
            return world;
        };
        ScenePhysicsFactory::install(factory);
        PhysicsWorld::installSceneFactory();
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
        run("scene:release()");
        ScenePhysicsFactory::uninstall();
        BindingTest::TearDown();
    }

    // The native object of a script value.
    template <typename T>
    T* native(const std::string& code)
    {
        EXPECT_EQ(attempt(code), "");
        auto* object = static_cast<T*>(tolua_tousertype(L(), -1, nullptr));
        lua_settop(L(), 0);
        return object;
    }
};

TEST_F(PhysicsBindingsTest, TheModuleRegistersItsClassesUnderTheirTypes)
{
    EXPECT_EQ(text("return tolua.type(world)"), "fw.PhysicsWorld");
    EXPECT_EQ(text("return tolua.type(body)"), "fw.PhysicsBody");
    EXPECT_EQ(text("return tolua.type(body:getFirstShape())"), "fw.PhysicsShapeBox");
    EXPECT_TRUE(boolean("return body:getWorld() == world and body:getWorld() == scene:getPhysicsWorld()"));
    EXPECT_TRUE(boolean("return node:getPhysicsBody() == body and body:getNode() == node"));
    EXPECT_TRUE(boolean("return body:getFirstShape() == body:getFirstShape()"));
    EXPECT_EQ(native<PhysicsWorld>("return world"), native<PhysicsBody>("return body")->getWorld());
    // Pushed objects come back as their most-derived registered type.
    EXPECT_EQ(text("return tolua.type(fw.PhysicsBody:createEdgeBox({width = 1, height = 1}):getFirstShape())"),
              "fw.PhysicsShapeEdgeBox");
}

TEST_F(PhysicsBindingsTest, ErrorTextsOfTheBody)
{
    EXPECT_TRUE(boolean("return body:setTag(3) == body"));
    EXPECT_EQ(number("return body:getTag()"), 3);
    const std::string getMass = errorOf("body:getMass(1)");
    EXPECT_NE(getMass.find("fw.PhysicsBody:getMass has wrong number of arguments: 1, was expecting 0 \n"),
              std::string::npos)
        << getMass;
    EXPECT_EQ(getMass.rfind("[string", 0), 0u) << "the script position comes first: " << getMass;
    EXPECT_NE(errorOf("body:setMass('abc')").find("invalid arguments in function 'lua_fw_physics_PhysicsBody_setMass'"),
              std::string::npos);
    EXPECT_EQ(errorOf("body:setMass('0.5')"), "");
    EXPECT_EQ(number("return body:getMass()"), 0.5);
    EXPECT_NE(errorOf("fw.PhysicsBody:create('x')")
                  .find("fw.PhysicsBody:create has wrong number of arguments: 1, was expecting 2"),
              std::string::npos);
    EXPECT_NE(errorOf("fw.PhysicsBody:createBox()")
                  .find("fw.PhysicsBody:createBox has wrong number of arguments: 0, was expecting 1\n "),
              std::string::npos);
}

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
    EXPECT_NE(errorOf("fw.PhysicsBody.create()")
                  .find("fw.PhysicsBody:create has wrong number of arguments: -1, was expecting 2"),
              std::string::npos);
    EXPECT_NE(
        errorOf("fw.PhysicsBody.getMass()").find("invalid 'self' in function 'lua_fw_physics_PhysicsBody_getMass'"),
        std::string::npos);
    // Overloads that all fail end with the count text.
    EXPECT_NE(errorOf("body:removeShape('abc')")
                  .find("fw.PhysicsBody:removeShape has wrong number of arguments: 1, was expecting 1 \n"),
              std::string::npos);
}

TEST_F(PhysicsBindingsTest, RemovalByTagOrByObject)
{
    run("circle = body:addShape(fw.PhysicsBody:createCircle(2):getFirstShape())");
    EXPECT_EQ(text("return tolua.type(circle)"), "fw.PhysicsShapeCircle");
    EXPECT_EQ(number("return #body:getShapes()"), 2);
    PhysicsBody* body = native<PhysicsBody>("return body");
    body->getShapes().at(1)->setTag(5);
    run("body:removeShape(5)");
    EXPECT_EQ(number("return #body:getShapes()"), 1);
    run("body:removeShape(nil)");
    EXPECT_EQ(number("return #body:getShapes()"), 1);
    run("body:removeShape(body:getFirstShape(), false)");
    EXPECT_EQ(number("return #body:getShapes()"), 0);
    EXPECT_TRUE(boolean("local t = body:getShapes() return type(t) == 'table' and #t == 0"));

    run("other = fw.PhysicsBody:create() other:setTag(9) n2 = fw.Node:create() scene:addChild(n2) "
        "n2:setPhysicsBody(other)");
    EXPECT_EQ(number("return #world:getAllBodies()"), 2);
    run("world:removeBody(nil)");
    EXPECT_EQ(number("return #world:getAllBodies()"), 2);
    run("world:removeBody(9)");
    EXPECT_EQ(number("return #world:getAllBodies()"), 1);
    run("world:removeBody(body)");
    EXPECT_EQ(number("return #world:getAllBodies()"), 0);
    EXPECT_TRUE(isNil("return body:getWorld()"));
}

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
    PhysicsBody* ball = native<PhysicsBody>(
        "return fw.PhysicsBody:createCircle(1, {density = 2, restitution = 0.25, friction = 1}, {x = 3, y = 0})");
    EXPECT_FLOAT_EQ(ball->getFirstShape()->getRestitution(), 0.25f);
    EXPECT_EQ(ball->getFirstShape()->getOffset(), Vec2(3, 0));

    EXPECT_TRUE(isNil("return body:getCPBody()"));
    EXPECT_TRUE(boolean("return fw.PhysicsBody:create():getFirstShape() == nil"));
}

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
    run("world:setGravity({x = 0, y = -10}) world:setSpeed(2) world:setUpdateRate(3) world:setAutoStep(false)");
    EXPECT_TRUE(boolean("local g = world:getGravity() return g.x == 0 and g.y == -10"));
    EXPECT_EQ(number("return world:getSpeed()"), 2);
    EXPECT_EQ(number("return world:getUpdateRate()"), 3);
    EXPECT_FALSE(boolean("return world:isAutoStep()"));
    EXPECT_TRUE(boolean("return world:step(0.1) == world"));
    EXPECT_EQ(number("return #world:getShapes({x = 0, y = 0})"), 1);
    EXPECT_EQ(text("return tolua.type(world:getShape({x = 0, y = 0}))"), "fw.PhysicsShapeBox");
    EXPECT_TRUE(isNil("return world:getShape({x = 500, y = 500})"));
    run("body:setTag(4)");
    EXPECT_TRUE(boolean("return world:getBody(4) == body"));
    EXPECT_NE(errorOf("world:removeAllJoints(true, 1)")
                  .find("fw.PhysicsWorld:removeAllJoints has wrong number of arguments: 2, was expecting 0 \n"),
              std::string::npos);
    EXPECT_EQ(errorOf("world:removeAllJoints() world:removeAllBodies()"), "");
    EXPECT_EQ(number("return #world:getAllBodies()"), 0);
}

} // namespace
} // namespace fw::test
