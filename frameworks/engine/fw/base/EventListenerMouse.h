// Listener of mouse actions: down, up, move and scroll.
#pragma once

#include <functional>

#include "base/EventListener.h"

namespace fw {

class EventMouse;

class EventListenerMouse : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerMouse* create();

    EventListenerMouse() = default;
    bool init();

    // Accepts a listener with no callbacks set, as delivery checks each one before calling it.
    bool checkAvailable() override { return true; }
    EventListenerMouse* clone() override;

    // These four may be left empty or changed after creation; clone copies them, so a callback
    // added here must also join the table in init and the list in clone.
    std::function<void(EventMouse*)> onMouseDown;
    std::function<void(EventMouse*)> onMouseUp;
    std::function<void(EventMouse*)> onMouseMove;
    std::function<void(EventMouse*)> onMouseScroll;
};

} // namespace fw
