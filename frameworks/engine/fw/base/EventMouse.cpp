/*
 * Records each new cursor position as floats and in the pointer trail.
 */
#include "base/EventMouse.h"

namespace fw {

void EventMouse::setCursorPosition(float x, float y)
{
    _x = x;
    _y = y;
    moveTo(x, y);
}

} // namespace fw
