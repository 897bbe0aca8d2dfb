// One target-action pair of a control, for one event bit. The target is not
// retained: whoever registers a pair removes it before the target goes.
#pragma once

#include "base/Ref.h"
#include "extensions/controls/Control.h"

namespace fw::extension {

class Invocation : public Ref {
public:
    static Invocation* create(Ref* target, Control::Handler action, int controlEvent);
    Invocation(Ref* target, Control::Handler action, int controlEvent);

    virtual Control::Handler getAction() const { return _action; }
    virtual Ref* getTarget() const { return _target; }
    virtual int getControlEvent() const { return _controlEvent; }

    // Calls the action on the target with the sender and this pair's own
    // event bit; nothing when either is missing.
    void invoke(Ref* sender);

private:
    Control::Handler _action = nullptr;
    Ref* _target = nullptr;
    int _controlEvent = 0;
};

} // namespace fw::extension
