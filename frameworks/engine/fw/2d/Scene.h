// The root of a tree the director runs: a node as large as the window with
// the cameras that look at it (a default camera is made with it). It renders
// itself once per visible camera and owns its physics worlds and navigation
// mesh, which the director steps before drawing.
#pragma once

#include <vector>

#include "2d/Node.h"
#include "2d/ScenePhysics.h"

namespace fw {

class Camera;
class EventCustom;
class EventListenerCustom;
class Renderer;
class SceneLight;

class Scene : public Node {
public:
    static Scene* create();
    static Scene* createWithSize(const Size& size);
    // With a 2D and a 3D physics world; null when the 3D world cannot be made.
    static Scene* createWithPhysics();

    // Defaults and the default camera, without init (no size yet; create
    // inits). Public so that a script's constructor binding can make one.
    Scene();

    bool init() override;
    bool initWithSize(const Size& size);
    bool initWithPhysics();

    // "<Scene | tag = %d>".
    std::string getDescription() const override;
    // True for a transition between two scenes: the director hands the
    // outgoing scene to it instead of ending it.
    virtual bool isTransition() const { return false; }

    Camera* getDefaultCamera() const { return _defaultCamera; }
    // The cameras whose scene this is, sorted by render order first when needed.
    const std::vector<Camera*>& getCameraList();
    const std::vector<Camera*>& getCameras() { return getCameraList(); }
    void setCameraOrderDirty() { _cameraOrderDirty = true; }

    // The lights running in this scene, in the order they entered; not
    // retained. They add and remove themselves (SceneLight).
    const std::vector<SceneLight*>& getLights() const { return _lights; }

    ScenePhysicsWorld* getPhysicsWorld() const { return _physicsWorld; }
    ScenePhysics3DWorld* getPhysics3DWorld() const { return _physics3DWorld; }
    SceneNavMesh* getNavMesh() const { return _navMesh; }
    void setNavMesh(SceneNavMesh* navMesh);
    void setPhysics3DDebugCamera(Camera* camera);
    void setNavMeshDebugCamera(Camera* camera);

    // 2D world (when it steps itself), then 3D world, then navigation mesh.
    void stepPhysicsAndNavigation(float deltaTime);

    // Once per visible camera: load its view-projection, apply it, clear its
    // background, visit the tree and run the renderer.
    virtual void render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection = nullptr);
    virtual void render(Renderer* renderer, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                        unsigned int multiViewCount);

    // Keeps the default camera: it is added back after the others go.
    void removeAllChildren() override;

    // Re-initialises the default camera for the director's projection.
    void onProjectionChanged(EventCustom* event);

protected:
    friend class Camera;
    friend class SceneLight;

    ~Scene() override;

    std::vector<Camera*> _cameras;
    Camera* _defaultCamera = nullptr;
    bool _cameraOrderDirty = true;
    EventListenerCustom* _event = nullptr;
    std::vector<SceneLight*> _lights;
    ScenePhysicsWorld* _physicsWorld = nullptr;
    ScenePhysics3DWorld* _physics3DWorld = nullptr;
    Camera* _physics3dDebugCamera = nullptr;
    SceneNavMesh* _navMesh = nullptr;
    Camera* _navMeshDebugCamera = nullptr;
};

// A node that lights the 3D content of its scene: while it runs in a scene it
// is on that scene's light list, once. The scene never calls its lights. The
// 3D subsystem's BaseLight is the class that derives from this, and its
// meshes read the list.
class SceneLight : public Node {
public:
    // Joins the scene's light list (once) before the node's own enter.
    void onEnter() override;
    // Leaves the list of the scene it joined.
    void onExit() override;

protected:
    SceneLight() = default;

private:
    // The scene whose list holds this light; null while in none.
    Scene* _listedIn = nullptr;
};

} // namespace fw
