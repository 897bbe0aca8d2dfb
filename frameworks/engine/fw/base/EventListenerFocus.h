// Listener of focus changes between UI widgets (Refs here: the widgets are the
// UI layer's).
#pragma once

#include <functional>

#include "base/EventListener.h"

namespace fw {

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
    std::function<void(Ref*, Ref*)> onFocusChanged;
};

} // namespace fw
