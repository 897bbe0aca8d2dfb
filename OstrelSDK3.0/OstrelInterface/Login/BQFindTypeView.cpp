/*
 * Builds a window with three choices in a row and runs the binding that the guest picks. Phone and
 * e-mail open a bind window inside this one, whose callback leads straight to finish. Facebook
 * goes from a confirmation to facebookBind, and its answer comes back through facebookBound to
 * facebookAnswered, which calls finish only on success. finish tells findCallback and then closes
 * the window. The member handle and the _bindAnswering flag are shared between the Facebook path
 * and closeView, so that closing stops a running binding but not one that is just delivering its
 * answer.
 */
#include "Login/BQFindTypeView.h"

#include "Categories/BQHexColor.h"
#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Log/BQLogHandle.h"
#include "MemberCenter/BQBindEmailView.h"
#include "MemberCenter/BQBindPhoneView.h"
#include "Views/BQAlertView.h"
#include "Views/BQContactView.h"
#include "Views/BQCustomAlertView.h"
#include "Views/BQTapAction.h"

namespace cv {

using namespace layout;
using plat::ui::Button;
using plat::ui::ControlState::Normal;

namespace {

// A message box over the view (the root view when it has none).
void alertOver(View* view, const std::string& message)
{
    BQAlertView::initWithTitle(message)->showInView(view);
}

// Sets the sides and the height only; the caller must add the vertical position. The right inset
// is negative because the constant is added to the window's right edge.
std::shared_ptr<plat::ui::ImageView> line(View& window, const std::string& picture)
{
    auto view = std::make_shared<plat::ui::ImageView>(BQImageCenter::imagesNamedFromCustomBundle(picture));
    layout::addConstrained(window, view);
    window.addConstraint(equal(*view, Attribute::Left, &window, Attribute::Left, scaled(10)));
    window.addConstraint(equal(*view, Attribute::Right, &window, Attribute::Right, -scaled(10)));
    view->addConstraint(equalTo(*view, Attribute::Height, scaled(1)));
    return view;
}

} // namespace

// The window has to be owned by a shared_ptr, because finish and the Facebook steps call
// shared_from_this or weak_from_this.
std::shared_ptr<BQFindTypeView> BQFindTypeView::create(const std::string& title, int bindActionType)
{
    auto window = std::make_shared<BQFindTypeView>();
    window->build(title, bindActionType);
    return window;
}

BQFindTypeView::~BQFindTypeView()
{
    // Nobody is left to hear a binding still running.
    if (_memberHandle) {
        _memberHandle->handleClose();
        _memberHandle->cancelFacebookBinding();
    }
}

// The two numberings differ: bind action 2 gives 2, but 3 gives 4, and 1 or any unknown value
// gives 1. Only the phone choice uses the result.
int BQFindTypeView::passwordActionType() const
{
    switch (_bindActionType) {
    case kBindActionMemberCenter:
        return 2;
    case kBindActionFreeLogin:
        return 4;
    default:
        return 1;
    }
}

void BQFindTypeView::build(const std::string& title, int bindActionType)
{
    _bindActionType = bindActionType;
    // Has to come first, since the bottom button and title bar used below belong to the base.
    buildAccountBase(title);
    // The choices finish this window; it has no bottom button.
    _bottomButton->removeFromSuperview();
    _closeButton = BQViewLayoutConstraint::addCloseButtonWithTargetAction(
        *this, this, whileAlive(*this, &BQFindTypeView::closeView));

    // The header: a line with the type label on it.
    _topLine = line(*this, "lin1.png");
    addConstraint(equal(*_topLine, Attribute::Top, _titleBarView.get(), Attribute::Bottom, scaled(49.5)));
    _typeTitle = localized(bindActionType == kBindActionRecover ? "recoverType" : "visitorBindType");
    _typeLabel = std::make_shared<plat::ui::Label>();
    _typeLabel->setText(_typeTitle);
    // The white background hides the stretch of line behind the text, so the line seems to break
    // around the label.
    _typeLabel->setBackgroundColor(plat::ui::Color::white());
    _typeLabel->setTextColor(BQHexColor::colorWithHexString("#51b1d9"));
    _typeLabel->setFont(BQLanguage::fontSizeCHENINTHKO(16, 20, 20, 20, 20));
    layout::addConstrained(*this, _typeLabel);
    addConstraint(equal(*_typeLabel, Attribute::CenterX, _topLine.get(), Attribute::CenterX));
    addConstraint(equal(*_typeLabel, Attribute::CenterY, _topLine.get(), Attribute::CenterY));

    // The choices in one row through the window's middle. The phone and
    // Facebook buttons take the phone icon's width and the e-mail icon's
    // height.
    const plat::Size phoneIcon = BQImageSize::imageSizeNamed("icon-phone.png");
    const plat::Size emailIcon = BQImageSize::imageSizeNamed("icon-email.png");
    // The last number places the button across the window. In a window 300 wide the centre is 150,
    // so e-mail at 0.4 lies at 60, Facebook at 1.0 at 150 and phone at 1.6 at 240.
    _phoneButton =
        choice("icon-phone.png", phoneIcon.width, emailIcon.height, _pointArr[3], &BQFindTypeView::phoneButtonAction);
    _phoneLabel = caption(*_phoneButton, localized("Phone"));
    _emailButton =
        choice("icon-email.png", emailIcon.width, emailIcon.height, _pointArr[1], &BQFindTypeView::emailButtionAction);
    _emailLabel = caption(*_emailButton, localized("Email"));
    _FBButton =
        choice("icon-fb.png", phoneIcon.width, emailIcon.height, _pointArr[2], &BQFindTypeView::facebookBindAction);
    _FBLabel = caption(*_FBButton, "Facebook");

    _bottomLine = line(*this, "line2.png");
    // All three buttons have the same height and vertical centre, so their captions start level
    // and the phone caption can stand for the whole row.
    addConstraint(equal(*_bottomLine, Attribute::Top, _phoneLabel.get(), Attribute::Bottom, scaled(45)));
}

std::shared_ptr<Button> BQFindTypeView::choice(const std::string& icon, double width, double height, double factor,
                                               void (BQFindTypeView::*action)())
{
    auto button = Button::buttonWithType(plat::ui::ButtonType::Custom);
    button->setBackgroundImage(BQImageCenter::imagesNamedFromCustomBundle(icon), Normal);
    layout::addConstrained(*this, button);
    // The factor multiplies the window's centre, so the spacing follows the window's width with no
    // fixed offsets.
    addConstraint(equal(*button, Attribute::CenterX, this, Attribute::CenterX, 0.0, factor));
    addConstraint(equal(*button, Attribute::CenterY, this, Attribute::CenterY));
    layout::setSize(*button, width, height);
    onTapCall(*button, *this, action);
    return button;
}

// The label gets a centre and a top but no width, which leaves its size to its text. It has no tap
// action; only the button above it reacts.
std::shared_ptr<plat::ui::Label> BQFindTypeView::caption(View& button, const std::string& title)
{
    auto label = std::make_shared<plat::ui::Label>();
    label->setText(title);
    label->setTextColor(BQHexColor::colorWithHexString("#666666"));
    label->setFont(BQLanguage::fontSizeCHENINTHKO(16, 20, 20, 20, 20));
    label->setTextAlignment(plat::ui::TextAlignment::Center);
    layout::addConstrained(*this, label);
    addConstraint(equal(*label, Attribute::CenterX, &button, Attribute::CenterX));
    addConstraint(equal(*label, Attribute::Top, &button, Attribute::Bottom, scaled(10)));
    return label;
}

void BQFindTypeView::closeView()
{
    // A closed window starts no binding and hears none; the binding that
    // is answering now has nothing left to stop.
    if (_memberHandle && !_bindAnswering) {
        _memberHandle->handleClose();
        _memberHandle->cancelFacebookBinding();
    }
    if (View* parent = superview()) {
        // Goes through a copy of the list, because removing a child changes the parent's own list
        // during the loop. Every child with the mask tag is removed, not just the first.
        for (const auto& child : std::vector<std::shared_ptr<View>>(parent->subviews())) {
            if (child->tag() == BQViewLayoutConstraint::kMaskTag) {
                child->removeFromSuperview();
            }
        }
    }
    // Comes after the masks, which are found through the superview that closing may take away.
    BQAccountBaseView::closeView();
}

void BQFindTypeView::finish(const Value* reply, const plat::Error* error)
{
    // Kept alive through the callback, which may let the window go.
    auto keep = std::static_pointer_cast<BQFindTypeView>(shared_from_this());
    // Calls a copy, so a callback that sets or clears _findCallback does not destroy the function
    // being run. It runs before closeView, while the window is still in place unless the callback
    // itself removes it.
    if (FindCallback callback = _findCallback) {
        callback(reply, error);
    }
    closeView();
}

// The UID, code and action type are set before initSubViews, so the bind window has them when it
// builds its contents. It becomes a subview of this window and leaves the screen with it.
void BQFindTypeView::phoneButtonAction()
{
    auto bind = BQBindPhoneView::create();
    bind->setIsBindedPhone(false);
    bind->setUID(_UID);
    bind->setRandomCode(_randomCode);
    bind->setPasswordActionType(passwordActionType());
    bind->setPhoneCallback(whileAlive(*this, &BQFindTypeView::finish));
    bind->initSubViews();
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*bind, this);
}

