/*
 * Builds the two buttons into a bar the caller already has and returns them, so the caller can
 * keep them and hang further views on them. What a press does is left to the two handlers passed
 * in, and nothing is kept here between calls. Each button's size is set on the button itself, its
 * place by constraints on the bar.
 */
#include "Service/BQMessageBar.h"

#include <utility>

#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"

namespace cv {

BQMessageBarButtons addMessageBarButtons(plat::ui::View& bar, double barHeight, double margin,
                                         std::function<void()> pick, std::function<void()> submit)
{
    using layout::equal;
    using plat::ui::Attribute;
    namespace ControlState = plat::ui::ControlState;

    BQMessageBarButtons buttons;
    buttons.picker = std::make_shared<plat::ui::Button>();
    buttons.picker->setImage(BQImageCenter::imagesNamedFromCustomBundle("icon8.png"), ControlState::Normal);
    buttons.picker->addTarget(&bar, std::move(pick), plat::ui::ControlEvent::TouchUpInside);
    layout::addConstrained(bar, buttons.picker);
    layout::setSize(*buttons.picker, barHeight, barHeight);
    bar.addConstraint(equal(*buttons.picker, Attribute::Left, &bar, Attribute::Left));
    bar.addConstraint(equal(*buttons.picker, Attribute::Bottom, &bar, Attribute::Bottom));

    auto orange = BQImageCenter::imagesNamedFromCustomBundle("btn-orange-s.png");
    // Both sizes are read before the picture is moved into the button below; after the move
    // `orange` can no longer be measured.
    const double width = BQImageSize::getImageWidth(orange);
    const double height = BQImageSize::getImageHeight(orange);
    buttons.submit = std::make_shared<plat::ui::Button>();
    buttons.submit->setBackgroundImage(std::move(orange), ControlState::Normal);
    buttons.submit->setTitle(BQLanguage::languageStringWithKey("Submit"), ControlState::Normal);
    buttons.submit->setTitleColor(plat::ui::Color::white(), ControlState::Normal);
    buttons.submit->titleLabel().setFont(BQLanguage::fontOfSize(14));
    buttons.submit->addTarget(&bar, std::move(submit), plat::ui::ControlEvent::TouchUpInside);
    layout::addConstrained(bar, buttons.submit);
    layout::setSize(*buttons.submit, width, height);
    // Offsets grow to the right and downwards, so the inset is negative: with a margin of 10 the
    // button ends 10 before the bar's edge.
    bar.addConstraint(equal(*buttons.submit, Attribute::Bottom, &bar, Attribute::Bottom, -margin));
    bar.addConstraint(equal(*buttons.submit, Attribute::Right, &bar, Attribute::Right, -margin));
    return buttons;
}

} // namespace cv
