// The scene's debug pass: a scene made with physics draws its 3D world's
// lines after its cameras, under the default camera, only while the world's
// debug drawing is on (real GL, read back).
#include "2d/Scene.h"
#include "2d/ScenePhysics.h"
#include "CameraTestSupport.h"
#include "Physics3DTestSupport.h"
#include "physics3d/Physics3DDebugDrawer.h"

namespace fw::test {
namespace {

class Physics3DScenePassTest : public CameraGLTest {
protected:
    void SetUp() override
    {
        CameraGLTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        ScenePhysicsFactory::uninstall();
        Physics3DWorld::installSceneFactory();
    }

    void TearDown() override
    {
        ScenePhysicsFactory::uninstall();
        CameraGLTest::TearDown();
    }

    // Whether any pixel within one of (x, y) is lit.
    static bool litNear(int x, int y)
    {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const std::array<int, 4> p = pixel(x + dx, y + dy);
                if (p[0] + p[1] + p[2] > 0) {
                    return true;
                }
            }
        }
        return false;
    }
};

TEST_F(Physics3DScenePassTest, WorldLinesAreDrawnOnlyWhileDebugDrawingIsOn)
{
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "on" : "off");
        Scene* scene = Scene::createWithPhysics();
        ASSERT_NE(scene, nullptr);
        auto* world = dynamic_cast<Physics3DWorld*>(scene->getPhysics3DWorld());
        ASSERT_NE(world, nullptr);
        // A box whose outline runs along x = 28 and x = 68, y = 17 and y = 47.
        world->addPhysics3DObject(boxBody(0, Vec3(48, 32, 0), Vec3(40, 30, 2)));
        world->setDebugDrawEnable(true);
        world->setDebugDrawEnable(enabled);
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        director->mainLoop();
        ASSERT_EQ(director->getRunningScene(), scene);

        EXPECT_EQ(world->getDebugDrawer()->getVertexCount(), enabled ? 24 : 0);
        EXPECT_EQ(litNear(28, 32), enabled);
        EXPECT_EQ(litNear(68, 32), enabled);
        EXPECT_EQ(litNear(48, 17), enabled);
        EXPECT_FALSE(litNear(48, 32));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

} // namespace
} // namespace fw::test
