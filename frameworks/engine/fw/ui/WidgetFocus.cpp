// The program-wide input focus: moving it between widgets, the focus events,
// and the controller that turns released direction keys into focus moves.
#include <new>

#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "base/EventFocus.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerKeyboard.h"
#include "ui/Layout.h"
#include "ui/Widget.h"

namespace fw::ui {

// Listens for the direction keys while navigation is enabled and moves the
// focus on from the widget it last reached.
class Widget::FocusNavigationController {
public:
    FocusNavigationController() = default;
    ~FocusNavigationController() { removeKeyboardListener(); }
    FocusNavigationController(const FocusNavigationController&) = delete;
    FocusNavigationController& operator=(const FocusNavigationController&) = delete;

    void setNavigationEnabled(bool enabled)
    {
        if (enabled == _enabled) {
            return;
        }
        _enabled = enabled;
        if (enabled) {
            addKeyboardListener();
        } else {
            removeKeyboardListener();
        }
    }

    Widget* getFirstFocusedWidget() const { return _firstFocusedWidget; }
    void setFirstFocusedWidget(Widget* widget) { _firstFocusedWidget = widget; }

private:
    void addKeyboardListener()
    {
        if (_keyboardListener) {
            return;
        }
        _keyboardListener = EventListenerKeyboard::create();
        if (!_keyboardListener) {
            return;
        }
        // Held here as well: the dispatcher may let go of it first (a
        // director reset removes every listener), and its freed address could
        // come back as another listener, which the removal would then take.
        _keyboardListener->retain();
        _keyboardListener->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* event) {
            onDirectionKeyReleased(key, event);
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(_keyboardListener,
                                                                                         _keyboardEventPriority);
    }

    void removeKeyboardListener()
    {
        if (!_keyboardListener) {
            return;
        }
        Director::getInstance()->getEventDispatcher()->removeEventListener(_keyboardListener);
        _keyboardListener->release();
        _keyboardListener = nullptr;
    }

    void onDirectionKeyReleased(EventKeyboard::KeyCode key, Event* event)
    {
        (void)event;
        if (!_enabled || !_firstFocusedWidget) {
            return;
        }
        FocusDirection direction;
        switch (key) {
        case EventKeyboard::KeyCode::KEY_DPAD_LEFT:
            direction = FocusDirection::LEFT;
            break;
        case EventKeyboard::KeyCode::KEY_DPAD_RIGHT:
            direction = FocusDirection::RIGHT;
            break;
        case EventKeyboard::KeyCode::KEY_DPAD_UP:
            direction = FocusDirection::UP;
            break;
        case EventKeyboard::KeyCode::KEY_DPAD_DOWN:
            direction = FocusDirection::DOWN;
            break;
        default:
            return;
        }
        Widget* first = _firstFocusedWidget;
        Widget* next = first->findNextFocusedWidget(direction, first);
        // A focus hook may have switched navigation off, deleting this
        // controller; then there is nothing to remember.
        if (Widget::_focusNavigationController == this) {
            _firstFocusedWidget = next;
        }
    }

    EventListenerKeyboard* _keyboardListener = nullptr;
    // Not retained; cleared when that widget is destroyed.
    Widget* _firstFocusedWidget = nullptr;
    bool _enabled = false;
    int _keyboardEventPriority = 1;
};

Widget* Widget::_focusedWidget = nullptr;
Widget::FocusNavigationController* Widget::_focusNavigationController = nullptr;

void Widget::setFocused(bool focused)
{
    _focused = focused;
    if (focused) {
        _focusedWidget = this;
        if (_focusNavigationController) {
            _focusNavigationController->setFirstFocusedWidget(this);
        }
    }
}

void Widget::requestFocus()
{
    if (this != _focusedWidget) {
        dispatchFocusEvent(_focusedWidget, this);
    }
}

Widget* Widget::getCurrentFocusedWidget()
{
    return _focusedWidget;
}

void Widget::enableDpadNavigation(bool enable)
{
    if (!enable) {
        delete _focusNavigationController;
        _focusNavigationController = nullptr;
        return;
    }
    if (!_focusNavigationController) {
        _focusNavigationController = new (std::nothrow) FocusNavigationController();
        if (!_focusNavigationController) {
            return;
        }
    }
    if (_focusedWidget) {
        _focusNavigationController->setFirstFocusedWidget(_focusedWidget);
    }
    _focusNavigationController->setNavigationEnabled(true);
}

Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    if (onNextFocusedWidget) {
        if (Widget* next = onNextFocusedWidget(direction)) {
            dispatchFocusEvent(this, next);
            return next;
        }
    }
    if (!_focused && !asLayout(current)) {
        return current;
    }
    if (Widget* parentLayout = asLayout(_parent)) {
        return parentLayout->findNextFocusedWidget(direction, current);
    }
    if (asLayout(current)) {
        // An outermost layout keeps the focus inside itself.
        return current->findNextFocusedWidget(direction, current);
    }
    return current;
}

void Widget::dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus)
{
    if (widgetLoseFocus && !widgetLoseFocus->isFocused()) {
        widgetLoseFocus = _focusedWidget;
    }
    if (widgetGetFocus == widgetLoseFocus) {
        return;
    }
    // The hooks may remove either widget from the scene.
    Retained keepGetting(widgetGetFocus);
    Retained keepLosing(widgetLoseFocus);
    if (widgetGetFocus && widgetGetFocus->onFocusChanged) {
        widgetGetFocus->onFocusChanged(widgetLoseFocus, widgetGetFocus);
    }
    if (widgetLoseFocus && widgetLoseFocus->onFocusChanged) {
        widgetLoseFocus->onFocusChanged(widgetLoseFocus, widgetGetFocus);
    }
    EventFocus event(widgetLoseFocus, widgetGetFocus);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void Widget::onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus)
{
    if (widgetLostFocus) {
        widgetLostFocus->_focused = false;
    }
    if (widgetGetFocus) {
        widgetGetFocus->setFocused(true);
    }
}

void Widget::forgetFocus()
{
    if (_focusedWidget == this) {
        // Navigation ends with the widget it started from.
        _focusedWidget = nullptr;
        delete _focusNavigationController;
        _focusNavigationController = nullptr;
    } else if (_focusNavigationController && _focusNavigationController->getFirstFocusedWidget() == this) {
        _focusNavigationController->setFirstFocusedWidget(nullptr);
    }
}

} // namespace fw::ui
