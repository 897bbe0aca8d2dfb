// The model node made with a rigid body as scripts see it: its hand-written
// create with the descriptor table and offsets, the rows it adds to
// fw.Sprite3D's, and the error texts (on a headless context, for the
// model's materials).
#include <fstream>
#include <string>

#include "3d/Sprite3DCache.h"
#include "3d/Sprite3DMaterial.h"
#include "GLBindingTestSupport.h"
#include "LuaTestHelpers.h"
#include "physics3d/PhysicsSprite3D.h"

namespace fw::test {
namespace {

const char* const kCubeObj = "v -0.5 -0.5 -0.5\nv 0.5 -0.5 -0.5\nv 0.5 0.5 -0.5\nv -0.5 0.5 -0.5\n"
                             "v -0.5 -0.5 0.5\nv 0.5 -0.5 0.5\nv 0.5 0.5 0.5\nv -0.5 0.5 0.5\n"
                             "f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\nf 4 3 7 8\nf 1 4 8 5\nf 2 3 7 6\n";

class PhysicsSprite3DBindingsTest : public GLBindingTest {
protected:
    void SetUp() override
    {
        GLBindingTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        std::ofstream(_dir + "/cube.obj") << kCubeObj;
        run("box = {mass = 1, shape = fw.Physics3DShape:createBox({x = 1, y = 1, z = 1})}");
    }

    void TearDown() override
    {
        if (gl.context) {
            run("box = nil collectgarbage()");
            Sprite3DCache::destroyInstance();
            Sprite3DMaterial::releaseBuiltInMaterial();
            Sprite3DMaterial::releaseCachedMaterial();
        }
        GLBindingTest::TearDown();
    }

    void expectRaises(const std::string& code, const std::string& error)
    {
        const std::string got = errorOf(code);
        EXPECT_TRUE(endsWith(got, error)) << code << "\n  raised: " << got << "\n  wanted: " << error;
    }
};

TEST_F(PhysicsSprite3DBindingsTest, CreateGivesAModelSpriteCarryingItsBody)
{
    let("sprite", "fw.PhysicsSprite3D:create('cube.obj', box)");
    auto* sprite = object<PhysicsSprite3D>("sprite");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(text("return tolua.type(sprite)"), "fw.PhysicsSprite3D");
    EXPECT_EQ(text("return tolua.type(sprite:getPhysicsObj())"), "fw.Physics3DRigidBody");
    // fw.Sprite3D's rows reach it too.
    EXPECT_EQ(number("return sprite:getMeshCount()"), 1);
    EXPECT_TRUE(boolean("return sprite:setSyncFlag(0) == sprite"));
    EXPECT_EQ(sprite->getComponent(Physics3DComponent::getPhysics3DComponentName())->getName(),
              Physics3DComponent::getPhysics3DComponentName());
    EXPECT_TRUE(isNil("return fw.PhysicsSprite3D:create('missing.obj', box)"));
}

TEST_F(PhysicsSprite3DBindingsTest, OffsetArgumentsReachTheComponent)
{
    // Node = body × offset: a node at y = 3 over an offset of one unit up
    // puts the body at y = 2; the rotation given turns the offset with it.
    struct Case {
        const char* arguments;
        double bodyY;
    } cases[] = {
        {"", 3},
        {", {x = 0, y = 1, z = 0}", 2},
        {", {x = 0, y = 1, z = 0}, {x = 0, y = 0, z = 0, w = 1}", 2},
        {", {x = 0, y = 1, z = 0}, {x = 0, y = 0, z = 1, w = 0}", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_NEAR(number(std::string("local s = fw.PhysicsSprite3D:create('cube.obj', box") + c.arguments +
                           ") s:setPosition3D({x = 0, y = 3, z = 0}) s:syncNodeToPhysics() "
                           "return s:getPhysicsObj():getWorldTransform()[14]"),
                    c.bodyY, 1e-5);
    }
}

TEST_F(PhysicsSprite3DBindingsTest, BareSpriteAndBadArguments)
{
    EXPECT_TRUE(isNil("return fw.PhysicsSprite3D:new():getPhysicsObj()"));
    EXPECT_TRUE(boolean("local s = fw.PhysicsSprite3D:new() return s:syncNodeToPhysics() == s"));
    // A descriptor without a shape: a sprite whose component has no body.
    EXPECT_TRUE(isNil("return fw.PhysicsSprite3D:create('cube.obj', {mass = 1}):getPhysicsObj()"));
    const std::string invalid = "invalid arguments in function 'lua_fw_physics3d_PhysicsSprite3D_create'";
    struct Case {
        const char* code;
        std::string error;
    } cases[] = {
        {"fw.PhysicsSprite3D:create('cube.obj')", wrongCountText("fw.PhysicsSprite3D:create", 1, 2, "\n ")},
        {"fw.PhysicsSprite3D:create('cube.obj', box, {}, {}, 1)",
         wrongCountText("fw.PhysicsSprite3D:create", 5, 2, "\n ")},
        {"fw.PhysicsSprite3D:create('cube.obj', 5)", invalid},
        {"fw.PhysicsSprite3D:create({}, box)", invalid},
        {"fw.PhysicsSprite3D:create('cube.obj', box, 5)", invalid},
        {"fw.PhysicsSprite3D:create('cube.obj', box, {}, 5)", invalid},
        {"fw.PhysicsSprite3D:new(1)", wrongCountText("fw.PhysicsSprite3D:PhysicsSprite3D", 1, 0, " \n")},
    };
    for (const Case& c : cases) {
        expectRaises(c.code, c.error);
    }
}

} // namespace
} // namespace fw::test
