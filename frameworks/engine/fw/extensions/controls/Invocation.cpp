/*
 * Delivers a control event to a member function of its target: the pair is fixed at construction,
 * and invoke takes only the sender, supplying the stored event bit itself.
 */
#include "extensions/controls/Invocation.h"

#include "base/fwCreate.h"

namespace fw::extension {

Invocation* Invocation::create(Ref* target, Control::Handler action, int controlEvent)
{
    return createAutoreleased<Invocation>(target, action, controlEvent);
}

Invocation::Invocation(Ref* target, Control::Handler action, int controlEvent)
    : _action(action), _target(target), _controlEvent(controlEvent)
{
}

void Invocation::invoke(Ref* sender)
{
    if (_target && _action) {
        (_target->*_action)(sender, static_cast<Control::EventType>(_controlEvent));
    }
}

} // namespace fw::extension
