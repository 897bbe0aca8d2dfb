// A node class that receives the callbacks of the widgets in its layout: the
// layout loader asks it for each widget's callback by name.
#pragma once

#include <string>

#include "ui/Widget.h"

namespace atelier {

class WidgetCallBackHandlerProtocol {
public:
    virtual ~WidgetCallBackHandlerProtocol() = default;

    // Each gives an empty function object when the handler has no callback of that name.
    virtual fw::ui::Widget::TouchCallback findTouchCallback(const std::string& callBackName) = 0;
    virtual fw::ui::Widget::ClickCallback findClickCallback(const std::string& callBackName) = 0;
    virtual fw::ui::Widget::GenericEventCallback findEventCallback(const std::string& callBackName) = 0;
};

} // namespace atelier
