// The orange "Copy" button of the rows that show a code or an order number:
// as large as its picture, vertically centred at the row's right edge
// (`rightInset` in from it), calling `action` when tapped.
#pragma once

#include <functional>
#include <memory>

#include "plat/ui/Button.h"

namespace cv {

std::shared_ptr<plat::ui::Button> addCopyButton(plat::ui::View& row, double fontSize, double rightInset,
                                                const void* target, std::function<void()> action);

} // namespace cv
