// A control's tap that calls a member of the view or handle that owns it,
// for as long as that owner lives: the control holds its owner weakly, so a
// button never keeps its own window alive.
#pragma once

#include <memory>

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

} // namespace cv
