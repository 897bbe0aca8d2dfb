/*
 * Keeps one keyboard state for the whole program, a height and a visible flag, and announces
 * changes through the default notification centre. show() and hide() set the flag before posting,
 * so an observer asking isVisible() gets the new state. endFrame() reads back the frame that
 * userInfo() packs.
 */
#include "plat/ui/Keyboard.h"

#include <cmath>

#include "plat/ScreenSettings.h"

namespace plat::ui {

const char* const kKeyboardWillShowNotification = "KeyboardWillShow";
const char* const kKeyboardWillHideNotification = "KeyboardWillHide";
const char* const kKeyboardFrameEndKey = "KeyboardFrameEnd";
const char* const kKeyboardAnimationDurationKey = "KeyboardAnimationDuration";

namespace {

double s_height = Keyboard::kDefaultHeight;
bool s_visible = false;

Value userInfo(double height)
{
    // The screen size is read for each post; on a screen 568 high, a height of 216 puts y at 352.
    const Size screen = ScreenSettings::getBounds().size;
    Value frame = Value::dict({{"x", 0.0}, {"y", screen.height - height}, {"width", screen.width}, {"height", height}});
    return Value::dict({{kKeyboardFrameEndKey, frame}, {kKeyboardAnimationDurationKey, Keyboard::kAnimationDuration}});
}

} // namespace

void Keyboard::setHeight(double height)
{
    // A negative, infinite or NaN height leaves the old one in place; zero is accepted. Nothing is
    // posted, so observers learn of a new height at the next show() or hide().
    if (std::isfinite(height) && height >= 0) {
        s_height = height;
    }
}

double Keyboard::height()
{
    return s_height;
}

bool Keyboard::isVisible()
{
    return s_visible;
}

void Keyboard::show()
{
    s_visible = true;
    NotificationCenter::defaultCenter().post(kKeyboardWillShowNotification, nullptr, userInfo(s_height));
}

void Keyboard::hide()
{
    if (!s_visible) {
        return;
    }
    s_visible = false;
    // It ends below the screen, as high as it was.
    Value info = userInfo(s_height);
    // Only y changes, so on a screen 568 high the frame's top moves from 352 to 568.
    info.mutableDict()[kKeyboardFrameEndKey].set("y", ScreenSettings::getBounds().size.height);
    NotificationCenter::defaultCenter().post(kKeyboardWillHideNotification, nullptr, info);
}

std::optional<Rect> Keyboard::endFrame(const Notification& notification)
{
    const Value* frame = notification.userInfo.find(kKeyboardFrameEndKey);
    if (frame == nullptr || !frame->isDict()) {
        return std::nullopt;
    }
    // A missing or non-numeric entry counts as 0, so only an absent or non-dictionary frame gives
    // nullopt.
    auto number = [frame](const char* key) {
        const Value* v = frame->find(key);
        return v != nullptr && v->isNumber() ? v->doubleValue() : 0.0;
    };
    return Rect{{number("x"), number("y")}, {number("width"), number("height")}};
}

void Keyboard::reset()
{
    s_height = kDefaultHeight;
    s_visible = false;
}

} // namespace plat::ui
