// A control's tap that calls a member of the view or handle that owns it,
// for as long as that owner lives: the control holds its owner weakly, so a
// button never keeps its own window alive.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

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

// A call of one of the owner's members for as long as the owner lives, and
// nothing once it is gone: what answers, prompts and timers hold instead of
// the view or handle itself. An owner not yet held by a shared_ptr gets a
// call that does nothing.
template <class Owner, class Class, class... Args>
auto whileAlive(Owner& owner, void (Class::*action)(Args...))
{
    static_assert(std::is_base_of_v<Class, Owner>, "the member is the owner's own");
    std::weak_ptr<Owner> weak = std::static_pointer_cast<Owner>(owner.weak_from_this().lock());
    return [weak = std::move(weak), action](Args... args) {
        if (auto self = weak.lock()) {
            (self.get()->*action)(std::forward<Args>(args)...);
        }
    };
}

// The same for any call given the owner, such as a lambda carrying values of
// its own into the member it calls.
template <class Owner, class Action>
std::function<void()> whileAliveDo(Owner& owner, Action action)
{
    std::weak_ptr<Owner> weak = std::static_pointer_cast<Owner>(owner.weak_from_this().lock());
    return [weak = std::move(weak), action = std::move(action)] {
        if (auto self = weak.lock()) {
            action(*self);
        }
    };
}

} // namespace cv
