/*
 * Lays out the member centre in two stages and answers its buttons. create builds the frame and
 * the server handle, and initSubViews then fills the strips from the stored user info and asks for
 * messages and gift packages. The replies enable the message button and reveal the gift strip; a
 * failure offers a retry of both. Button taps open further windows through the shared makers
 * table, or close the centre or sign out. The views are tied to each other by constraints, so they
 * must be added in the order used here. Handlers hold the window weakly, so a late reply does
 * nothing.
 */
#include "MemberCenter/BQMemberCenterView.h"

#include <algorithm>
#include <utility>

#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Core/BQDebugLog.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQParameters.h"
#include "Foundation/BQPublicFunction.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Log/BQLogHandle.h"
#include "Login/BQAccountViews.h"
#include "Manager/BQRealManager.h"
#include "MemberCenter/BQMemberCenterMakers.h"
#include "Service/BQServiceView.h"
#include "Views/BQTapAction.h"
#include "plat/Log.h"
#include "plat/NotificationCenter.h"

namespace cv {

using namespace layout;

namespace {

// Sets the spacing of the bottom strip. All four slots count in it even when the password button
// is left out.
constexpr int kFunctionSlots = 4;
constexpr double kNameMaxWidth = 120;

// A missing kind gives 0, which gets the default picture and no password button.
int64_t accountKind()
{
    const Text kind = BQUserInfoCenter::getUserCurrentType();
    return kind ? Value(*kind).integerValue() : 0;
}

// A missing bind list and an empty one both count as no bindings.
bool hasBindings()
{
    const std::optional<Value> binds = BQUserInfoCenter::getCurrentUserBindInfo();
    return binds && binds->size() > 0;
}

// The account-kind picture; nothing for a guest who has bound something.
std::optional<plat::ui::Image> accountKindImage()
{
    // Kinds 3 and 4, the ones that get a password button, take the default picture, as does 0. A
    // guest, kind 2, gets no picture once something is bound; updateUserInfoView applies the same
    // test when a binding is made while the window is open.
    switch (accountKind()) {
    case 1:
        return BQImageCenter::imagesNamedFromCustomBundle("icon_1.png");
    case 2:
        return hasBindings() ? std::nullopt : BQImageCenter::visitorImage();
    case 5:
        return BQImageCenter::imagesNamedFromCustomBundle("icon_qq.png");
    case 6:
        return BQImageCenter::imagesNamedFromCustomBundle("icon_wechat.png");
    default:
        return BQImageCenter::imagesNamedFromCustomBundle("icon-9.png");
    }
}

void placeAtImageSize(plat::ui::View& view, const std::optional<plat::ui::Image>& image)
{
    layout::setSize(view, BQImageSize::getImageWidth(image), BQImageSize::getImageHeight(image));
}

} // namespace

// shared_from_this works only while a shared_ptr owns the window, so this must not be called from
// the constructor or the destructor.
std::weak_ptr<BQMemberCenterView> BQMemberCenterView::weakSelf()
{
    return std::static_pointer_cast<BQMemberCenterView>(shared_from_this());
}

// The setup happens here rather than in the constructor because the callbacks need a window
// already owned by a shared_ptr. The order matters: _margin is read by addGiftView, the user strip
// hangs from the title bar, the binding list is laid out against the user strip, and the gift
// strip stands on the function strip.
std::shared_ptr<BQMemberCenterView> BQMemberCenterView::create()
{
    auto window = std::make_shared<BQMemberCenterView>();
    window->_margin = scaled(10);
    BQViewLayoutConstraint::addWhiteBackground(*window);
    window->_titleBar =
        BQViewLayoutConstraint::addTitleBarWithTitle(*window, BQLanguage::languageStringWithKey("MemberCenter"));
    BQViewLayoutConstraint::addCloseButtonWithTargetAction(*window, window.get(),
                                                           whileAlive(*window, &BQMemberCenterView::closeButtonAction));
    window->_handle = BQMemberCenterHandle::create();
    window->addUserView();
    window->_bindView = BQUserBindView::create();
    window->addSubview(window->_bindView);
    window->_bindView->setLayoutToTop(*window->_userView);
    window->_bindView->setCornerRadius(6);
    window->_bindView->setBorderWidth(1);
    window->_bindView->setBorderColor(Color::white(219.0 / 255.0, 1.0));
    window->_bindView->setClipsToBounds(true);
    window->addFunctionView();
    window->addGiftView();
    return window;
}

// closeButtonAction drops the handle, so nothing is left to close here after it.
// logoutButtonAction closes the handle but keeps it, so handleClose runs a second time here and
// must go on allowing that.
BQMemberCenterView::~BQMemberCenterView()
{
    if (_handle) {
        _handle->handleClose();
    }
}

void BQMemberCenterView::addUserView()
{
    _userView = std::make_shared<plat::ui::View>();
    layout::addConstrained(*this, _userView);
    layout::addTapAbsorber(*_userView);
    addConstraint(equal(*_userView, Attribute::Top, _titleBar.get(), Attribute::Bottom));
    addConstraint(equal(*_userView, Attribute::Left, this, Attribute::Left));
    addConstraint(equal(*_userView, Attribute::Right, this, Attribute::Right));
    // A quarter of the content size, as for the function and gift strips: with a content size of
    // 280, each is 70 high.
    _userView->addConstraint(equalTo(*_userView, Attribute::Height, BQViewLayoutConstraint::contentViewSize() / 4));
}

void BQMemberCenterView::addFunctionView()
{
    _otherFunctionView = std::make_shared<plat::ui::View>();
    layout::addConstrained(*this, _otherFunctionView);
    layout::addTapAbsorber(*_otherFunctionView);
    addConstraint(equal(*_otherFunctionView, Attribute::Bottom, this, Attribute::Bottom));
    addConstraint(equal(*_otherFunctionView, Attribute::Left, this, Attribute::Left));
    addConstraint(equal(*_otherFunctionView, Attribute::Right, this, Attribute::Right));
    _otherFunctionView->addConstraint(
        equalTo(*_otherFunctionView, Attribute::Height, BQViewLayoutConstraint::contentViewSize() / 4));
}

void BQMemberCenterView::addGiftView()
{
    _giftView = BQGiftView::create();
    _giftView->setBackgroundColor(Color::clear());
    layout::addConstrained(*this, _giftView);
    addConstraint(equal(*_giftView, Attribute::Left, this, Attribute::Left, _margin));
    // The constant is added to the parent's right edge, so an inset from the right has to be
    // negative.
    addConstraint(equal(*_giftView, Attribute::Right, this, Attribute::Right, -_margin));
    addConstraint(equal(*_giftView, Attribute::Bottom, _otherFunctionView.get(), Attribute::Top));
    _giftView->addConstraint(equalTo(*_giftView, Attribute::Height, BQViewLayoutConstraint::contentViewSize() / 4));
    // Stays hidden until getGameMessageAndPackage receives a package list that is not empty.
    _giftView->setHidden(true);
}

// Later steps anchor to views made by earlier ones: the message button to the logout button, the
// name to the avatar, and the icon to both the name and the message button. Moving a call ahead of
// one it relies on would pass a null view into a constraint.
void BQMemberCenterView::initSubViews()
{
    addMemberHead();
    addLogoutButton();
    addNewsButton();
    addUserIdLabel();
    addUserTypeIcon();
    // The button opens the messages of the last reply, so it waits for one. Disabling it before
    // the request matters: done afterwards, it could undo the enabling if the reply came at once.
    // A failed request leaves it disabled until a retry succeeds.
    _newsButton->setEnabled(false);
    getGameMessageAndPackage();
    addFunctionTitle();
    _eventNoticeButton = addFunctionButton(0, "eventnotice", &BQMemberCenterView::eventNoticeAction);
    _customerServiceButton = addFunctionButton(1, "customerservice", &BQMemberCenterView::customerServiceAction);
    _orderInquiryButton = addFunctionButton(2, "orderinquiry", &BQMemberCenterView::orderInquiryAction);
    const int64_t kind = accountKind();
    // For other kinds _passwordButton stays null and the last slot stays empty; the first three
    // buttons keep their places.
    if (kind == 3 || kind == 4) {
        _passwordButton = addFunctionButton(3, "changePassword", &BQMemberCenterView::changePasswordAction);
    }
}

void BQMemberCenterView::addMemberHead()
{
    auto image = BQImageCenter::imagesNamedFromCustomBundle("member-head.png");
    _memberHead = std::make_shared<plat::ui::ImageView>(image);
    layout::addConstrained(*_userView, _memberHead);
    placeAtImageSize(*_memberHead, image);
    _userView->addConstraint(equal(*_memberHead, Attribute::Left, _userView.get(), Attribute::Left, _margin));
    _userView->addConstraint(equal(*_memberHead, Attribute::CenterY, _userView.get(), Attribute::CenterY));
}

namespace {

// Sets the size, the look and the vertical position. The caller must still add a horizontal
// constraint and a target.
template <typename ButtonClass = plat::ui::Button>
std::shared_ptr<ButtonClass> stripButton(plat::ui::View& strip, const std::string& picture, const std::string& title,
                                         const plat::ui::Font& font)
{
    auto image = BQImageCenter::imagesNamedFromCustomBundle(picture);
    auto button = std::make_shared<ButtonClass>();
    // The size is read first because the next statement moves the image away.
    placeAtImageSize(*button, image);
    button->setBackgroundImage(std::move(image), plat::ui::ControlState::Normal);
    button->setTitle(title, plat::ui::ControlState::Normal);
    button->setTitleColor(Color::rgb255(40, 40, 40), plat::ui::ControlState::Normal);
    button->titleLabel().setFont(font);
    button->setTitleEdgeInsets(plat::EdgeInsets{scaled(6), scaled(20), scaled(6), scaled(4)});
    layout::addConstrained(strip, button);
    strip.addConstraint(equal(*button, Attribute::CenterY, &strip, Attribute::CenterY));
    return button;
}

} // namespace

void BQMemberCenterView::addLogoutButton()
{
    // 10 (the English and Indonesian titles fit the button at that size, as
    // the message button's do, and 6 is unreadable), but 8 in Thai, as the
    // message button's Thai title: at 10 the Thai title runs into the icon.
    _logoutButton = stripButton(*_userView, "mem-off.png", BQLanguage::languageStringWithKey("exit"),
                                BQLanguage::fontSizeCHENINTHKO(10, 10, 10, 8, 10));
    // The logout button is fixed to the right edge and the message button to its left, so the row
    // fills from both ends and the name between them takes up the difference.
    _userView->addConstraint(equal(*_logoutButton, Attribute::Right, _userView.get(), Attribute::Right, -_margin));
    _logoutButton->addTarget(this, whileAlive(*this, &BQMemberCenterView::logoutButtonAction),
                             plat::ui::ControlEvent::TouchUpInside);
}

void BQMemberCenterView::addNewsButton()
{
    // Decides the title and the font once, while newsAction asks again at each tap. If the setting
    // changes while the window is open, the action follows it but the title does not.
    const bool debug = BQDebugLog::isOn();
    _newsButton = stripButton<BQNewsButton>(
        *_userView, "mem-inf.png", debug ? std::string("Debug") : BQLanguage::languageStringWithKey("message"),
        debug ? BQLanguage::fontOfSize(8) : BQLanguage::fontSizeCHENINTHKO(10, 10, 10, 8, 10));
    _userView->addConstraint(equal(*_newsButton, Attribute::Right, _logoutButton.get(), Attribute::Left, -_margin));
    _newsButton->addTarget(this, whileAlive(*this, &BQMemberCenterView::newsAction),
                           plat::ui::ControlEvent::TouchUpInside);
}

void BQMemberCenterView::addUserIdLabel()
{
    _userIdLabel = std::make_shared<plat::ui::Label>();
    _userIdLabel->setFont(BQLanguage::fontOfSize(13));
    _userIdLabel->setText(BQUserInfoCenter::getCurrentUserShowName().value_or(""));
    _userIdLabel->setNumberOfLines(1);
    _userIdLabel->setLineBreakMode(plat::ui::LineBreakMode::TruncatingTail);
    layout::addConstrained(*_userView, _userIdLabel);
    // As wide as the name, at most 120u; narrower where the row has less
    // room (the account-kind icon keeps clear of the message button, see
    // addUserTypeIcon). A name cut short ends in an ellipsis.
    const double width = std::min(_userIdLabel->intrinsicContentSize().width + 1, scaled(kNameMaxWidth));
    auto natural = equalTo(*_userIdLabel, Attribute::Width, width);
    // Below required priority, so that the icon's clearance can win. Say the name starts at 50,
    // the icon is 20 wide and the message button starts at 150: the icon must end by 145 and so
    // start by 125, the name must end by 120, and a wish for 100 shrinks to 70. At required
    // priority the two rules would conflict.
    natural->setPriority(plat::ui::LayoutPriority::DefaultHigh);
    _userIdLabel->addConstraint(natural);
    _userIdLabel->addConstraint(atLeast(*_userIdLabel, Attribute::Width, 0));
    _userView->addConstraint(equal(*_userIdLabel, Attribute::Left, _memberHead.get(), Attribute::Right, scaled(5)));
    _userView->addConstraint(equal(*_userIdLabel, Attribute::CenterY, _userView.get(), Attribute::CenterY));
}

// Needs both the name label and the message button in place, since the icon is tied to the one and
// kept clear of the other.
void BQMemberCenterView::addUserTypeIcon()
{
    auto image = accountKindImage();
    _userTypeIcon = std::make_shared<plat::ui::ImageView>(image);
    layout::addConstrained(*_userView, _userTypeIcon);
    placeAtImageSize(*_userTypeIcon, image);
    _userView->addConstraint(equal(*_userTypeIcon, Attribute::Left, _userIdLabel.get(), Attribute::Right, scaled(5)));
    _userView->addConstraint(equal(*_userTypeIcon, Attribute::CenterY, _userView.get(), Attribute::CenterY));
    // The icon stays 5u clear of the message button, the name giving way.
    _userView->addConstraint(plat::ui::Constraint::create(_newsButton.get(), Attribute::Left,
                                                          plat::ui::Relation::GreaterThanOrEqual, _userTypeIcon.get(),
                                                          Attribute::Right, 1.0, scaled(5)));
}

void BQMemberCenterView::addFunctionTitle()
{
    auto title = std::make_shared<plat::ui::Label>();
    title->setText(BQLanguage::languageStringWithKey("otherfunction"));
    title->setFont(BQLanguage::fontOfSize(13));
    layout::addConstrained(*_otherFunctionView, title);
    _otherFunctionView->addConstraint(
        equal(*title, Attribute::Left, _otherFunctionView.get(), Attribute::Left, _margin));
    _otherFunctionView->addConstraint(equal(*title, Attribute::Top, _otherFunctionView.get(), Attribute::Top));
}

// Slots count from 0 at the left, and key is the language key of the title. The caller stores the
// returned button; the strip already holds it as a subview.
std::shared_ptr<plat::ui::Button> BQMemberCenterView::addFunctionButton(int slot, const std::string& key,
                                                                        void (BQMemberCenterView::*action)())
{
    auto image = BQImageCenter::imagesNamedFromCustomBundle("men-btn.png");
    const double width = BQImageSize::getImageWidth(image);
    // Equal gaps stand before, between and after the slots. With a view size of 300 and pictures
    // 60 wide, the gap is (300 - 240) / 5 = 12; slot 2 then starts at 12 + 2 * 72 = 156, and slot
    // 3 ends at 288, 12 short of the edge.
    const double gap = (BQViewLayoutConstraint::viewSize() - kFunctionSlots * width) / (kFunctionSlots + 1);
    auto button = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    placeAtImageSize(*button, image);
    button->setBackgroundImage(std::move(image), plat::ui::ControlState::Normal);
    button->setTitle(BQLanguage::languageStringWithKey(key), plat::ui::ControlState::Normal);
    button->setTitleColor(Color::white(), plat::ui::ControlState::Normal);
    button->titleLabel().setFont(BQLanguage::fontSizeCHENINTHKO(11, 8, 11, 11, 11));
    // A title of two words ("Customer service") takes a second line rather
    // than losing its second word.
    button->titleLabel().setNumberOfLines(2);
    layout::addConstrained(*_otherFunctionView, button);
    _otherFunctionView->addConstraint(
        equal(*button, Attribute::Left, _otherFunctionView.get(), Attribute::Left, gap + slot * (width + gap)));
    _otherFunctionView->addConstraint(
        equal(*button, Attribute::CenterY, _otherFunctionView.get(), Attribute::CenterY, scaled(5)));
    // The window owns the button, so a strong capture in the button's action would form a cycle
    // and the window would never be freed.
    auto weak = weakSelf();
    button->addTarget(
        this,
        [weak, action] {
            if (auto self = weak.lock()) {
                ((*self).*action)();
            }
        },
        plat::ui::ControlEvent::TouchUpInside);
    return button;
}

// Starts two independent requests, each with its own failure path. Once closeButtonAction has
// dropped the handle this does nothing, so a retry chosen after closing is harmless to call.
void BQMemberCenterView::getGameMessageAndPackage()
{
    if (!_handle) {
        return;
    }
    auto weak = weakSelf();
    std::weak_ptr<BQNewsButton> weakNews = _newsButton;
    _handle->getGameMessageFailure(
        [weak, weakNews](int64_t unread) {
            auto self = weak.lock();
            auto news = weakNews.lock();
            if (self && news) {
                // A count of 0 removes the badge, but the button is enabled all the same, so read
                // messages can still be opened.
                news->setNumString(std::to_string(unread));
                news->setEnabled(true);
            }
        },
        [weak](const plat::Error&) {
            if (auto self = weak.lock()) {
                self->showContactView();
            }
        });
    _handle->getGamePackageCompleteFailure(
        [weak](const Value& packages) {
            auto self = weak.lock();
            // An empty list, or a reply that is not an array, leaves the strip as it was: hidden
            // the first time, and with its earlier packages after a retry.
            if (self && packages.isArray() && packages.size() > 0) {
                self->_giftView->setHidden(false);
                self->_giftView->setGiftArr(packages);
            }
        },
        [weak](const plat::Error&) {
            if (auto self = weak.lock()) {
                self->showContactView();
            }
        });
}

// One alert is made on the first failure and used again for later ones, including when both
// requests fail. Choosing retry repeats both requests, even if just one of them failed.
void BQMemberCenterView::showContactView()
{
    if (!_connectAlert) {
        _connectAlert = BQContactView::initWithTitle(BQLanguage::languageStringWithKey("isNeedService"));
    }
    // The window owns the alert, so the callback must not own the window in turn.
    auto weak = weakSelf();
    _connectAlert->showWithRetry([weak](int choice) {
        auto self = weak.lock();
        if (self && choice == BQContactView::kRetry) {
            self->getGameMessageAndPackage();
        }
    });
}

void BQMemberCenterView::updateNewsNum()
{
    // The button is null before initSubViews, and the handle is null after closing.
    if (_handle && _newsButton) {
        _newsButton->setNumString(std::to_string(_handle->unReadNewsNum()));
    }
}

void BQMemberCenterView::updateBindView()
{
    _bindView->refreshBindStatus();
}

void BQMemberCenterView::updateUserInfoView()
{
    // Hides the icon but does not bring it back or change its picture. The null check covers calls
    // made before initSubViews.
    if (_userTypeIcon && accountKind() == 2 && hasBindings()) {
        _userTypeIcon->setHidden(true);
    }
}

bool BQMemberCenterView::closeBindingWindow(BQAccountBaseView& window)
{
    // Looks at the direct parent only, so a window nested deeper is not recognised. A window with
    // no parent also gives a null pointer here and returns false.
    auto* center = dynamic_cast<BQMemberCenterView*>(window.superview());
    if (center == nullptr) {
        return false;
    }
    // The centre is updated before the window closes. center is a plain pointer that keeps nothing
    // alive, so it is not used after closeView.
    center->updateBindView();
    center->updateUserInfoView();
    window.closeView();
    return true;
}

void BQMemberCenterView::closeButtonAction()
{
    // The manager's closing may release this window: keep it to the end.
    auto keep = shared_from_this();
    // Dropping the handle here keeps the destructor from closing it again, and makes later list
    // requests and badge updates do nothing.
    if (_handle) {
        _handle->handleClose();
        _handle.reset();
    }
    BQRealManager::shareInstance().removeAllFunctionView();
    // Runs last, when the function views have already been removed; keep still holds this window,
    // so reading the member is valid.
    if (_closeCallback) {
        _closeCallback();
    }
}

void BQMemberCenterView::logoutButtonAction()
{
    auto keep = shared_from_this();
    // Recorded before the user info is cleared, while the account being signed out is still
    // stored.
    BQLogHandle::recordUserActivityType(BQLogHandle::kActivityLogout);
    BQUserInfoCenter::cleanCurrentUserInfo();
    if (_handle) {
        _handle->handleClose();
    }
    // Posted after the user info is cleared, so observers that look up the current user no longer
    // find the old one. The close callback is not run on this path.
    plat::NotificationCenter::defaultCenter().post(BQURLSession::kLogoutNotification);
    BQRealManager::shareInstance().removeAllFunctionView();
}

void BQMemberCenterView::place(plat::ui::View& window)
{
    BQViewLayoutConstraint::addToSuperViewWithContentSize(window, this);
}

// With debug logging on, the button opens the debug overlay instead of the messages. A maker that
// is not installed is logged and the tap ends there.
void BQMemberCenterView::newsAction()
{
    const auto& makers = BQMemberCenterMakers::shared();
    BQMemberCenterMakers::Window window;
    if (BQDebugLog::isOn()) {
        if (!makers.debugView) {
            plat::log("BQMemberCenterView: no debug overlay is installed");
            return;
        }
        window = makers.debugView();
    } else {
        if (!makers.systemMessage) {
            plat::log("BQMemberCenterView: no message list is installed");
            return;
        }
        // Without a handle the list gets an empty value instead of messages.
        window = makers.systemMessage(_handle ? _handle->newsArray() : Value());
    }
    if (window.initSubViews) {
        window.initSubViews();
    }
    if (window.view) {
        place(*window.view);
    }
}

void BQMemberCenterView::eventNoticeAction()
{
    const auto& maker = BQMemberCenterMakers::shared().eventNotice;
    if (!maker) {
        plat::log("BQMemberCenterView: no event notice is installed");
        return;
    }
    // This maker shows its page over the given parent itself and returns no window, so there is
    // nothing to place or build here.
    maker(this, BQLanguage::languageStringWithKey("eventnotice"), BQParameters::noticeUrlStr());
}

void BQMemberCenterView::customerServiceAction()
{
    auto service = BQServiceView::create();
    // Placing comes first, so the content is built in a window that already has its parent.
    place(*service);
    service->initSubViews();
}

namespace {

// Shared by the makers that take no arguments; what is used just for the log line.
void openPlaced(plat::ui::View& over, const std::function<BQMemberCenterMakers::Window()>& maker, const char* what)
{
    if (!maker) {
        plat::log("BQMemberCenterView: no %s is installed", what);
        return;
    }
    // This local holds the new window until it has a parent. The build step may hold the window
    // weakly, and would then do nothing if the window were released before it ran.
    BQMemberCenterMakers::Window window = maker();
    if (window.view) {
        BQViewLayoutConstraint::addToSuperViewWithContentSize(*window.view, &over);
    }
    if (window.initSubViews) {
        window.initSubViews();
    }
}

} // namespace

void BQMemberCenterView::orderInquiryAction()
{
    // The maker is looked up at the tap, so one installed or replaced while the centre is open
    // takes effect.
    openPlaced(*this, BQMemberCenterMakers::shared().orderInquiry, "order inquiry");
}

void BQMemberCenterView::changePasswordAction()
{
    openPlaced(*this, BQMemberCenterMakers::shared().changePassword, "password change");
}

} // namespace cv
