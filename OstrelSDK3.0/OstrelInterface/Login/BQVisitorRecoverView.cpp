/*
 * Takes a guest's UID and recovery code from the inherited sign-in form to the choice of recovery
 * type. bottomButtonAction refuses bad input on the spot and otherwise sends the pair through the
 * handle that initWithTitle made, with the loading overlay up. The answer comes back to checked,
 * which offers help, shows the refusal or calls nextToNewPassword. That step reads the two fields
 * again instead of values kept from the request, so the form's text is what links the steps.
 */
#include "Login/BQVisitorRecoverView.h"

#include "Categories/BQKeyboardNotificationHandler.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Login/BQFindTypeView.h"
#include "Login/BQPasswordFindView.h"
#include "Views/BQContactView.h"
#include "Views/BQLoading.h"
#include "Views/BQLoadingReply.h"
#include "Views/BQTapAction.h"

namespace cv {

using plat::ui::ControlState::Normal;

// An empty text passes, since no character fails, so callers test for emptiness first; "12a" is
// refused at the a.
bool BQVisitorRecoverView::isDigits(const std::string& text)
{
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::shared_ptr<BQVisitorRecoverView> BQVisitorRecoverView::initWithTitle(const std::string& title)
{
    auto window = std::make_shared<BQVisitorRecoverView>();
    window->build(title, std::nullopt, title != localized("retrieveGuestAccount"), false);
    window->_recoverHandle = BQFindAccountHandle::create();
    window->_bottomButton->setTitle(localized("Next"), Normal);
    window->inputView()->accountView()->inputField()->setPlaceholder(localized("GuestAccount") + "UID");
    BQPasswordInputView& code = *window->inputView()->passwordView();
    code.inputField()->setPlaceholder(localized("RecoveryCode"));
    code.iconView()->setImage(BQImageCenter::imagesNamedFromCustomBundle("icon5.png"));
    code.showButton()->setHidden(true);
    code.inputField()->setSecureTextEntry(false);
    BQKeyboardNotificationHandler::removeKeyboardNotifitation(*window);
    return window;
}

BQVisitorRecoverView::~BQVisitorRecoverView()
{
    if (_recoverHandle) {
        _recoverHandle->cancelHandle();
    }
}

void BQVisitorRecoverView::bottomButtonAction()
{
    endEditing(true);
    const std::string uid = inputView()->accountView()->inputField()->text();
    const std::string code = inputView()->passwordView()->inputField()->text();
    // The first failing test names the alert, and both fields are tested for presence before
    // either is tested for digits: UID "12a" with an empty code asks for the code, not for a
    // correct UID.
    const char* refusal = nullptr;
    if (uid.empty()) {
        refusal = "enterYourUID";
    } else if (code.empty()) {
        refusal = "enterYourRandomPwd";
    } else if (!isDigits(uid)) {
        refusal = "enterRightUID";
    } else if (!isDigits(code)) {
        refusal = "enterRightRandomPwd";
    }
    if (refusal != nullptr) {
        BQPasswordFindView::showAlert(localized(refusal));
        return;
    }
    BQLoading::sharedManager().showLoading();
    _recoverHandle->checkVisitorUIDAndRecoverCode(
        uid, code, answerUnderLoading(*this, &BQVisitorRecoverView::checked, OverlayDown::BeforeAnswer));
}

void BQVisitorRecoverView::checked(const Value* reply, const plat::Error* error)
{
    if (reply == nullptr) {
        if (error != nullptr) {
            BQContactView::showForError(*error, true, whileAlive(*this, &BQVisitorRecoverView::bottomButtonAction));
        }
        return;
    }
    if (!BQPasswordFindView::isSuccess(*reply)) {
        BQPasswordFindView::showAlert(cv::describe(textOf(reply->find("message"))));
        return;
    }
    nextToNewPassword();
}

void BQVisitorRecoverView::nextToNewPassword()
{
    auto type = BQFindTypeView::create(localized("retrieveGuestAccount"), BQFindTypeView::kBindActionRecover);
    type->setUID(inputView()->accountView()->inputField()->text());
    type->setRandomCode(inputView()->passwordView()->inputField()->text());
    // The choice sits inside this window and owns its callback, so a shared pointer here would
    // keep the window alive through its own child.
    std::weak_ptr<plat::ui::View> weakSelf = weak_from_this();
    type->setFindCallback([weakSelf](const Value* reply, const plat::Error* error) {
        auto self = std::dynamic_pointer_cast<BQVisitorRecoverView>(weakSelf.lock());
        if (!self) {
            return;
        }
        // The caller hears success and failure alike before the window closes; the locked self
        // keeps the window alive until closeView returns.
        if (ResultBlock callback = self->memberLoginCallback()) {
            callback(reply, error);
        }
        self->closeView();
    });
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*type, this);
}

} // namespace cv
