// Scenes: the default camera, the camera list and its order, rendering once
// per visible camera, projection changes and the per-frame physics step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Camera.h"
#include "2d/CameraBackgroundBrush.h"
#include "2d/Scene.h"
#include "2d/ScenePhysics.h"
#include "CameraTestSupport.h"
#include "renderer/Renderer.h"

namespace fw::test {
namespace {

using Log = std::vector<std::string>;

// Records which camera the scene was drawn through.
class DrawProbe : public Node {
public:
    // The node comes back autoreleased, so it outlives the next pool clear only if a parent has
    // retained it.
    static DrawProbe* create(Log* log)
    {
        auto* node = new DrawProbe();
        node->init();
        node->_log = log;
        node->autorelease();
        return node;
    }
    void draw(Renderer*, const Mat4&, uint32_t) override
    {
        // The visiting camera is set only while a scene renders through it, so a draw outside a
        // camera pass would be logged as "draw none".
        Camera* camera = Camera::getVisitingCamera();
        _log->push_back("draw " + (camera ? camera->getName() : std::string("none")));
    }

private:
    Log* _log = nullptr;
};

// Records background clears.
class ClearProbe : public CameraBackgroundBrush {
public:
    static ClearProbe* create(Log* log)
    {
        auto* brush = new ClearProbe();
        brush->_log = log;
        brush->autorelease();
        return brush;
    }
    void drawBackground(Camera* camera) override { _log->push_back("clear " + camera->getName()); }

private:
    Log* _log = nullptr;
};

class SceneTest : public CameraGLTest {
protected:
    // Ties a camera to the log: its background pass writes "clear" and its name, which can then be
    // matched with the "draw" line of a DrawProbe in the same pass.
    Camera* named(Camera* camera, const std::string& name)
    {
        camera->setName(name);
        camera->setBackgroundBrush(ClearProbe::create(&log));
        return camera;
    }
    // Probes hold a plain pointer to this log. That works because TearDown clears the pool before
    // the fixture's members are destroyed.
    Log log;
};

// The default camera is a child from the start, but the camera list is filled by onEnter and
// emptied by onExit.
TEST_F(SceneTest, NewSceneHoldsItsDefaultCamera)
{
    Scene* scene = Scene::create();
    ASSERT_EQ(scene->getChildrenCount(), 1);
    EXPECT_EQ(scene->getChildren().at(0), scene->getDefaultCamera());
    EXPECT_TRUE(scene->getCameraList().empty());
    EXPECT_EQ(scene->getDescription(), "<Scene | tag = -1>");
    EXPECT_EQ(scene->getContentSize(), Size(kWidth, kHeight));

    scene->onEnter();
    EXPECT_EQ(scene->getCameraList(), std::vector<Camera*>{scene->getDefaultCamera()});

    scene->addChild(Node::create());
    scene->addChild(Camera::create());
    // Takes away the plain node and the added camera, yet must spare the default camera both as a
    // child and in the camera list.
    scene->removeAllChildren();
    ASSERT_EQ(scene->getChildrenCount(), 1);
    EXPECT_EQ(scene->getChildren().at(0), scene->getDefaultCamera());
    EXPECT_EQ(scene->getCameraList(), std::vector<Camera*>{scene->getDefaultCamera()});
    scene->onExit();
    EXPECT_TRUE(scene->getCameraList().empty());
}

TEST_F(SceneTest, CameraAndSceneMayGoInEitherOrder)
{
    Scene* scene = Scene::create();
    scene->retain();
    Camera* camera = Camera::create();
    camera->retain();
    camera->setScene(scene);
    // Scene count: 1 from create, 2 after retain, 1 here, and 0 when the pool is cleared. The
    // camera has its own extra reference, so it survives the scene and has to forget it.
    scene->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(camera->getCameraScene(), nullptr);
    camera->setDepth(4); // must not reach the freed scene
    camera->release();

    Scene* other = Scene::create();
    other->retain();
    Camera::create()->setScene(other);
    ASSERT_EQ(other->getCameraList().size(), 1u);
    PoolManager::getInstance()->getCurrentPool()->clear(); // the camera goes first
    EXPECT_TRUE(other->getCameraList().empty());
    other->release();
}

// Cameras are added as two, one, hidden, perspective, so the expected order cannot come from the
// order of adding. Depth decides: the perspective and default cameras come before depth 1 and
// depth 2, with the perspective one ahead of the default one.
TEST_F(SceneTest, CamerasRenderInOrderAndInvisibleOnesAreSkipped)
{
    Scene* scene = Scene::create();
    named(scene->getDefaultCamera(), "default");
    Camera* two = named(Camera::create(), "two");
    Camera* one = named(Camera::create(), "one");
    Camera* hidden = named(Camera::create(), "hidden");
    Camera* perspective = named(Camera::createPerspective(60, 1.5f, 1, 100), "perspective");
    two->setDepth(2);
    one->setDepth(1);
    hidden->setDepth(1);
    hidden->setVisible(false);
    scene->addChild(two);
    scene->addChild(one);
    scene->addChild(hidden);
    scene->addChild(perspective);
    scene->addChild(DrawProbe::create(&log));
    scene->onEnter();

    // Four visible cameras give eight entries, a clear and a draw for each. The hidden camera
    // shares depth 1 with "one" but leaves no trace.
    scene->render(director->getRenderer(), Mat4::IDENTITY, nullptr);
    EXPECT_EQ(log, (Log{"clear perspective", "draw perspective", "clear default", "draw default", "clear one",
                        "draw one", "clear two", "draw two"}));
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
    // The identity eye transform marks every rendered camera as moved; the
    // last one still shows it after the frame.
    EXPECT_TRUE(two->isViewProjectionUpdated());
    scene->onExit();
}

TEST_F(SceneTest, OneEyeWithoutEyeMatricesLoadsTheCamerasViewProjection)
{
    Scene* scene = Scene::create();
    Mat4 seen;
    class Peek : public Node {
    public:
        Mat4* out = nullptr;
        // Runs in the middle of the camera pass, the moment at which the projection matrix loaded
        // for eye 0 can be seen.
        void draw(Renderer*, const Mat4&, uint32_t) override { *out = Director::getInstance()->getProjectionMatrix(0); }
    };
    auto* peek = new Peek();
    peek->out = &seen;
    scene->addChild(peek);
    // This node was never put in the pool, so the reference from new is dropped by hand and the
    // scene is left as its owner.
    peek->release();
    scene->onEnter();
    scene->render(director->getRenderer(), nullptr, nullptr, 1);
    EXPECT_EQ(seen, scene->getDefaultCamera()->getViewProjectionMatrix());
    scene->onExit();
}

// The scene is never entered here, so the default camera has to follow the director's projection
// even when its scene is not running. A camera added by the user keeps its matrix.
TEST_F(SceneTest, ProjectionChangeReinitialisesOnlyTheDefaultCamera)
{
    Scene* scene = Scene::create();
    Camera* user = Camera::create();
    scene->addChild(user);
    const Mat4 userProjection = user->getProjectionMatrix();
    director->setProjection(Director::Projection::_3D);
    EXPECT_FLOAT_EQ(scene->getDefaultCamera()->getNearPlane(), 10.0f);
    EXPECT_EQ(user->getProjectionMatrix(), userProjection);
}

// Seams for the physics and navigation subsystems: each step is recorded.
class Fake2DWorld : public ScenePhysicsWorld {
public:
    Fake2DWorld(Log* log, bool autoStep) : _log(log), _autoStep(autoStep) {}
    bool isAutoStep() const override { return _autoStep; }
    // Logs who asked for the step. std::to_string prints six decimals, so a delta of 0.5 is
    // recorded as "0.500000".
    void update(float delta, bool userCall) override
    {
        _log->push_back("2d " + std::to_string(delta) + (userCall ? " user" : " auto"));
    }

private:
    Log* _log;
    bool _autoStep;
};

class Fake3DWorld : public ScenePhysics3DWorld {
public:
    explicit Fake3DWorld(Log* log) : _log(log) {}
    void stepSimulate(float delta) override { _log->push_back("3d " + std::to_string(delta)); }
    bool isDebugDrawEnabled() const override { return false; }
    void debugDraw(Renderer*) override {}

private:
    Log* _log;
};

class FakeNavMesh : public SceneNavMesh {
public:
    explicit FakeNavMesh(Log* log) : _log(log) {}
    void update(float delta) override { _log->push_back("nav " + std::to_string(delta)); }
    void debugDraw(Renderer*) override {}

private:
    Log* _log;
};

TEST_F(SceneTest, PhysicsAndNavigationStepInOrder)
{
    // With auto step on, the scene steps the 2D world itself, before the 3D world and the
    // navigation mesh. With it off, the 2D entry must be missing and the other two keep their
    // order.
    for (bool autoStep : {true, false}) {
        log.clear();
        Physics3DWorldDes seen;
        ScenePhysicsFactory factory;
        // Both factory functions capture locals of this loop pass by reference, so they must not
        // be called after the pass ends.
        factory.construct2DWorld = [&](Scene*) { return new Fake2DWorld(&log, autoStep); };
        factory.create3DWorld = [&](const Physics3DWorldDes& des) {
            seen = des;
            auto* world = new Fake3DWorld(&log);
            world->autorelease();
            return world;
        };
        ScenePhysicsFactory::install(factory);
        Scene* scene = Scene::createWithPhysics();
        // Removing the factory at once keeps those captures from being used later. It is also why
        // createWithPhysics returns null after the loop.
        ScenePhysicsFactory::uninstall();
        ASSERT_NE(scene, nullptr);
        // The description handed to the factory carries the default gravity, since the test sets
        // none.
        EXPECT_EQ(seen.gravity, Vec3(0, -9.8f, 0));
        auto* mesh = new FakeNavMesh(&log);
        scene->setNavMesh(mesh);
        mesh->release();

        scene->stepPhysicsAndNavigation(0.5f);
        if (autoStep) {
            EXPECT_EQ(log, (Log{"2d 0.500000 auto", "3d 0.500000", "nav 0.500000"}));
        } else {
            EXPECT_EQ(log, (Log{"3d 0.500000", "nav 0.500000"}));
        }
    }

    // Without a 3D world the scene cannot be made.
    EXPECT_EQ(Scene::createWithPhysics(), nullptr);
    // A plain scene has nothing to step.
    Scene::create()->stepPhysicsAndNavigation(0.5f);
}

} // namespace
} // namespace fw::test
