/*
 * Sets a scene up with a default camera and optional physics worlds, steps those worlds, and draws
 * the node tree once for each visible camera. A frame takes the cameras in render order: the
 * camera's matrices are loaded, the tree is visited to queue commands, and the renderer runs
 * before the matrices are popped. The visiting camera and the renderer's pass view tell the rest
 * of the engine which pass is running; both are set per camera and reset at the end.
 */
#include "2d/Scene.h"

#include <algorithm>
#include <cstdio>

#include "2d/Camera.h"
#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "renderer/RenderPassView.h"
#include "renderer/Renderer.h"

namespace fw {

Scene* Scene::create()
{
    return createInitialized<Scene>(&Scene::init);
}

Scene* Scene::createWithSize(const Size& size)
{
    return createInitialized<Scene>(&Scene::initWithSize, size);
}

Scene* Scene::createWithPhysics()
{
    return createInitialized<Scene>(&Scene::initWithPhysics);
}

Scene::Scene()
{
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _cameraOrderDirty = true;

    _defaultCamera = Camera::create();
    addChild(_defaultCamera);

    if (_eventDispatcher) {
        _event = _eventDispatcher->addCustomEventListener(Director::EVENT_PROJECTION_CHANGED,
                                                          [this](EventCustom* event) { onProjectionChanged(event); });
        // Keeps the listener alive for the destructor, which hands this same pointer back to the
        // dispatcher. The lambda captures this, so the listener must be removed before the scene
        // is gone.
        FW_SAFE_RETAIN(_event);
    }
    Camera::setVisitingCamera(nullptr);
}

Scene::~Scene()
{
    // Cameras that outlive the scene must not reach back into it.
    for (Camera* camera : _cameras) {
        camera->_scene = nullptr;
    }
    _cameras.clear();
    FW_SAFE_RELEASE_NULL(_physics3DWorld);
    FW_SAFE_RELEASE_NULL(_physics3dDebugCamera);
    FW_SAFE_RELEASE_NULL(_navMesh);
    FW_SAFE_RELEASE_NULL(_navMeshDebugCamera);
    if (_event) {
        if (_eventDispatcher) {
            _eventDispatcher->removeEventListener(_event);
        }
        _event->release();
    }
    delete _physicsWorld;
    _physicsWorld = nullptr;
}

bool Scene::init()
{
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

bool Scene::initWithSize(const Size& size)
{
    setContentSize(size);
    return true;
}

bool Scene::initWithPhysics()
{
    const ScenePhysicsFactory& factory = ScenePhysicsFactory::current();
    if (factory.construct2DWorld) {
        _physicsWorld = factory.construct2DWorld(this);
    }
    setContentSize(Director::getInstance()->getWinSize());

    Physics3DWorldDes des;
    des.gravity = Vec3(0.0f, -9.8f, 0.0f);
    _physics3DWorld = factory.create3DWorld ? factory.create3DWorld(des) : nullptr;
    // Only the 3D world decides success: no factory function, or one that returns null, ends in
    // false. A missing 2D world is accepted, and stepping skips it.
    if (!_physics3DWorld) {
        return false;
    }
    // The factory returns the world autoreleased, so the scene takes its own reference, released
    // in the destructor.
    _physics3DWorld->retain();
    return true;
}

void Scene::setNavMesh(SceneNavMesh* navMesh)
{
    if (_navMesh == navMesh) {
        return;
    }
    assignRetained(_navMesh, navMesh);
}

void Scene::setPhysics3DDebugCamera(Camera* camera)
{
    assignRetained(_physics3dDebugCamera, camera);
}

void Scene::setNavMeshDebugCamera(Camera* camera)
{
    assignRetained(_navMeshDebugCamera, camera);
}

void Scene::removeAllChildren()
{
    Camera* defaultCamera = _defaultCamera;
    // Removing the children drops the reference the child list holds on the camera; this extra one
    // keeps it alive until addChild has taken it back.
    FW_SAFE_RETAIN(defaultCamera);
    Node::removeAllChildrenWithCleanup(true);
    if (defaultCamera) {
        addChild(defaultCamera);
        defaultCamera->release();
    }
}

std::string Scene::getDescription() const
{
    char buf[48];
    // The longest text is 27 characters, with an 11-character tag such as -2147483648, so 48 bytes
    // hold it and its terminator.
    std::snprintf(buf, sizeof(buf), "<Scene | tag = %d>", _tag);
    return buf;
}

const std::vector<Camera*>& Scene::getCameraList()
{
    if (_cameraOrderDirty) {
        // Stable, so cameras of equal render order keep their relative places: orders 1, 0, 1
        // become 0, 1, 1 with the two 1s as they were.
        std::stable_sort(_cameras.begin(), _cameras.end(),
                         [](const Camera* a, const Camera* b) { return a->getRenderOrder() < b->getRenderOrder(); });
        _cameraOrderDirty = false;
    }
    return _cameras;
}

void Scene::stepPhysicsAndNavigation(float deltaTime)
{
    if (_physicsWorld && _physicsWorld->isAutoStep()) {
        _physicsWorld->update(deltaTime, false);
    }
    if (_physics3DWorld) {
        _physics3DWorld->stepSimulate(deltaTime);
    }
    if (_navMesh) {
        _navMesh->update(deltaTime);
    }
}

void Scene::render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection)
{
    render(renderer, &eyeTransform, eyeProjection, 1);
}

namespace {

// Steps 3 and 4 of a camera's pass: load its matrices into every eye's
// projection stack, then bind its target and clear its background.
void beginCameraPass(Director* director, Camera* camera, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                     unsigned int eyes)
{
    for (unsigned int i = 0; i < eyes; ++i) {
        if (eyeProjections) {
            // Expresses the eye's projection E relative to the camera's projection P, as E times
            // the inverse of P, so that multiplying by P gives E again. It is set before the
            // view-projection is read for the stack below.
            camera->setAdditionalProjection(eyeProjections[i] * camera->getProjectionMatrix().getInversed());
        }
        if (eyeTransforms) {
            camera->setAdditionalTransform(eyeTransforms[i].getInversed());
        }
        // Pushed once per eye; endCameraPass must be given the same eye count so that it pops as
        // many.
        director->pushProjectionMatrix(i);
        director->loadProjectionMatrix(camera->getViewProjectionMatrix(), i);
    }
    camera->apply();
    camera->clearBackground();
}

// The record of the camera's pass that the renderer reads while it draws.
// Taken after the camera is applied, so its view-moved flag is this frame's.
void describePass(Director* director, const Camera* camera, RenderPassView* view)
{
    view->viewProjection = camera->getViewProjectionMatrix();
    view->view = camera->getViewMatrix();
    view->winSize = director->getWinSize();
    view->visibleRect = Rect(director->getVisibleOrigin(), director->getVisibleSize());
    view->cameraFlag = camera->getCameraFlag();
    view->cameraDepth = camera->getDepth();
    const Scene* running = director->getRunningScene();
    // True only for the default camera of the running scene; other cameras, and passes with no
    // scene running, get false.
    view->culls = running && running->getDefaultCamera() == camera;
    view->viewChanged = camera->isViewProjectionUpdated();
    view->setUpWorldCulling();
}

void endCameraPass(Director* director, Camera* camera, unsigned int eyes)
{
    camera->restore();
    for (unsigned int i = 0; i < eyes; ++i) {
        director->popProjectionMatrix(i);
    }
}

} // namespace

void Scene::render(Renderer* renderer, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                   unsigned int multiViewCount)
{
    Director* director = Director::getInstance();
    const Mat4 transform = getNodeToParentTransform();
    Camera* defaultFlagCamera = nullptr;

    // Held for the pass: a node's visit may take a camera out of the scene.
    // The copy lives on the stack for the usual handful of cameras, so a
    // frame does not allocate.
    const std::vector<Camera*>& list = getCameraList();
    constexpr size_t kFixedCameras = 8;
    Camera* fixedCameras[kFixedCameras];
    std::vector<Camera*> manyCameras;
    Camera** first = fixedCameras;
    if (list.size() > kFixedCameras) {
        manyCameras = list;
        first = manyCameras.data();
    } else {
        std::copy(list.begin(), list.end(), fixedCameras);
    }
    // Both ends are fixed from the copied list before the first visit, so cameras added or removed
    // during the pass change neither the loop nor the releases at the end.
    Camera** const last = first + list.size();
    for (Camera** it = first; it != last; ++it) {
        (*it)->retain();
    }
    // The pass view follows the visiting camera: set with it, kept through
    // the debug pass below, and given back with it at the end.
    const RenderPassView* enclosingView = renderer ? renderer->getPassView() : nullptr;
    RenderPassView passView;
    for (Camera** it = first; it != last; ++it) {
        Camera* camera = *it;
        if (!camera->isVisible()) {
            continue;
        }
        Camera::setVisitingCamera(camera);
        if (camera->getCameraFlag() == static_cast<unsigned short>(CameraFlag::DEFAULT)) {
            defaultFlagCamera = camera;
        }
        beginCameraPass(director, camera, eyeTransforms, eyeProjections, multiViewCount);
        if (renderer) {
            describePass(director, camera, &passView);
            renderer->setPassView(&passView);
        }
        visit(renderer, transform, 0);
        if (_navMesh && _navMeshDebugCamera == camera) {
            _navMesh->debugDraw(renderer);
        }
        // Runs what this visit queued while the camera's matrices and target are still in place;
        // left until the next camera, the commands would be drawn with that camera's view.
        renderer->render();
        endCameraPass(director, camera, multiViewCount);
    }

    if (_physics3DWorld && _physics3DWorld->isDebugDrawEnabled()) {
        // Without a debug camera the world is drawn through the last visible camera whose flag is
        // exactly DEFAULT. When there is none, for example because it is hidden, the debug pass is
        // skipped.
        Camera* camera = _physics3dDebugCamera ? _physics3dDebugCamera : defaultFlagCamera;
        if (camera) {
            beginCameraPass(director, camera, eyeTransforms, eyeProjections, multiViewCount);
            _physics3DWorld->debugDraw(renderer);
            renderer->render();
            endCameraPass(director, camera, multiViewCount);
        }
    }

    Camera::setVisitingCamera(nullptr);
    if (renderer) {
        // passView is a local of this call, so the renderer must stop pointing at it before the
        // function returns. A render nested in another one gives the outer view back.
        renderer->setPassView(enclosingView);
    }
    for (Camera** it = first; it != last; ++it) {
        (*it)->release();
    }
}

void Scene::onProjectionChanged(EventCustom* /*event*/)
{
    if (_defaultCamera) {
        _defaultCamera->initDefault();
    }
}

void SceneLight::onEnter()
{
    if (Scene* scene = getScene()) {
        std::vector<SceneLight*>& lights = scene->_lights;
        // The search keeps a light that enters again from being listed twice; a light with no
        // scene above it is not listed.
        if (std::find(lights.begin(), lights.end(), this) == lights.end()) {
            lights.push_back(this);
        }
        _listedIn = scene;
    }
    Node::onEnter();
}

void SceneLight::onExit()
{
    // The scene it joined, even when the node has moved since: a light
    // listed there must not outlive its entry.
    if (_listedIn) {
        std::vector<SceneLight*>& lights = _listedIn->_lights;
        const auto it = std::find(lights.begin(), lights.end(), this);
        if (it != lights.end()) {
            lights.erase(it);
        }
        _listedIn = nullptr;
    }
    Node::onExit();
}

} // namespace fw
