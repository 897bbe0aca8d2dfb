// A label that keeps its text 5 points (not scaled) in from its left and
// right sides; the height is the label's own.
#pragma once

#include "plat/ui/Label.h"

namespace cv {

class BQSpaceLabel : public plat::ui::Label {
public:
    static constexpr double kInset = 5.0;

protected:
    plat::Rect textRect(const plat::Rect& bounds) const override;
};

} // namespace cv
