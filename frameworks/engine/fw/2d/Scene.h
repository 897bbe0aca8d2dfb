// The root of a tree the director runs: a node as large as the window with
// the cameras that look at it (a default camera is made with it). It renders
// itself once per visible camera.
#pragma once

#include <vector>

#include "2d/Node.h"

namespace fw {

class Camera;
class EventCustom;
class EventListenerCustom;
class Renderer;

class Scene : public Node {
public:
    static Scene* create();
    static Scene* createWithSize(const Size& size);

    bool init() override;
    bool initWithSize(const Size& size);

    std::string getDescription() const override;

    Camera* getDefaultCamera() const { return _defaultCamera; }
    // The cameras whose scene this is, sorted by render order first when needed.
    const std::vector<Camera*>& getCameras();
    void setCameraOrderDirty() { _cameraOrderDirty = true; }

    // Steps the scene's physics worlds and navigation mesh, when it has them.
    void stepPhysicsAndNavigation(float deltaTime);

    // Once per visible camera: load its view-projection, set its viewport,
    // visit the tree and run the renderer.
    virtual void render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection = nullptr);

    // Re-initialises the default camera for the director's projection.
    void onProjectionChanged(EventCustom* event);

protected:
    friend class Camera;

    Scene();
    ~Scene() override;

    std::vector<Camera*> _cameras;
    Camera* _defaultCamera = nullptr;
    bool _cameraOrderDirty = true;
    EventListenerCustom* _event = nullptr;
};

} // namespace fw
