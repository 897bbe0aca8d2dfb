// The resend countdown of a verification-code button: once a code was sent
// the button turns grey, takes no touches and counts the seconds down in its
// title ("GetVerificationCode(89)" … "(0)"); the tick after zero gives the
// button back in blue. Starting again while it runs starts over. The
// countdown runs on the main loop's timers and stops when it goes away.
// Main thread only.
#pragma once

#include <memory>

#include "plat/MainLoop.h"
#include "plat/ui/Button.h"

namespace cv {

class BQCodeCountdown {
public:
    static constexpr int kSeconds = 90;
    static constexpr double kTick = 1.0;

    explicit BQCodeCountdown(std::shared_ptr<plat::ui::Button> button) : _button(std::move(button)) {}
    ~BQCodeCountdown() { stop(); }
    BQCodeCountdown(const BQCodeCountdown&) = delete;
    BQCodeCountdown& operator=(const BQCodeCountdown&) = delete;

    void start();
    // Ends the countdown where it is; the button keeps its look.
    void stop();
    bool isRunning() const { return _timer != nullptr; }
    int seconds() const { return _seconds; }

    // The button as it is when no countdown runs.
    static void resetCodeButton(plat::ui::Button& button);

private:
    void tick();

    std::weak_ptr<plat::ui::Button> _button;
    std::shared_ptr<plat::Timer> _timer;
    int _seconds = 0;
};

} // namespace cv
