/*
 * Carries two scenes through a transition's life. Initialising retains the incoming scene and the
 * director's running one; entering turns events off and enters the incoming scene, after which a
 * subclass animates both. The animation ends in finish, which rests the scenes and schedules
 * commitNewScene, and that asks the director to replace the transition with the incoming scene.
 * Exit and cleanup then pass on to the scenes the calls they are still owed. The _animating flag
 * spans entering to hand-over and tells whether leftover actions must be stopped.
 */
#include "2d/transitions/TransitionScene.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "2d/RenderTexture.h"
#include "2d/Sprite.h"
#include "2d/actions/ActionInstant.h"
#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "base/RefAssign.h"
#include "base/ScriptSupport.h"
#include "base/fwCreate.h"

namespace fw {

namespace {

// Position (0, 0), scale 1, rotation 0 and no additional transform.
void putAtRest(Node* scene)
{
    scene->setPosition(Vec2::ZERO);
    scene->setScale(1.0f);
    scene->setRotation(0.0f);
    scene->setAdditionalTransform(static_cast<const Mat4*>(nullptr));
}

// Whole points of a window side; out-of-range sides become 0 (no texture)
// rather than an undefined conversion.
int wholePoints(float side)
{
    // A NaN fails both comparisons and so gives 0 too. The upper bound lies below the largest
    // 32-bit int; 480.7 becomes 480.
    return side >= 0.0f && side < 1e9f ? static_cast<int>(side) : 0;
}

} // namespace

// ---------------------------------------------------------------- TransitionScene

TransitionScene* TransitionScene::create(float t, Scene* scene)
{
    return createInitialized<TransitionScene>(&TransitionScene::initWithDuration, t, scene);
}

bool TransitionScene::initWithDuration(float t, Scene* scene)
{
    Director* director = Director::getInstance();
    // A transition into itself would retain itself and never be freed.
    if (!scene || scene == this || scene == director->getRunningScene()) {
        return false;
    }
    if (!Scene::init()) {
        return false;
    }
    _duration = t;

    // Retained before the old one is released, so initialising again with the same scene cannot
    // free it in between.
    scene->retain();
    FW_SAFE_RELEASE(_inScene);
    _inScene = scene;

    Scene* outScene = director->getRunningScene();
    if (!outScene) {
        outScene = Scene::create();
    }
    assignRetained(_outScene, outScene);

    // Called from here and not from the constructor, where a virtual call would not reach a
    // subclass's override.
    chooseSceneOrder();
    return true;
}

TransitionScene::~TransitionScene()
{
    // The finish actions share this pointer; clearing it turns any that live on into no-ops.
    if (_self) {
        *_self = nullptr;
    }
    // Also here for a transition that goes without a cleanup (one that was
    // the outgoing scene of another).
    stopAnimation();
    FW_SAFE_RELEASE(_inScene);
    FW_SAFE_RELEASE(_outScene);
}

void TransitionScene::stopAnimation()
{
    // After the hand-over the incoming scene runs on its own, and stopping its actions then would
    // kill those it started for itself.
    if (!_animating) {
        return;
    }
    _animating = false;
    if (_inScene) {
        _inScene->stopAllActions();
    }
    if (_outScene) {
        _outScene->stopAllActions();
    }
}

CallFunc* TransitionScene::finishAction()
{
    return callWhileAlive([this] { finish(); });
}

CallFunc* TransitionScene::callWhileAlive(std::function<void()> func)
{
    // A copy of the action (a clone) may outlast this transition.
    if (!_self) {
        // Made on first use and shared by every action of this transition, so one write in the
        // destructor reaches them all.
        _self = std::make_shared<TransitionScene*>(this);
    }
    std::shared_ptr<TransitionScene*> self = _self;
    return CallFunc::create([self, func = std::move(func)] {
        if (*self) {
            func();
        }
    });
}

RenderTexture* TransitionScene::createWindowTexture()
{
    const Size size = Director::getInstance()->getWinSize();
    RenderTexture* texture = RenderTexture::create(wholePoints(size.width), wholePoints(size.height),
                                                   PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES);
    if (texture) {
        texture->getSprite()->setAnchorPoint(Vec2(0.5f, 0.5f));
        texture->setPosition(size.width / 2, size.height / 2);
        texture->setAnchorPoint(Vec2(0.5f, 0.5f));
    }
    return texture;
}

void TransitionScene::finish()
{
    if (_inScene) {
        _inScene->setVisible(true);
        putAtRest(_inScene);
    }
    if (_outScene) {
        _outScene->setVisible(false);
        putAtRest(_outScene);
    }
    // This usually runs inside an action on one of the two scenes, so the switch is left to the
    // scheduler.
    schedule(FW_SCHEDULE_SELECTOR(TransitionScene::commitNewScene), 0.0f);
}

void TransitionScene::commitNewScene(float /*dt*/)
{
    // An interval of 0 repeats on each tick, so the first call cancels it, or the replacement
    // would be requested again.
    unschedule(FW_SCHEDULE_SELECTOR(TransitionScene::commitNewScene));
    Director* director = Director::getInstance();
    // Whether this transition came with a replace (true) or a push (false):
    // the replace below sets the flag again.
    _isSendCleanupToScene = director->isSendCleanupToScene();
    if (_inScene) {
        director->replaceScene(_inScene);
        // From here on cleanup and the destructor leave the actions on both scenes alone.
        _animating = false;
    }
    if (_outScene) {
        // Undoes the hiding done by finish: after a push the outgoing scene is still on the
        // director's stack and has to show when it comes back.
        _outScene->setVisible(true);
    }
}

void TransitionScene::hideOutShowIn()
{
    if (_inScene) {
        _inScene->setVisible(true);
    }
    if (_outScene) {
        _outScene->setVisible(false);
    }
}

void TransitionScene::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Scene::draw(renderer, transform, flags);
    // The two scenes are not children of the transition, so nothing else would draw them; the
    // later visit ends up on top.
    Scene* under = _isInSceneOnTop ? _outScene : _inScene;
    Scene* over = _isInSceneOnTop ? _inScene : _outScene;
    if (under) {
        under->visit(renderer, transform, flags);
    }
    if (over) {
        over->visit(renderer, transform, flags);
    }
}

