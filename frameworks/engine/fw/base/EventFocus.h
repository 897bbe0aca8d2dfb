// A focus change between two widgets of the UI layer, which this layer knows
// only as Refs. Neither widget is retained.
#pragma once

#include "base/Event.h"

namespace fw {

class EventFocus : public Event {
public:
    // Takes the widget losing focus first, then the one getting it.
    EventFocus(Ref* widgetLoseFocus, Ref* widgetGetFocus)
        : Event(Type::FOCUS), _widgetGetFocus(widgetGetFocus), _widgetLoseFocus(widgetLoseFocus)
    {
    }

    Ref* getWidgetGetFocus() const { return _widgetGetFocus; }
    Ref* getWidgetLoseFocus() const { return _widgetLoseFocus; }

private:
    Ref* _widgetGetFocus;
    Ref* _widgetLoseFocus;
};

} // namespace fw
