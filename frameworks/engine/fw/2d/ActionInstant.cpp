/*
 * Runs an instant action through the ordinary step path: step hands progress 1 to update, which
 * for the function actions calls execute. CallFuncN overrides only execute and clone, so it shares
 * the rest of that path. A callback object is retained for as long as the action holds it.
 */
#include "2d/ActionInstant.h"

#include <new>

#include "base/fwMacros.h"

namespace fw {

// ---------------------------------------------------------------- ActionInstant

void ActionInstant::step(float /*dt*/)
{
    update(1.0f);
}

// ---------------------------------------------------------------- CallFunc

CallFunc* CallFunc::create(const std::function<void()>& func)
{
    // The constructor is protected, so the object is made here, and autorelease leaves it to the
    // caller to retain it.
    auto* ret = new (std::nothrow) CallFunc();
    if (!ret) {
        return nullptr;
    }
    ret->_function = func;
    ret->autorelease();
    return ret;
}

CallFunc::~CallFunc()
{
    FW_SAFE_RELEASE(_selectorTarget);
}

bool CallFunc::initWithTarget(Ref* target)
{
    // Null is accepted and just lets go of the held object. Retaining comes before releasing, so
    // passing the object already held is harmless.
    if (target) {
        target->retain();
    }
    FW_SAFE_RELEASE(_selectorTarget);
    _selectorTarget = target;
    return true;
}

void CallFunc::setTargetCallback(Ref* target)
{
    if (target == _selectorTarget) {
        return;
    }
    if (target) {
        target->retain();
    }
    FW_SAFE_RELEASE(_selectorTarget);
    _selectorTarget = target;
}

void CallFunc::execute()
{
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
    auto* ret = new (std::nothrow) CallFuncN();
    if (!ret) {
        return nullptr;
    }
    ret->_functionN = func;
    ret->autorelease();
    return ret;
}

void CallFuncN::execute()
{
    // The target is set by startWithTarget and cleared by stop, so the function gets the node only
    // during a run.
    if (_functionN) {
        _functionN(_target);
    }
}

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
