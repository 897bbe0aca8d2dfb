/*
 * Builds the automatic sign-in panel and drives it through three stages: a start delay, a request
 * on a BQLoginHandle and a delayed closing. init starts the delay, freeLoginHandle sends the
 * request, and handleResult turns the answer into either the closing or a fresh sign-in screen.
 * handleFreeLoginResult splits the closing: an unbound guest gets the banner, whose button leads
 * to visitorBind, and otherwise the manager removes the windows. The blocks given to timers and
 * buttons hold the view weakly, while handleFreeLoginResult and visitorBind keep a strong
 * reference to it as they run.
 */
#include "Login/BQFreeLoginView.h"

#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Core/CVFormat.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQParameters.h"
#include "Foundation/BQPublicFunction.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Login/BQFindTypeView.h"
#include "Login/BQLoginView.h"
#include "Login/BQSwitchLoginView.h"
#include "Manager/BQRealManager.h"
#include "Views/BQPictureView.h"
#include "Views/BQTapAction.h"
#include "plat/Log.h"
#include "plat/NotificationCenter.h"
#include "plat/ScreenSettings.h"
#include "plat/ui/TextMetrics.h"

namespace cv {

using namespace layout;
using plat::ui::Button;
using plat::ui::ControlState::Normal;

namespace {

// One maker shared by all the views. It is built on first use and starts empty, which visitorBind
// takes to mean BQFindTypeView.
BQFreeLoginView::FindTypeMaker& findTypeMaker()
{
    static BQFreeLoginView::FindTypeMaker maker;
    return maker;
}

// Removes the first child of the view tagged as a window's mask.
void removeMaskIn(plat::ui::View* parent)
{
    // Callers pass superview(), which is null for a view that is not placed.
    if (parent == nullptr) {
        return;
    }
    // Walks a copy, because removal changes the parent's own list while the loop variable still
    // refers to an element of the list being walked. The copy also keeps the child alive until its
    // removal has finished.
    for (const auto& child : std::vector<std::shared_ptr<plat::ui::View>>(parent->subviews())) {
        if (child->tag() == BQViewLayoutConstraint::kMaskTag) {
            child->removeFromSuperview();
            return;
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// BQLoadingAlertView

std::shared_ptr<BQLoadingAlertView> BQLoadingAlertView::initWithTitle(const std::string& title)
{
    // The title has to be stored before build, which both shows it and measures it to size the
    // animation.
    auto view = std::make_shared<BQLoadingAlertView>();
    view->_loadingString = title;
    view->build();
    return view;
}

void BQLoadingAlertView::build()
{
    setBackgroundColor(plat::ui::Color::clear());
    _alertLabel = std::make_shared<plat::ui::Label>();
    _alertLabel->setTextColor(plat::ui::Color::white());
    _alertLabel->setFont(BQLanguage::fontOfSize(9));
    _alertLabel->setText(_loadingString);
    layout::addConstrained(*this, _alertLabel);
    // The text sits scaled(5) right of the centre and the animation hangs on its left edge with a
    // gap of the same size, so the animation follows the text's width.
    addConstraint(equal(*_alertLabel, Attribute::CenterX, this, Attribute::CenterX, scaled(5)));
    addConstraint(equal(*_alertLabel, Attribute::CenterY, this, Attribute::CenterY));

    std::vector<plat::ui::Image> frames;
    // A frame whose image is missing is skipped, so the loop gets shorter instead of failing. One
    // pass takes a second whatever the count: with all 12 frames, each shows for about 0.083
    // seconds.
    for (int i = 1; i <= 12; ++i) {
        if (auto frame = BQImageCenter::imagesNamedFromCustomBundle("s-loading" + std::to_string(i) + ".png")) {
            frames.push_back(std::move(*frame));
        }
    }
    _animationView = std::make_shared<plat::ui::ImageView>();
    _animationView->setAnimationImages(std::move(frames));
    _animationView->setAnimationDuration(1.0);
    _animationView->setAnimationRepeatCount(0);
    _animationView->startAnimating();
    layout::addConstrained(*this, _animationView);
    // The animation is a square as high as the text, times the screen proportion: a text height of
    // 14 and a proportion of 1.5 give a side of 21.
    const double side = plat::ui::TextMetrics::current().measure(_loadingString, _alertLabel->font()).height *
                        BQPublicFunction::proportion();
    layout::setSize(*_animationView, side, side);
    addConstraint(equal(*_animationView, Attribute::Right, _alertLabel.get(), Attribute::Left, -scaled(5)));
    addConstraint(equal(*_animationView, Attribute::CenterY, this, Attribute::CenterY));
}

// ---------------------------------------------------------------------------
// BQFreeloginAlert

std::shared_ptr<BQFreeloginAlert> BQFreeloginAlert::initWithImage(std::optional<plat::ui::Image> image)
{
    return builtOnPicture(std::move(image), &BQFreeloginAlert::build);
}

// The observer is registered under the raw address of this banner, so it must go even when the
// banner is dropped without a call to close.
BQFreeloginAlert::~BQFreeloginAlert()
{
    plat::NotificationCenter::defaultCenter().removeObserver(this);
}

void BQFreeloginAlert::build()
{
    setBackgroundColor(plat::ui::Color::white());
    setUserInteractionEnabled(true);
    // Type "1" is Facebook and "2" a guest. Any other value, or no stored type, gets the wording
    // for an unofficial account.
    const Text current = BQUserInfoCenter::getUserCurrentType();
    std::string name;
    if (current == Text("1")) {
        name = "Facebook";
    } else if (current == Text("2")) {
        name = localized("visitor");
    } else {
        name = localized("NotOfficialAccount");
    }
    const std::string message = formatWithObject(localized("visitorLoginAlert"), name);

    _messageLabel = std::make_shared<plat::ui::Label>();
    _messageLabel->setNumberOfLines(0);
    _messageLabel->setFont(BQLanguage::fontOfSize(12));
    _messageLabel->setTextAlignment(plat::ui::TextAlignment::Center);
    // Finds the account name inside the finished sentence to colour it. For "You are a visitor
    // now" and the name "visitor", the grey run has length 21 and the red one starts at 10 with
    // length 7. An empty name is ruled out first, because find would report it at position 0.
    const size_t at = name.empty() ? std::string::npos : message.find(name);
    if (!message.empty() && at != std::string::npos) {
        plat::ui::TextRun grey;
        grey.length = message.size();
        grey.color = plat::ui::Color::lightGray();
        plat::ui::TextRun red;
        red.location = at;
        red.length = name.size();
        red.color = plat::ui::Color{1.0, 0.0, 0.0, 1.0};
        _messageLabel->setAttributedText(message, {grey, red});
    }
    _rightButton = Button::buttonWithType(plat::ui::ButtonType::Custom);
    _rightButton->setBackgroundImage(BQImageCenter::imagesNamedFromCustomBundle("jt.png"), Normal);
    // The button is placed before the label, whose right edge is tied to the button's left one.
    layout::addConstrained(*this, _rightButton);
    layout::setImageSize(*_rightButton, "jt.png");
    addConstraint(equal(*_rightButton, Attribute::Right, this, Attribute::Right, -scaled(5)));
    addConstraint(equal(*_rightButton, Attribute::CenterY, this, Attribute::CenterY));
    layout::addConstrained(*this, _messageLabel);
    addConstraint(equal(*_messageLabel, Attribute::Left, this, Attribute::Left, scaled(5)));
    addConstraint(equal(*_messageLabel, Attribute::Right, _rightButton.get(), Attribute::Left));
    addConstraint(equal(*_messageLabel, Attribute::CenterY, this, Attribute::CenterY));
    addConstraint(equal(*_messageLabel, Attribute::Height, this, Attribute::Height));
}

void BQFreeloginAlert::showVisitorAlert(plat::ui::View* view)
{
    plat::ui::View* parent = view != nullptr ? view : BQViewLayoutConstraint::rootView();
    if (parent == nullptr) {
        return;
    }
    layout::addConstrained(*parent, shared_from_this());
    parent->bringSubviewToFront(this);
    parent->addConstraint(equal(*this, Attribute::Top, parent, Attribute::Top, scaled(20)));
    addConstraint(equalTo(*this, Attribute::Height, scaled(36)));
    // Both side constraints are made without a margin and kept, so that updateAlertConstraints can
    // change their constants later. They must exist before it is called, or it returns without
    // doing anything.
    _labelLeft = equal(*this, Attribute::Left, parent, Attribute::Left);
    _labelRight = equal(*this, Attribute::Right, parent, Attribute::Right);
    parent->addConstraint(_labelLeft);
    parent->addConstraint(_labelRight);
    updateAlertConstraints();
    // A strong reference in the block would let the notification centre keep the banner alive for
    // as long as the observer stays registered.
    std::weak_ptr<plat::ui::View> weakSelf = weak_from_this();
    plat::NotificationCenter::defaultCenter().addObserver(
        this, plat::kDeviceOrientationDidChangeNotification, [weakSelf](const plat::Notification&) {
            if (auto self = weakSelf.lock()) {
                static_cast<BQFreeloginAlert&>(*self).updateAlertConstraints();
            }
        });
}

// Runs once when the banner is shown and again at each orientation change. The right margin is
// negative because it is measured inwards from the parent's right edge: in portrait the constants
// are 20 and -20 scaled units, leaving the banner 40 narrower than its parent, and in landscape
// 300 narrower. An orientation that is neither leaves the margins as they were.
void BQFreeloginAlert::updateAlertConstraints()
{
    if (!_labelLeft || !_labelRight) {
        return;
    }
    const plat::StatusBarOrientation orientation = plat::ScreenSettings::getStatusBarOrientation();
    double margin = 0;
    if (plat::isPortrait(orientation)) {
        margin = scaled(20);
    } else if (plat::isLandscape(orientation)) {
        margin = scaled(150);
    } else {
        return;
    }
    _labelLeft->setConstant(margin);
    _labelRight->setConstant(-margin);
    if (superview() != nullptr) {
        superview()->setNeedsLayout();
    }
}

// Stops the orientation updates before leaving the parent. The removal comes last, since the
// parent may hold the final reference to the banner.
void BQFreeloginAlert::close()
{
    plat::NotificationCenter::defaultCenter().removeObserver(this);
    removeFromSuperview();
}

// ---------------------------------------------------------------------------
// BQFreeLoginView

void BQFreeLoginView::setFindTypeMaker(FindTypeMaker maker)
{
    findTypeMaker() = std::move(maker);
}

// build runs after make_shared and not in the constructor, because it calls weak_from_this, which
// yields nothing until a shared_ptr owns the view. The timer's block holds the view weakly, so a
// panel dropped during the first second sends no request.
std::shared_ptr<BQFreeLoginView> BQFreeLoginView::init()
{
    auto view = std::make_shared<BQFreeLoginView>();
    view->build();
    std::weak_ptr<BQFreeLoginView> weakView = view;
    view->_timer = plat::Timer::schedule(kStartDelay, false, [weakView](plat::Timer&) {
        if (auto self = weakView.lock()) {
            self->freeLoginHandle();
        }
    });
    return view;
}

// Stops what would still act for this view: the start delay, the delayed closing and the request.
// The banner's own timer is left out on purpose of its lifetime: the banner sits in the superview,
// not in this view, and can outlast it.
BQFreeLoginView::~BQFreeLoginView()
{
    for (const auto& timer : {_timer, _closeLoadingTimer}) {
        if (timer) {
            timer->invalidate();
        }
    }
    if (_loginHandle) {
        _loginHandle->cancelHandle();
    }
}

void BQFreeLoginView::build()
{
    setBackgroundColor(plat::ui::Color::clear());
    _backgroundView = std::make_shared<plat::ui::ImageView>();
    _backgroundView->setImage(BQImageCenter::imagesNamedFromCustomBundle("tips-bg.png"));
    layout::addConstrained(*this, _backgroundView);
    layout::setImageSize(*_backgroundView, "tips-bg.png");
    addConstraint(equal(*_backgroundView, Attribute::CenterX, this, Attribute::CenterX));
    addConstraint(equal(*_backgroundView, Attribute::CenterY, this, Attribute::CenterY));

    const plat::ui::Font font = BQLanguage::fontOfSize(12);
    const std::string name = BQUserInfoCenter::getCurrentUserShowName().value_or("");
    _userIdLabel = std::make_shared<plat::ui::Label>();
    _userIdLabel->setTextColor(plat::ui::Color::white());
    _userIdLabel->setFont(font);
    _userIdLabel->setTextAlignment(plat::ui::TextAlignment::Center);
    _userIdLabel->setText(name);
    layout::addConstrained(*this, _userIdLabel);
    addConstraint(equal(*_userIdLabel, Attribute::Top, _backgroundView.get(), Attribute::Top, scaled(15)));
    addConstraint(equal(*_userIdLabel, Attribute::Left, _backgroundView.get(), Attribute::Left));
    addConstraint(equal(*_userIdLabel, Attribute::Right, _backgroundView.get(), Attribute::Right));
    // The height is fixed once from the name as measured here, so changing the label's text later
    // would not resize it.
    _userIdLabel->addConstraint(
        equalTo(*_userIdLabel, Attribute::Height, plat::ui::TextMetrics::current().measure(name, font).height));

    _switchButton = Button::buttonWithType(plat::ui::ButtonType::Custom);
    _switchButton->setBackgroundImage(BQImageCenter::imagesNamedFromCustomBundle("tips-btn.png"), Normal);
    _switchButton->setTitle(localized("SwitchAccount"), Normal);
    _switchButton->setTitleColor(plat::ui::Color::white(), Normal);
    _switchButton->titleLabel().setFont(font);
    layout::addConstrained(*this, _switchButton);
    layout::setImageSize(*_switchButton, "tips-btn.png");
    addConstraint(equal(*_switchButton, Attribute::CenterX, _backgroundView.get(), Attribute::CenterX));
    addConstraint(equal(*_switchButton, Attribute::Bottom, _backgroundView.get(), Attribute::Bottom, -scaled(15)));
    // The view owns the button and the button owns this block, so a strong reference here would
    // form a cycle and the view's destructor would not run.
    std::weak_ptr<plat::ui::View> weakSelf = weak_from_this();
    _switchButton->addTarget(
        this,
        [weakSelf]() {
            if (auto self = weakSelf.lock()) {
                static_cast<BQFreeLoginView&>(*self).switchButtonAction();
            }
        },
        plat::ui::ControlEvent::TouchUpInside);

    _loadingAlertView = BQLoadingAlertView::initWithTitle(localized("Logining"));
    _loadingAlertView->alertLabel()->setFont(font);
    layout::addConstrained(*this, _loadingAlertView);
    // The loading row fills the space between the name and the switch button, so both of those
    // have to be in place first.
    addConstraint(equal(*_loadingAlertView, Attribute::Top, _userIdLabel.get(), Attribute::Bottom));
    addConstraint(equal(*_loadingAlertView, Attribute::Left, _backgroundView.get(), Attribute::Left));
    addConstraint(equal(*_loadingAlertView, Attribute::Right, _backgroundView.get(), Attribute::Right));
    addConstraint(equal(*_loadingAlertView, Attribute::Bottom, _switchButton.get(), Attribute::Top));
}

void BQFreeLoginView::freeLoginHandle()
{
    // From here a null _timer tells switchButtonAction that the delay is over and there is nothing
    // left to stop but the request.
    _timer.reset();
    // A record without a session can never sign in by itself: the player
    // signs in afresh instead of watching "signing in" for ever.
    if (BQUserInfoCenter::getCurrentUserSessionID().value_or("").empty()) {
        BQUserInfoCenter::cleanCurrentUserInfo();
        corvanelShowLoginViewWithSuperViewComplete(*this, _callback);
        return;
    }
    // The handle is kept in a member because freeLogin takes no hold on it: a local handle would
    // be gone when the reply came, and nothing would be delivered.
    _loginHandle = BQLoginHandle::create();
    _loginHandle->setHandleCallback(whileAlive(*this, &BQFreeLoginView::handleResult));
    _loginHandle->freeLogin();
}

// Tells the outcomes apart by the "code" key: a delivered record has none, while a refused reply
// still carries its own. An error arrives with a null userInfo. A refusal and an error both open
// the sign-in screen inside this panel, so the game's callback hears nothing yet.
void BQFreeLoginView::handleResult(const Value* userInfo, const plat::Error*)
{
    if (userInfo != nullptr && userInfo->find("code") == nullptr) {
        _loadingAlertView->alertLabel()->setText(localized("visitorFreeLoginSuccess"));
        handleFreeLoginResult(*userInfo);
        return;
    }
    corvanelShowLoginViewWithSuperViewComplete(*this, _callback);
}

// Works in both phases: before the request it stops the start timer, and afterwards it cancels the
// handle. Without this, a late automatic sign-in could compete with the account the player is
// choosing.
void BQFreeLoginView::switchButtonAction()
{
    if (_timer) {
        _timer->invalidate();
        _timer.reset();
    }
    if (_loginHandle) {
        // A cancelled request reports nothing.
        _loginHandle->cancelHandle();
    }
    auto switcher = BQSwitchLoginView::initWithEnableFacebook(BQParameters::isShowFb());
    switcher->setSwitchCallback(_callback);
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*switcher, this);
}

// The completion goes to the new screen itself, so a sign-in made there reports to it directly and
// does not pass through handleResult. Here both callers pass this view as the superview.
void BQFreeLoginView::corvanelShowLoginViewWithSuperViewComplete(plat::ui::View& superview, ResultBlock complete)
{
    auto login = BQLoginView::initWithEnableFacebook(BQParameters::isShowFb());
    login->setCallback(std::move(complete));
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*login, &superview);
}

void BQFreeLoginView::handleFreeLoginResult(const Value& record)
{
    // The game's callback may remove this panel and drop its last owner, yet the members are still
    // used below.
    const auto keep = shared_from_this();
    if (_callback) {
        // Calls a copy, since the block may replace _callback while it is running.
        const ResultBlock callback = _callback;
        callback(&record, nullptr);
    }
    const Value* data = record.find("data");
    // A guest counts as unbound when "data" is missing or empty. With currentType 2 and an empty
    // "data" the banner appears; with currentType 2 and one entry in it, or with currentType 1,
    // the windows simply close.
    const bool unbound = data == nullptr || data->size() == 0;
    const Value* type = record.find("currentType");
    if (unbound && type != nullptr && type->integerValue() == 2) {
        _visitorAlert = BQFreeloginAlert::initWithImage(std::nullopt);
        // The banner goes into the superview because this panel leaves a second later and would
        // take the banner along. If the callback has already removed the panel, superview() is
        // null and the root view is used.
        _visitorAlert->showVisitorAlert(superview());
        std::weak_ptr<BQFreeLoginView> weakSelf = std::static_pointer_cast<BQFreeLoginView>(shared_from_this());
        onTapCall(*_visitorAlert->rightButton(), this, weakSelf, &BQFreeLoginView::visitorBind);
        std::weak_ptr<BQFreeloginAlert> weakBanner = _visitorAlert;
        // Counted from the result, the panel closes at 1 second, the banner at 10, and the manager
        // is told to forget the panel at 11.
        _alertCloseTimer = plat::Timer::schedule(10.0, false, [weakBanner](plat::Timer&) {
            if (auto banner = weakBanner.lock()) {
                banner->close();
            }
        });
        _closeLoadingTimer = plat::Timer::schedule(1.0, false, [weakSelf](plat::Timer&) {
            if (auto self = weakSelf.lock()) {
                self->closeLoadingView();
            }
        });
        return;
    }
    // The block captures nothing of this view, so it runs even if the view has gone by then. The
    // success text has that second to be read.
    plat::MainLoop::postDelayed(1.0, [] { BQRealManager::shareInstance().removeAllFunctionView(); });
}

// Takes away the mask before the panel itself, since superview() is null once the panel has been
// removed.
void BQFreeLoginView::closeLoadingView()
{
    _closeLoadingTimer.reset();
    removeMaskIn(superview());
    // The banner's button reaches this view through a weak reference, so a tap works only while
    // something still owns the view. The manager is therefore told to forget it after the banner's
    // own ten seconds have run out.
    plat::MainLoop::postDelayed(10.0, [] { BQRealManager::shareInstance().removeFreeLoginViewView(); });
    removeFromSuperview();
}

void BQFreeLoginView::visitorBind()
{
    // Closing the banner and leaving the superview can both drop references to this view, which is
    // still used until the last line.
    const auto keep = shared_from_this();
    // Neither delayed closing may follow, as this method does both at once. Stopping the first
    // also means that the late call to the manager is not queued, unless closeLoadingView has
    // already run.
    for (auto* timer : {&_closeLoadingTimer, &_alertCloseTimer}) {
        if (*timer) {
            (*timer)->invalidate();
            timer->reset();
        }
    }
    if (_visitorAlert) {
        _visitorAlert->close();
    }
    // Read before the panel is removed, because the chooser is to go where the panel was. It is
    // null if closeLoadingView came first, and removeMaskIn accepts that.
    plat::ui::View* parent = superview();
    removeMaskIn(parent);
    const FindTypeMaker& maker = findTypeMaker();
    std::shared_ptr<plat::ui::View> chooser =
        maker ? maker(localized("visitorBindType"), kVisitorBindAction)
              : BQFindTypeView::create(localized("visitorBindType"), kVisitorBindAction);
    // A maker that was set may return no view; the panel still closes then.
    if (chooser) {
        BQViewLayoutConstraint::addWithBlackToSupperView(*chooser, parent);
    }
    removeFromSuperview();
    // Closed apart from the manager's other windows: let it forget this one
    // too, or it would open no sign-in screen again until some window
    // closes them all.
    BQRealManager::shareInstance().removeFreeLoginViewView();
}

} // namespace cv
