/*
 * Keeps the progress within 0 to 1; NaN or an infinity leaves the last value standing.
 */
#include "plat/ui/ProgressView.h"

#include <algorithm>
#include <cmath>

namespace plat::ui {

ProgressView::ProgressView() = default;

void ProgressView::setProgress(double progress, bool)
{
    if (std::isfinite(progress)) {
        _progress = std::clamp(progress, 0.0, 1.0);
    }
}

} // namespace plat::ui
