/*
 * Draws the first sign-in window and carries a tap through to a login record or a message. A tap
 * on guest or Facebook passes the agreement check, puts up the loading cover, stores an answer
 * block in the shared login handle and then starts the request; the answer goes to the matching
 * result handler. A record leaves through succeed, which calls the owner's result block and then
 * removes the function views, while a refusal becomes an alert. A guest record that lists bound
 * accounts first passes through a prompt with a countdown, which either opens the member form or
 * lets the guest record through. The link strip lays itself out in two steps, measuring its texts
 * and then placing them again if a line has to break.
 */
#include "Login/BQLoginView.h"

#include "Categories/BQHexColor.h"
#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQMatchingURL.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQDeviceInfo.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQParameters.h"
#include "Foundation/BQPublicFunction.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Login/BQAccountInfoImage.h"
#include "Login/BQAccountViews.h"
#include "Login/BQMemberLoginView.h"
#include "Manager/BQRealManager.h"
#include "MemberCenter/BQWebMessageView.h"
#include "Service/BQServiceView.h"
#include "Views/BQAlertView.h"
#include "Views/BQContactView.h"
#include "Views/BQLoading.h"
#include "Views/BQLoadingReply.h"
#include "Views/BQPromptLabel.h"
#include "Views/BQTapAction.h"
#include "plat/ui/Animation.h"
#include "plat/ui/TapGestureRecognizer.h"
#include "plat/ui/TextMetrics.h"

