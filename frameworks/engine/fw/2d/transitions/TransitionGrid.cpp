/*
 * Runs grid effects on proxy nodes that draw the scenes while a transition plays. The proxies are
 * not children, so the transitions pass drawing, entering, leaving and cleanup on to them by hand
 * and own one reference to each from constructor to destructor. onEnter points a proxy at its
 * scene, enters it and starts a sequence of effect, finish and grid switch-off; when no effect
 * could be made, it calls finish directly. onExit takes the scene away from the proxy before the
 * base exits, while running actions are stopped in cleanup and again in the destructor.
 */
#include "2d/transitions/TransitionGrid.h"

#include <algorithm>

#include "2d/actions/ActionEase.h"
#include "2d/actions/ActionGrid.h"
#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionInterval.h"
#include "2d/actions/ActionPageTurn3D.h"
#include "2d/actions/ActionTiledGrid.h"
#include "2d/actions/ActionWrappers.h"
#include "2d/actions/NodeGrid.h"
#include "2d/core/Director.h"
#include "base/fwCreate.h"

namespace fw {

namespace {

// 12 rows and as many columns as keep the tiles roughly square. A window no
// tile grid fits (one far wider than high) gets a size the grid actions
// refuse, and the transition then hands over at once.
Size tileGridSize()
{
    const Size win = Director::getInstance()->getWinSize();
    // A 960 x 640 window gives 1.5 x 12 = 18 columns, and 1136 x 640 gives 21.3, cut to 21. The
    // upper clamp keeps the cast to int within range; a zero height gives 0 columns instead of a
    // division by zero.
    const float columns = win.height > 0.0f ? std::clamp(win.width / win.height * 12.0f, 0.0f, 1e6f) : 0.0f;
    return Size(static_cast<float>(static_cast<int>(columns)), 12.0f);
}

// The proxy is never added as a child, so the retain here is what keeps it alive; each call must
// be matched by one releaseProxy.
NodeGrid* newProxy()
{
    NodeGrid* proxy = NodeGrid::create();
    proxy->retain();
    return proxy;
}

// An effect still running on the proxy (the transition was dropped half
// way) would hold it in the action manager for ever.
void releaseProxy(NodeGrid* proxy)
{
    proxy->stopAllActions();
    proxy->setTarget(nullptr);
    proxy->release();
}

// The proxy takes the scene and is entered; then it runs the effect, calls
// finish and switches its grid off. False when there is no effect to run.
bool runOnProxy(NodeGrid* proxy, Scene* target, ActionInterval* effect, FiniteTimeAction* finish)
{
    // The proxy is entered before the effect is checked, so after a false result exitProxy is
    // still due. The caller must then call finish itself, as the finish action does not run.
    proxy->setTarget(target);
    proxy->onEnter();
    if (!effect) {
        return false;
    }
    proxy->runAction(Sequence::create(effect, finish, StopGrid::create(), nullptr));
    return true;
}

// Undoes the target and the onEnter of runOnProxy but leaves the proxy's actions alone; those are
// stopped in cleanup or releaseProxy.
void exitProxy(NodeGrid* proxy)
{
    proxy->setTarget(nullptr);
    proxy->onExit();
}

// The incoming scene and the outgoing scene's proxy, the one on top last.
void drawWithProxy(Scene* in, NodeGrid* outProxy, bool inOnTop, Renderer* renderer, const Mat4& transform,
                   uint32_t flags)
{
    Node* under = inOnTop ? static_cast<Node*>(outProxy) : in;
    Node* over = inOnTop ? static_cast<Node*>(in) : outProxy;
    under->visit(renderer, transform, flags);
    over->visit(renderer, transform, flags);
}

} // namespace

// ---------------------------------------------------------------- TransitionTurnOffTiles

TransitionTurnOffTiles::TransitionTurnOffTiles() : _outSceneProxy(newProxy())
{
}

TransitionTurnOffTiles::~TransitionTurnOffTiles()
{
    releaseProxy(_outSceneProxy);
}

TransitionTurnOffTiles* TransitionTurnOffTiles::create(float t, Scene* scene)
{
    return createInitialized<TransitionTurnOffTiles>(&TransitionTurnOffTiles::initWithDuration, t, scene);
}

ActionInterval* TransitionTurnOffTiles::easeActionWithAction(ActionInterval* action)
{
    return action;
}

void TransitionTurnOffTiles::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Scene::draw(renderer, transform, flags);
    if (_inScene) {
        drawWithProxy(_inScene, _outSceneProxy, _isInSceneOnTop, renderer, transform, flags);
    }
}

