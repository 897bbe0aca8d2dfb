/*
 * Builds a button the size of its picture inside the caller's row: the picture is loaded first
 * because its measured width and height become the button's fixed size, then the button is added,
 * held to the row by constraints and wired to the caller's action.
 */
#include "Views/BQCopyButton.h"

#include <utility>

#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"

namespace cv {

std::shared_ptr<plat::ui::Button> addCopyButton(plat::ui::View& row, double fontSize, double rightInset,
                                                const void* target, std::function<void()> action)
{
    using layout::equal;
    using plat::ui::Attribute;
    namespace ControlState = plat::ui::ControlState;

    auto picture = BQImageCenter::imagesNamedFromCustomBundle("btn-orange-s.png");
    // Both sizes are taken before the picture is moved into the button; after the move it must not
    // be read here.
    const double width = BQImageSize::getImageWidth(picture);
    const double height = BQImageSize::getImageHeight(picture);
    auto button = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    button->setBackgroundImage(std::move(picture), ControlState::Normal);
    button->setTitle(BQLanguage::languageStringWithKey("Copy"), ControlState::Normal);
    button->setTitleColor(plat::ui::Color::white(), ControlState::Normal);
    button->titleLabel().setFont(BQLanguage::fontOfSize(fontSize));
    layout::addConstrained(row, button);
    layout::setSize(*button, width, height);
    // Negated because offsets grow to the right.
    row.addConstraint(equal(*button, Attribute::Right, &row, Attribute::Right, -rightInset));
    row.addConstraint(equal(*button, Attribute::CenterY, &row, Attribute::CenterY));
    button->addTarget(target, std::move(action), plat::ui::ControlEvent::TouchUpInside);
    return button;
}

} // namespace cv
