// A key going down or up. No platform producer builds these on iOS; scripts
// build them through the bound constructor, and the key codes also reach
// text fields through the text-input interface.
#pragma once

#include "base/Event.h"

namespace fw {

class EventKeyboard : public Event {
public:
    // Back (6) and menu (18) are fixed: the layer keypad routing names them.
    // So are the editing keys a text field acts on: home (21, and 36 on the
    // keypad), delete (23, and 46 on the keypad), end (24) and the left and
    // right arrows (26, 27).
    enum class KeyCode {
        KEY_NONE = 0,
        KEY_ENTER = 1,
        KEY_TAB = 2,
        KEY_BACKSPACE = 3,
        KEY_ESCAPE = 4,
        KEY_SPACE = 5,
        KEY_BACK = 6,
        KEY_SHIFT = 7,
        KEY_CTRL = 8,
        KEY_ALT = 9,
        KEY_CAPS_LOCK = 10,
        KEY_PAUSE = 11,
        KEY_SEARCH = 12,
        KEY_PLAY = 13,
        KEY_MENU = 18,
        KEY_INSERT = 20,
        KEY_HOME = 21,
        KEY_PG_UP = 22,
        KEY_DELETE = 23,
        KEY_END = 24,
        KEY_PG_DOWN = 25,
        KEY_LEFT_ARROW = 26,
        KEY_RIGHT_ARROW = 27,
        KEY_UP_ARROW = 28,
        KEY_DOWN_ARROW = 29,
        KEY_KP_ENTER = 30,
        KEY_KP_PLUS = 31,
        KEY_KP_MINUS = 32,
        KEY_KP_MULTIPLY = 33,
        KEY_KP_DIVIDE = 34,
        KEY_KP_INSERT = 35,
        KEY_KP_HOME = 36,
        KEY_KP_END = 37,
        KEY_KP_PG_UP = 38,
        KEY_KP_PG_DOWN = 39,
        KEY_KP_UP = 40,
        KEY_KP_DOWN = 41,
        KEY_KP_LEFT = 42,
        KEY_KP_RIGHT = 43,
        KEY_KP_CENTER = 44,
        KEY_NUM_LOCK = 45,
        KEY_KP_DELETE = 46,
        KEY_F1 = 47,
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
        KEY_0 = 59,
        KEY_1,
        KEY_2,
        KEY_3,
        KEY_4,
        KEY_5,
        KEY_6,
        KEY_7,
        KEY_8,
        KEY_9,
        KEY_A = 69,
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
        // The widgets' direction-pad navigation reads 159 to 162.
        KEY_DPAD_LEFT = 159,
        KEY_DPAD_RIGHT,
        KEY_DPAD_UP,
        KEY_DPAD_DOWN,
        KEY_DPAD_CENTER,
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