void TransitionTurnOffTiles::onEnter()
{
    TransitionScene::onEnter();
    if (!_inScene || !_outScene) {
        return;
    }
    // A null effect goes through the easing hook unchecked and comes back null here; an override
    // has to accept null too.
    ActionInterval* effect = easeActionWithAction(TurnOffTiles::create(_duration, tileGridSize(), 0));
    if (!runOnProxy(_outSceneProxy, _outScene, effect, finishAction())) {
        finish();
    }
}

void TransitionTurnOffTiles::onExit()
{
    exitProxy(_outSceneProxy);
    TransitionScene::onExit();
}

// The base cleanup does not reach the proxy, which is no child of the transition. The destructor
// stops the actions once more, for a transition that never got a cleanup.
void TransitionTurnOffTiles::cleanup()
{
    TransitionScene::cleanup();
    _outSceneProxy->stopAllActions();
}

// ---------------------------------------------------------------- TransitionSplitCols

TransitionSplitCols::TransitionSplitCols() : _gridProxy(newProxy())
{
}

TransitionSplitCols::~TransitionSplitCols()
{
    releaseProxy(_gridProxy);
}

TransitionSplitCols* TransitionSplitCols::create(float t, Scene* scene)
{
    return createInitialized<TransitionSplitCols>(&TransitionSplitCols::initWithDuration, t, scene);
}

// Half the duration, because onEnter plays this action forwards and then reversed: a 1 second
// transition spends 0.5 apart and 0.5 back.
ActionInterval* TransitionSplitCols::action()
{
    return SplitCols::create(_duration / 2, 3);
}

// Wraps the whole sequence, not each half, so the motion slows at the start and the end but not at
// the swap in the middle.
ActionInterval* TransitionSplitCols::easeActionWithAction(ActionInterval* action)
{
    return EaseInOut::create(action, 3.0f);
}

// The running effect stays on the proxy and only its target changes, so the second half acts on
// the incoming scene.
void TransitionSplitCols::retargetToInScene()
{
    _gridProxy->setTarget(_inScene);
}

void TransitionSplitCols::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Scene::draw(renderer, transform, flags);
    _gridProxy->visit(renderer, transform, flags);
}

void TransitionSplitCols::onEnter()
{
    TransitionScene::onEnter();
    if (!_inScene || !_outScene) {
        return;
    }
    // The split apart, the proxy switched to the incoming scene, the split
    // played backwards.
    ActionInterval* split = action();
    // A null from action() or from reverse() skips the Sequence and reaches runOnProxy as a null
    // effect, which ends in finish.
    ActionInterval* back = split ? split->reverse() : nullptr;
    ActionInterval* effect = nullptr;
    if (back) {
        effect = easeActionWithAction(
            Sequence::create(split, callWhileAlive([this] { retargetToInScene(); }), back, nullptr));
    }
    if (!runOnProxy(_gridProxy, _outScene, effect, finishAction())) {
        finish();
    }
}

void TransitionSplitCols::onExit()
{
    exitProxy(_gridProxy);
    TransitionScene::onExit();
}

void TransitionSplitCols::cleanup()
{
    TransitionScene::cleanup();
    _gridProxy->stopAllActions();
}

// ---------------------------------------------------------------- TransitionSplitRows

TransitionSplitRows* TransitionSplitRows::create(float t, Scene* scene)
{
    return createInitialized<TransitionSplitRows>(&TransitionSplitRows::initWithDuration, t, scene);
}

// Drawing, swapping and easing are inherited, so the length has to stay half the duration here
// too.
ActionInterval* TransitionSplitRows::action()
{
    return SplitRows::create(_duration / 2, 3);
}

// ---------------------------------------------------------------- TransitionFadeTR and its kin

TransitionFadeTR::TransitionFadeTR() : _outSceneProxy(newProxy())
{
}

TransitionFadeTR::~TransitionFadeTR()
{
    releaseProxy(_outSceneProxy);
}

TransitionFadeTR* TransitionFadeTR::create(float t, Scene* scene)
{
    return createInitialized<TransitionFadeTR>(&TransitionFadeTR::initWithDuration, t, scene);
}

ActionInterval* TransitionFadeTR::actionWithSize(const Size& size)
{
    return FadeOutTRTiles::create(_duration, size);
}

ActionInterval* TransitionFadeTR::easeActionWithAction(ActionInterval* action)
{
    return action;
}

void TransitionFadeTR::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Scene::draw(renderer, transform, flags);
    if (_inScene) {
        drawWithProxy(_inScene, _outSceneProxy, _isInSceneOnTop, renderer, transform, flags);
    }
}

void TransitionFadeTR::onEnter()
{
    TransitionScene::onEnter();
    if (!_inScene || !_outScene) {
        return;
    }
    // The virtual actionWithSize is the one point where the four sweeps differ; a null from it, as
    // for a grid size the action refuses, leads to finish below.
    ActionInterval* effect = easeActionWithAction(actionWithSize(tileGridSize()));
    if (!runOnProxy(_outSceneProxy, _outScene, effect, finishAction())) {
        finish();
    }
}

