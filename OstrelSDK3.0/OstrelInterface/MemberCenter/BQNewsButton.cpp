/*
 * A button with a red count badge on its top right corner. setNumString creates the badge when a
 * count first needs it, reuses it for later counts and removes it at zero. The picture and its
 * label come and go together, so a null label means no badge is shown.
 */
#include "MemberCenter/BQNewsButton.h"

#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Core/CVValue.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"

namespace cv {

using namespace layout;

std::shared_ptr<BQNewsButton> BQNewsButton::create()
{
    return std::make_shared<BQNewsButton>();
}

void BQNewsButton::setNumString(std::string num)
{
    _numString = std::move(num);
    // The number decides whether there is a badge: "0" takes it down, and "7" creates or updates
    // it.
    const int64_t count = Value(_numString).integerValue();
    if (count == 0) {
        if (_numLabel) {
            _numLabel->removeFromSuperview();
            _numLabel.reset();
        }
        if (_bg) {
            _bg->removeFromSuperview();
            _bg.reset();
        }
        return;
    }
    if (!_bg) {
        _bg = layout::addPictureView(*this, BQImageCenter::imagesNamedFromCustomBundle("point-red.png"));
        // Centred 3 scaled units in from the right edge and 3 below the top, so the badge overlaps
        // the corner.
        addConstraint(equal(*_bg, Attribute::CenterX, this, Attribute::Right, -scaled(3)));
        addConstraint(equal(*_bg, Attribute::CenterY, this, Attribute::Top, scaled(3)));
    }
    if (!_numLabel) {
        _numLabel = std::make_shared<plat::ui::Label>();
        _numLabel->setTextColor(plat::ui::Color::white());
        _numLabel->setFont(BQLanguage::fontOfSize(9));
        _numLabel->setTextAlignment(plat::ui::TextAlignment::Center);
        // The label lives inside the picture, which therefore has to exist first.
        layout::addConstrained(*_bg, _numLabel);
        layout::pinEdges(*_numLabel, *_bg, *_bg);
    }
    _numLabel->setText(count >= 100 ? std::string("99") : _numString);
}

} // namespace cv
