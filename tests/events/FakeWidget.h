// Stands in for a UI widget where focus is concerned: its own focus-change
// hook, and the widget family's focus dispatch, which tells each of the two
// widgets and then dispatches a focus event through the director's
// dispatcher. Only its address travels in the event.
#pragma once

#include <string>
#include <vector>

#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "base/EventFocus.h"

namespace fw::test {

class FakeWidget : public Ref {
public:
    FakeWidget(const std::string& name, std::vector<std::string>* log) : _name(name), _log(log) {}

    static void dispatchFocusEvent(FakeWidget* widgetLoseFocus, FakeWidget* widgetGetFocus)
    {
        if (widgetLoseFocus == widgetGetFocus) {
            return;
        }
        if (widgetLoseFocus) {
            widgetLoseFocus->onFocusChange();
        }
        if (widgetGetFocus) {
            widgetGetFocus->onFocusChange();
        }
        EventFocus event(widgetLoseFocus, widgetGetFocus);
        Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    }

private:
    void onFocusChange() { _log->push_back(_name + ":onFocusChange"); }

    std::string _name;
    std::vector<std::string>* _log;
};

} // namespace fw::test