void TransitionScene::onEnter()
{
    Scene::onEnter();
    _animating = true;
    Director::getInstance()->getEventDispatcher()->setEnabled(false);
    if (_outScene) {
        _outScene->onExitTransitionDidStart();
    }
    if (_inScene) {
        // Subclasses call this method first, so the incoming scene has already entered when they
        // start actions on it.
        _inScene->onEnter();
    }
}

void TransitionScene::onExit()
{
    Scene::onExit();
    // Input is back on before the incoming scene learns that its entry is complete.
    Director::getInstance()->getEventDispatcher()->setEnabled(true);
    if (_outScene) {
        _outScene->onExit();
    }
    if (_inScene) {
        _inScene->onEnterTransitionDidFinish();
    }
    if (ScriptEngineProtocol* engine = ScriptEngineManager::peekScriptEngine()) {
        engine->garbageCollect();
    }
}

void TransitionScene::cleanup()
{
    Scene::cleanup();
    stopAnimation();
    // The flag stays false after a push and until the hand-over has read it. A pushed-over scene
    // must keep its actions and schedules for its return.
    if (_isSendCleanupToScene && _outScene) {
        _outScene->cleanup();
    }
}

// ---------------------------------------------------------------- TransitionSceneOriented

TransitionSceneOriented* TransitionSceneOriented::create(float t, Scene* scene, int orientation)
{
    // A lambda, because the initialiser has two overloads in this class and the call has to pass
    // the orientation as well.
    return createInitialized<TransitionSceneOriented>(
        [&](TransitionSceneOriented* object) { return object->initWithDuration(t, scene, orientation); });
}

bool TransitionSceneOriented::initWithDuration(float t, Scene* scene, int orientation)
{
    if (!TransitionScene::initWithDuration(t, scene)) {
        return false;
    }
    _orientation = orientation;
    return true;
}

} // namespace fw