// Works as the phone choice does, but passes no password action type and no bound flag.
void BQFindTypeView::emailButtionAction()
{
    auto bind = BQBindEmailView::create();
    bind->setUID(_UID);
    bind->setRandomCode(_randomCode);
    bind->setEmailCallback(whileAlive(*this, &BQFindTypeView::finish));
    bind->initSubViews();
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*bind, this);
}

void BQFindTypeView::facebookBindAction()
{
    auto confirm =
        BQCustomAlertView::initWithTitleContentString(localized("bindFacebookTitle"), localized("bindFacebookContent"));
    // The confirmation lies in the superview and can outlast this window, so it holds the window
    // weakly; a confirm after the window is gone does nothing.
    std::weak_ptr<View> weakSelf = weak_from_this();
    confirm->setAlertblock([weakSelf](int button) {
        if (button != BQCustomAlertView::kConfirm) {
            return;
        }
        if (auto self = std::dynamic_pointer_cast<BQFindTypeView>(weakSelf.lock())) {
            self->facebookBind();
        }
    });
    confirm->initSubViews();
    confirm->cancelbutton()->setTitle(localized("cancel"), Normal);
    confirm->confirmlbutton()->setTitle(localized("confirmBind"), Normal);
    // Added to the superview and not to this window, so that it can cover the full screen.
    BQViewLayoutConstraint::addToSuperViewFullScreen(*confirm, superview());
}

