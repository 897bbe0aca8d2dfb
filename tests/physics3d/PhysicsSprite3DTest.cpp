// The model node made with a body: it loads like any model, carries its body
// into the scene's world and follows it, and the descriptor and offset reach
// the component (real GL, for the model's materials).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/ScenePhysics.h"
#include "3d/Sprite3DCache.h"
#include "3d/Sprite3DMaterial.h"
#include "CameraTestSupport.h"
#include "Physics3DTestSupport.h"
#include "physics3d/PhysicsSprite3D.h"

namespace fw::test {
namespace {

using SyncFlag = Physics3DComponent::SyncFlag;

// Eight corners at ±0.5 and six four-sided faces, whose corner numbers start at 1 as OBJ requires.
// The result is a unit cube, the same size as the box in boxDescriptor.
const char* const kCubeObj = "v -0.5 -0.5 -0.5\nv 0.5 -0.5 -0.5\nv 0.5 0.5 -0.5\nv -0.5 0.5 -0.5\n"
                             "v -0.5 -0.5 0.5\nv 0.5 -0.5 0.5\nv 0.5 0.5 0.5\nv -0.5 0.5 0.5\n"
                             "f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\nf 4 3 7 8\nf 1 4 8 5\nf 2 3 7 6\n";

// The matrix is stored by columns, so its translation lies in elements 12 to 14.
Vec3 origin(const Mat4& m)
{
    return Vec3(m.m[12], m.m[13], m.m[14]);
}

class PhysicsSprite3DTest : public CameraGLTest {
protected:
    void SetUp() override
    {
        CameraGLTest::SetUp();
        // TearDown still runs after a skip, so the members stay null or empty here and are tested
        // there.
        if (IsSkipped()) {
            return;
        }
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // chose.
        char pattern[] = "/tmp/fw-physics-sprite-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        cubePath = write("cube.obj", kCubeObj);
        // The factory has to be in place before the scene is created, since that is where the
        // scene's world comes from. Any factory already installed is cleared first.
        ScenePhysicsFactory::uninstall();
        Physics3DWorld::installSceneFactory();
        scene = Scene::createWithPhysics();
        ASSERT_NE(scene, nullptr);
        scene->retain();
        world = dynamic_cast<Physics3DWorld*>(scene->getPhysics3DWorld());
        ASSERT_NE(world, nullptr);
        // Entered directly so that sprites added later join a running scene; the tests then step
        // the world themselves through run.
        scene->onEnter();
    }

    void TearDown() override
    {
        ScenePhysicsFactory::uninstall();
        // The scene goes first, while the caches and materials its sprites use still exist.
        if (scene) {
            scene->onExit();
            scene->release();
        }
        Sprite3DCache::destroyInstance();
        // The shared materials are released before the base class tears down, and only when there
        // is a context.
        if (context) {
            Sprite3DMaterial::releaseBuiltInMaterial();
            Sprite3DMaterial::releaseCachedMaterial();
        }
        CameraGLTest::TearDown();
        for (const std::string& file : written) {
            std::remove(file.c_str());
        }
        // rmdir removes only an empty folder, so the files written into it have to go first.
        if (!folder.empty()) {
            rmdir(folder.c_str());
        }
    }

    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = folder + "/" + name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed out.
        std::ofstream(path, std::ios::binary) << text;
        written.push_back(path);
        return path;
    }

    // A unit box of mass 1 that never sleeps.
    static Physics3DRigidBodyDescriptor boxDescriptor()
    {
        Physics3DRigidBodyDescriptor des;
        des.mass = 1.0f;
        des.shape = Physics3DShape::createBox(Vec3(1, 1, 1));
        des.disableSleep = true;
        return des;
    }

    bool inWorld(Physics3DObject* object) const
    {
        const auto& objects = world->getPhysicsObjects();
        return std::find(objects.begin(), objects.end(), object) != objects.end();
    }

    void run(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            world->stepSimulate(1.0f / 60.0f);
        }
    }

    std::string folder;
    std::vector<std::string> written;
    std::string cubePath;
    Scene* scene = nullptr;
    // Borrowed from the scene, which the fixture keeps alive with its own reference.
    Physics3DWorld* world = nullptr;
};

TEST_F(PhysicsSprite3DTest, ModelSpriteCarriesItsBodyIntoTheWorldAndFallsWithIt)
{
    Physics3DRigidBodyDescriptor des = boxDescriptor();
    PhysicsSprite3D* sprite = PhysicsSprite3D::create(cubePath, &des);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getMeshCount(), 1);
    EXPECT_EQ(sprite->getContentSize(), sprite->getBoundingBox().size);
    EXPECT_GT(sprite->getContentSize().width, 0.0f);
    auto* component =
        dynamic_cast<Physics3DComponent*>(sprite->getComponent(Physics3DComponent::getPhysics3DComponentName()));
    ASSERT_NE(component, nullptr);
    Physics3DObject* body = sprite->getPhysicsObj();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(component->getPhysics3DObject(), body);
    EXPECT_EQ(body->getObjType(), Physics3DObject::ObjectType::RIGID_BODY);
    // The body shares the descriptor's shape instead of building another.
    EXPECT_EQ(static_cast<Physics3DRigidBody*>(body)->getShape(), des.shape);
    EXPECT_FLOAT_EQ(static_cast<Physics3DRigidBody*>(body)->getRigidBody()->getInvMass(), 1.0f);

    // Placed before it joins the scene, so the body has to take over the node's position on entry
    // instead of starting at the origin.
    sprite->setPosition3D(Vec3(0, 10, 0));
    scene->addChild(sprite);
    EXPECT_TRUE(inWorld(body));
    // Thirty steps drop it by 9.8 × (1 + ... + 30) / 3600, about 1.27, leaving it near 8.73,
    // inside the range checked below.
    run(30);
    // Half a second of free fall from 10.
    EXPECT_LT(sprite->getPosition3D().y, 9.0f);
    EXPECT_GT(sprite->getPosition3D().y, 8.5f);
    expectVec3Near(origin(body->getWorldTransform()), sprite->getPosition3D(), 1e-4f);
}