void TransitionFadeTR::onExit()
{
    exitProxy(_outSceneProxy);
    TransitionScene::onExit();
}

void TransitionFadeTR::cleanup()
{
    TransitionScene::cleanup();
    _outSceneProxy->stopAllActions();
}

TransitionFadeBL* TransitionFadeBL::create(float t, Scene* scene)
{
    return createInitialized<TransitionFadeBL>(&TransitionFadeBL::initWithDuration, t, scene);
}

ActionInterval* TransitionFadeBL::actionWithSize(const Size& size)
{
    return FadeOutBLTiles::create(_duration, size);
}

TransitionFadeUp* TransitionFadeUp::create(float t, Scene* scene)
{
    return createInitialized<TransitionFadeUp>(&TransitionFadeUp::initWithDuration, t, scene);
}

ActionInterval* TransitionFadeUp::actionWithSize(const Size& size)
{
    return FadeOutUpTiles::create(_duration, size);
}

TransitionFadeDown* TransitionFadeDown::create(float t, Scene* scene)
{
    return createInitialized<TransitionFadeDown>(&TransitionFadeDown::initWithDuration, t, scene);
}

ActionInterval* TransitionFadeDown::actionWithSize(const Size& size)
{
    return FadeOutDownTiles::create(_duration, size);
}

// ---------------------------------------------------------------- TransitionPageTurn

TransitionPageTurn::TransitionPageTurn() : _inSceneProxy(newProxy()), _outSceneProxy(newProxy())
{
}

TransitionPageTurn::~TransitionPageTurn()
{
    releaseProxy(_inSceneProxy);
    releaseProxy(_outSceneProxy);
}

TransitionPageTurn* TransitionPageTurn::create(float t, Scene* scene, bool backwards)
{
    return createInitialized<TransitionPageTurn>(&TransitionPageTurn::initWithDuration, t, scene, backwards);
}

bool TransitionPageTurn::initWithDuration(float t, Scene* scene, bool backwards)
{
    _back = backwards;
    return TransitionScene::initWithDuration(t, scene);
}

ActionInterval* TransitionPageTurn::actionWithSize(const Size& vector)
{
    PageTurn3D* turn = PageTurn3D::create(_duration, vector);
    // ReverseTime is given only a real action; a null turn is returned as it is, and onEnter then
    // hands over at once.
    if (_back && turn) {
        return ReverseTime::create(turn);
    }
    return turn;
}

void TransitionPageTurn::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Scene::draw(renderer, transform, flags);
    // The order matches onEnter: the proxy that runs the turn is drawn last, over the other.
    NodeGrid* under = _isInSceneOnTop ? _outSceneProxy : _inSceneProxy;
    NodeGrid* over = _isInSceneOnTop ? _inSceneProxy : _outSceneProxy;
    under->visit(renderer, transform, flags);
    over->visit(renderer, transform, flags);
}

void TransitionPageTurn::onEnter()
{
    TransitionScene::onEnter();
    if (!_inScene || !_outScene) {
        return;
    }
    // Both proxies are set up before the turn is made, so onExit can undo them in the same way
    // even when there is no turn.
    _inSceneProxy->setTarget(_inScene);
    _outSceneProxy->setTarget(_outScene);
    _inSceneProxy->onEnter();
    _outSceneProxy->onEnter();

    const Size win = Director::getInstance()->getWinSize();
    // A 1024 x 768 window gives 16 x 12 cells. A square window fails the comparison and takes 12 x
    // 16.
    ActionInterval* turn = actionWithSize(win.width > win.height ? Size(16, 12) : Size(12, 16));
    if (!turn) {
        finish();
        return;
    }
    // The turn runs on one proxy and finish hangs on that sequence alone; the other proxy only
    // draws its scene.
    if (_back) {
        // The incoming page waits out of sight until the turn starts, fully
        // turned over.
        _inSceneProxy->setVisible(false);
        _inSceneProxy->runAction(Sequence::create(Show::create(), turn, finishAction(), StopGrid::create(), nullptr));
    } else {
        _outSceneProxy->runAction(Sequence::create(turn, finishAction(), StopGrid::create(), nullptr));
    }
}

void TransitionPageTurn::onExit()
{
    _outSceneProxy->setTarget(nullptr);
    _inSceneProxy->setTarget(nullptr);
    _outSceneProxy->onExit();
    _inSceneProxy->onExit();
    TransitionScene::onExit();
}

void TransitionPageTurn::cleanup()
{
    TransitionScene::cleanup();
    // Either proxy may hold the turn, depending on _back, so both are stopped.
    _inSceneProxy->stopAllActions();
    _outSceneProxy->stopAllActions();
}

} // namespace fw