void BQFindTypeView::facebookBind()
{
    // Made on the first attempt and reused by a retry. A window that never tried Facebook has no
    // handle, hence the null checks in closeView and the destructor.
    if (!_memberHandle) {
        _memberHandle = BQMemberCenterHandle::create();
    }
    _memberHandle->bindFacebookComplete(whileAlive(*this, &BQFindTypeView::facebookBound));
}

void BQFindTypeView::facebookBound(const Value* reply, const plat::Error* error)
{
    // A success closes the window and may drop its last other owner; keep holds it until the flag
    // has been cleared below.
    auto keep = std::static_pointer_cast<BQFindTypeView>(shared_from_this());
    _bindAnswering = true;
    facebookAnswered(reply, error);
    _bindAnswering = false;
}

// Only a success reaches finish. Each other outcome leaves the window open and findCallback
// uncalled, so the guest can try again or pick another way. A reply is looked at before the error.
void BQFindTypeView::facebookAnswered(const Value* reply, const plat::Error* error)
{
    if (reply != nullptr) {
        if (textOf(reply->find("code")) == Text("1000")) {
            alertOver(superview(), localized("bindSuccess"));
            const Value* data = reply->find("data");
            // Saved before finish, so findCallback already sees the new bind list. A reply without
            // "data" clears the stored one.
            BQUserInfoCenter::setCurrentUserBindInfo(data ? std::optional<Value>(*data) : std::nullopt);
            BQLogHandle::recordUserActivityType(kActivityFacebookBound);
            finish(reply, error);
            return;
        }
        // The message goes over the superview, as this window stays open beneath it.
        alertOver(superview(), cv::describe(textOf(reply->find("message"))));
        return;
    }
    // With neither a reply nor an error there is nothing to show.
    if (error == nullptr) {
        return;
    }
    // A failed Facebook sign-in is told apart by its error domain and gets a plain message with no
    // retry prompt.
    if (error->domain == kFacebookLoginDomain) {
        alertOver(superview(), "Facebook login fail");
        return;
    }
    // The error code comes first, with no space after it: code -1009 gives "(error:-1009)"
    // followed directly by the localized text.
    auto prompt =
        BQContactView::initWithTitle("(error:" + std::to_string(error->code) + ")" + localized("isNeedService"));
    std::weak_ptr<View> weakSelf = weak_from_this();
    prompt->showWithRetry([weakSelf](int choice) {
        if (choice != BQContactView::kRetry) {
            return;
        }
        if (auto self = std::dynamic_pointer_cast<BQFindTypeView>(weakSelf.lock())) {
            // A retry binds at once and skips the confirmation, which the guest has already given.
            self->facebookBind();
        }
    });
}

} // namespace cv
