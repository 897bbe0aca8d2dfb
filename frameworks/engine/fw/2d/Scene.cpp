#include "2d/Scene.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "2d/Camera.h"
#include "2d/Director.h"
#include "2d/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "renderer/Renderer.h"

namespace fw {

Scene* Scene::create()
{
    auto* ret = new (std::nothrow) Scene();
    if (ret && ret->init()) {
        ret->autorelease();
        return ret;
    }
    delete ret;
    return nullptr;
}

Scene* Scene::createWithSize(const Size& size)
{
    auto* ret = new (std::nothrow) Scene();
    if (ret && ret->initWithSize(size)) {
        ret->autorelease();
        return ret;
    }
    delete ret;
    return nullptr;
}

Scene::Scene()
{
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _cameraOrderDirty = true;

    _defaultCamera = Camera::create();
    addChild(_defaultCamera);

    if (_eventDispatcher) {
        _event = _eventDispatcher->addCustomEventListener(
            Director::EVENT_PROJECTION_CHANGED, [this](EventCustom* event) { onProjectionChanged(event); });
        FW_SAFE_RETAIN(_event);
    }
    Camera::setVisitingCamera(nullptr);
}

Scene::~Scene()
{
    if (_event) {
        if (_eventDispatcher) {
            _eventDispatcher->removeEventListener(_event);
        }
        _event->release();
    }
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

std::string Scene::getDescription() const
{
    char buf[48];
    std::snprintf(buf, sizeof(buf), "<Scene | tag = %d>", _tag);
    return buf;
}

const std::vector<Camera*>& Scene::getCameras()
{
    if (_cameraOrderDirty) {
        std::stable_sort(_cameras.begin(), _cameras.end(),
                         [](const Camera* a, const Camera* b) { return a->getRenderOrder() < b->getRenderOrder(); });
        _cameraOrderDirty = false;
    }
    return _cameras;
}

void Scene::stepPhysicsAndNavigation(float deltaTime)
{
    // The physics worlds and the navigation mesh belong to the physics and
    // navigation subsystems; a scene made here has none, so there is nothing
    // to step yet.
}

void Scene::render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection)
{
    Director* director = Director::getInstance();
    const Mat4& transform = getNodeToParentTransform();

    for (Camera* camera : getCameras()) {
        if (!camera->isVisible()) {
            continue;
        }
        Camera::setVisitingCamera(camera);
        if (eyeProjection) {
            camera->setAdditionalProjection(*eyeProjection * camera->getProjectionMatrix().getInversed());
        }
        director->pushProjectionMatrix(0);
        director->loadProjectionMatrix(camera->getViewProjectionMatrix(), 0);

        camera->apply();
        visit(renderer, transform, 0);
        renderer->render();
        camera->restore();

        director->popProjectionMatrix(0);
    }
    Camera::setVisitingCamera(nullptr);
}

void Scene::onProjectionChanged(EventCustom* /*event*/)
{
    if (_defaultCamera) {
        _defaultCamera->initDefault();
    }
}

} // namespace fw
