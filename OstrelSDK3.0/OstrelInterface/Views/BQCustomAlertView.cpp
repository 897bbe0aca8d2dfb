/*
 * Lays out a white box that grows with its texts over a dimmed view, and reports which of two
 * buttons was pressed. initSubViews first creates all the parts and then runs the layout steps,
 * which tie the parts to one another and so need them to exist. The vertical chain runs from the
 * box's top through title, content and cancel button, and the box's bottom hangs from that button.
 * A tap on either button passes through its action method to closeAndAnswer, which removes the
 * view before calling the stored block.
 */
#include "Views/BQCustomAlertView.h"

#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Views/BQTapAction.h"

namespace cv {

using namespace layout;
using plat::ui::Button;
using plat::ui::Font;
using plat::ui::Label;
namespace ControlState = plat::ui::ControlState;

BQCustomAlertView::BQCustomAlertView(Text title, Text content)
    : _titleString(std::move(title)), _contentString(std::move(content))
{
    setCornerRadius(scaled(11));
    setBackgroundColor(dimmingColor());
}

std::shared_ptr<BQCustomAlertView> BQCustomAlertView::initWithTitleContentString(Text title, Text content)
{
    return std::make_shared<BQCustomAlertView>(std::move(title), std::move(content));
}

std::shared_ptr<BQCustomAlertView> BQCustomAlertView::initWithTitle(Text title)
{
    return std::make_shared<BQCustomAlertView>(std::move(title));
}

double BQCustomAlertView::scaled(double points)
{
    return points * BQPublicFunction::proportion();
}

// Run this once per alert, after the texts are set: the add steps copy them into the labels, and a
// second run would add another set of parts. It must not be called from the constructor, where the
// virtual steps would not reach a subclass's overrides.
void BQCustomAlertView::initSubViews()
{
    const Font font16 = BQLanguage::fontOfSize(16);
    const Font font14 = BQLanguage::fontOfSize(14);
    // The box goes in first. Labels and buttons are its siblings, not its children, so they have
    // to be added later to lie in front of it and its tap absorber.
    addBackground();
    addTitleLabel(font16);
    addContentLabel(font14);
    addCancelButton(font14);
    addConfirmButton(font14);
    backgroundLayout();
    titleLabelLayout();
    contentLabelLayout();
    cancelButtonLayout();
    confirmButtonLayout();
}

// The actions passed here are virtual, and a call through a member pointer still reaches a
// subclass's override.
void BQCustomAlertView::onTouch(Button& button, void (BQCustomAlertView::*action)())
{
    onTapCall(button, *this, action);
}

void BQCustomAlertView::addBackground()
{
    _background = std::make_shared<View>();
    _background->setBackgroundColor(Color::white());
    _background->setCornerRadius(4);
    layout::addConstrained(*this, _background);

    auto absorber = Button::buttonWithType(plat::ui::ButtonType::Custom);
    absorber->setBackgroundColor(Color::clear());
    // It fills the box; its empty content must not pull the box small.
    for (auto axis : {plat::ui::Axis::Horizontal, plat::ui::Axis::Vertical}) {
        absorber->setContentHuggingPriority(1, axis);
    }
    onTouch(*absorber, &BQCustomAlertView::bgButtonAction);
    layout::addConstrained(*_background, absorber);
    layout::pinEdges(*absorber, *_background, *_background);
}

void BQCustomAlertView::addTitleLabel(const Font& font)
{
    _titleLabel = std::make_shared<Label>();
    // Only the point size of the given font is used; the title is set in the bold system font.
    _titleLabel->setFont(Font::boldSystem(font.pointSize));
    _titleLabel->setTextColor(Color::black());
    _titleLabel->setNumberOfLines(0);
    _titleLabel->setTextAlignment(plat::ui::TextAlignment::Center);
    // An unset title still gets a label, because titleLabelLayout constrains one in every case.
    _titleLabel->setText(_titleString.value_or(""));
    layout::addConstrained(*this, _titleLabel);
}

void BQCustomAlertView::addContentLabel(const Font& font)
{
    _contentLabel = std::make_shared<Label>();
    _contentLabel->setFont(font);
    _contentLabel->setTextColor(contentColor());
    _contentLabel->setNumberOfLines(0);
    _contentLabel->setTextAlignment(plat::ui::TextAlignment::Center);
    _contentLabel->setText(_contentString.value_or(""));
    layout::addConstrained(*this, _contentLabel);
}

void BQCustomAlertView::addCancelButton(const Font& font)
{
    _cancelbutton = Button::buttonWithType(plat::ui::ButtonType::Custom);
    _cancelbutton->setBackgroundImage(BQImageCenter::imagesNamedFromCustomBundle("btn-white.png"),
                                      ControlState::Normal);
    _cancelbutton->setTitle(BQLanguage::languageStringWithKey("no"), ControlState::Normal);
    _cancelbutton->setTitleColor(cancelTitleColor(), ControlState::Normal);
    _cancelbutton->titleLabel().setFont(font);
    onTouch(*_cancelbutton, &BQCustomAlertView::cancelButtonAction);
    layout::addConstrained(*this, _cancelbutton);
}

void BQCustomAlertView::addConfirmButton(const Font& font)
{
    _confirmlbutton = Button::buttonWithType(plat::ui::ButtonType::Custom);
    _confirmlbutton->setBackgroundImage(BQImageCenter::imagesNamedFromCustomBundle("btn-orange2.png"),
                                        ControlState::Normal);
    _confirmlbutton->setTitle(BQLanguage::languageStringWithKey("yes"), ControlState::Normal);
    _confirmlbutton->setTitleColor(Color::white(), ControlState::Normal);
    _confirmlbutton->titleLabel().setFont(font);
    onTouch(*_confirmlbutton, &BQCustomAlertView::confirmButtonAction);
    layout::addConstrained(*this, _confirmlbutton);
}

void BQCustomAlertView::backgroundLayout()
{
    addConstraint(equal(*_background, Attribute::CenterX, this, Attribute::CenterX));
    addConstraint(equal(*_background, Attribute::CenterY, this, Attribute::CenterY));
    _background->addConstraint(equalTo(*_background, Attribute::Width, scaled(300)));
    // The box has no height of its own; this line closes the chain. At scale 1, with a button of
    // height h and both texts at their minimum, it is 20 + 20 + 10 + 40 + 10 + h + 20 = 120 + h.
    // With a title alone it is 20 + 60 + 10 + h + 20 = 110 + h.
    addConstraint(equal(*_background, Attribute::Bottom, _cancelbutton.get(), Attribute::Bottom, scaled(20)));
}

void BQCustomAlertView::titleLabelLayout()
{
    View* box = _background.get();
    addConstraint(equal(*_titleLabel, Attribute::Left, box, Attribute::Left, scaled(20)));
    addConstraint(equal(*_titleLabel, Attribute::Right, box, Attribute::Right, -scaled(20)));
    addConstraint(equal(*_titleLabel, Attribute::Top, box, Attribute::Top, scaled(20)));
    // A lone title gets at least 60, one with content below it 20. The test is whether the content
    // is set, so a set but empty text counts as content.
    _titleLabel->addConstraint(atLeast(*_titleLabel, Attribute::Height, scaled(_contentString ? 20 : 60)));
}

void BQCustomAlertView::contentLabelLayout()
{
    View* box = _background.get();
    addConstraint(equal(*_contentLabel, Attribute::Left, box, Attribute::Left, scaled(20)));
    addConstraint(equal(*_contentLabel, Attribute::Right, box, Attribute::Right, -scaled(20)));
    // Without a title the content hangs from the top of the box, as if the title label were not
    // there.
    if (_titleString) {
        addConstraint(equal(*_contentLabel, Attribute::Top, titleArea(), Attribute::Bottom, scaled(10)));
    } else {
        addConstraint(equal(*_contentLabel, Attribute::Top, box, Attribute::Top, scaled(20)));
    }
    _contentLabel->addConstraint(atLeast(*_contentLabel, Attribute::Height, scaled(_titleString ? 40 : 60)));
}

void BQCustomAlertView::cancelButtonLayout()
{
    // The button hangs below the lowest text in use: the content when set, otherwise the title
    // area.
    View* above = _contentString ? static_cast<View*>(_contentLabel.get()) : titleArea();
    addConstraint(equal(*_cancelbutton, Attribute::Left, _background.get(), Attribute::Left, scaled(20)));
    addConstraint(equal(*_cancelbutton, Attribute::Top, above, Attribute::Bottom, scaled(10)));
    // The size comes from the same picture that addCancelButton sets, so the two names have to
    // change together.
    const auto image = BQImageCenter::imagesNamedFromCustomBundle("btn-white.png");
    layout::setSize(*_cancelbutton, BQImageSize::getImageWidth(image), BQImageSize::getImageHeight(image));
}

void BQCustomAlertView::confirmButtonLayout()
{
    addConstraint(equal(*_confirmlbutton, Attribute::Right, _background.get(), Attribute::Right, -scaled(20)));
    // This step and backgroundLayout both anchor to the cancel button, so a subclass that makes
    // none has to replace both.
    addConstraint(equal(*_confirmlbutton, Attribute::Top, _cancelbutton.get(), Attribute::Top));
    const auto image = BQImageCenter::imagesNamedFromCustomBundle("btn-orange2.png");
    layout::setSize(*_confirmlbutton, BQImageSize::getImageWidth(image), BQImageSize::getImageHeight(image));
}

// Needs an alert owned by a shared_ptr, as the init functions return, or shared_from_this throws.
// Leaving the superview may drop the last other owner, so `keep` holds the alert until the block
// has returned. With no block set, the alert just closes.
void BQCustomAlertView::closeAndAnswer(int button)
{
    // The caller's block may show the next alert; this one is gone by then.
    auto keep = shared_from_this();
    removeFromSuperview();
    if (_alertblock) {
        // Called through a copy, so a block that sets a new alertblock on this alert does not
        // destroy itself while running.
        const AlertBlock block = _alertblock;
        block(button);
    }
}

void BQCustomAlertView::cancelButtonAction()
{
    closeAndAnswer(kCancel);
}

void BQCustomAlertView::confirmButtonAction()
{
    closeAndAnswer(kConfirm);
}

} // namespace cv
