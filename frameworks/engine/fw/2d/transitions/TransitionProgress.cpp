/*
 * Wipes a still picture of one scene across the window. On entering, setupProgress picks the scene
 * and the percentage range, that scene is drawn into a texture, and makeProgressTimer wraps the
 * texture's sprite in a timer. An action then runs the timer's percentage and ends in finish. The
 * order matters, since both the picture and the timer's first percentage depend on what
 * setupProgress stored. Whenever no timer results, the transition finishes without a wipe.
 */
#include "2d/transitions/TransitionProgress.h"

#include "2d/RenderTexture.h"
#include "2d/Sprite.h"
#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionInterval.h"
#include "2d/actions/ActionProgressTimer.h"
#include "2d/core/Director.h"
#include "2d/nodes/ProgressTimer.h"
#include "base/fwCreate.h"

namespace fw {

// ---------------------------------------------------------------- TransitionProgress

TransitionProgress* TransitionProgress::create(float t, Scene* scene)
{
    return createInitialized<TransitionProgress>(&TransitionProgress::initWithDuration, t, scene);
}

void TransitionProgress::setupProgress()
{
    // For the in-out kind this gives the incoming scene and 0 to 100; for the others the outgoing
    // scene and 100 to 0.
    const bool incoming = _wipe.growsIncoming;
    _sceneToBeModified = incoming ? _inScene : _outScene;
    _from = incoming ? 0.0f : 100.0f;
    _to = incoming ? 100.0f : 0.0f;
}

ProgressTimer* TransitionProgress::makeProgressTimer(RenderTexture* texture)
{
    // Only the constructor that takes a wipe sets this flag, so a plain TransitionProgress ends
    // here and onEnter takes its fallback.
    if (!_wipes) {
        return nullptr;
    }
    ProgressTimer* timer = ProgressTimer::create(texture->getSprite());
    if (!timer) {
        return nullptr;
    }
    // The picture's rows are bottom-up, as the GL wrote them.
    timer->getSprite()->setFlippedY(true);
    if (_wipe.bar) {
        timer->setType(ProgressTimer::Type::BAR);
        timer->setMidpoint(_wipe.midpoint);
        timer->setBarChangeRate(_wipe.barChangeRate);
    } else {
        timer->setType(ProgressTimer::Type::RADIAL);
        timer->setReverseDirection(_wipe.reverse);
    }
    // Set before the first frame, so that the picture starts out whole at 100 or unseen at 0.
    timer->setPercentage(_from);
    const Size size = Director::getInstance()->getWinSize();
    timer->setPosition(size.width / 2, size.height / 2);
    timer->setAnchorPoint(Vec2(0.5f, 0.5f));
    return timer;
}

void TransitionProgress::onEnter()
{
    TransitionScene::onEnter();
    if (!_inScene || !_outScene) {
        return;
    }
    setupProgress();

    ProgressTimer* timer = nullptr;
    if (RenderTexture* texture = createWindowTexture(); texture && _sceneToBeModified) {
        // The picture, taken once on opaque black.
        texture->beginWithClear(0.0f, 0.0f, 0.0f, 1.0f);
        _sceneToBeModified->visit();
        texture->end();
        // Only after the picture is taken, because a hidden scene would draw nothing into it. When
        // the incoming scene is the one wiped, the outgoing scene stays visible, drawn over the
        // real incoming one until the picture has grown.
        if (_sceneToBeModified == _outScene) {
            hideOutShowIn();
        }
        timer = makeProgressTimer(texture);
    }
    if (!timer) {
        // Nothing to wipe with: straight to the incoming scene, input back on
        // at the hand-over.
        finish();
        return;
    }
    timer->runAction(Sequence::create(ProgressFromTo::create(_duration, _from, _to), finishAction(), nullptr));
    // A positive z order draws the timer after the transition's own draw, which visits the two
    // scenes, so the picture lies over both.
    addChild(timer, 2, kTimerTag);
}

void TransitionProgress::onExit()
{
    // The wipe runs on the timer and not on either scene, so stopping the scenes' actions does not
    // end it; removing the timer with cleanup does.
    removeChildByTag(kTimerTag, true);
    TransitionScene::onExit();
}

// ---------------------------------------------------------------- the kinds

TransitionProgressRadialCCW* TransitionProgressRadialCCW::create(float t, Scene* scene)
{
    return createInitialized<TransitionProgressRadialCCW>(&TransitionProgressRadialCCW::initWithDuration, t, scene);
}

TransitionProgressRadialCW* TransitionProgressRadialCW::create(float t, Scene* scene)
{
    return createInitialized<TransitionProgressRadialCW>(&TransitionProgressRadialCW::initWithDuration, t, scene);
}

TransitionProgressHorizontal* TransitionProgressHorizontal::create(float t, Scene* scene)
{
    return createInitialized<TransitionProgressHorizontal>(&TransitionProgressHorizontal::initWithDuration, t, scene);
}

TransitionProgressVertical* TransitionProgressVertical::create(float t, Scene* scene)
{
    return createInitialized<TransitionProgressVertical>(&TransitionProgressVertical::initWithDuration, t, scene);
}

TransitionProgressInOut* TransitionProgressInOut::create(float t, Scene* scene)
{
    return createInitialized<TransitionProgressInOut>(&TransitionProgressInOut::initWithDuration, t, scene);
}

TransitionProgressOutIn* TransitionProgressOutIn::create(float t, Scene* scene)
{
    return createInitialized<TransitionProgressOutIn>(&TransitionProgressOutIn::initWithDuration, t, scene);
}

} // namespace fw
