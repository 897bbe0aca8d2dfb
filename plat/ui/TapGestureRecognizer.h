// Recognises a tap on the view it is added to and calls its action.
#pragma once

#include <functional>

namespace plat::ui {

class View;

class TapGestureRecognizer {
public:
    using Action = std::function<void(TapGestureRecognizer&)>;

    explicit TapGestureRecognizer(Action action) : _action(std::move(action)) {}

    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    // The view it recognises taps on, while it is added to one.
    View* view() const { return _view; }

    // A tap was recognised.
    void fire()
    {
        if (_action) {
            _action(*this);
        }
    }

private:
    friend class View;
    Action _action;
    bool _enabled = true;
    View* _view = nullptr;
};

} // namespace plat::ui
