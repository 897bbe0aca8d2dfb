/*
 * Shows a prompt over the screen with a title, a contact panel and retry and cancel buttons, and
 * reports the player's choice to one stored block. The views and constraints are built once at
 * creation; the show methods then store the block, adapt the layout if needed and fade the prompt
 * in. A button tap answers the block first and closes the prompt after. A contact tap opens the
 * service view or, in the store's variant, answers the block with the retry code instead.
 */
#include "Views/BQContactView.h"

#include "Categories/BQHexColor.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Service/BQServiceView.h"
#include "Views/BQTapAction.h"

namespace cv {

using namespace layout;

BQContactView::BQContactView() = default;

// Building waits until make_shared has returned, because inside a constructor the object has no
// shared owner yet and weak pointers to itself would be empty.
std::shared_ptr<BQContactView> BQContactView::initWithTitle(Text title)
{
    auto prompt = std::make_shared<BQContactView>();
    prompt->build(std::move(title));
    return prompt;
}

// The title is stored even before the label exists; build() then puts its own argument in its
// place.
void BQContactView::setViewTitle(Text title)
{
    _viewTitle = std::move(title);
    if (_titleLabel) {
        _titleLabel->setText(_viewTitle.value_or(""));
    }
}

// Makes a styled button in the content box, which must therefore exist before this is called. Size
// and position are left to build(), and the action is a member function run on this prompt.
std::shared_ptr<plat::ui::Button> BQContactView::choiceButton(const Color& colour, const std::string& key,
                                                              void (BQContactView::*action)())
{
    auto button = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    button->setBackgroundColor(colour);
    button->setTitle(BQLanguage::languageStringWithKey(key), plat::ui::ControlState::Normal);
    button->setTitleColor(Color::white(), plat::ui::ControlState::Normal);
    button->titleLabel().setFont(BQLanguage::fontOfSize(12));
    button->setClipsToBounds(true);
    button->setCornerRadius(scaled(5));
    onTapCall(*button, *this, action);
    layout::addConstrained(*_contentView, button);
    return button;
}

void BQContactView::build(Text title)
{
    setUserInteractionEnabled(true);
    setTranslatesAutoresizingMaskIntoConstraints(false);
    setBackgroundColor(Color{0.1, 0.1, 0.1, 0.3});
    _viewTitle = std::move(title);
    _closeSelfAfterShowServiceView = true;

    _contentView = std::make_shared<View>();
    _contentView->setBackgroundColor(Color::white());
    _contentView->setUserInteractionEnabled(true);
    layout::addConstrained(*this, _contentView);

    _titleLabel = std::make_shared<plat::ui::Label>();
    _titleLabel->setText(_viewTitle.value_or(""));
    _titleLabel->setNumberOfLines(0);
    _titleLabel->setFont(BQLanguage::fontOfSize(14));
    _titleLabel->setTextColor(BQHexColor::cvStringTOColor(std::string("#333333")));
    layout::addConstrained(*_contentView, _titleLabel);

    _contactView = BQContactServiceView::create();
    _contactView->contactButton()->addTarget(this, whileAlive(*this, &BQContactView::serviceAction),
                                             plat::ui::ControlEvent::TouchUpInside);
    layout::addConstrained(*_contentView, _contactView);

    _retryButton = choiceButton(Color{1.0, 0.5, 0.0, 1.0}, "tryAgain", &BQContactView::retryButtonAction);
    _cancelButton = choiceButton(Color::gray(), "cancelButton", &BQContactView::cancelButtonAction);

    View& content = *_contentView;
    const double gap = scaled(15);
    addConstraint(equal(content, Attribute::CenterX, this, Attribute::CenterX));
    addConstraint(equal(content, Attribute::CenterY, this, Attribute::CenterY));
    // The box has a fixed width but no height constraint. Its height comes from the chain from the
    // title down to the cancel button: four gaps of 15, the panel's 125 and the button's 25 make
    // 185 plus the title's height (scaled).
    content.addConstraint(equalTo(content, Attribute::Width, scaled(300)));

    content.addConstraint(equal(*_titleLabel, Attribute::Top, &content, Attribute::Top, gap));
    content.addConstraint(equal(*_titleLabel, Attribute::Left, &content, Attribute::Left, gap));
    content.addConstraint(equal(*_titleLabel, Attribute::Right, &content, Attribute::Right, -gap));

    content.addConstraint(equal(*_contactView, Attribute::Top, _titleLabel.get(), Attribute::Bottom, gap));
    content.addConstraint(equal(*_contactView, Attribute::Left, &content, Attribute::Left, gap));
    content.addConstraint(equal(*_contactView, Attribute::Right, &content, Attribute::Right, -gap));
    _contactView->addConstraint(equalTo(*_contactView, Attribute::Height, scaled(125)));

    // A quarter and three quarters of the way across the box.
    content.addConstraint(equal(*_retryButton, Attribute::CenterX, &content, Attribute::CenterX, 0, 0.5));
    content.addConstraint(equal(*_retryButton, Attribute::Top, _contactView.get(), Attribute::Bottom, gap));
    layout::setSize(*_retryButton, scaled(65), scaled(25));

    // Kept in a member so that showOnilyCancel can take this constraint out again and centre the
    // button.
    _cancelCentre = equal(*_cancelButton, Attribute::CenterX, &content, Attribute::CenterX, 0, 1.5);
    content.addConstraint(_cancelCentre);
    content.addConstraint(equal(*_cancelButton, Attribute::Top, _contactView.get(), Attribute::Bottom, gap));
    layout::setSize(*_cancelButton, scaled(65), scaled(25));
    // This closes the vertical chain that gives the box its height. It hangs on the cancel button,
    // not on retry, so removing the retry button leaves the box's height intact.
    content.addConstraint(equal(*_cancelButton, Attribute::Bottom, &content, Attribute::Bottom, -gap));
}

void BQContactView::show()
{
    setPresentsAlert(true);
    // Made transparent before it joins the screen, so it does not appear at full strength ahead of
    // the fade.
    setAlpha(0);
    BQViewLayoutConstraint::addToSuperViewFullScreen(*this, nullptr);
    View::animate(kFadeDuration, [this]() { setAlpha(1); });
}

void BQContactView::showWithRetry(RetryBlock block)
{
    _retryBlock = std::move(block);
    show();
}

// An error with code 404 reads "(error:404)" followed by the localized text. The retry function
// runs for the retry choice alone, and an empty one is skipped; cancelling just closes the prompt.
std::shared_ptr<BQContactView> BQContactView::showForError(const plat::Error& error, bool withoutLogin,
                                                           std::function<void()> retry)
{
    auto prompt = initWithTitle("(error:" + std::to_string(error.code) + ")" +
                                BQLanguage::languageStringWithKey("isNeedService"));
    prompt->setWithoutLogin(withoutLogin);
    prompt->showWithRetry([retry = std::move(retry)](int choice) {
        if (choice == kRetry && retry) {
            retry();
        }
    });
    return prompt;
}

// The block's codes mean something else in this variant: with the retry button gone, kRetry
// reports a tap on the contact button, through the flag set here and read in serviceAction.
void BQContactView::showOnilyCancel(RetryBlock block)
{
    _retryBlock = std::move(block);
    _fromStore = true;
    if (_retryButton) {
        _retryButton->removeFromSuperview();
        _retryButton.reset();
    }
    // The old constraint has to go before the member is overwritten, or it would stay in the box
    // and pull the cancel button to three quarters while the new one centres it.
    _contentView->removeConstraint(_cancelCentre.get());
    _cancelCentre = equal(*_cancelButton, Attribute::CenterX, _contentView.get(), Attribute::CenterX);
    _contentView->addConstraint(_cancelCentre);
    show();
}

void BQContactView::answer(int choice)
{
    if (_retryBlock) {
        // The copy keeps the block alive if it sets a new _retryBlock while it runs.
        const RetryBlock block = _retryBlock;
        block(choice);
    }
}

// The block runs at once, while the prompt is still on screen; the fade and the removal follow.
void BQContactView::retryButtonAction()
{
    answer(kRetry);
    close();
}

void BQContactView::cancelButtonAction()
{
    answer(kCancel);
    close();
}

void BQContactView::serviceAction()
{
    if (_fromStore) {
        answer(kRetry);
    } else {
        auto service = BQServiceView::create();
        service->setIsfromLogin(_withoutLogin);
        // The service view goes into the prompt's own superview, as a sibling, so it stays when
        // the prompt is removed. The superview has to be read before close() takes the prompt out
        // of it.
        BQViewLayoutConstraint::addToSuperViewWithContentSize(*service, superview());
        service->initSubViews();
    }
    if (_closeSelfAfterShowServiceView) {
        close();
    }
}

// Removal waits for the end of the fade. The completion holds the prompt weakly, so it does
// nothing if the prompt has already been released.
void BQContactView::close()
{
    std::weak_ptr<View> weakSelf = weak_from_this();
    View::animate(
        kFadeDuration, [this]() { setAlpha(0.1); },
        [weakSelf](bool) {
            if (auto self = weakSelf.lock()) {
                self->removeFromSuperview();
            }
        });
}

} // namespace cv
