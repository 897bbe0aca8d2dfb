/*
 * Turns the base alert box into a bare title whose background follows the title area's top and
 * bottom.
 */
#include "Views/BQPromptLabel.h"

#include "Categories/BQLayoutRules.h"

namespace cv {

using namespace layout;

std::shared_ptr<BQPromptLabel> BQPromptLabel::initWithTitle(Text title)
{
    return std::make_shared<BQPromptLabel>(std::move(title));
}

void BQPromptLabel::initSubViews()
{
    // The base step comes first: the title label is used unchecked right after it.
    BQAlertView::initSubViews();
    _titleLabel->setFont(plat::ui::Font::system(scaled(16)));
    if (_confirmlbutton) {
        // Removal takes the button off the view; the reset drops this object's own hold on it.
        _confirmlbutton->removeFromSuperview();
        _confirmlbutton.reset();
    }
}

void BQPromptLabel::backgroundLayout()
{
    addConstraint(equal(*_background, Attribute::CenterX, this, Attribute::CenterX));
    addConstraint(equal(*_background, Attribute::CenterY, this, Attribute::CenterY));
    _background->addConstraint(equalTo(*_background, Attribute::Width, scaled(300)));
    addConstraint(equal(*_background, Attribute::Top, titleArea(), Attribute::Top));
    addConstraint(equal(*_background, Attribute::Bottom, titleArea(), Attribute::Bottom));
}

} // namespace cv
