// Listener of focus changes between UI widgets.
#pragma once

#include <functional>

#include "base/EventListener.h"

namespace fw {

namespace ui {
class Widget;
}

class EventListenerFocus : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerFocus* create();

    EventListenerFocus() = default;
    bool init();

    // Needs onFocusChanged.
    bool checkAvailable() override;
    EventListenerFocus* clone() override;

    // (widget losing focus, widget getting focus)
    std::function<void(ui::Widget*, ui::Widget*)> onFocusChanged;
};

} // namespace fw
