// A control's tap that calls a member of the view or handle that owns it,
// for as long as that owner lives: the control holds its owner weakly, so a
// button never keeps its own window alive.
#pragma once

#include <memory>

#include "plat/ui/Button.h"
#include "plat/ui/Control.h"

namespace cv {

template <class Owner>
void onTapCall(plat::ui::Control& control, const void* target, std::weak_ptr<Owner> owner, void (Owner::*action)())
{
    control.addTarget(
        target,
        [owner = std::move(owner), action] {
            if (auto self = owner.lock()) {
                (self.get()->*action)();
            }
        },
        plat::ui::ControlEvent::TouchUpInside);
}

// The same for a member told which button was tapped.
template <class Owner>
void onTapCall(plat::ui::Button& button, const void* target, std::weak_ptr<Owner> owner,
               void (Owner::*action)(plat::ui::Button&))
{
    plat::ui::Button* sender = &button;
    button.addTarget(
        target,
        [owner = std::move(owner), action, sender] {
            if (auto self = owner.lock()) {
                (self.get()->*action)(*sender);
            }
        },
        plat::ui::ControlEvent::TouchUpInside);
}

// The same for a view that owns the control and is held by a shared_ptr;
// one not yet held that way gets a control that does nothing.
template <class Owner>
void onTapCall(plat::ui::Control& control, Owner& owner, void (Owner::*action)())
{
    onTapCall(control, &owner, std::weak_ptr<Owner>(std::static_pointer_cast<Owner>(owner.weak_from_this().lock())),
              action);
}

} // namespace cv
