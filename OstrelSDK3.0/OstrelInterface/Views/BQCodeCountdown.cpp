/*
 * Runs a once-a-second countdown in a button's title and locks the button meanwhile. Starting
 * greys the button and schedules a repeating timer, each tick lowers the shared count, and the
 * last one stops the timer and restores the button. The button is held weakly, so the count runs
 * on without it.
 */
#include "Views/BQCodeCountdown.h"

#include <string>

#include "Categories/BQHexColor.h"
#include "Foundation/BQLanguage.h"

namespace cv {

using plat::ui::ControlState::Normal;

namespace {

std::string codeTitle()
{
    return BQLanguage::languageStringWithKey("GetVerificationCode");
}

} // namespace

void BQCodeCountdown::resetCodeButton(plat::ui::Button& button)
{
    const plat::ui::Color blue = BQHexColor::colorWithHexString("#079dda");
    button.setBorderColor(blue);
    button.setTitleColor(blue, Normal);
    button.setTitle(codeTitle(), Normal);
    button.setUserInteractionEnabled(true);
}

void BQCodeCountdown::start()
{
    if (auto button = _button.lock()) {
        button->setBorderColor(plat::ui::Color::lightGray());
        button->setTitleColor(plat::ui::Color::lightGray(), Normal);
        button->setUserInteractionEnabled(false);
    }
    _seconds = kSeconds;
    // Drops a timer still running from an earlier start; two timers would lower the count twice a
    // second.
    stop();
    // The timer is owned here; it never outlives this object.
    _timer = plat::Timer::schedule(kTick, true, [this](plat::Timer&) { tick(); });
}

void BQCodeCountdown::stop()
{
    if (_timer) {
        _timer->invalidate();
        _timer.reset();
    }
}

void BQCodeCountdown::tick()
{
    // The test uses the count before the decrement: the first tick turns 90 into 89 and shows
    // (89), the 90th shows (0), and the 91st finds 0 and gives the button back.
    const int before = _seconds--;
    auto button = _button.lock();
    if (before < 1) {
        stop();
        if (button) {
            resetCodeButton(*button);
        }
        return;
    }
    if (button) {
        button->setTitle(codeTitle() + "(" + std::to_string(_seconds) + ")", Normal);
    }
}

} // namespace cv
