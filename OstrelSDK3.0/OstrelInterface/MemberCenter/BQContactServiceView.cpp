/*
 * Builds a small bordered panel with an icon button and a caption centred beneath it. create runs
 * build before handing the panel out, so a caller gets it complete with its inner constraints, but
 * its own size and place, and the button's action, are left to the caller.
 */
#include "MemberCenter/BQContactServiceView.h"

#include "Categories/BQHexColor.h"
#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"

namespace cv {

using namespace layout;

std::shared_ptr<BQContactServiceView> BQContactServiceView::create()
{
    auto panel = std::make_shared<BQContactServiceView>();
    panel->build();
    return panel;
}

void BQContactServiceView::build()
{
    const double u = BQPublicFunction::proportion();
    setBackgroundColor(plat::ui::Color{0.97, 0.98, 0.98, 1.0});
    setBorderWidth(u);
    setBorderColor(plat::ui::Color::rgb255(220, 220, 220));
    // An image view takes no touches unless told to; the button inside must.
    setUserInteractionEnabled(true);
    setTranslatesAutoresizingMaskIntoConstraints(false);

    auto icon = BQImageCenter::imagesNamedFromCustomBundle("icon-olkf.png");
    // Both sizes are read before the icon is moved into the button, which empties this pointer.
    const double iconWidth = BQImageSize::getImageWidth(icon);
    const double iconHeight = BQImageSize::getImageHeight(icon);
    _contactButton = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    _contactButton->setBackgroundImage(std::move(icon), plat::ui::ControlState::Normal);

    _serviceLabel = std::make_shared<plat::ui::Label>();
    _serviceLabel->setFont(BQLanguage::fontOfSize(14));
    _serviceLabel->setText(BQLanguage::languageStringWithKey("contactService"));
    _serviceLabel->setTextColor(BQHexColor::cvStringTOColor(std::string("#686868")));

    // Both views are added before the constraints, since the label is pinned to the button.
    layout::addConstrained(*this, _contactButton);
    layout::addConstrained(*this, _serviceLabel);

    addConstraint(equal(*_contactButton, Attribute::CenterX, this, Attribute::CenterX));
    // Offsets scale with u while the icon keeps its measured size: with u at 2 and an icon 40
    // high, the icon runs from 40 to 80 and the caption starts at 100.
    addConstraint(equal(*_contactButton, Attribute::Top, this, Attribute::Top, 20 * u));
    layout::setSize(*_contactButton, iconWidth, iconHeight);
    addConstraint(equal(*_serviceLabel, Attribute::CenterX, _contactButton.get(), Attribute::CenterX));
    addConstraint(equal(*_serviceLabel, Attribute::Top, _contactButton.get(), Attribute::Bottom, 10 * u));
}

} // namespace cv
