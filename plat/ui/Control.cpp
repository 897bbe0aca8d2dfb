/*
 * Stores actions in one list in the order they were added, filters it by event, and derives the
 * state bits from three flags. A tap on an enabled control highlights it, sends TouchDown, removes
 * the highlight and sends TouchUpInside. Each real flag change calls stateChanged, through which a
 * subclass updates what it shows.
 */
#include "plat/ui/Control.h"

#include <algorithm>

namespace plat::ui {

void Control::addTarget(const void* target, Action action, ControlEvent event)
{
    if (action) {
        _actions.push_back(Entry{target, std::move(action), event});
    }
}

void Control::addTarget(const void* target, std::function<void()> action, ControlEvent event)
{
    // Tested before wrapping: the lambda around an empty function would count as a set action and
    // throw when called.
    if (action) {
        addTarget(target, Action([action = std::move(action)](Control&) { action(); }), event);
    }
}

void Control::removeTarget(const void* target, ControlEvent event)
{
    _actions.erase(
        std::remove_if(_actions.begin(), _actions.end(),
                       [&](const Entry& e) { return e.event == event && (target == nullptr || e.target == target); }),
        _actions.end());
}

size_t Control::actionCount(ControlEvent event) const
{
    return static_cast<size_t>(
        std::count_if(_actions.begin(), _actions.end(), [event](const Entry& e) { return e.event == event; }));
}

bool Control::hasTarget(const void* target, ControlEvent event) const
{
    return std::any_of(_actions.begin(), _actions.end(),
                       [&](const Entry& e) { return e.event == event && e.target == target; });
}

void Control::sendActionsForControlEvents(ControlEvent event)
{
    // The actions may remove the control, or change its actions.
    std::shared_ptr<View> keep = weak_from_this().lock();
    // Copies are run, not the list itself, since adding or removing during the loop would
    // invalidate its iterators. An action removed by an earlier one still runs in this round.
    std::vector<Action> due;
    for (const Entry& e : _actions) {
        if (e.event == event) {
            due.push_back(e.action);
        }
    }
    for (const Action& action : due) {
        action(*this);
    }
}

void Control::setEnabled(bool enabled)
{
    if (_enabled != enabled) {
        _enabled = enabled;
        stateChanged();
    }
}

void Control::setSelected(bool selected)
{
    // Setting the same value again does not reach stateChanged, so subclasses are spared needless
    // work.
    if (_selected != selected) {
        _selected = selected;
        stateChanged();
    }
}

void Control::setHighlighted(bool highlighted)
{
    if (_highlighted != highlighted) {
        _highlighted = highlighted;
        stateChanged();
    }
}

// A disabled and selected control gives 2 | 4 = 6.
unsigned Control::state() const
{
    unsigned s = ControlState::Normal;
    if (_highlighted) {
        s |= ControlState::Highlighted;
    }
    if (!_enabled) {
        s |= ControlState::Disabled;
    }
    if (_selected) {
        s |= ControlState::Selected;
    }
    return s;
}

bool Control::handleTap(View*)
{
    if (!_enabled) {
        return true; // a disabled control swallows the touch
    }
    // Needed besides the one in sendActionsForControlEvents, which ends with that call: a
    // TouchDown action may drop the last other owner, and the highlight is still to be removed. It
    // is null, and protects nothing, if no shared_ptr owns the control.
    std::shared_ptr<View> keep = weak_from_this().lock();
    setHighlighted(true);
    sendActionsForControlEvents(ControlEvent::TouchDown);
    // Cleared before TouchUpInside, so its actions see the control in its resting state.
    setHighlighted(false);
    sendActionsForControlEvents(ControlEvent::TouchUpInside);
    return true;
}

std::string Control::refusesTaps() const
{
    return _enabled ? std::string() : std::string("it is disabled");
}

} // namespace plat::ui