namespace cv {

using namespace layout;
using plat::ui::Button;
using plat::ui::ControlEvent;
using plat::ui::ControlState::Highlighted;
using plat::ui::ControlState::Normal;
using plat::ui::ControlState::Selected;

namespace {

// Points (scaled) between the heading's text and the line on either side.
constexpr double kLoginHeadingMargin = 10.0;

std::shared_ptr<plat::ui::ImageView> imageView(const std::string& name)
{
    auto view = std::make_shared<plat::ui::ImageView>();
    view->setImage(BQImageCenter::imagesNamedFromCustomBundle(name));
    return view;
}

std::shared_ptr<Button> imageButton(const std::string& name)
{
    auto button = Button::buttonWithType(plat::ui::ButtonType::Custom);
    button->setImage(BQImageCenter::imagesNamedFromCustomBundle(name), Normal);
    return button;
}

// Free space in whole megabytes, as the picture's check counts it.
double freeMegabytes()
{
    // The divisors are floating point, so the fraction survives: 1572864 bytes count as 1.5, which
    // is short of the 2 that handleGuestResult asks for before it makes the picture.
    return BQDeviceInfo::deviceFreeSpace() / 1024.0 / 1024.0;
}

} // namespace

namespace signin {

// Gives the entry's type as text whether the reply holds it as a number or as a string, so callers
// compare with "3" or "5" in one way. A boolean is kept out of the number branch. Where textOf
// yields nothing the result is empty, which matches none of the compared types.
std::string bindType(const Value& entry)
{
    const Value* type = entry.find("type");
    if (type != nullptr && type->isNumber() && !type->isBool()) {
        return std::to_string(type->integerValue());
    }
    return textOf(type).value_or("");
}

void showMessage(const std::string& message)
{
    auto alert = BQAlertView::initWithTitle(message);
    // The block is empty because nothing waits for the player's confirmation; the sign-in window
    // underneath stays as it was.
    alert->setAlertblock([](int) {});
    alert->showInView(nullptr);
}

// The error's code leads the text, so code -1001 shows as "(error:-1001)" followed by the
// localized question. The retry is moved into the prompt's block and runs just for the retry
// choice; an empty retry is skipped, since calling an empty function would throw.
void showRetryPrompt(const plat::Error& error, std::function<void()> retry)
{
    auto prompt =
        BQContactView::initWithTitle("(error:" + std::to_string(error.code) + ")" + localized("isNeedService"));
    prompt->setWithoutLogin(true);
    prompt->showWithRetry([retry = std::move(retry)](int choice) {
        if (choice == BQContactView::kRetry && retry) {
            retry();
        }
    });
}

// titleKey is a localization key, not a finished title, and urlId is turned into the page's
// address at the moment of the call.
void showPage(plat::ui::View& over, const std::string& titleKey, int urlId)
{
    BQWebMessageView::init()->showMessageViewTitleAndMessageUrl(&over, localized(titleKey),
                                                                BQMatchingURL::matchingURLOfType(urlId));
}

} // namespace signin

// ---------------------------------------------------------------------------
// BQButtonsView

std::shared_ptr<BQButtonsView> BQButtonsView::initWithEnableFacebook(bool enableFacebook)
{
    auto view = std::make_shared<BQButtonsView>();
    // Three icons in a row leave four equal gaps: with a ground 320 wide and icons 60 wide, (320 -
    // 180) / 4 gives 35. The guest icon's width stands for all three, so icons of other widths
    // would make the outer gaps uneven.
    view->_buttonSpace =
        (BQImageSize::imageSizeNamed("bg-white.png").width - 3 * BQImageSize::imageSizeNamed("icon-sw.png").width) / 4;
    // Must follow the gap's calculation, because the three-button layout reads _buttonSpace.
    view->updateWithEnableFacebook(enableFacebook);
    return view;
}

// Centres the caption under a button. Without below it sits 6 under the button itself; with below
// it hangs directly from that view's bottom edge, yet still takes its centre from the button, so a
// second line stays aligned with the first.
std::shared_ptr<plat::ui::Label> BQButtonsView::caption(const std::string& key, double size, plat::ui::View& under,
                                                        plat::ui::View* below)
{
    auto label = std::make_shared<plat::ui::Label>();
    label->setText(localized(key));
    label->setFont(BQLanguage::fontOfSize(size));
    label->setTextColor(BQHexColor::colorWithHexString("#666666"));
    label->setTextAlignment(plat::ui::TextAlignment::Center);
    layout::addConstrained(*this, label);
    addConstraint(equal(*label, Attribute::CenterX, &under, Attribute::CenterX));
    if (below != nullptr) {
        addConstraint(equal(*label, Attribute::Top, below, Attribute::Bottom));
    } else {
        addConstraint(equal(*label, Attribute::Top, &under, Attribute::Bottom, scaled(6)));
    }
    return label;
}

// Makes new button objects on each call, so targets added to the earlier ones are lost with them.
// Whoever calls this after the window is built has to fetch the buttons and add the targets again.
void BQButtonsView::updateWithEnableFacebook(bool enableFacebook)
{
    // Dropping the children drops the constraints that tie them; what the
    // owner holds on this view itself stays.
    for (const auto& child : std::vector<std::shared_ptr<plat::ui::View>>(subviews())) {
        // The loop walks a copy of the child list, since each removal changes the list itself.
        child->removeFromSuperview();
    }
    // Cleared so that the accessor gives null when Facebook is off; BQLoginView::build tests for
    // that before it adds a target, and the caption below depends on it too.
    _facebookButton.reset();

    _visitorButton = imageButton("icon-sw.png");
    _visitorButton->setTag(kVisitorTag);
    _accountButton = imageButton("icon-cv.png");
    _accountButton->setTag(kAccountTag);
    for (const auto& button : {_visitorButton, _accountButton}) {
        layout::addConstrained(*this, button);
    }
    layout::setImageSize(*_visitorButton, "icon-sw.png");
    layout::setImageSize(*_accountButton, "icon-cv.png");
    addConstraint(equal(*_visitorButton, Attribute::Top, this, Attribute::Top, scaled(5)));
    addConstraint(equal(*_accountButton, Attribute::Top, this, Attribute::Top, scaled(5)));
    if (enableFacebook) {
        _facebookButton = imageButton("icon-fb.png");
        _facebookButton->setTag(kFacebookTag);
        layout::addConstrained(*this, _facebookButton);
        layout::setImageSize(*_facebookButton, "icon-fb.png");
        addConstraint(equal(*_facebookButton, Attribute::Top, this, Attribute::Top, scaled(5)));
        // The guest button takes the middle and the other two are tied to its sides, one gap away:
        // Facebook on the left, member on the right.
        addConstraint(equal(*_visitorButton, Attribute::CenterX, this, Attribute::CenterX));
        addConstraint(equal(*_facebookButton, Attribute::Right, _visitorButton.get(), Attribute::Left, -_buttonSpace));
        addConstraint(equal(*_accountButton, Attribute::Left, _visitorButton.get(), Attribute::Right, _buttonSpace));
    } else {
        // With two buttons the middle stays empty: each keeps 30 from the centre line, which
        // leaves 60 between them.
        addConstraint(equal(*_visitorButton, Attribute::Right, this, Attribute::CenterX, -scaled(30)));
        addConstraint(equal(*_accountButton, Attribute::Left, this, Attribute::CenterX, scaled(30)));
    }
    caption("guest", 15, *_visitorButton, nullptr);
    auto member = caption("memberlogin", 15, *_accountButton, nullptr);
    // The small second line hangs from the member caption rather than from the button, so it moves
    // down with that caption's height.
    caption("additional", 8, *_accountButton, member.get());
    if (_facebookButton) {
        caption("Facebook", 15, *_facebookButton, nullptr);
    }
    setNeedsLayout();
}

// ---------------------------------------------------------------------------
// BQLoginBottomView

std::shared_ptr<BQLoginBottomView> BQLoginBottomView::initWithVersion(const std::string& version)
{
    auto view = std::make_shared<BQLoginBottomView>();
    view->updateVersion(version);
    return view;
}

// Rebuilds the whole strip rather than one label, so the links and the customer-service button are
// new objects afterwards and carry no targets from before.
void BQLoginBottomView::updateVersion(const std::string& version)
{
    _version = version;
    build();
}

void BQLoginBottomView::build()
{
    for (const auto& child : std::vector<std::shared_ptr<plat::ui::View>>(subviews())) {
        child->removeFromSuperview();
    }
    const plat::ui::Color grey = BQHexColor::colorWithHexString("#b7b7b7");
    const plat::ui::Font font = BQLanguage::fontSizeCHENINTHKO(12, 8.5, 8.5, 10, 10);
    const std::string area = BQLanguage::languageArea();
    // Indonesian is "id" wherever the language area is set; "in" is its
    // older code.
    const int lines = area == "id" || area == "in" || area == "th" || area == "en" ? 2 : 1;

    // Adds a label in the strip's common font and colour but gives it no position; each caller
    // must add its own left and top constraints.
    auto label = [&](const std::string& shown) {
        auto l = std::make_shared<plat::ui::Label>();
        l->setText(shown);
        l->setTextColor(grey);
        l->setFont(font);
        layout::addConstrained(*this, l);
        return l;
    };
    auto agreement = label(localized("agreement"));
    agreement->setNumberOfLines(lines);
    addConstraint(equal(*agreement, Attribute::Left, this, Attribute::Left));
    addConstraint(equal(*agreement, Attribute::Top, this, Attribute::Top, scaled(10)));
    // The links and both captions take their height from this label, so one number sets the line
    // height. layoutSubviews relies on that when it steps down by the agreement's height for each
    // new line.
    agreement->addConstraint(equalTo(*agreement, Attribute::Height, scaled(15)));
    _agreement = agreement;

    // Makes a link with its height but without a left or top constraint: those depend on where the
    // lines break and belong to placeLinks.
    auto link = [&](const std::string& key, int tag) {
        auto button = Button::buttonWithType(plat::ui::ButtonType::Custom);
        const std::string shown = localized(key);
        button->setTitle(shown, Normal);
        button->setTitleColor(grey, Normal);
        button->titleLabel().setFont(font);
        button->titleLabel().setNumberOfLines(lines);
        plat::ui::TextRun underline;
        underline.length = shown.size();
        underline.underline = true;
        button->titleLabel().setAttributedText(shown, {underline});
        // BQLoginView::build reads this tag back to route the tap to the right page.
        button->setTag(tag);
        layout::addConstrained(*this, button);
        addConstraint(equal(*button, Attribute::Height, agreement.get(), Attribute::Height));
        return button;
    };
    _privacyPolicy = link("privacypolicy", BQLoginView::kPrivacyPolicyTag);
    _serviceTerm = link("serviceterm", BQLoginView::kServiceTermTag);
    _standingRules = link("standingrules", BQLoginView::kStandingRulesTag);
    // At most 85 wide: the link's text wraps within that width.
    _standingRules->titleLabel().setPreferredMaxLayoutWidth(scaled(85));
    // A hidden link still exists and keeps its place in the order; placeLinks and layoutSubviews
    // step over it when they work out the lines.
    _standingRules->setHidden(BQParameters::getSDK_area().value_or("") == "KR");

    // Under the view above; the version caption's place under the links is
    // set with the links'.
    auto pair = [&](const std::string& captionKey, const std::string& value, plat::ui::View* above) {
        auto caption = label(localized(captionKey));
        addConstraint(equal(*caption, Attribute::Left, this, Attribute::Left));
        if (above != nullptr) {
            addConstraint(equal(*caption, Attribute::Top, above, Attribute::Bottom, scaled(3)));
        }
        addConstraint(equal(*caption, Attribute::Height, agreement.get(), Attribute::Height));
        auto shown = label(value);
        addConstraint(equal(*shown, Attribute::Left, caption.get(), Attribute::Right));
        addConstraint(equal(*shown, Attribute::Top, caption.get(), Attribute::Top));
        addConstraint(equal(*shown, Attribute::Height, caption.get(), Attribute::Height));
        return caption;
    };
    _versionCaption = pair("versionnumber", _version, nullptr);
    pair("copyrightowner", localized("CorvanelCopyRight"), _versionCaption.get());

    _serviceCenterButton = imageButton("icon-kf.png");
    layout::addConstrained(*this, _serviceCenterButton);
    // The caption's room further down is worked out with the same 0.6, so the two have to change
    // together.
    layout::setImageSize(*_serviceCenterButton, "icon-kf.png", 0.6);
    addConstraint(equal(*_serviceCenterButton, Attribute::Right, this, Attribute::Right));
    addConstraint(equal(*_serviceCenterButton, Attribute::CenterY, this, Attribute::CenterY, -scaled(5)));
    auto service = std::make_shared<plat::ui::Label>();
    service->setText(localized("CustomerService"));
    service->setTextColor(plat::ui::Color::white());
    service->setTextAlignment(plat::ui::TextAlignment::Center);
    // A caption wider than the button is set smaller until it fits the
    // button's width (some languages' words are longer than the button).
    plat::ui::Font serviceFont = BQLanguage::fontSizeCHENINTHKO(10, 8.5, 10, 10, 10);
    // The band under the caption has rounded corners: a tenth of the width
    // stays clear.
    const double room = BQImageSize::imageSizeNamed("icon-kf.png").width * 0.6 * 0.9;
    // Widths are measured in whole points, so a few tries may be needed.
    for (int tries = 0; tries < 8 && room > 0.0; ++tries) {
        const double captionWidth = plat::ui::TextMetrics::current().measure(service->text(), serviceFont).width;
        if (captionWidth <= room) {
            break;
        }
        // Shrinks by the overflow, but by at least 3 percent so that every try gets somewhere. In
        // a room of 54, a caption 60 wide at size 10 goes to 9 (factor 0.9), while one 55 wide
        // goes to 9.7 rather than 9.8. After eight tries the last size is kept, whatever its
        // width.
        serviceFont.pointSize *= std::min(0.97, room / captionWidth);
    }
    service->setFont(serviceFont);
    layout::addConstrained(*_serviceCenterButton, service);
    _serviceCenterButton->addConstraint(equal(*service, Attribute::Left, _serviceCenterButton.get(), Attribute::Left));
    _serviceCenterButton->addConstraint(
        equal(*service, Attribute::Width, _serviceCenterButton.get(), Attribute::Width));
    _serviceCenterButton->addConstraint(
        equal(*service, Attribute::Bottom, _serviceCenterButton.get(), Attribute::Bottom));
    // Half the button's height, tied to its bottom edge above, puts the caption in the lower half.
    _serviceCenterButton->addConstraint(
        equal(*service, Attribute::Height, _serviceCenterButton.get(), Attribute::Height, 0, 0.5));
    // Forgets the breaks measured for the earlier texts. placeLinks then puts the links on one
    // line, and layoutSubviews finds the breaks for the new widths.
    _linesBrokenBefore.clear();
    placeLinks();
    setNeedsLayout();
}

// The links follow the agreement text on its line, 5 apart; one that would
// leave the strip, or come within 5 of the customer-service button on a
// line beside it, starts a line of its own under the line before, at the
// strip's left edge, so no language's texts leave the strip or run under
// the button. The version caption goes 3 under the links' last line.
void BQLoginBottomView::placeLinks()
{
    // The old placement has to go before the new one is added; otherwise a link that moves to a
    // new line would be tied to two left edges at once.
    for (const auto& c : _linkConstraints) {
        removeConstraint(c.get());
    }
    _linkConstraints.clear();
    plat::ui::View* before = _agreement.get();
    plat::ui::View* last = _agreement.get();
    size_t index = 0;
    for (const auto& linkButton : {_privacyPolicy, _serviceTerm, _standingRules}) {
        // The list is empty after a rebuild, and an index beyond its end counts as no break.
        const bool breaks = index < _linesBrokenBefore.size() && _linesBrokenBefore[index];
        ++index;
        if (linkButton->isHidden()) {
            // Placed, but the line goes on as if it were not there.
            _linkConstraints.push_back(equal(*linkButton, Attribute::Left, before, Attribute::Right));
            _linkConstraints.push_back(equal(*linkButton, Attribute::Top, before, Attribute::Top));
            continue;
        }
        if (breaks) {
            _linkConstraints.push_back(equal(*linkButton, Attribute::Left, this, Attribute::Left));
            // Hanging from the bottom of the link before makes a new line. With breaks of no, yes,
            // no, the first link follows the agreement, the second starts line two at the left
            // edge, the third follows it there, and the version caption goes under line two.
            _linkConstraints.push_back(equal(*linkButton, Attribute::Top, before, Attribute::Bottom));
        } else {
            // The first link reads on from the agreement's sentence, so it gets no gap;
            // layoutSubviews counts the same gaps, and the two must agree.
            const double gap = before == _agreement.get() ? 0.0 : scaled(5);
            _linkConstraints.push_back(equal(*linkButton, Attribute::Left, before, Attribute::Right, gap));
            _linkConstraints.push_back(equal(*linkButton, Attribute::Top, before, Attribute::Top));
        }
        before = linkButton.get();
        last = linkButton.get();
    }
    // last starts as the agreement label, so the caption has something to hang from even if no
    // link is visible.
    _linkConstraints.push_back(equal(*_versionCaption, Attribute::Top, last, Attribute::Bottom, scaled(3)));
    addConstraints(_linkConstraints);
}

// Decides the line breaks from measured widths. It takes the starting point from the agreement and
// adds up the links' widths itself instead of reading where the links now stand, so the answer
// does not depend on the breaks already applied.
void BQLoginBottomView::layoutSubviews()
{
    // A layout pass before build has run finds neither view and has nothing to measure.
    if (!_agreement || !_serviceCenterButton) {
        return;
    }
    const plat::Rect agreement = _agreement->frame();
    const plat::Rect button = _serviceCenterButton->frame();
    // Where a line's texts must end: the strip's edge, or short of the
    // button on a line beside it.
    const auto limit = [&](double top) {
        const bool beside = top < button.origin.y + button.size.height && button.origin.y < top + agreement.size.height;
        return beside ? button.origin.x - scaled(5) : bounds().size.width;
    };
    double x = agreement.origin.x + agreement.size.width;
    double top = agreement.origin.y;
    bool first = true;
    std::vector<bool> breaks;
    for (const auto& linkButton : {_privacyPolicy, _serviceTerm, _standingRules}) {
        const double width = linkButton->frame().size.width;
        const double gap = first ? 0.0 : scaled(5);
        // The half point absorbs rounding in the frames. With a limit of 245, x at 180 and a gap
        // of 5, a link 60 wide ends at 245 and stays, while one 61 wide ends at 246 and breaks.
        // The test on x keeps an empty line from breaking again, which would not make any more
        // room.
        const bool starts = !linkButton->isHidden() && x > 0.0 && x + gap + width > limit(top) + 0.5;
        // A hidden link gets an entry too, because placeLinks looks the breaks up by the link's
        // position among the three.
        breaks.push_back(starts);
        if (!linkButton->isHidden()) {
            // A link that starts a line begins at the left edge without a gap, so the next one is
            // measured from its width alone, against the limit of the lower line.
            x = (starts ? 0.0 : x + gap) + width;
            top += starts ? agreement.size.height : 0.0;
            first = false;
        }
    }
    // Placing the links only on a change is what ends the cycle of layout, placement and layout.
    if (breaks != _linesBrokenBefore) {
        // Laid out again at once with the links on their lines; their widths
        // do not depend on where they go, so this settles.
        _linesBrokenBefore = std::move(breaks);
        placeLinks();
    }
}

// ---------------------------------------------------------------------------
// BQSelectLoginView

std::shared_ptr<BQSelectLoginView> BQSelectLoginView::initWithBindData(const Value& bindData)
{
    auto view = std::make_shared<BQSelectLoginView>();
    if (bindData.isArray()) {
        for (const Value& entry : bindData.arrayItems()) {
            const std::string type = signin::bindType(entry);
            // Type "3" fills the email card and "4" the phone card; other types are passed over.
            // If a type occurs twice the later entry wins. With neither present the prompt shows
            // just the guest button.
            if (type == "3") {
                view->_emailAccount = textOf(entry.find("username"));
            } else if (type == "4") {
                view->_phoneAccount = textOf(entry.find("username"));
            }
        }
    }
    // Has to come after the scan, since build makes a card only for an account already stored.
    view->build();
    return view;
}

// The timer repeats and holds this view weakly, so without this it would run on until its next
// tick noticed that the view is gone.
BQSelectLoginView::~BQSelectLoginView()
{
    if (_timer) {
        _timer->invalidate();
    }
}

void BQSelectLoginView::build()
{
    setBackgroundColor(plat::ui::Color::white(0.1, 0.3));
    _panel = imageView("acc_tips.png");
    // The panel is a picture that carries the cards and the guest button, so touches are turned on
    // for it explicitly.
    _panel->setUserInteractionEnabled(true);
    layout::addConstrained(*this, _panel);
    layout::setImageSize(*_panel, "acc_tips.png");
    addConstraint(equal(*_panel, Attribute::CenterX, this, Attribute::CenterX));
    addConstraint(equal(*_panel, Attribute::CenterY, this, Attribute::CenterY, scaled(10)));

    auto title = std::make_shared<plat::ui::Label>();
    title->setText(localized("alreadyBindToLogin"));
    title->setTextColor(BQHexColor::colorWithHexString("#FFFFFF"));
    title->setTextAlignment(plat::ui::TextAlignment::Center);
    title->setNumberOfLines(0);
    title->setFont(BQLanguage::fontSizeCHENINTHKO(14, 13, 13, 13, 13));
    layout::addConstrained(*_panel, title);
    _panel->addConstraint(equal(*title, Attribute::Left, _panel.get(), Attribute::Left, scaled(10)));
    _panel->addConstraint(equal(*title, Attribute::Top, _panel.get(), Attribute::Top, scaled(7)));
    // The 20 taken off is the left margin of 10 and an equal one on the right.
    _panel->addConstraint(equal(*title, Attribute::Width, _panel.get(), Attribute::Width, -scaled(20)));
    // A minimum rather than a fixed height, so a long translation can wrap onto further lines.
    title->addConstraint(layout::atLeast(*title, Attribute::Height, scaled(40)));

    // This view owns the cards, and the cards own their tap blocks, so a strong pointer in a block
    // would keep the view alive for good. Taking it needs an object already held by a shared
    // pointer, which is why the factory calls build and not a constructor.
    std::weak_ptr<BQSelectLoginView> weakSelf = std::static_pointer_cast<BQSelectLoginView>(shared_from_this());
    auto card = [&](const Text& account, int type, int tag) -> std::shared_ptr<BQAccountView> {
        // A missing account gives no card; the placement below then chooses its layout by which
        // cards exist.
        if (!account) {
            return nullptr;
        }
        auto made = BQAccountView::initWithAccountAndType(*account, type);
        made->loginButton()->setTag(tag);
        made->loginButton()->addTarget(
            this,
            [weakSelf, tag]() {
                if (auto self = weakSelf.lock()) {
                    self->selectedMemberLoginAction(tag);
                }
            },
            ControlEvent::TouchUpInside);
        layout::addConstrained(*_panel, made);
        made->addConstraint(equalTo(*made, Attribute::Height, scaled(160)));
        _panel->addConstraint(equal(*made, Attribute::CenterY, _panel.get(), Attribute::CenterY, scaled(22)));
        return made;
    };
    _phoneCard = card(_phoneAccount, BQAccountView::kTypePhone, kPhoneTag);
    _emailCard = card(_emailAccount, BQAccountView::kTypeEmail, kEmailTag);
    if (_phoneCard && _emailCard) {
        // Each card fills one half: in a panel 300 wide the phone card runs from 15 to 145 and the
        // email card from 155 to 285, with the dividing line in the gap at 150.
        _panel->addConstraint(equal(*_phoneCard, Attribute::Left, _panel.get(), Attribute::Left, scaled(15)));
        _panel->addConstraint(equal(*_phoneCard, Attribute::Right, _panel.get(), Attribute::CenterX, -scaled(5)));
        _panel->addConstraint(equal(*_emailCard, Attribute::Left, _panel.get(), Attribute::CenterX, scaled(5)));
        _panel->addConstraint(equal(*_emailCard, Attribute::Right, _panel.get(), Attribute::Right, -scaled(15)));
        auto line = imageView("acc_line.jpg");
        layout::addConstrained(*_panel, line);
        layout::setImageSize(*line, "acc_line.jpg");
        _panel->addConstraint(equal(*line, Attribute::CenterX, _panel.get(), Attribute::CenterX));
        _panel->addConstraint(equal(*line, Attribute::CenterY, _phoneCard.get(), Attribute::CenterY));
    } else if (auto only = _phoneCard ? _phoneCard : _emailCard) {
        // A single card, of either kind, spans the panel less 15 on each side.
        _panel->addConstraint(equal(*only, Attribute::Left, _panel.get(), Attribute::Left, scaled(15)));
        _panel->addConstraint(equal(*only, Attribute::Right, _panel.get(), Attribute::Right, -scaled(15)));
    }

    _visitorButton = Button::buttonWithType(plat::ui::ButtonType::Custom);
    _visitorButton->setBackgroundImage(BQImageCenter::imagesNamedFromCustomBundle("btn-acc.png"), Normal);
    _visitorButton->setTitle(localized("continueVisitorLogin"), Normal);
    _visitorButton->setTitleColor(plat::ui::Color::white(), Normal);
    _visitorButton->titleLabel().setFont(BQLanguage::fontSizeCHENINTHKO(12, 12, 10, 12, 12));
    onTapCall(*_visitorButton, this, weakSelf, &BQSelectLoginView::continuteVisitorLogin);
    layout::addConstrained(*_panel, _visitorButton);
    layout::setImageSize(*_visitorButton, "btn-acc.png");
    _panel->addConstraint(equal(*_visitorButton, Attribute::CenterX, _panel.get(), Attribute::CenterX));
    _panel->addConstraint(equal(*_visitorButton, Attribute::Bottom, _panel.get(), Attribute::Bottom, -scaled(20)));
}

void BQSelectLoginView::showWithLoginCallback(LoginCallback callback)
{
    _callback = std::move(callback);
    BQViewLayoutConstraint::addToSuperViewFullScreen(*this, nullptr);
    setAlpha(0);
    plat::ui::Animation::run(
        0.25, 0, [this] { setAlpha(1); }, nullptr);
    // Set before the timer is scheduled, so that a second showing counts from ten again.
    _inverseTime = 10;
    std::weak_ptr<BQSelectLoginView> weakSelf = std::static_pointer_cast<BQSelectLoginView>(shared_from_this());
    // A timer left from an earlier showing would count down alongside the new one and halve the
    // time.
    if (_timer) {
        _timer->invalidate();
    }
    _timer = plat::Timer::schedule(1.0, true, [weakSelf](plat::Timer& timer) {
        if (auto self = weakSelf.lock()) {
            self->updateButtonTime();
        } else {
            timer.invalidate();
        }
    });
}

// One tick of the countdown. The first tick, a second after showing, writes 10 and leaves 9; the
// tenth writes 1 and leaves 0; the eleventh finds 0 and goes on as a guest. Until the first tick
// the button carries no number.
void BQSelectLoginView::updateButtonTime()
{
    if (_inverseTime <= 0) {
        continuteVisitorLogin();
        return;
    }
    _visitorButton->setTitle(localized("continueVisitorLogin") + std::to_string(_inverseTime) + "s", Normal);
    --_inverseTime;
}

// The common end of both cards, the guest button and the countdown; no account means going on as a
// guest. The block is taken out before the view closes, so a further tap during the fade finds
// nothing to call and the opener hears at most one answer.
void BQSelectLoginView::answer(const Text& account)
{
    // Close first: the answer may open windows or take the opener away.
    const auto keep = shared_from_this();
    LoginCallback callback = std::move(_callback);
    // A moved-from function is in an unspecified state, so it is emptied explicitly.
    _callback = nullptr;
    close();
    if (callback) {
        callback(account);
    }
}

void BQSelectLoginView::selectedMemberLoginAction(int tag)
{
    answer(tag == kPhoneTag ? _phoneAccount : _emailAccount);
}

void BQSelectLoginView::continuteVisitorLogin()
{
    answer(std::nullopt);
}

void BQSelectLoginView::close()
{
    // The countdown stops before the fade begins, so it cannot tick on a view that is leaving.
    if (_timer) {
        _timer->invalidate();
        _timer.reset();
    }
    std::weak_ptr<plat::ui::View> weakSelf = weak_from_this();
    plat::ui::Animation::run(
        0.25, 0, [this] { setAlpha(0); },
        [weakSelf](bool) {
            // The view is removed at the end of the fade, unless it has gone by then; the weak
            // pointer keeps the animation from prolonging its life.
            if (auto self = weakSelf.lock()) {
                self->removeFromSuperview();
            }
        });
}

// ---------------------------------------------------------------------------
// BQSignInScreen

BQSignInScreen::~BQSignInScreen()
{
    // Letting go of the pointer would not be enough: a running guest, member or social request
    // keeps the handle alive by itself and would still deliver into a screen that is gone.
    if (_loginHandle) {
        _loginHandle->cancelHandle();
    }
}

// Builds the tick and the provision text and ties the text to the tick, but leaves the tick itself
// unplaced: the screen that calls this must position _selectedButton. The flag chooses whether the
// two pictures are set as the button's background or as its image.
void BQSignInScreen::addAgreement(bool backgroundPictures)
{
    const auto touch = ControlEvent::TouchUpInside;
    const auto off = BQImageCenter::imagesNamedFromCustomBundle("checkbox-off.png");
    const auto on = BQImageCenter::imagesNamedFromCustomBundle("checkbox-on.png");
    _selectedButton = Button::buttonWithType(plat::ui::ButtonType::Custom);
    if (backgroundPictures) {
        _selectedButton->setBackgroundImage(off, Normal);
        _selectedButton->setBackgroundImage(on, Selected);
    } else {
        _selectedButton->setImage(off, Normal);
        _selectedButton->setImage(on, Selected);
    }
    // The box starts ticked; selectedState flips it with each tap.
    _selectedButton->setSelected(true);
    _selectedButton->addTarget(this, whileAlive(*this, &BQSignInScreen::selectedState), touch);
    layout::addConstrained(*this, _selectedButton);
    layout::setImageSize(*_selectedButton, "checkbox-off.png");

    _provisionButton = Button::buttonWithType(plat::ui::ButtonType::Custom);
    _provisionButton->setTitle(localized("agreeMemgerProvision"), Normal);
    _provisionButton->setTitleColor(plat::ui::Color::lightGray(), Normal);
    _provisionButton->setTitleColor(plat::ui::Color::black(), Highlighted);
    _provisionButton->titleLabel().setFont(BQLanguage::fontOfSize(12));
    _provisionButton->addTarget(this, whileAlive(*this, &BQSignInScreen::jumpToProvision), touch);
    layout::addConstrained(*this, _provisionButton);
    addConstraint(equal(*_provisionButton, Attribute::CenterY, _selectedButton.get(), Attribute::CenterY, scaled(1)));
    addConstraint(equal(*_provisionButton, Attribute::Left, _selectedButton.get(), Attribute::Right, scaled(3)));
}

void BQSignInScreen::succeed(const Value& record)
{
    // The result block may close this screen: keep it until done.
    const auto keep = shared_from_this();
    // The block and the record are copied because both may belong to something that the callback
    // releases: the block to this screen, the record to the reply.
    const ResultBlock callback = _resultBlock;
    const Value kept = record;
    if (callback) {
        callback(&kept, nullptr);
    }
    // Runs after the callback, so the owner has the record before the views go, and runs even when
    // no callback is set.
    BQRealManager::shareInstance().removeAllFunctionView();
}

void BQSignInScreen::startUnderLoading(ResultBlock answer, void (BQLoginHandle::*request)())
{
    BQLoading::sharedManager().showLoading();
    // The answer is stored before the request starts, so the reply has somewhere to go. It
    // replaces the handle's previous answer, since the handle has room for one. The cover is not
    // taken down here; that is left to the answer side.
    _loginHandle->setHandleCallback(std::move(answer));
    (_loginHandle.get()->*request)();
}

// Without agreement no request is sent, no cover appears and the answer is dropped.
void BQSignInScreen::startIfAgreed(ResultBlock answer, void (BQLoginHandle::*request)())
{
    if (agreed()) {
        startUnderLoading(std::move(answer), request);
    }
}

void BQSignInScreen::selectedState()
{
    // Ends text entry first, so that the keyboard does not stay up over the form.
    endEditing(true);
    _selectedButton->setSelected(!_selectedButton->isSelected());
}

void BQSignInScreen::jumpToProvision()
{
    endEditing(true);
    // The same title and page id as the service-term link in potocolAction, so a change to one
    // belongs in the other as well.
    signin::showPage(*this, "serviceterm", 802);
}

// ---------------------------------------------------------------------------
// BQLoginView

std::shared_ptr<BQLoginView> BQLoginView::initWithEnableFacebook(bool enableFacebook)
{
    return makeScreen(enableFacebook, &BQLoginView::build);
}

void BQLoginView::build()
{
    BQViewLayoutConstraint::addWhiteBackground(*this);
    auto logo = imageView("logo.png");
    layout::addConstrained(*this, logo);
    layout::setImageSize(*logo, "logo.png");
    addConstraint(equal(*logo, Attribute::CenterX, this, Attribute::CenterX));
    addConstraint(equal(*logo, Attribute::Top, this, Attribute::Top, scaled(10)));

    _loginLabel = std::make_shared<plat::ui::Label>();
    _loginLabel->setText(localized("chooseloginway"));
    _loginLabel->setTextColor(BQHexColor::colorWithHexString("#666666"));
    _loginLabel->setFont(BQLanguage::fontOfSize(18));
    _loginLabel->setBackgroundColor(plat::ui::Color::white());

    _buttonsView = BQButtonsView::initWithEnableFacebook(_enableFacebook);
    // A missing app version leaves the value after the version caption empty.
    _bottomView = BQLoginBottomView::initWithVersion(BQParameters::getAppVersion().value_or(""));
    _topLine = imageView("lin1.png");
    _bottomLine = imageView("lin1.png");
    // The top line runs behind the label.
    layout::addConstrained(*this, _topLine);
    layout::addConstrained(*this, _loginLabel);
    layout::addConstrained(*this, _buttonsView);
    layout::addConstrained(*this, _bottomView);
    layout::addConstrained(*this, _bottomLine);
    addAgreement(false);

    addConstraint(equal(*_loginLabel, Attribute::CenterX, this, Attribute::CenterX));
    addConstraint(equal(*_loginLabel, Attribute::Top, logo.get(), Attribute::Bottom, scaled(15)));
    // The label's white ground hides the line behind it; a margin on each
    // side keeps the line off the text. A ground only as wide as the text
    // lets the line touch it (CJK glyphs reach the ends of their advance).
    _loginLabel->setTextAlignment(plat::ui::TextAlignment::Center);
    // Text 120 wide gets a ground of 140 at scale 1. The width is fixed from the text as it is
    // now, so a later change of text would need a new constraint.
    _loginLabel->addConstraint(
        equalTo(*_loginLabel, Attribute::Width, _loginLabel->textSize(0).width + 2 * scaled(kLoginHeadingMargin)));
    addConstraint(equal(*_topLine, Attribute::Left, this, Attribute::Left, scaled(10)));
    addConstraint(equal(*_topLine, Attribute::Right, this, Attribute::Right, -scaled(10)));
    addConstraint(equal(*_topLine, Attribute::CenterY, _loginLabel.get(), Attribute::CenterY));
    _topLine->addConstraint(equalTo(*_topLine, Attribute::Height, scaled(1)));
    addConstraint(equal(*_buttonsView, Attribute::Left, this, Attribute::Left));
    addConstraint(equal(*_buttonsView, Attribute::Right, this, Attribute::Right));
    addConstraint(equal(*_buttonsView, Attribute::Top, _loginLabel.get(), Attribute::Bottom, scaled(20)));
    _buttonsView->addConstraint(equalTo(*_buttonsView, Attribute::Height, scaled(95)));
    // addAgreement left the tick without a position; here it goes into the band between the
    // buttons and the lower line.
    addConstraint(equal(*_selectedButton, Attribute::Top, _buttonsView.get(), Attribute::Bottom, scaled(3)));
    addConstraint(equal(*_selectedButton, Attribute::Left, _buttonsView.get(), Attribute::Left, scaled(10)));
    addConstraint(equal(*_bottomLine, Attribute::Left, this, Attribute::Left, scaled(10)));
    addConstraint(equal(*_bottomLine, Attribute::Right, this, Attribute::Right, -scaled(10)));
    // The 30 has to hold the agreement row, which starts 3 below the buttons, so 27 remain for the
    // tick and its text.
    addConstraint(equal(*_bottomLine, Attribute::Top, _buttonsView.get(), Attribute::Bottom, scaled(30)));
    _bottomLine->addConstraint(equalTo(*_bottomLine, Attribute::Height, scaled(1)));
    addConstraint(equal(*_bottomView, Attribute::Left, this, Attribute::Left, scaled(10)));
    addConstraint(equal(*_bottomView, Attribute::Right, this, Attribute::Right, -scaled(10)));
    addConstraint(equal(*_bottomView, Attribute::Top, _bottomLine.get(), Attribute::Bottom, scaled(15)));
    // The strip gets no height of its own: it runs from 15 below the line to the window's bottom
    // edge, and its customer-service button centres itself within that height.
    addConstraint(equal(*_bottomView, Attribute::Bottom, this, Attribute::Bottom));

    const auto touch = ControlEvent::TouchUpInside;
    _buttonsView->visitorButton()->addTarget(this, whileAlive(*this, &BQLoginView::touristLoginAction), touch);
    _buttonsView->accountButton()->addTarget(this, whileAlive(*this, &BQLoginView::accountLoginAction), touch);
    // There is no such button when Facebook is off.
    if (_buttonsView->facebookButton()) {
        _buttonsView->facebookButton()->addTarget(this, whileAlive(*this, &BQLoginView::faceBookLoginAction), touch);
    }
    for (const auto& link : {_bottomView->privacyPolicy(), _bottomView->serviceTerm(), _bottomView->standingRules()}) {
        // The three links share one handler, so each block takes a copy of its own link's tag.
        const int tag = link->tag();
        link->addTarget(this, whileAliveDo(*this, [tag](BQLoginView& v) { v.potocolAction(tag); }), touch);
    }
    _bottomView->serviceCenterButton()->addTarget(this, whileAlive(*this, &BQLoginView::serviceCenterAction), touch);
}

void BQLoginView::touristLoginAction()
{
    if (agreed()) {
        touristLogin();
    }
}

// Kept apart from the tap's handler so that a retry after a failed request sends again without
// passing the agreement check a second time.
void BQLoginView::touristLogin()
{
    startUnderLoading(answerUnderLoading(*this, &BQLoginView::handleGuestResult, OverlayDown::BeforeAnswer),
                      &BQLoginHandle::guestLogin);
}

// Sorts the reply in a fixed order: refusal, transport failure, then the kinds of record. The test
// for "code" must come first, because a refusal is also a dictionary and would otherwise pass for
// a record.
void BQLoginView::handleGuestResult(const Value* result, const plat::Error* error)
{
    if (result != nullptr && result->find("code") != nullptr) {
        signin::showMessage(cv::describe(textOf(result->find("message"))));
        return;
    }
    if (result == nullptr) {
        if (error != nullptr) {
            // The retry goes through whileAlive because the prompt can outlast this screen.
            signin::showRetryPrompt(*error, whileAlive(*this, &BQLoginView::touristLogin));
        }
        return;
    }
    const Value* data = result->find("data");
    // The recovery picture is made only for a record without "data", with at least 2 megabytes
    // free and no earlier saving on record. If any of these fails, the sign-in goes on without a
    // picture.
    if (data == nullptr && freeMegabytes() >= 2 && !BQUserInfoCenter::visitorAccoountInfoAlreadySaved()) {
        // The completion captures nothing, because succeed runs right after this call and may
        // close the screen while the picture is still being saved.
        BQAccountInfoImage::saveVisitorAcountUIDRecoverCodeWithTargetSelector(
            textOf(result->find("showid")), textOf(result->find("randomPwd")),
            [](const plat::ui::Image&, const plat::Error* saveError) { imageDidFinishSavingWithError(saveError); });
        succeed(*result);
        return;
    }
    if (data != nullptr && data->isArray() && !data->arrayItems().empty()) {
        const auto& entries = data->arrayItems();
        // A single entry of type "5" goes straight in, as the prompt has no card for that type. A
        // single "3", or a "5" together with a "3", brings up the prompt.
        if (entries.size() == 1 && signin::bindType(entries.front()) == "5") {
            succeed(*result);
        } else {
            showBindLoginViewWithResult(*result);
        }
        return;
    }
    // Reached without "data" when no picture is made, and also when "data" is an empty list or not
    // a list.
    succeed(*result);
}

// A null error means the picture was saved. The outcome is recorded either way, and a short notice
// tells the player which it was.
void BQLoginView::imageDidFinishSavingWithError(const plat::Error* error)
{
    BQUserInfoCenter::visitorAccountInfoSaveSuccess(error == nullptr);
    auto prompt =
        BQPromptLabel::initWithTitle(localized(error == nullptr ? "visitorRecoverSaving" : "visitorRecoverSavingFail"));
    prompt->showInView(nullptr);
    // The notice leaves after a second and a half; the call goes through whileAlive because the
    // notice may have gone before then.
    plat::MainLoop::postDelayed(1.5, whileAlive(*prompt, &BQPromptLabel::removeFromSuperview));
}

void BQLoginView::showBindLoginViewWithResult(const Value& record)
{
    const Value* data = record.find("data");
    if (data == nullptr || !data->isArray() || data->arrayItems().empty()) {
        return;
    }
    auto prompt = BQSelectLoginView::initWithBindData(*data);
    std::weak_ptr<BQLoginView> weakSelf = std::static_pointer_cast<BQLoginView>(shared_from_this());
    // The record is copied into the block, since the reply it came from is gone by the time the
    // player chooses. If this screen has closed meanwhile, the choice is dropped and no result is
    // delivered.
    prompt->showWithLoginCallback([weakSelf, record](const Text& account) {
        auto self = weakSelf.lock();
        if (!self) {
            return;
        }
        if (account) {
            // Choosing a bound account abandons the guest record: it is not passed to the owner,
            // and the player signs in through the form instead.
            self->showMemberLoginViewWithAccount(account);
        } else {
            self->succeed(record);
        }
    });
}

void BQLoginView::showMemberLoginViewWithAccount(const Text& account)
{
    auto form = BQMemberLoginView::initWithTitleAndAccount(localized("memberlogin"), account);
    // The form receives this screen's own result block, so a member sign-in reports to the same
    // owner without coming back through succeed here.
    form->setMemberLoginCallback(_resultBlock);
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*form, this);
}

