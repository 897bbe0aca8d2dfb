// Shared by the 2D physics tests: a director without a GL view, scenes made
// with physics (with a stand-in 3D world, which such a scene also needs), a
// world pinned to one solver thread so runs repeat exactly, and the space's
// step count and last step time.
#pragma once

#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_structs.h>
// The multi-threaded space's header lacks the C linkage block the others have.
extern "C" {
#include <chipmunk/cpHastySpace.h>
}
#include <gtest/gtest.h>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "2d/ScenePhysics.h"
#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "DirectorFixture.h"
#include "base/AutoreleasePool.h"
#include "base/ScriptSupport.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsContact.h"
#include "physics/PhysicsShape.h"
#include "physics/PhysicsWorld.h"

namespace fw::test {

class Still3DWorld : public ScenePhysics3DWorld {
public:
    void stepSimulate(float) override {}
    bool isDebugDrawEnabled() const override { return false; }
    void debugDraw(Renderer*) override {}
};

class PhysicsTest : public FreshDirectorTest {
protected:
    void SetUp() override
    {
        director = Director::getInstance();
        // A director without a GL view keeps its dispatcher off.
        director->getEventDispatcher()->setEnabled(true);
        ScenePhysicsFactory factory;
        factory.create3DWorld = [](const Physics3DWorldDes&) -> ScenePhysics3DWorld* {
            auto* world = new Still3DWorld();
            world->autorelease();
            return world;
        };
        ScenePhysicsFactory::install(factory);
        PhysicsWorld::installSceneFactory();
        scene = Scene::createWithPhysics();
        ASSERT_NE(scene, nullptr);
        scene->retain();
        world = static_cast<PhysicsWorld*>(scene->getPhysicsWorld());
        ASSERT_NE(world, nullptr);
        cpHastySpaceSetThreads(world->getSpace(), 1);
    }

    void TearDown() override
    {
        ScenePhysicsFactory::uninstall();
        FW_SAFE_RELEASE_NULL(scene);
        director->getEventDispatcher()->removeCustomEventListeners(PhysicsContact::EVENT_NAME);
        PoolManager::getInstance()->getCurrentPool()->clear();
        FreshDirectorTest::TearDown();
    }

    // A node in the scene at position with the body attached.
    Node* addNode(PhysicsBody* body, const Vec2& position, const Size& contentSize = Size(0, 0))
    {
        Node* node = Node::create();
        node->setContentSize(contentSize);
        node->setPosition(position);
        scene->addChild(node);
        node->setPhysicsBody(body);
        return node;
    }

    // A ball of radius 1 and a floor along y = 0, the ball's centre at height.
    struct Drop {
        PhysicsBody* ball;
        PhysicsBody* floor;
        Node* ballNode;
    };
    Drop drop(float height = 3.0f)
    {
        PhysicsBody* floor = PhysicsBody::createEdgeSegment(Vec2(-50, 0), Vec2(50, 0), PhysicsMaterial(1, 0, 1), 0);
        addNode(floor, Vec2::ZERO);
        PhysicsBody* ball = PhysicsBody::createCircle(1, PhysicsMaterial(1, 0, 1));
        Node* ballNode = addNode(ball, Vec2(0, height));
        return {ball, floor, ballNode};
    }
    // Fixed 60 Hz frames.
    void run(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            world->update(1.0f / 60.0f, true);
        }
    }
    void listen(EventListenerPhysicsContact* listener)
    {
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }

    bool inSpace(PhysicsBody* body) const { return cpSpaceContainsBody(world->getSpace(), body->getCPBody()); }
    unsigned steps() const { return static_cast<unsigned>(world->getSpace()->stamp); }
    double lastStep() const { return world->getSpace()->curr_dt; }

    Director* director = nullptr;
    Scene* scene = nullptr;
    PhysicsWorld* world = nullptr;
};

} // namespace fw::test
