// A bar that fills from the left as work progresses.
#pragma once

#include "plat/ui/View.h"

namespace plat::ui {

class ProgressView : public View {
public:
    ProgressView();

    // From 0 to 1; values outside are clamped.
    double progress() const { return _progress; }
    void setProgress(double progress, bool animated = false);
    const Color& progressTintColor() const { return _progressTint; }
    void setProgressTintColor(const Color& color) { _progressTint = color; }
    const Color& trackTintColor() const { return _trackTint; }
    void setTrackTintColor(const Color& color) { _trackTint = color; }

    Size intrinsicContentSize() const override { return Size{kNoIntrinsicMetric, 2.0}; }

private:
    double _progress = 0.0;
    Color _progressTint{0.0, 122.0 / 255, 1.0, 1.0};
    Color _trackTint = Color::lightGray();
};

} // namespace plat::ui