void BQLoginView::accountLoginAction()
{
    if (agreed()) {
        // No account is passed, unlike from the bound-account prompt. The agreement is checked
        // before the form opens, and no request is sent yet.
        showMemberLoginViewWithAccount(std::nullopt);
    }
}

void BQLoginView::faceBookLoginAction()
{
    // The handle's social sign-in runs under the same cover and agreement check as the guest's,
    // but with its own handler.
    startIfAgreed(answerUnderLoading(*this, &BQLoginView::handleFacebookResult, OverlayDown::BeforeAnswer),
                  &BQLoginHandle::facebookLogin);
}

void BQLoginView::handleFacebookResult(const Value* result, const plat::Error* error)
{
    if (result != nullptr && result->find("code") == nullptr) {
        succeed(*result);
    } else if (result != nullptr) {
        signin::showMessage(cv::describe(textOf(result->find("message"))));
    } else if (error != nullptr) {
        // A failure here shows the error's domain as the message and offers no retry, unlike the
        // guest sign-in.
        signin::showMessage(error->domain);
    }
}

// The tags are those given to the links in BQLoginBottomView::build; a tag outside the three opens
// nothing.
void BQLoginView::potocolAction(int tag)
{
    switch (tag) {
    case kPrivacyPolicyTag:
        signin::showPage(*this, "privacypolicy", 801);
        break;
    case kServiceTermTag:
        signin::showPage(*this, "serviceterm", 802);
        break;
    case kStandingRulesTag:
        signin::showPage(*this, "standingrules", 803);
        break;
    default:
        break;
    }
}

void BQLoginView::serviceCenterAction()
{
    auto service = BQServiceView::create();
    // The origin is set before initSubViews is called, and the view is already in this window by
    // then; keep the three steps in this order.
    service->setIsfromLogin(true);
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*service, this);
    service->initSubViews();
}

} // namespace cv