TEST_F(PhysicsSprite3DTest, ReaddedSpriteStaysOutOfTheWorldUntilEnabled)
{
    Physics3DRigidBodyDescriptor des = boxDescriptor();
    PhysicsSprite3D* sprite = PhysicsSprite3D::create(cubePath, &des);
    ASSERT_NE(sprite, nullptr);
    scene->addChild(sprite);
    ASSERT_TRUE(inWorld(sprite->getPhysicsObj()));

    // removeFromParent may drop the last other reference, so the test holds one until the sprite
    // is back in the scene.
    sprite->retain();
    sprite->removeFromParent();
    scene->addChild(sprite);
    sprite->release();
    // Leaving the scene took the component out of the world, and entering again does not put it
    // back; only enabling it does.
    EXPECT_FALSE(inWorld(sprite->getPhysicsObj()));
    EXPECT_TRUE(world->getPhysicsComponents().empty());

    sprite->getComponent(Physics3DComponent::getPhysics3DComponentName())->setEnabled(true);
    EXPECT_TRUE(inWorld(sprite->getPhysicsObj()));
}

TEST_F(PhysicsSprite3DTest, UnreadableModelGivesNoSprite)
{
    // The content is a valid cube, so it is the file's extension that gets it refused.
    const std::string wrongKind = write("cube.txt", kCubeObj);
    for (const std::string& path : {folder + "/missing.obj", folder + "/missing.f3b", wrongKind}) {
        SCOPED_TRACE(path);
        Physics3DRigidBodyDescriptor des = boxDescriptor();
        EXPECT_EQ(PhysicsSprite3D::create(path, &des), nullptr);
    }
}

TEST_F(PhysicsSprite3DTest, NoShapeGivesABodilessComponentThatNeverJoins)
{
    Physics3DRigidBodyDescriptor noShape;
    noShape.mass = 1.0f;
    // The cast gives both entries the same type, which the braced list needs; a plain nullptr
    // would not compile.
    for (Physics3DRigidBodyDescriptor* des : {&noShape, static_cast<Physics3DRigidBodyDescriptor*>(nullptr)}) {
        SCOPED_TRACE(des ? "no shape" : "no descriptor");
        PhysicsSprite3D* sprite = PhysicsSprite3D::create(cubePath, des);
        // A body that cannot be made does not stop the sprite: it still gets its component, just
        // with no object in it.
        ASSERT_NE(sprite, nullptr);
        EXPECT_NE(sprite->getComponent(Physics3DComponent::getPhysics3DComponentName()), nullptr);
        EXPECT_EQ(sprite->getPhysicsObj(), nullptr);
        scene->addChild(sprite);
        // Both directions have to do nothing when there is no body to read or move.
        sprite->syncNodeToPhysics();
        sprite->syncPhysicsToNode();
        run(1);
        EXPECT_TRUE(world->getPhysicsObjects().empty());
        EXPECT_TRUE(world->getPhysicsComponents().empty());
        // Leaves the scene empty for the second case.
        sprite->removeFromParent();
    }
}

TEST_F(PhysicsSprite3DTest, BareSpriteHasNoBodyAndIgnoresSyncCalls)
{
    // Made without create, so it has no physics component either, and the calls below must
    // tolerate that.
    auto* sprite = new PhysicsSprite3D();
    ASSERT_TRUE(sprite->init());
    EXPECT_EQ(sprite->getPhysicsObj(), nullptr);
    sprite->setSyncFlag(SyncFlag::NONE);
    sprite->syncNodeToPhysics();
    sprite->syncPhysicsToNode();
    EXPECT_EQ(sprite->getPosition3D(), Vec3::ZERO);
    sprite->release();
}

TEST_F(PhysicsSprite3DTest, OffsetAndSyncFlagReachTheComponent)
{
    Physics3DRigidBodyDescriptor des = boxDescriptor();
    PhysicsSprite3D* sprite = PhysicsSprite3D::create(cubePath, &des, Vec3(0, 1, 0));
    ASSERT_NE(sprite, nullptr);
    sprite->setSyncFlag(SyncFlag::NONE);
    sprite->setPosition3D(Vec3(2, 3, 0));
    scene->addChild(sprite);
    Physics3DObject* body = sprite->getPhysicsObj();

    // Neither side follows the other during steps...
    run(10);
    EXPECT_EQ(sprite->getPosition3D(), Vec3(2, 3, 0));
    const Vec3 fallen = origin(body->getWorldTransform());
    // Ten steps fall only about 0.15. Had entering moved the body to match the node at 3, it would
    // have started at 2 and still be above zero, so this also shows the flag stopped that
    // placement.
    EXPECT_LT(fallen.y, 0.0f);

    // ...but a direct sync goes through the offset: the node sits one unit
    // above the body's origin.
    sprite->syncPhysicsToNode();
    expectVec3Near(sprite->getPosition3D(), fallen + Vec3(0, 1, 0), 1e-4f);
    sprite->setPosition3D(Vec3(2, 3, 0));
    sprite->syncNodeToPhysics();
    // The other direction subtracts the offset: a node at y = 3 puts the body at 2.
    expectVec3Near(origin(body->getWorldTransform()), Vec3(2, 2, 0), 1e-4f);
}

} // namespace
} // namespace fw::test
