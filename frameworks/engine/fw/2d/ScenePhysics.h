// What a scene uses of the physics and navigation subsystems: its 2D and 3D
// physics worlds and its navigation mesh. Those subsystems implement these
// interfaces and install the factory, so the scene graph does not link to
// them (their PhysicsWorld, Physics3DWorld and NavMesh derive from these);
// a scene made without a factory has no worlds.
#pragma once

#include <functional>

#include "base/Ref.h"
#include "math/Vec3.h"

namespace fw {

class Renderer;
class Scene;

// A scene's 2D physics world; owned and deleted by the scene.
class ScenePhysicsWorld {
public:
    virtual ~ScenePhysicsWorld() = default;
    // Whether the scene steps the world each frame.
    virtual bool isAutoStep() const = 0;
    // userCall is false for the scene's automatic step.
    virtual void update(float delta, bool userCall) = 0;
};

// The settings a 3D physics world is made with.
struct Physics3DWorldDes {
    Vec3 gravity{0.0f, -9.8f, 0.0f};
    bool isDebugDrawEnabled = false;
};

class ScenePhysics3DWorld : public Ref {
public:
    virtual void stepSimulate(float delta) = 0;
    virtual bool isDebugDrawEnabled() const = 0;
    virtual void debugDraw(Renderer* renderer) = 0;
};

class SceneNavMesh : public Ref {
public:
    // Steps the mesh, its agents and obstacles.
    virtual void update(float delta) = 0;
    virtual void debugDraw(Renderer* renderer) = 0;
};

// Installed by the physics subsystem: makes a scene's worlds.
struct ScenePhysicsFactory {
    // A new 2D world for the scene (owned by it), or null.
    std::function<ScenePhysicsWorld*(Scene* scene)> construct2DWorld;
    // An autoreleased 3D world, or null.
    std::function<ScenePhysics3DWorld*(const Physics3DWorldDes& des)> create3DWorld;

    static void install(const ScenePhysicsFactory& factory) { current() = factory; }
    static void uninstall() { current() = ScenePhysicsFactory(); }
    static ScenePhysicsFactory& current()
    {
        static ScenePhysicsFactory factory;
        return factory;
    }
};

} // namespace fw
