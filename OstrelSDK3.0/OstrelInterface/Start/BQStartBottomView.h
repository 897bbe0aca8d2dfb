// The start screen's status bar: a dark strip along the bottom with a status
// text, a spinner left of it while work runs, and a thin progress bar along
// its bottom edge once a download reports progress.
#pragma once

#include <memory>
#include <string>

#include "plat/ui/ActivityIndicatorView.h"
#include "plat/ui/Constraint.h"
#include "plat/ui/Label.h"
#include "plat/ui/ProgressView.h"
#include "plat/ui/View.h"

namespace cv {

class BQStartBottomView : public plat::ui::View {
public:
    static std::shared_ptr<BQStartBottomView> create();

    // The spinner shows only with `activity`; the text then sits 30 points
    // right of the bar's centre, else on it.
    void setBottomText(const std::string& text, bool activity);
    // Shows the progress bar at the fraction (0 to 1).
    void updateProgressView(double progress);
    // Hides the status text and the spinner while a prompt over the screen
    // tells the player what happened, or shows them again as they were.
    void setStatusHidden(bool hidden);

    const std::shared_ptr<plat::ui::ActivityIndicatorView>& checkingActivity() const { return _checkingActivity; }
    const std::shared_ptr<plat::ui::Label>& bottomLabel() const { return _bottomLabel; }
    const std::shared_ptr<plat::ui::Constraint>& labelCenterX() const { return _labelCenterX; }
    const std::shared_ptr<plat::ui::ProgressView>& progressView() const { return _progressView; }

private:
    void build();

    std::shared_ptr<plat::ui::ActivityIndicatorView> _checkingActivity;
    std::shared_ptr<plat::ui::Label> _bottomLabel;
    std::shared_ptr<plat::ui::Constraint> _labelCenterX;
    std::shared_ptr<plat::ui::ProgressView> _progressView;
};

} // namespace cv
