/*
 * Carries out one-shot changes on a node: visibility, removal from its parent, sprite mirroring,
 * position and function calls. A step goes straight to update, where the work is done without
 * regard to the time, so a composite that calls update directly gets the same effect. The
 * function-calling actions pass from update to the virtual execute, which is where CallFuncN
 * differs from its base. Reversing builds a new action and leaves the present one unchanged; no
 * action records the node's earlier state.
 */
#include "2d/actions/ActionInstant.h"

#include <new>

#include "2d/Node.h"
#include "2d/Sprite.h"
#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "base/fwMacros.h"

namespace fw {

// ---------------------------------------------------------------- ActionInstant

void ActionInstant::step(float /*dt*/)
{
    // Every call applies the effect again. A second step on a ToggleVisibility, for example, would
    // undo the first, so the caller has to stop once isDone answers true.
    update(1.0f);
}

// ---------------------------------------------------------------- visibility

Show* Show::create()
{
    return createAutoreleased<Show>();
}

void Show::update(float /*time*/)
{
    if (_target) {
        _target->setVisible(true);
    }
}

Show* Show::clone() const
{
    return Show::create();
}

// The reverse hides the node whatever its state was before Show ran: a node that was already
// visible ends up hidden.
ActionInstant* Show::reverse() const
{
    return Hide::create();
}

Hide* Hide::create()
{
    return createAutoreleased<Hide>();
}

void Hide::update(float /*time*/)
{
    if (_target) {
        _target->setVisible(false);
    }
}

Hide* Hide::clone() const
{
    return Hide::create();
}

ActionInstant* Hide::reverse() const
{
    return Show::create();
}

ToggleVisibility* ToggleVisibility::create()
{
    return createAutoreleased<ToggleVisibility>();
}

void ToggleVisibility::update(float /*time*/)
{
    if (_target) {
        // The outcome depends on the state at the moment of the call, not at the time the action
        // was created or started.
        _target->setVisible(!_target->isVisible());
    }
}

ToggleVisibility* ToggleVisibility::clone() const
{
    return ToggleVisibility::create();
}

ToggleVisibility* ToggleVisibility::reverse() const
{
    // Toggling twice restores the first state, so the action is its own opposite.
    return ToggleVisibility::create();
}

// ---------------------------------------------------------------- RemoveSelf

RemoveSelf* RemoveSelf::create(bool isNeedCleanUp)
{
    return createInitialized<RemoveSelf>(&RemoveSelf::init, isNeedCleanUp);
}

bool RemoveSelf::init(bool isNeedCleanUp)
{
    _isNeedCleanUp = isNeedCleanUp;
    return true;
}

void RemoveSelf::update(float /*time*/)
{
    if (_target) {
        _target->removeFromParentAndCleanup(_isNeedCleanUp);
    }
}

RemoveSelf* RemoveSelf::clone() const
{
    return RemoveSelf::create(_isNeedCleanUp);
}

// The former parent is not remembered, so there is nothing to put the node back into. The reverse
// is one more removal with the same flag.
RemoveSelf* RemoveSelf::reverse() const
{
    return RemoveSelf::create(_isNeedCleanUp);
}

// ---------------------------------------------------------------- flips

FlipX* FlipX::create(bool x)
{
    return createInitialized<FlipX>(&FlipX::initWithFlipX, x);
}

bool FlipX::initWithFlipX(bool x)
{
    _flipX = x;
    return true;
}

void FlipX::update(float /*time*/)
{
    // The cast gives null both for a null target and for a node that is not a sprite, so this one
    // test covers the two cases.
    if (auto* sprite = dynamic_cast<Sprite*>(_target)) {
        sprite->setFlippedX(_flipX);
    }
}

FlipX* FlipX::clone() const
{
    return FlipX::create(_flipX);
}

FlipX* FlipX::reverse() const
{
    // The opposite is that of the stored flag, not of the sprite's earlier state: reversing a flip
    // to true sets false, even on a sprite that was flipped beforehand.
    return FlipX::create(!_flipX);
}

FlipY* FlipY::create(bool y)
{
    return createInitialized<FlipY>(&FlipY::initWithFlipY, y);
}

bool FlipY::initWithFlipY(bool y)
{
    _flipY = y;
    return true;
}

void FlipY::update(float /*time*/)
{
    if (auto* sprite = dynamic_cast<Sprite*>(_target)) {
        sprite->setFlippedY(_flipY);
    }
}

FlipY* FlipY::clone() const
{
    return FlipY::create(_flipY);
}

FlipY* FlipY::reverse() const
{
    return FlipY::create(!_flipY);
}

// ---------------------------------------------------------------- Place

Place* Place::create(const Vec2& pos)
{
    return createInitialized<Place>(&Place::initWithPosition, pos);
}

bool Place::initWithPosition(const Vec2& pos)
{
    _position = pos;
    return true;
}

void Place::update(float /*time*/)
{
    if (_target) {
        _target->setPosition(_position);
    }
}

Place* Place::clone() const
{
    return Place::create(_position);
}

// Where the node stood before is not recorded, so the reverse puts it at the same position again.
Place* Place::reverse() const
{
    return clone();
}

// ---------------------------------------------------------------- CallFunc

CallFunc* CallFunc::create(const std::function<void()>& func)
{
    // An empty function is accepted too; execute then has nothing to call.
    return createInitialized<CallFunc>([&](CallFunc* action) {
        action->_function = func;
        return true;
    });
}

CallFunc::~CallFunc()
{
    // Gives back the reference taken by initWithTarget or setTargetCallback.
    FW_SAFE_RELEASE(_selectorTarget);
}

bool CallFunc::initWithTarget(Ref* target)
{
    // Retaining comes before releasing so that passing the object already held cannot destroy it:
    // its count goes from 1 to 2 and back to 1. A null target is allowed and just drops the held
    // one.
    if (target) {
        target->retain();
    }
    FW_SAFE_RELEASE(_selectorTarget);
    _selectorTarget = target;
    return true;
}

void CallFunc::setTargetCallback(Ref* target)
{
    assignRetained(_selectorTarget, target);
}

void CallFunc::execute()
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (_function) {
        _function();
    }
}

void CallFunc::update(float /*time*/)
{
    execute();
}

CallFunc* CallFunc::clone() const
{
    auto* ret = new (std::nothrow) CallFunc();
    if (!ret) {
        return nullptr;
    }
    if (_selectorTarget) {
        // Goes through initWithTarget so that the copy takes a reference of its own, which its
        // destructor can release independently of this action.
        ret->initWithTarget(_selectorTarget);
    } else {
        ret->_function = _function;
    }
    ret->autorelease();
    return ret;
}

// ---------------------------------------------------------------- CallFuncN

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& func)
{
    // The constructor is protected, so the object is made here, inside the class, and handed to
    // the helper ready-made.
    return initAutoreleased(new (std::nothrow) CallFuncN(), [&](CallFuncN* action) {
        action->_functionN = func;
        return true;
    });
}

void CallFuncN::execute()
{
    if (_functionN) {
        // The node is read at the time of the call, so one function can serve actions running on
        // different nodes.
        _functionN(_target);
    }
}

// The inherited clone would build a plain CallFunc and lose the node function, so this class needs
// its own.
CallFuncN* CallFuncN::clone() const
{
    auto* ret = new (std::nothrow) CallFuncN();
    if (!ret) {
        return nullptr;
    }
    if (_selectorTarget) {
        ret->initWithTarget(_selectorTarget);
    } else {
        ret->_functionN = _functionN;
    }
    ret->autorelease();
    return ret;
}

} // namespace fw
