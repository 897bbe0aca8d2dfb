// A focus change between two widgets. Neither widget is retained.
#pragma once

#include "base/Event.h"

namespace fw {

namespace ui {
class Widget;
}

class EventFocus : public Event {
public:
    // Takes the widget losing focus first, then the one getting it.
    EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)
        : Event(Type::FOCUS), _widgetGetFocus(widgetGetFocus), _widgetLoseFocus(widgetLoseFocus)
    {
    }

    ui::Widget* getWidgetGetFocus() const { return _widgetGetFocus; }
    ui::Widget* getWidgetLoseFocus() const { return _widgetLoseFocus; }

private:
    ui::Widget* _widgetGetFocus;
    ui::Widget* _widgetLoseFocus;
};

} // namespace fw
