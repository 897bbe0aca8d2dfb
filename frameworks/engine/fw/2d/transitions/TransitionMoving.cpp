/*
 * Gives each transition its starting pose and the actions that carry it to the end. Each onEnter
 * first lets the base enter the incoming scene, then places the scenes, runs actions on them and
 * ends exactly one sequence with finishAction, which rests both scenes and schedules the
 * hand-over. The move-in and slide families share one onEnter each. It calls virtual hooks for the
 * start position and, in the slides, the movement, so a direction is added by overriding these and
 * not the flow.
 */
#include "2d/transitions/TransitionMoving.h"

#include "2d/actions/ActionEase.h"
#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionInterval.h"
#include "2d/actions/ActionTransform.h"
#include "2d/core/Director.h"
#include "base/fwCreate.h"

namespace fw {

namespace {

// Asked afresh on each call. Within one onEnter the start position and the movement therefore come
// from the same window size and cancel out.
Size winSize()
{
    return Director::getInstance()->getWinSize();
}

// The slide's offsets: half a point short of the window, so the two scenes
// overlap by that much.
float slideWidth()
{
    // In a window 480 wide this is 479.5: sliding in from the left, the incoming scene goes from
    // -479.5 to 0 while the outgoing one goes from 0 to 479.5.
    return winSize().width - 0.5f;
}

float slideHeight()
{
    return winSize().height - 0.5f;
}

ActionInterval* easeOutTwice(ActionInterval* action)
{
    return EaseOut::create(action, 2.0f);
}

} // namespace

// ---------------------------------------------------------------- TransitionRotoZoom

TransitionRotoZoom* TransitionRotoZoom::create(float t, Scene* scene)
{
    // The initialiser is the inherited one: it refuses an unusable scene, retains both scenes and
    // settles the drawing order. The other classes here are created the same way.
    return createInitialized<TransitionRotoZoom>(&TransitionRotoZoom::initWithDuration, t, scene);
}

void TransitionRotoZoom::onEnter()
{
    TransitionScene::onEnter();
    // A successful initWithDuration sets both scenes, so this catches a transition that was
    // constructed but not initialised.
    if (!_inScene || !_outScene) {
        return;
    }
    // Not 0, because the growth is a relative scale: the reverse of scaling by 0.001 multiplies by
    // 1000, and 0.001 * 1000 lands on 1. The start value and the factor below must stay the same
    // number.
    _inScene->setScale(0.001f);
    _outScene->setScale(1.0f);
    _inScene->setAnchorPoint(Vec2(0.5f, 0.5f));
    _outScene->setAnchorPoint(Vec2(0.5f, 0.5f));

    // With a duration of 2 the outgoing scene shrinks and turns from 0 to 1 and then waits.
    // Reversing the sequence puts the wait first, so the incoming scene waits from 0 to 1 and
    // grows from 1 to 2.
    const float half = _duration / 2;
    Sequence* rotozoom =
        Sequence::create(Spawn::create(ScaleBy::create(half, 0.001f), RotateBy::create(half, 720.0f), nullptr),
                         DelayTime::create(half), nullptr);
    _outScene->runAction(rotozoom);
    // The finish belongs on this scene, whose visible part comes last.
    _inScene->runAction(Sequence::create(rotozoom->reverse(), finishAction(), nullptr));
}

// ---------------------------------------------------------------- TransitionJumpZoom

TransitionJumpZoom* TransitionJumpZoom::create(float t, Scene* scene)
{
    return createInitialized<TransitionJumpZoom>(&TransitionJumpZoom::initWithDuration, t, scene);
}

void TransitionJumpZoom::onEnter()
{
    TransitionScene::onEnter();
    if (!_inScene || !_outScene) {
        return;
    }
    const Size s = winSize();
    _inScene->setScale(0.5f);
    // One window width to the right, which the jump by -width brings back to x = 0.
    _inScene->setPosition(s.width, 0.0f);
    _inScene->setAnchorPoint(Vec2(0.5f, 0.5f));
    _outScene->setAnchorPoint(Vec2(0.5f, 0.5f));

    // Four steps of equal length: the outgoing scene shrinks, then jumps out; the incoming one
    // jumps in, then grows. With a duration of 2 they start at 0, 0.5, 1 and 1.5.
    const float quarter = _duration / 4;
    JumpBy* jump = JumpBy::create(quarter, Vec2(-s.width, 0.0f), s.width / 4, 2);
    ActionInterval* scaleIn = ScaleTo::create(quarter, 1.0f);
    ActionInterval* scaleOut = ScaleTo::create(quarter, 0.5f);

    // Each scene jumps with its own copy: the two jumps follow one another,
    // and a shared one could be restarted on the incoming scene in the very
    // frame the outgoing scene still finishes it.
    _outScene->runAction(Sequence::create(scaleOut, jump, nullptr));
    _inScene->runAction(
        Sequence::create(DelayTime::create(_duration / 2), jump->clone(), scaleIn, finishAction(), nullptr));
}

// ---------------------------------------------------------------- TransitionMoveInL and its kin

TransitionMoveInL* TransitionMoveInL::create(float t, Scene* scene)
{
    return createInitialized<TransitionMoveInL>(&TransitionMoveInL::initWithDuration, t, scene);
}

// An absolute target, so this one action serves all four directions; the subclasses change only
// the starting position.
ActionInterval* TransitionMoveInL::action()
{
    return MoveTo::create(_duration, Vec2::ZERO);
}

ActionInterval* TransitionMoveInL::easeActionWithAction(ActionInterval* action)
{
    return easeOutTwice(action);
}

void TransitionMoveInL::placeInScene()
{
    _inScene->setPosition(-winSize().width, 0.0f);
}

// Only the incoming scene gets an action. The outgoing one stays where it is and is covered, as
// the inherited drawing order puts the incoming scene on top.
void TransitionMoveInL::onEnter()
{
    TransitionScene::onEnter();
    if (!_inScene || !_outScene) {
        return;
    }
    placeInScene();
    _inScene->runAction(Sequence::create(easeActionWithAction(action()), finishAction(), nullptr));
}

TransitionMoveInR* TransitionMoveInR::create(float t, Scene* scene)
{
    return createInitialized<TransitionMoveInR>(&TransitionMoveInR::initWithDuration, t, scene);
}

void TransitionMoveInR::placeInScene()
{
    _inScene->setPosition(winSize().width, 0.0f);
}

TransitionMoveInT* TransitionMoveInT::create(float t, Scene* scene)
{
    return createInitialized<TransitionMoveInT>(&TransitionMoveInT::initWithDuration, t, scene);
}

// The y axis points up, so a positive height starts the scene just above the window and a negative
// one, as in the bottom kind, just below.
void TransitionMoveInT::placeInScene()
{
    _inScene->setPosition(0.0f, winSize().height);
}

TransitionMoveInB* TransitionMoveInB::create(float t, Scene* scene)
{
    return createInitialized<TransitionMoveInB>(&TransitionMoveInB::initWithDuration, t, scene);
}

void TransitionMoveInB::placeInScene()
{
    _inScene->setPosition(0.0f, -winSize().height);
}

// ---------------------------------------------------------------- TransitionSlideInL and its kin

TransitionSlideInL* TransitionSlideInL::create(float t, Scene* scene)
{
    return createInitialized<TransitionSlideInL>(&TransitionSlideInL::initWithDuration, t, scene);
}

// A relative move, because the same distance has to carry two scenes with different starting
// points.
ActionInterval* TransitionSlideInL::action()
{
    return MoveBy::create(_duration, Vec2(slideWidth(), 0.0f));
}

ActionInterval* TransitionSlideInL::easeActionWithAction(ActionInterval* action)
{
    return easeOutTwice(action);
}

void TransitionSlideInL::placeInScene()
{
    _inScene->setPosition(-slideWidth(), 0.0f);
}

// Two separate actions are built because an action instance drives one target at a time. Both last
// the full duration, so a single finish, on the outgoing scene, ends the pair.
void TransitionSlideInL::onEnter()
{
    TransitionScene::onEnter();
    if (!_inScene || !_outScene) {
        return;
    }
    placeInScene();
    ActionInterval* in = action();
    ActionInterval* out = action();
    _inScene->runAction(easeActionWithAction(in));
    _outScene->runAction(Sequence::create(easeActionWithAction(out), finishAction(), nullptr));
}

TransitionSlideInR* TransitionSlideInR::create(float t, Scene* scene)
{
    return createInitialized<TransitionSlideInR>(&TransitionSlideInR::initWithDuration, t, scene);
}

// Must be the exact opposite of this class's starting position, so that the incoming scene arrives
// at 0. Change one and the other has to follow, or the scene jumps when finish puts it at rest.
// The same holds for the two vertical kinds.
ActionInterval* TransitionSlideInR::action()
{
    return MoveBy::create(_duration, Vec2(-slideWidth(), 0.0f));
}

void TransitionSlideInR::placeInScene()
{
    _inScene->setPosition(slideWidth(), 0.0f);
}

TransitionSlideInT* TransitionSlideInT::create(float t, Scene* scene)
{
    return createInitialized<TransitionSlideInT>(&TransitionSlideInT::initWithDuration, t, scene);
}

// Downwards: in a window 320 high the incoming scene goes from 319.5 to 0 and the outgoing one
// from 0 to -319.5.
ActionInterval* TransitionSlideInT::action()
{
    return MoveBy::create(_duration, Vec2(0.0f, -slideHeight()));
}

void TransitionSlideInT::placeInScene()
{
    _inScene->setPosition(0.0f, slideHeight());
}

TransitionSlideInB* TransitionSlideInB::create(float t, Scene* scene)
{
    return createInitialized<TransitionSlideInB>(&TransitionSlideInB::initWithDuration, t, scene);
}

ActionInterval* TransitionSlideInB::action()
{
    return MoveBy::create(_duration, Vec2(0.0f, slideHeight()));
}

void TransitionSlideInB::placeInScene()
{
    _inScene->setPosition(0.0f, -slideHeight());
}

// ---------------------------------------------------------------- TransitionShrinkGrow

TransitionShrinkGrow* TransitionShrinkGrow::create(float t, Scene* scene)
{
    return createInitialized<TransitionShrinkGrow>(&TransitionShrinkGrow::initWithDuration, t, scene);
}

ActionInterval* TransitionShrinkGrow::easeActionWithAction(ActionInterval* action)
{
    return easeOutTwice(action);
}

void TransitionShrinkGrow::onEnter()
{
    TransitionScene::onEnter();
    if (!_inScene || !_outScene) {
        return;
    }
    _inScene->setScale(0.001f);
    _outScene->setScale(1.0f);
    // The anchor is the point a node scales around. For scenes 480 wide the incoming one grows out
    // of x = 320 and the outgoing one shrinks into x = 160.
    _inScene->setAnchorPoint(Vec2(2 / 3.0f, 0.5f));
    _outScene->setAnchorPoint(Vec2(1 / 3.0f, 0.5f));

    _inScene->runAction(easeActionWithAction(ScaleTo::create(_duration, 1.0f)));
    // The outgoing scene ends at 0.01, not at the 0.001 the incoming one
    // started from.
    _outScene->runAction(
        Sequence::create(easeActionWithAction(ScaleTo::create(_duration, 0.01f)), finishAction(), nullptr));
}

} // namespace fw
