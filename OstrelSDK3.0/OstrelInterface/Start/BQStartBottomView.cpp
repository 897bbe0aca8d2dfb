/*
 * Lays out a status label, a spinner and a progress bar once in build, then changes only their
 * text, visibility and position. The spinner is tied to the label's left edge and so moves with
 * it, while the label's own position hangs on one kept constraint. Whether the spinner is
 * animating also serves as the record of running work, which setStatusHidden reads when it shows
 * the status again.
 */
#include "Start/BQStartBottomView.h"

#include "Categories/BQLayoutRules.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"

namespace cv {

using namespace layout;

namespace {

constexpr double kLabelShift = 30.0;

} // namespace

std::shared_ptr<BQStartBottomView> BQStartBottomView::create()
{
    auto bar = std::make_shared<BQStartBottomView>();
    bar->build();
    return bar;
}

void BQStartBottomView::build()
{
    // Fonts, heights and the spinner's top offset grow with this factor; the sideways distances,
    // 30 and 5, stay fixed.
    const double scale = BQPublicFunction::proportion();
    setBackgroundColor(Color{0.192, 0.149, 0.125, 1.0});

    _bottomLabel = std::make_shared<plat::ui::Label>();
    _bottomLabel->setTextColor(Color::white());
    _bottomLabel->setFont(plat::ui::Font::system(12 * scale));
    _bottomLabel->setText(BQLanguage::languageStringWithKey("checkingVersion"));
    layout::addConstrained(*this, _bottomLabel);
    addConstraint(equal(*_bottomLabel, Attribute::Top, this, Attribute::Top));
    _bottomLabel->addConstraint(equalTo(*_bottomLabel, Attribute::Height, 25 * scale));
    // Kept in a member because setBottomText later changes its constant instead of replacing the
    // constraint.
    _labelCenterX = equal(*_bottomLabel, Attribute::CenterX, this, Attribute::CenterX, kLabelShift);
    addConstraint(_labelCenterX);

    _checkingActivity = std::make_shared<plat::ui::ActivityIndicatorView>(plat::ui::ActivityIndicatorStyle::White);
    layout::addConstrained(*this, _checkingActivity);
    addConstraint(equal(*_checkingActivity, Attribute::Right, _bottomLabel.get(), Attribute::Left, -5));
    // Centres the spinner on the label's height: at scale 1 it starts at 2.5 and is 20 high, so
    // its middle is at 12.5, half of the label's 25.
    addConstraint(equal(*_checkingActivity, Attribute::Top, this, Attribute::Top, 2.5 * scale));
    _checkingActivity->addConstraint(equalTo(*_checkingActivity, Attribute::Height, 20 * scale));
    _checkingActivity->startAnimating();

    _progressView = std::make_shared<plat::ui::ProgressView>();
    _progressView->setProgressTintColor(Color::rgb255(29, 183, 242));
    _progressView->setTrackTintColor(Color::black());
    _progressView->setHidden(true);
    layout::addConstrained(*this, _progressView);
    for (Attribute edge : {Attribute::Left, Attribute::Right, Attribute::Bottom}) {
        addConstraint(equal(*_progressView, edge, this, edge));
    }
    _progressView->addConstraint(equalTo(*_progressView, Attribute::Height, 3 * scale));
}

void BQStartBottomView::setBottomText(const std::string& text, bool activity)
{
    if (activity) {
        _checkingActivity->startAnimating();
        _checkingActivity->setHidden(false);
    } else {
        _checkingActivity->stopAnimating();
        _checkingActivity->setHidden(true);
    }
    // The shift makes room for the spinner on the left; without it the text goes back to the bar's
    // centre.
    _labelCenterX->setConstant(activity ? kLabelShift : 0.0);
    _bottomLabel->setText(text);
    setNeedsLayout();
}

void BQStartBottomView::updateProgressView(double progress)
{
    // Nothing in this class hides the progress bar again, so it stays visible after the first
    // report.
    _progressView->setHidden(false);
    _progressView->setProgress(progress);
}

void BQStartBottomView::setStatusHidden(bool hidden)
{
    // The animation is left running while hidden, so that isAnimating can still tell whether the
    // spinner should come back.
    _bottomLabel->setHidden(hidden);
    // The spinner turns while work runs, and shows only then.
    _checkingActivity->setHidden(hidden || !_checkingActivity->isAnimating());
}

} // namespace cv
