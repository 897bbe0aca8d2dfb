// What the 2D physics binding tests share: scenes made with physics get a
// world of the physics module and a 3D world that stands still (such a scene
// needs one), and the director's dispatcher is on, so contact events reach
// the listeners scripts add.
#pragma once

#include "2d/ScenePhysics.h"
#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "physics/PhysicsWorld.h"

namespace fw::test {

class Still3DWorld : public ScenePhysics3DWorld {
public:
    void stepSimulate(float) override {}
    bool isDebugDrawEnabled() const override { return false; }
    void debugDraw(Renderer*) override {}
};

inline void installPhysicsScenes()
{
    ScenePhysicsFactory factory;
    factory.create3DWorld = [](const Physics3DWorldDes&) -> ScenePhysics3DWorld* {
        auto* world = new Still3DWorld();
        world->autorelease();
        return world;
    };
    ScenePhysicsFactory::install(factory);
    PhysicsWorld::installSceneFactory();
    // A director without a GL view keeps its dispatcher off.
    Director::getInstance()->getEventDispatcher()->setEnabled(true);
}

} // namespace fw::test
