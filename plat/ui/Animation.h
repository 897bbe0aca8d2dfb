// View animations without frames in between: the changes take effect at once
// and the completion runs on the main loop when the animation would have
// ended. What is still running is listed, so tests can see a fade or a move
// and its length.
#pragma once

#include <functional>
#include <vector>

namespace plat::ui {

class Animation {
public:
    struct Record {
        double start = 0.0; // on the main loop's clock
        double delay = 0.0;
        double duration = 0.0;
        double end() const { return start + delay + duration; }
    };

    // Negative or not finite durations and delays count as 0.
    static void run(double duration, double delay, const std::function<void()>& changes,
                    std::function<void(bool finished)> completion);
    // The animations whose end has not come yet, oldest first.
    static std::vector<Record> inFlight();
    static void reset();
};

} // namespace plat::ui
