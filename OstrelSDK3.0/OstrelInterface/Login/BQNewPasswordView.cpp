/*
 * Takes a new password twice and sends it for guest recovery, a forgotten password or a phone
 * binding, as _passwordType says. The opener sets the type, the account values and the callback
 * after initWithTitle, then calls initSubViews; until then the button does nothing. Recovery and
 * binding share one reply handler, and the password reset has its own. A recovery reply is kept
 * while the account picture is saved and a prompt shows, a reset reply until its alert is
 * answered, and backToMemberLoginView then passes it to the callback. A binding ends at once,
 * through the callback or by refreshing the member centre.
 */
#include "Login/BQNewPasswordView.h"

#include "Categories/BQKeyboardNotificationHandler.h"
#include "Categories/BQLayoutRules.h"
#include "Foundation/BQDeviceInfo.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Login/BQAccountInfoImage.h"
#include "Login/BQMemberForgetView.h"
#include "MemberCenter/BQMemberCenterView.h"
#include "Views/BQAlertView.h"
#include "Views/BQContactView.h"
#include "Views/BQLoading.h"
#include "Views/BQLoadingReply.h"
#include "Views/BQPromptLabel.h"
#include "Views/BQTapAction.h"
#include "plat/ScreenSettings.h"

namespace cv {

using plat::ui::ControlState::Normal;

namespace {

} // namespace

std::shared_ptr<BQNewPasswordView> BQNewPasswordView::initWithTitle(const std::string& title)
{
    auto window = std::make_shared<BQNewPasswordView>();
    window->buildPasswordFind(title);
    window->_accountHandle = BQFindAccountHandle::create();
    window->_bindHandle = BQMemberCenterHandle::create();
    window->selectTab(true);
    std::weak_ptr<plat::ui::View> weakSelf = window;
    // Turns a member function into a tap block that does nothing once the window has gone. The tab
    // buttons sit inside the window, so a strong reference in their blocks would keep it alive for
    // good.
    auto tab = [weakSelf](void (BQNewPasswordView::*action)()) {
        return [weakSelf, action]() {
            if (auto self = std::dynamic_pointer_cast<BQNewPasswordView>(weakSelf.lock())) {
                ((*self).*action)();
            }
        };
    };
    window->_accountType->rightButton()->addTarget(window.get(), tab(&BQNewPasswordView::closeToEmail),
                                                   plat::ui::ControlEvent::TouchUpInside);
    window->_accountType->leftButton()->addTarget(window.get(), tab(&BQNewPasswordView::closeToPhone),
                                                  plat::ui::ControlEvent::TouchUpInside);
    return window;
}

// Ends what may still be pending: the delayed return and the requests of both handles. The timer
// is null unless a picture save has finished and its delay is still running; the handles are null
// in a window made without initWithTitle.
BQNewPasswordView::~BQNewPasswordView()
{
    if (_backTimer) {
        _backTimer->invalidate();
    }
    if (_bindHandle) {
        _bindHandle->handleClose();
    }
    if (_accountHandle) {
        _accountHandle->cancelHandle();
    }
}

// Reads _passwordType and _accountTypeHiden once, so both must be set before this call; changing
// them later does not move the views or alter the keyboard handling.
void BQNewPasswordView::initSubViews()
{
    const auto self = std::static_pointer_cast<BQNewPasswordView>(shared_from_this());
    auto field = [&self](plat::ui::ReturnKeyType key) {
        auto input = std::make_shared<BQPasswordInputView>();
        input->setViews();
        input->inputField()->setPlaceholder(localized("enterNewpassword"));
        input->inputField()->setReturnKeyType(key);
        input->inputField()->setDelegate(std::weak_ptr<plat::ui::TextFieldDelegate>(self));
        return input;
    };
    _updatePasswordView = field(plat::ui::ReturnKeyType::Next);
    _againPasswordView = field(plat::ui::ReturnKeyType::Done);
    _bottomButton->setTitle(localized("Confirm"), Normal);
    _accountType->setHidden(_accountTypeHiden);

    // With the tabs hidden the first field hangs directly from the title bar, so no empty strip is
    // left where they would be.
    plat::ui::View& top = _accountTypeHiden ? static_cast<plat::ui::View&>(*_titleBarView) : *_accountType;
    addLayoutTopViewDownViewHeight(top, *_updatePasswordView, scaled(60));
    addLayoutTopViewDownViewHeight(*_updatePasswordView, *_againPasswordView, scaled(60));
    addLayoutTopViewDownViewHeight(*_againPasswordView, *_bottomButton, scaled(60));

    if (_passwordType == kTypeMemberCenterBind || _passwordType == kTypeForgetPassword) {
        BQKeyboardNotificationHandler::addKeyboardNotificationHeightMultiple(*this, layout::onPad() ? 0.1 : 0.15);
    }
}

// Both fields are null until initSubViews has run, hence the checks. They are created together, so
// when the first exists the second can be used without a check of its own.
bool BQNewPasswordView::textFieldShouldReturn(plat::ui::TextField& field)
{
    if (_updatePasswordView && &field == _updatePasswordView->inputField().get()) {
        _againPasswordView->inputField()->becomeFirstResponder();
    } else if (_againPasswordView && &field == _againPasswordView->inputField().get()) {
        bottomButtonAction();
    }
    return true;
}

void BQNewPasswordView::textFieldDidBeginEditing(plat::ui::TextField&)
{
    // Only the two types that registered for keyboard handling in initSubViews are adjusted. On a
    // pad the multiple drops from 0.1 to 0.01 once a field is being edited.
    if (layout::onPad() && (_passwordType == kTypeMemberCenterBind || _passwordType == kTypeForgetPassword)) {
        BQKeyboardNotificationHandler::setKeyboardMultiple(*this, 0.01);
    }
}

// Also runs as the retry after a connection failure, so the fields are read and compared again and
// an edit made in between is what gets sent. The comparison is exact: "abc" and "Abc" count as
// different. A type outside the four cases sends nothing.
void BQNewPasswordView::bottomButtonAction()
{
    endEditing(true);
    if (!_updatePasswordView) {
        return; // not built yet
    }
    const std::string password = _updatePasswordView->inputField()->text();
    const std::string again = _againPasswordView->inputField()->text();
    if (password.empty() || again.empty()) {
        return showAlert(localized("passwordIsNull"));
    }
    if (password != again) {
        return showAlert(localized("passwordNotSame"));
    }
    switch (_passwordType) {
    case kTypeGuestRecovery:
        return visitorRecoverFindWithPassword(password);
    case kTypeForgetPassword:
        return memberAccountFindWithPassword(password);
    case kTypeMemberCenterBind:
    case kTypeGuestBind:
        return userBindPhoneWithPasswordAndVerifyCode(_phoneNumber, password, _verifyCode);
    default:
        return;
    }
}

void BQNewPasswordView::visitorRecoverFindWithPassword(const std::string& password)
{
    BQLoading::sharedManager().showLoading();
    _accountHandle->visitorRecoverWithUIDPhone(
        _UID, _randomCode, _verifyCode, _phoneNumber, password,
        answerUnderLoading(*this, &BQNewPasswordView::handleVisitorRecoverandBindResult, OverlayDown::AfterAnswer));
}

void BQNewPasswordView::memberAccountFindWithPassword(const std::string& password)
{
    // The phone number wins whenever it is set. An opener that resets by e-mail must therefore
    // leave _phoneNumber empty, or the request goes out for the phone account.
    _accountName = !_phoneNumber.empty() ? _phoneNumber : _email;
    BQLoading::sharedManager().showLoading();
    // Unlike the other two requests, this one has the loading overlay taken down before its
    // handler runs.
    _accountHandle->forgetAccountNamePasswordAndVerifyCode(
        _accountName, password, _verifyCode,
        answerUnderLoading(*this, &BQNewPasswordView::handleFindAccountPasswordResult, OverlayDown::BeforeAnswer));
}

void BQNewPasswordView::userBindPhoneWithPasswordAndVerifyCode(const std::string& phone, const std::string& password,
                                                               const std::string& code)
{
    BQLoading::sharedManager().showLoading();
    _bindHandle->bindPhoneWithPasswordAndVerifyCodeComplete(
        phone, password, code,
        answerUnderLoading(*this, &BQNewPasswordView::handleVisitorRecoverandBindResult, OverlayDown::AfterAnswer));
}

// Serves two requests whose replies differ in shape. No reply means a failure, with a retry
// offered if there is an error; a reply without "code" is the record of a finished binding; one
// with "code" is a server answer that isSuccess has to judge.
void BQNewPasswordView::handleVisitorRecoverandBindResult(const Value* reply, const plat::Error* error)
{
    // The callback or backToMemberCenter may take this window off the screen and drop its last
    // owner, so the method holds it until it returns.
    auto keep = shared_from_this();
    if (reply == nullptr) {
        if (error != nullptr) {
            BQContactView::showForError(*error, true, whileAlive(*this, &BQNewPasswordView::bottomButtonAction));
        }
        return;
    }
    if (reply->find("code") == nullptr) {
        // The member centre's binding succeeded and handed over the record.
        if (_passwordType == kTypeGuestBind) {
            if (Callback callback = _findPasswordCallback) {
                callback(reply, nullptr);
            }
        } else if (_passwordType == kTypeMemberCenterBind) {
            backToMemberCenter();
        }
        return;
    }
    if (!isSuccess(*reply)) {
        showAlert(cv::describe(textOf(reply->find("message"))));
        return;
    }
    // Kept because backToMemberLoginView needs it later, when the reply itself is gone. The name,
    // empty if the reply has none, is what the saved picture shows.
    _accountResult = *reply;
    _accountName = lastUsername(*reply).value_or("");
    if (_passwordType != kTypeGuestRecovery) {
        return;
    }
    // The limit is 2 × 1024 × 1024 = 2,097,152: one less and the picture is skipped, exactly that
    // much and it is saved.
    if (BQDeviceInfo::deviceFreeSpace() / 1024 / 1024 < 2) {
        // The server has recovered the account: without room for the
        // picture the recovery still has to reach the sign-in form.
        backToMemberLoginView();
        return;
    }
    std::weak_ptr<plat::ui::View> weakSelf = weak_from_this();
    BQAccountInfoImage::saveMemberAccountNameWithTargetSelector(
        _accountName, [weakSelf](const plat::ui::Image&, const plat::Error* saveError) {
            if (auto self = std::dynamic_pointer_cast<BQNewPasswordView>(weakSelf.lock())) {
                self->imageSaved(saveError);
            }
        });
}

// Runs after a failed save as well; the error only changes the prompt's text, because the account
// is recovered either way and the player still has to get back to the sign-in form.
void BQNewPasswordView::imageSaved(const plat::Error* error)
{
    auto prompt = BQPromptLabel::initWithTitle(localized(error ? "bindAccountSavingFail" : "bindAccountSaving"));
    prompt->showInView(superview());
    std::weak_ptr<BQPromptLabel> weakPrompt = prompt;
    // This timer holds just the prompt, and weakly, so the prompt is closed even if the window
    // goes first. The second timer is kept in _backTimer so that the destructor can stop it.
    plat::Timer::schedule(kPromptDuration, false, [weakPrompt](plat::Timer&) {
        if (auto shown = weakPrompt.lock()) {
            shown->confirmButtonAction();
        }
    });
    std::weak_ptr<plat::ui::View> weakSelf = weak_from_this();
    _backTimer = plat::Timer::schedule(kBackDelay, false, [weakSelf](plat::Timer&) {
        if (auto self = std::dynamic_pointer_cast<BQNewPasswordView>(weakSelf.lock())) {
            // Cleared before the return, because the callback may close the window; nothing here
            // touches a member after that.
            self->_backTimer.reset();
            self->backToMemberLoginView();
        }
    });
}

void BQNewPasswordView::handleFindAccountPasswordResult(const Value* reply, const plat::Error* error)
{
    std::weak_ptr<plat::ui::View> weakSelf = weak_from_this();
    if (reply == nullptr) {
        if (error != nullptr) {
            BQContactView::showForError(*error, true, whileAlive(*this, &BQNewPasswordView::bottomButtonAction));
        }
        return;
    }
    if (!isSuccess(*reply)) {
        showAlert(cv::describe(textOf(reply->find("message"))));
        return;
    }
    // Stored for the alert's block, which runs when the player answers, long after the reply
    // pointer has stopped being valid.
    _accountResult = *reply;
    auto alert = BQAlertView::initWithTitle(localized("passwordFindSuccess"));
    alert->setAlertblock([weakSelf](int) {
        if (auto self = std::dynamic_pointer_cast<BQNewPasswordView>(weakSelf.lock())) {
            self->backToMemberLoginView();
        }
    });
    alert->showInView(nullptr);
}

// Calls the callback only with a non-empty dictionary; otherwise nothing happens. It does not
// close the window itself, which is left to the callback. The callback and the result are copied
// first, so the call does not depend on members that it may change.
void BQNewPasswordView::backToMemberLoginView()
{
    auto keep = shared_from_this();
    const bool hasResult = _accountResult.isDict() && !_accountResult.dictItems().empty();
    if (hasResult && _findPasswordCallback) {
        const Callback callback = _findPasswordCallback;
        const Value result = _accountResult;
        callback(&result, nullptr);
    }
}

// Expects to sit in the phone binding window, which in turn sits in the member centre. The centre
// is refreshed before the removal, since it is reached through that chain; under another parent
// the binding window is just removed. This window goes with it, hence the held reference.
void BQNewPasswordView::backToMemberCenter()
{
    auto keep = shared_from_this();
    plat::ui::View* bindPhone = superview();
    if (bindPhone == nullptr) {
        return;
    }
    if (auto* center = dynamic_cast<BQMemberCenterView*>(bindPhone->superview())) {
        center->updateBindView();
        center->updateUserInfoView();
    }
    bindPhone->removeFromSuperview();
}

// The tab is switched before closing, because the forgotten-password window is found through
// superview(), which closing may clear. Inside another parent it just closes.
void BQNewPasswordView::closeToTab(bool phone)
{
    auto keep = shared_from_this();
    if (auto* forget = dynamic_cast<BQMemberForgetView*>(superview())) {
        if (phone) {
            forget->selectedPhoneBind();
        } else {
            forget->selectedEmailBind();
        }
    }
    closeView();
}

void BQNewPasswordView::closeToEmail()
{
    closeToTab(false);
}

void BQNewPasswordView::closeToPhone()
{
    closeToTab(true);
}

} // namespace cv
