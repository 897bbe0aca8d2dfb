// The on-screen keyboard as the views see it: it rises when a text field
// starts editing and falls when editing ends, announcing both through the
// notification centre with the frame it ends at (the bottom of the screen,
// as high as configured).
#pragma once

#include <optional>

#include "plat/Geometry.h"
#include "plat/NotificationCenter.h"

namespace plat::ui {

extern const char* const kKeyboardWillShowNotification;
extern const char* const kKeyboardWillHideNotification;
// In the user info: the end frame as a dictionary of "x", "y", "width" and
// "height", and the animation's length in seconds.
extern const char* const kKeyboardFrameEndKey;
extern const char* const kKeyboardAnimationDurationKey;

class Keyboard {
public:
    static constexpr double kDefaultHeight = 216.0;
    static constexpr double kAnimationDuration = 0.25;

    static void setHeight(double height);
    static double height();
    static bool isVisible();

    // Posts will-show (again while up, as when editing moves to another
    // field).
    static void show();
    // Posts will-hide when the keyboard is up.
    static void hide();

    // The end frame a keyboard notification carries.
    static std::optional<Rect> endFrame(const Notification& notification);

    // Down, without a notification, at the default height.
    static void reset();
};

} // namespace plat::ui
