/*
 * Keeps a reference to the incoming scene from a successful init until destruction, and switches
 * event delivery off on enter and back on at exit.
 */
#include "2d/TransitionScene.h"

#include <new>

#include "2d/EventDispatcher.h"

namespace fw {

TransitionScene* TransitionScene::create(float t, Scene* scene)
{
    auto* ret = new (std::nothrow) TransitionScene();
    if (ret && ret->initWithDuration(t, scene)) {
        ret->autorelease();
        return ret;
    }
    delete ret;
    return nullptr;
}

bool TransitionScene::initWithDuration(float t, Scene* scene)
{
    if (!scene || scene == this || !Scene::init()) {
        return false;
    }
    _duration = t;
    // Retained before the previously held scene is released, so a second init with the same scene
    // cannot free it in between.
    scene->retain();
    FW_SAFE_RELEASE(_inScene);
    _inScene = scene;
    return true;
}

TransitionScene::~TransitionScene()
{
    FW_SAFE_RELEASE(_inScene);
}

void TransitionScene::onEnter()
{
    Scene::onEnter();
    if (_eventDispatcher) {
        _eventDispatcher->setEnabled(false);
    }
}

void TransitionScene::onExit()
{
    Scene::onExit();
    if (_eventDispatcher) {
        _eventDispatcher->setEnabled(true);
    }
}

} // namespace fw
