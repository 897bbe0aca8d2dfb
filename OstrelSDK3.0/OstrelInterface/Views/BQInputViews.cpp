// The password and e-mail lines: the same frame (icon, field, margins),
// the password one with its show button.
#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Views/BQEmailInputView.h"
#include "Views/BQPasswordInputView.h"

namespace cv {

using namespace layout;

namespace {

// The icon on the left and the field after it, `margin` apart; the field's
// right edge is left to the caller.
void placeIconAndField(View& self, plat::ui::ImageView& icon, const std::string& iconName, plat::ui::TextField& field,
                       double margin)
{
    // The name must be that of the picture the icon already shows, since it is used only for
    // measuring.
    const plat::Size size = BQImageSize::imageSizeNamed(iconName);
    self.addConstraint(equal(icon, Attribute::Left, &self, Attribute::Left, margin));
    self.addConstraint(equal(icon, Attribute::CenterY, &self, Attribute::CenterY));
    layout::setSize(icon, size.width, size.height);

    field.setFont(BQLanguage::fontOfSize(16));
    // With a margin of 10 and an icon 20 wide, the icon spans 10 to 30 and the field starts at 40.
    self.addConstraint(equal(field, Attribute::Left, &icon, Attribute::Right, margin));
    self.addConstraint(equal(field, Attribute::Top, &self, Attribute::Top));
    self.addConstraint(equal(field, Attribute::Bottom, &self, Attribute::Bottom));
}

} // namespace

// Must run before inputField is used, which is null until then. The icon, button and field are
// each added to the frame before the constraints that join them.
void BQPasswordInputView::setViews()
{
    _margin = 10 * BQPublicFunction::proportion();
    // This frame keeps its radius and border at any scale.
    setCornerRadius(6);
    setBorderWidth(0.6);
    setBorderColor(plat::ui::Color::lightGray());

    _iconView = std::make_shared<plat::ui::ImageView>(BQImageCenter::imagesNamedFromCustomBundle("icon3.png"));
    layout::addConstrained(*this, _iconView);

    _showButton = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    _showButton->setSelected(false);
    _showButton->setBackgroundImage(BQImageCenter::imagesNamedFromCustomBundle("icon2.png"),
                                    plat::ui::ControlState::Normal);
    // The handler captures the view without owning it, so the button held by the view does not
    // keep the view alive in turn.
    _showButton->addTarget(
        this, [this]() { showButtonAction(); }, plat::ui::ControlEvent::TouchUpInside);
    layout::addConstrained(*this, _showButton);
    const plat::Size eye = BQImageSize::imageSizeNamed("icon2.png");
    addConstraint(equal(*_showButton, Attribute::Right, this, Attribute::Right, -_margin));
    addConstraint(equal(*_showButton, Attribute::CenterY, this, Attribute::CenterY));
    // The button is drawn a fifth larger than its picture: 20 by 15 becomes 24 by 18.
    layout::setSize(*_showButton, eye.width * 1.2, eye.height * 1.2);

    _inputField = std::make_shared<plat::ui::TextField>();
    _inputField->setSecureTextEntry(true);
    layout::addConstrained(*this, _inputField);
    placeIconAndField(*this, *_iconView, "icon3.png", *_inputField, _margin);
    // The field ends one margin before the show button, so long passwords do not run under it.
    addConstraint(equal(*_inputField, Attribute::Right, _showButton.get(), Attribute::Left, -_margin));
}

// The button's selected flag is the record of whether the password is readable. It starts false,
// matching the secure entry set in setViews. The first tap makes it true, swaps in icon2-2.png and
// turns secure entry off; the second undoes all three.
void BQPasswordInputView::showButtonAction()
{
    const bool show = !_showButton->isSelected();
    _showButton->setSelected(show);
    _showButton->setBackgroundImage(BQImageCenter::imagesNamedFromCustomBundle(show ? "icon2-2.png" : "icon2.png"),
                                    plat::ui::ControlState::Normal);
    _inputField->setSecureTextEntry(!show);
}

// At a layout scale of 1.5 the margin is 15, the radius 9 and the border 0.9. As in the password
// line, the field exists only after this call.
void BQEmailInputView::setViews()
{
    _margin = 10 * BQPublicFunction::proportion();
    // Unlike the password frame, this one's radius and border grow with the
    // layout scale.
    setCornerRadius(6 * BQPublicFunction::proportion());
    setBorderWidth(0.6 * BQPublicFunction::proportion());
    setBorderColor(plat::ui::Color::lightGray());

    _iconView = std::make_shared<plat::ui::ImageView>(BQImageCenter::imagesNamedFromCustomBundle("icon7.png"));
    layout::addConstrained(*this, _iconView);
    _inputField = std::make_shared<plat::ui::TextField>();
    layout::addConstrained(*this, _inputField);
    placeIconAndField(*this, *_iconView, "icon7.png", *_inputField, _margin);
    // With no button on the right, the field runs to one margin from the frame's edge.
    addConstraint(equal(*_inputField, Attribute::Right, this, Attribute::Right, -_margin));
}

} // namespace cv
