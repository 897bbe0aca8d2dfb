/*
 * Runs the phone binding as a chain of requests through one member-centre handle, each step
 * starting from the answer to the one before. The code button asks for an SMS code and, on
 * success, starts the countdown; the bottom button tests the fields, has the code checked, and
 * then either binds the phone or opens the new-password window inside this one. The steps share no
 * stored input: number and code are read from the fields whenever they are needed. Answers pass
 * through replied first, which offers the failed step again after a lost connection. The window
 * must be held by a shared_ptr and its properties set before initSubViews.
 */
#include "MemberCenter/BQBindPhoneView.h"

#include "Categories/BQKeyboardNotificationHandler.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Login/BQNewPasswordView.h"
#include "Manager/BQRealManager.h"
#include "MemberCenter/BQMemberCenterView.h"
#include "Views/BQAlertView.h"
#include "Views/BQContactView.h"
#include "Views/BQLoading.h"
#include "Views/BQLoadingReply.h"
#include "Views/BQTapAction.h"
#include "plat/ScreenSettings.h"

namespace cv {

using namespace layout;
using plat::ui::ControlState::Normal;

// The window has to come from here or from another shared_ptr: initSubViews and the later steps
// call shared_from_this or weak_from_this, which need a shared owner.
std::shared_ptr<BQBindPhoneView> BQBindPhoneView::create()
{
    return std::make_shared<BQBindPhoneView>();
}

// The handle is null when initSubViews never ran, hence the test.
BQBindPhoneView::~BQBindPhoneView()
{
    if (_memberHandle) {
        _memberHandle->handleClose();
    }
}

// Reads _isBindedEmail for the button title and _passwordActionType for the keyboard lift once,
// here; setting them afterwards changes neither of these, though the later steps do read the new
// values.
void BQBindPhoneView::initSubViews()
{
    // Comes first, since the lines below use the title bar and the bottom button without a null
    // check.
    buildAccountBase(localized("bindPhone"));
    // Made before _phoneView, so a step that finds _phoneView set can use the handle without
    // testing it.
    _memberHandle = BQMemberCenterHandle::create();
    _bottomButton->setTitle(localized(_isBindedEmail ? "Confirm" : "Next"), Normal);

    _phoneView = BQFindAccountView::initWithAccountType(BQFindAccountView::kTypePhone);
    layout::addConstrained(*this, _phoneView);
    addConstraint(equal(*_phoneView, Attribute::Left, this, Attribute::Left, scaled(10)));
    addConstraint(equal(*_phoneView, Attribute::Right, this, Attribute::Right, -scaled(10)));
    // The panel puts its number field 10 units down already; the field sits
    // 10 units under the title bar.
    addConstraint(equal(*_phoneView, Attribute::Top, _titleBarView.get(), Attribute::Bottom));
    addConstraint(equal(*_phoneView, Attribute::Bottom, this, Attribute::Bottom));
    // The fields lie inside this window, so they get a weak delegate; a strong one would let the
    // window keep itself alive. The cast goes down from View, because View itself is no text-field
    // delegate.
    const std::weak_ptr<plat::ui::TextFieldDelegate> delegate =
        std::static_pointer_cast<BQBindPhoneView>(shared_from_this());
    _phoneView->phoneAccount()->phoneField()->setDelegate(delegate);
    _phoneView->codeField()->inputField()->setDelegate(delegate);
    _phoneView->codeButton()->addTarget(this, whileAlive(*this, &BQBindPhoneView::codeButtonAction),
                                        plat::ui::ControlEvent::TouchUpInside);
    // Tied to the panel's code button, so the panel has to exist by now.
    _countdown = std::make_unique<BQCodeCountdown>(_phoneView->codeButton());

    _bottomButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    addConstraint(equal(*_bottomButton, Attribute::Left, this, Attribute::Left, scaled(10)));
    addConstraint(equal(*_bottomButton, Attribute::Right, this, Attribute::Right, -scaled(10)));
    // The button follows the code field rather than the panel's end, because the panel itself
    // stretches to the bottom of the window.
    layout::hold(equal(*_bottomButton, Attribute::Top, _phoneView->codeField().get(), Attribute::Bottom, scaled(10)));
    _bottomButton->addConstraint(equalTo(*_bottomButton, Attribute::Height, scaled(60)));
    // The panel was added after the base was built and reaches the window's bottom, so it could
    // otherwise cover the button and take its touches.
    bringSubviewToFront(_bottomButton.get());
    _phoneView->keepAreaListOver(_bottomButton);
    // The lift for the keyboard is set up for the two binding types, and not on a pad. A guest
    // bind on a phone gets the multiple 0.25; the same bind on a pad gets none.
    const bool binding = _passwordActionType == BQNewPasswordView::kTypeMemberCenterBind ||
                         _passwordActionType == BQNewPasswordView::kTypeGuestBind;
    if (binding && plat::ScreenSettings::getIdiom() != plat::DeviceIdiom::Pad) {
        BQKeyboardNotificationHandler::addKeyboardNotificationHeightMultiple(*this, 0.25);
    }
}

// The countdown is null until initSubViews has run, so a window closed before that skips straight
// to the base.
void BQBindPhoneView::closeView()
{
    if (_countdown) {
        _countdown->stop();
    }
    BQAccountBaseView::closeView();
}

// Reads the field afresh on each call and does not test _phoneView, so callers must know that the
// form is built. The same holds for smsCode.
std::string BQBindPhoneView::phoneNumber() const
{
    return _phoneView->phoneAccount()->phoneField()->text();
}

std::string BQBindPhoneView::smsCode() const
{
    return _phoneView->codeField()->inputField()->text();
}

void BQBindPhoneView::codeButtonAction()
{
    if (!closeInputs()) {
        return;
    }
    // Kept in a local so that the number tested is the very one sent.
    const std::string number = phoneNumber();
    if (!BQPublicFunction::isPureInt(number)) {
        BQPasswordFindView::showAlert(localized("phoneNumberFormatWrong"));
        return;
    }
    BQLoading::sharedManager().showLoading();
    // A missing area code goes out as an empty string. The overlay comes down before codeAnswered
    // runs, so its alert does not appear beneath it.
    _memberHandle->getPhoneVerifyCodeWithPhoneAndAreaCodeComplete(
        number, _phoneView->phoneAccount()->areaCode().value_or(""),
        answerUnderLoading(*this, &BQBindPhoneView::codeAnswered, OverlayDown::BeforeAnswer));
}

bool BQBindPhoneView::closeInputs()
{
    endEditing(true);
    if (!_phoneView) {
        return false; // not built yet
    }
    _phoneView->phoneAccount()->hideAreaList();
    return true;
}

// A reply wins even if an error came with it. With no reply, an error puts up the retry prompt for
// the given step, and with neither the step ends quietly. The flag handed to the prompt is true
// when a guest's UID was set.
bool BQBindPhoneView::replied(const Value* reply, const plat::Error* error, void (BQBindPhoneView::*step)())
{
    if (reply != nullptr) {
        return true;
    }
    // A lost answer is offered again like every other step, rather than
    // leaving the player with no word at all.
    if (error != nullptr) {
        BQContactView::showForError(*error, !_UID.empty(), whileAlive(*this, step));
    }
    return false;
}

// The countdown starts on success alone, so after a refusal or a lost answer the player can ask
// for a code again at once.
void BQBindPhoneView::codeAnswered(const Value* reply, const plat::Error* error)
{
    if (!replied(reply, error, &BQBindPhoneView::codeButtonAction)) {
        return;
    }
    if (!BQPasswordFindView::isSuccess(*reply)) {
        BQPasswordFindView::showAlert(cv::describe(textOf(reply->find("message"))));
        return;
    }
    BQPasswordFindView::showAlert(localized("checkPhoneVerifyCode"));
    _countdown->start();
}

// The number is tested before the code, so when both are bad the player sees the number's alert
// and hears about the code on the next try.
void BQBindPhoneView::bindPhoneButtonAction()
{
    if (!closeInputs()) {
        return;
    }
    const std::string number = phoneNumber();
    const std::string code = smsCode();
    if (!BQPublicFunction::isPhoneNumber(number)) {
        BQPasswordFindView::showAlert(localized("phoneNumberFormatWrong"));
        return;
    }
    if (code.empty()) {
        BQPasswordFindView::showAlert(localized("enterVerificationCode"));
        return;
    }
    checkSMSCodeWithPhoneAndPhoneArea(code, number, _phoneView->phoneAccount()->areaCode().value_or(""));
}

void BQBindPhoneView::checkSMSCodeWithPhoneAndPhoneArea(const std::string& code, const std::string& phone,
                                                        const std::string& area)
{
    BQLoading::sharedManager().showLoading();
    // The check holds the window: its answer decides what comes next.
    auto self = std::static_pointer_cast<BQBindPhoneView>(shared_from_this());
    _memberHandle->checkPhoneVerifyCodeWithPhoneAndAreaCodeComplete(
        code, phone, area, [self](const Value* reply, const plat::Error* error) {
            // The overlay must go before the answer is handled: codeChecked may run straight into
            // bindPhoneAction, which puts it up again, and hiding it afterwards would take down
            // the new one.
            BQLoading::sharedManager().hideLoading();
            self->codeChecked(reply, error);
        });
}

// A lost answer goes back to bindPhoneButtonAction, not to the request itself, so a retry reads
// and tests the fields again.
void BQBindPhoneView::codeChecked(const Value* reply, const plat::Error* error)
{
    if (!replied(reply, error, &BQBindPhoneView::bindPhoneButtonAction)) {
        return;
    }
    if (!BQPasswordFindView::isSuccess(*reply)) {
        BQPasswordFindView::showAlert(cv::describe(textOf(reply->find("message"))));
        return;
    }
    if (_isBindedEmail) {
        bindPhoneAction();
    } else {
        nextSetNewPassword();
    }
}

// Also the retry step of phoneBound: a lost answer repeats the bind alone, without a second code
// check. It can be called directly as well, which is why it tests for the form itself.
void BQBindPhoneView::bindPhoneAction()
{
    if (!_phoneView) {
        return; // not built yet
    }
    BQLoading::sharedManager().showLoading();
    _memberHandle->bindPhoneWithPasswordAndVerifyCodeComplete(
        phoneNumber(), std::nullopt, smsCode(),
        answerUnderLoading(*this, &BQBindPhoneView::phoneBound, OverlayDown::BeforeAnswer));
}

void BQBindPhoneView::phoneBound(const Value* reply, const plat::Error* error)
{
    std::weak_ptr<View> weakSelf = weak_from_this();
    if (!replied(reply, error, &BQBindPhoneView::bindPhoneAction)) {
        return;
    }
    // Success hands over the login record, which has no code of its own.
    if (reply->find("code") != nullptr) {
        BQPasswordFindView::showAlert(cv::describe(textOf(reply->find("message"))));
        return;
    }
    auto alert = BQAlertView::initWithTitle(localized("bindSuccess"));
    // The alert is shown inside this window and keeps this block, so the block holds the window
    // weakly to avoid a cycle.
    alert->setAlertblock([weakSelf](int) {
        auto self = std::dynamic_pointer_cast<BQBindPhoneView>(weakSelf.lock());
        if (!self) {
            return;
        }
        // A false result means that the window was not closed as part of the member centre; then
        // all function views are removed instead.
        if (!BQMemberCenterView::closeBindingWindow(*self)) {
            BQRealManager::shareInstance().removeAllFunctionView();
        }
    });
    alert->showInView(this);
}

// Fills the new-password window before placing it. A bad number or an empty code returns early,
// and the unplaced window goes with its local pointer.
void BQBindPhoneView::nextSetNewPassword()
{
    auto window = BQNewPasswordView::initWithTitle(localized("setPassword"));
    window->setAccountTypeHiden(true);
    window->setVerifyCode(smsCode());
    window->setUID(_UID);
    window->setRandomCode(_randomCode);
    const std::string number = phoneNumber();
    if (!BQPublicFunction::isPureInt(number)) {
        BQPasswordFindView::showAlert(localized("phoneNumberFormatWrong"));
        return;
    }
    window->setPhoneNumber(number);
    if (smsCode().empty()) {
        BQPasswordFindView::showAlert(localized("enterVerificationCode"));
        return;
    }
    // Held weakly: the new-password window lies inside this one, so a strong
    // hold would keep both alive forever. While it shows, this one is there.
    std::weak_ptr<View> weakSelf = weak_from_this();
    window->setFindPasswordCallback([weakSelf](const Value* reply, const plat::Error* error) {
        auto self = std::dynamic_pointer_cast<BQBindPhoneView>(weakSelf.lock());
        if (!self) {
            return;
        }
        // A copy is called, so the function stays intact even if the opener replaces or clears
        // phoneCallback while it runs; self likewise keeps the window alive until
        // closeBindingWindow returns.
        Callback callback = self->_phoneCallback;
        if (!callback) {
            return; // the new-password step returns to the member centre itself
        }
        callback(reply, error);
        BQMemberCenterView::closeBindingWindow(*self);
    });
    window->setPasswordType(_passwordActionType);
    window->initSubViews();
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*window, this);
}

void BQBindPhoneView::textFieldDidBeginEditing(plat::ui::TextField&)
{
    if (_phoneView) {
        _phoneView->phoneAccount()->hideAreaList();
    }
}

// Return in the number field moves on to the code field, and Return in the code field acts as the
// bottom button. The panel needs no null test, as the delegate is set on its fields after it is
// stored.
bool BQBindPhoneView::textFieldShouldReturn(plat::ui::TextField& field)
{
    if (&field == _phoneView->phoneAccount()->phoneField().get()) {
        _phoneView->codeField()->inputField()->becomeFirstResponder();
    } else if (&field == _phoneView->codeField()->inputField().get()) {
        bindPhoneButtonAction();
    }
    return true;
}

} // namespace cv
