// A view that turns touches into actions: targets register actions for
// events (a touch lifted inside it, editing starting or changing), and the
// control keeps its enabled, selected and highlighted state.
#pragma once

#include <functional>
#include <vector>

#include "plat/ui/View.h"

namespace plat::ui {

enum class ControlEvent {
    TouchDown,
    TouchUpInside,
    ValueChanged,
    EditingDidBegin,
    EditingChanged,
    EditingDidEnd,
    EditingDidEndOnExit,
};

// States combine as bits; Normal is none of them.
namespace ControlState {
constexpr unsigned Normal = 0;
constexpr unsigned Highlighted = 1u << 0;
constexpr unsigned Disabled = 1u << 1;
constexpr unsigned Selected = 1u << 2;
} // namespace ControlState

class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    // The target is an identity to remove the action by (never
    // dereferenced); actions run in the order they were added.
    void addTarget(const void* target, Action action, ControlEvent event);
    void addTarget(const void* target, std::function<void()> action, ControlEvent event);
    // A null target removes every action for the event.
    void removeTarget(const void* target, ControlEvent event);
    size_t actionCount(ControlEvent event) const;
    bool hasTarget(const void* target, ControlEvent event) const;
    void sendActionsForControlEvents(ControlEvent event);

    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled);
    bool isSelected() const { return _selected; }
    void setSelected(bool selected);
    bool isHighlighted() const { return _highlighted; }
    void setHighlighted(bool highlighted);
    unsigned state() const;

    // An enabled control takes the tap: touch down, then touch up inside.
    bool handleTap(View* hit) override;
    std::string refusesTaps() const override;

protected:
    virtual void stateChanged() {}

private:
    struct Entry {
        const void* target;
        Action action;
        ControlEvent event;
    };
    std::vector<Entry> _actions;
    bool _enabled = true;
    bool _selected = false;
    bool _highlighted = false;
};

} // namespace plat::ui
