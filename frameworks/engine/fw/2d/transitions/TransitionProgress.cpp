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

namespace {

constexpr bool kBar = true;
constexpr bool kRadial = false;

} // namespace

// ---------------------------------------------------------------- TransitionProgress

TransitionProgress* TransitionProgress::create(float t, Scene* scene)
{
    return createInitialized<TransitionProgress>(&TransitionProgress::initWithDuration, t, scene);
}

void TransitionProgress::setupProgress()
{
    _sceneToBeModified = _outScene;
    _from = 100.0f;
    _to = 0.0f;
}

ProgressTimer* TransitionProgress::makeProgressTimer(RenderTexture* /*texture*/)
{
    return nullptr;
}

ProgressTimer* TransitionProgress::makeTimer(RenderTexture* texture, bool bar, bool reverse, const Vec2& midpoint,
                                             const Vec2& barChangeRate)
{
    ProgressTimer* timer = ProgressTimer::create(texture->getSprite());
    if (!timer) {
        return nullptr;
    }
    // The picture's rows are bottom-up, as the GL wrote them.
    timer->getSprite()->setFlippedY(true);
    if (bar) {
        timer->setType(ProgressTimer::Type::BAR);
        timer->setMidpoint(midpoint);
        timer->setBarChangeRate(barChangeRate);
    } else {
        timer->setType(ProgressTimer::Type::RADIAL);
        timer->setReverseDirection(reverse);
    }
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
    addChild(timer, 2, kTimerTag);
}

void TransitionProgress::onExit()
{
    removeChildByTag(kTimerTag, true);
    TransitionScene::onExit();
}

// ---------------------------------------------------------------- the kinds

TransitionProgressRadialCCW* TransitionProgressRadialCCW::create(float t, Scene* scene)
{
    return createInitialized<TransitionProgressRadialCCW>(&TransitionProgressRadialCCW::initWithDuration, t, scene);
}

ProgressTimer* TransitionProgressRadialCCW::makeProgressTimer(RenderTexture* texture)
{
    return makeTimer(texture, kRadial, false, Vec2::ZERO, Vec2::ZERO);
}

TransitionProgressRadialCW* TransitionProgressRadialCW::create(float t, Scene* scene)
{
    return createInitialized<TransitionProgressRadialCW>(&TransitionProgressRadialCW::initWithDuration, t, scene);
}

ProgressTimer* TransitionProgressRadialCW::makeProgressTimer(RenderTexture* texture)
{
    return makeTimer(texture, kRadial, true, Vec2::ZERO, Vec2::ZERO);
}

TransitionProgressHorizontal* TransitionProgressHorizontal::create(float t, Scene* scene)
{
    return createInitialized<TransitionProgressHorizontal>(&TransitionProgressHorizontal::initWithDuration, t, scene);
}

ProgressTimer* TransitionProgressHorizontal::makeProgressTimer(RenderTexture* texture)
{
    return makeTimer(texture, kBar, false, Vec2(1.0f, 0.0f), Vec2(1.0f, 0.0f));
}

TransitionProgressVertical* TransitionProgressVertical::create(float t, Scene* scene)
{
    return createInitialized<TransitionProgressVertical>(&TransitionProgressVertical::initWithDuration, t, scene);
}

ProgressTimer* TransitionProgressVertical::makeProgressTimer(RenderTexture* texture)
{
    return makeTimer(texture, kBar, false, Vec2(0.0f, 0.0f), Vec2(0.0f, 1.0f));
}

TransitionProgressInOut* TransitionProgressInOut::create(float t, Scene* scene)
{
    return createInitialized<TransitionProgressInOut>(&TransitionProgressInOut::initWithDuration, t, scene);
}

void TransitionProgressInOut::setupProgress()
{
    _sceneToBeModified = _inScene;
    _from = 0.0f;
    _to = 100.0f;
}

ProgressTimer* TransitionProgressInOut::makeProgressTimer(RenderTexture* texture)
{
    return makeTimer(texture, kBar, false, Vec2(0.5f, 0.5f), Vec2(1.0f, 1.0f));
}

TransitionProgressOutIn* TransitionProgressOutIn::create(float t, Scene* scene)
{
    return createInitialized<TransitionProgressOutIn>(&TransitionProgressOutIn::initWithDuration, t, scene);
}

ProgressTimer* TransitionProgressOutIn::makeProgressTimer(RenderTexture* texture)
{
    return makeTimer(texture, kBar, false, Vec2(0.5f, 0.5f), Vec2(1.0f, 1.0f));
}

} // namespace fw
