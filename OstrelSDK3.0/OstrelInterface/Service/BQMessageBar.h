// The two buttons of the service screens' message bars (a new question's and
// a dialogue's): the picture button at the bar's bottom left, as high as the
// bar, and the orange "Submit" button `margin` in from its bottom right.
#pragma once

#include <functional>
#include <memory>

#include "plat/ui/Button.h"

namespace cv {

struct BQMessageBarButtons {
    std::shared_ptr<plat::ui::Button> picker;
    std::shared_ptr<plat::ui::Button> submit;
};

BQMessageBarButtons addMessageBarButtons(plat::ui::View& bar, double barHeight, double margin,
                                         std::function<void()> pick, std::function<void()> submit);

} // namespace cv
