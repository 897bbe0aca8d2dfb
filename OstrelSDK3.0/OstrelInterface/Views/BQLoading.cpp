/*
 * Keeps a single full-screen veil with a frame animation and switches it on and off. The first
 * sharedManager call builds it and attaches it to the root view. Each showLoading then attaches it
 * again if the root view has changed, raises it, starts the wheel and unhides it, while
 * hideLoading stops the wheel and hides the veil but leaves it attached.
 */
#include "Views/BQLoading.h"

#include <string>
#include <vector>

#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQImageCenter.h"
#include "plat/ui/Button.h"

namespace cv {

using namespace layout;

BQLoading& BQLoading::sharedManager()
{
    // A static local is made exactly once whichever thread asks first. The
    // overlay lives as long as the process and is never destroyed, so it
    // cannot outlast the services a view's destructor calls.
    static const std::shared_ptr<BQLoading>* const shared = [] {
        auto* loading = new std::shared_ptr<BQLoading>(std::make_shared<BQLoading>());
        (*loading)->build();
        (*loading)->attachToRootView();
        return loading;
    }();
    return **shared;
}

BQLoading::BQLoading() = default;

void BQLoading::build()
{
    setBackgroundColor(plat::ui::Color::rgb255(0, 0, 0, 150));

    auto absorber = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    absorber->addTarget(
        this, [this]() { tapBackground(); }, plat::ui::ControlEvent::TouchUpInside);
    layout::addConstrained(*this, absorber);
    layout::pinEdges(*absorber, *this, *this);

    std::vector<plat::ui::Image> frames;
    for (int i = 1; i <= kFrameCount; ++i) {
        // A picture that cannot be loaded is skipped, leaving fewer frames for the same cycle.
        // With all 12, each shows for 0.5 / 12, about 0.04 s.
        if (auto image = BQImageCenter::imagesNamedFromCustomBundle("loading" + std::to_string(i) + ".png")) {
            frames.push_back(std::move(*image));
        }
    }
    const auto first = BQImageCenter::imagesNamedFromCustomBundle("loading1.png");
    _imageView = std::make_shared<plat::ui::ImageView>();
    _imageView->setAnimationImages(std::move(frames));
    _imageView->setAnimationDuration(kCycleSeconds);
    _imageView->setAnimationRepeatCount(0);
    layout::addConstrained(*this, _imageView);
    addConstraint(equal(*_imageView, Attribute::CenterX, this, Attribute::CenterX));
    addConstraint(equal(*_imageView, Attribute::CenterY, this, Attribute::CenterY));
    // Every frame is shown at the size of the first one.
    layout::setSize(*_imageView, BQImageSize::getImageWidth(first), BQImageSize::getImageHeight(first));
    // Visible from the moment it is made.
    _imageView->startAnimating();
}

void BQLoading::attachToRootView()
{
    View* root = BQViewLayoutConstraint::rootView();
    // With no root view yet, the overlay stays where it is and the next showLoading tries again.
    // When already in place, returning here avoids pinning it twice.
    if (root == nullptr || superview() == root) {
        return;
    }
    removeFromSuperview();
    BQViewLayoutConstraint::addToSuperViewFullScreen(*this, root);
}

void BQLoading::showLoading()
{
    attachToRootView();
    // Views added to the root since the last show would otherwise cover the veil. The superview is
    // null if there has been no root view to attach to.
    if (View* root = superview()) {
        root->bringSubviewToFront(this);
    }
    setLoadingAnima(true);
    setHidden(false);
}

void BQLoading::hideLoading()
{
    setLoadingAnima(false);
    setHidden(true);
}

// Turns the wheel only; whether the veil is visible does not change.
void BQLoading::setLoadingAnima(bool animate)
{
    if (animate) {
        _imageView->startAnimating();
    } else {
        _imageView->stopAnimating();
    }
}

} // namespace cv
