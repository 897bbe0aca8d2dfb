// A key going down or up. No platform producer builds these on iOS; scripts
// build them through the bound constructor, and the key codes also reach
// text fields through the text-input interface.
#pragma once

#include "base/Event.h"

namespace fw {

class EventKeyboard : public Event {
public:
    // Back (6) and menu (18) are fixed: the layer keypad routing names them.
    enum class KeyCode {
        KEY_NONE = 0,
        KEY_ENTER = 1,
        KEY_TAB = 2,
        KEY_BACKSPACE = 3,
        KEY_DELETE = 4,
        KEY_ESCAPE = 5,
        KEY_BACK = 6,
        KEY_SPACE = 7,
        KEY_SHIFT = 8,
        KEY_CTRL = 9,
        KEY_ALT = 10,
        KEY_CAPS_LOCK = 11,
        KEY_LEFT_ARROW = 12,
        KEY_RIGHT_ARROW = 13,
        KEY_UP_ARROW = 14,
        KEY_DOWN_ARROW = 15,
        KEY_HOME = 16,
        KEY_END = 17,
        KEY_MENU = 18,
        KEY_PG_UP = 19,
        KEY_PG_DOWN = 20,
        KEY_INSERT = 21,
        KEY_PAUSE = 22,
        KEY_F1 = 23,
        KEY_F2,
        KEY_F3,
        KEY_F4,
        KEY_F5,
        KEY_F6,
        KEY_F7,
        KEY_F8,
        KEY_F9,
        KEY_F10,
        KEY_F11,
        KEY_F12,
        KEY_0 = 35,
        KEY_1,
        KEY_2,
        KEY_3,
        KEY_4,
        KEY_5,
        KEY_6,
        KEY_7,
        KEY_8,
        KEY_9,
        KEY_A = 45,
        KEY_B,
        KEY_C,
        KEY_D,
        KEY_E,
        KEY_F,
        KEY_G,
        KEY_H,
        KEY_I,
        KEY_J,
        KEY_K,
        KEY_L,
        KEY_M,
        KEY_N,
        KEY_O,
        KEY_P,
        KEY_Q,
        KEY_R,
        KEY_S,
        KEY_T,
        KEY_U,
        KEY_V,
        KEY_W,
        KEY_X,
        KEY_Y,
        KEY_Z,
        // The widgets' direction-pad navigation names 159 to 162.
        KEY_DPAD_LEFT = 159,
        KEY_DPAD_RIGHT,
        KEY_DPAD_UP,
        KEY_DPAD_DOWN,
        KEY_DPAD_CENTER,
        KEY_SEARCH,
        KEY_PLAY,
        KEY_RETURN = KEY_ENTER,
    };

    EventKeyboard(KeyCode keyCode, bool isPressed) : Event(Type::KEYBOARD), _keyCode(keyCode), _isPressed(isPressed) {}

    KeyCode getKeyCode() const { return _keyCode; }
    bool isPressed() const { return _isPressed; }

private:
    KeyCode _keyCode;
    bool _isPressed;
};

} // namespace fw
