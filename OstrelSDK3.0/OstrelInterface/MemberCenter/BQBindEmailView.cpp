/*
 * Shows a form that binds an e-mail address to an account, or recovers a guest account with one.
 * An empty _UID when initSubViews runs selects the usual bind through _bindHandle; otherwise
 * _recoverHandle is made, so only one of the two exists. The button or the last field's return key
 * leads to confirmButtonAction, which checks the input and sends it under the loading overlay.
 * Both kinds of answer pass through accepted. A recovery then tries to save a picture of the
 * account name before tell hands the reply to _emailCallback. _UID and _isBinded must be set
 * before initSubViews.
 */
#include "MemberCenter/BQBindEmailView.h"

#include "Categories/BQImageSize.h"
#include "Categories/BQKeyboardNotificationHandler.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Core/CVFormat.h"
#include "Core/CVReply.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Login/BQAccountInfoImage.h"
#include "Manager/BQRealManager.h"
#include "MemberCenter/BQMemberCenterView.h"
#include "Views/BQAlertView.h"
#include "Views/BQContactView.h"
#include "Views/BQCustomAlertView.h"
#include "Views/BQLoading.h"
#include "Views/BQLoadingReply.h"
#include "Views/BQPromptLabel.h"
#include "Views/BQTapAction.h"
#include "plat/DeviceInfo.h"
#include "plat/ScreenSettings.h"

namespace cv {

using namespace layout;
using plat::ui::ControlState::Normal;

namespace {

void showAlert(const std::string& message)
{
    BQAlertView::initWithTitle(message)->showInView(nullptr);
}

// The account the recovery made: the "username" of the last bind entry.
Text accountNameOf(const Value& reply)
{
    const Value* data = reply.find("data");
    // The empty check also protects the call to back() below. The caller replaces a missing name
    // with the address that was typed.
    if (data == nullptr || !data->isArray() || data->arrayItems().empty()) {
        return std::nullopt;
    }
    return textOf(data->arrayItems().back().find("username"));
}

} // namespace

// The view hands out shared and weak pointers to itself, so it must be owned by a shared_ptr
// before initSubViews is called.
std::shared_ptr<BQBindEmailView> BQBindEmailView::create()
{
    return std::make_shared<BQBindEmailView>();
}

BQBindEmailView::~BQBindEmailView()
{
    // The answer would have nowhere to go.
    if (_bindHandle) {
        _bindHandle->handleClose();
    }
    if (_recoverHandle) {
        _recoverHandle->cancelHandle();
    }
    // The timer's block holds only a weak pointer and would do nothing by now; this just stops it
    // from waiting on.
    if (_replyTimer) {
        _replyTimer->invalidate();
    }
}

// Hangs the new field under the given view and returns it, so the caller can use it as the anchor
// for the next one.
std::shared_ptr<BQPasswordInputView> BQBindEmailView::addPasswordField(plat::ui::View& above)
{
    auto field = std::make_shared<BQPasswordInputView>();
    field->setViews();
    field->inputField()->setPlaceholder(localized("enterNewPassword"));
    // The delegate is passed weakly because this view owns the field, and a strong pointer back
    // would keep both alive. shared_from_this needs an existing owner, so this cannot run in a
    // constructor.
    field->inputField()->setDelegate(
        std::weak_ptr<plat::ui::TextFieldDelegate>(std::static_pointer_cast<BQBindEmailView>(shared_from_this())));
    layout::addConstrained(*this, field);
    addConstraint(equal(*field, Attribute::Left, this, Attribute::Left, scaled(10)));
    addConstraint(equal(*field, Attribute::Right, this, Attribute::Right, -scaled(10)));
    addConstraint(equal(*field, Attribute::Top, &above, Attribute::Bottom, scaled(8)));
    // The height concerns the field alone and is set on it. The three edges relate it to its
    // parent or a sibling, so they are set on the parent.
    field->addConstraint(equalTo(*field, Attribute::Height, scaled(50)));
    return field;
}

void BQBindEmailView::initSubViews()
{
    // Decided once, here. A _UID set later changes neither the mode nor which handle exists.
    _isUsualBind = _UID.empty();
    if (_isUsualBind) {
        _bindHandle = BQMemberCenterHandle::create();
    } else {
        _recoverHandle = BQFindAccountHandle::create();
    }
    buildAccountBase(localized("bindEmail"));

    _emailView = std::make_shared<BQEmailInputView>();
    _emailView->setViews();
    _emailView->inputField()->setPlaceholder(localized("Email"));
    _emailView->inputField()->setDelegate(
        std::weak_ptr<plat::ui::TextFieldDelegate>(std::static_pointer_cast<BQBindEmailView>(shared_from_this())));
    layout::addConstrained(*this, _emailView);
    addConstraint(equal(*_emailView, Attribute::Left, this, Attribute::Left, scaled(10)));
    addConstraint(equal(*_emailView, Attribute::Right, this, Attribute::Right, -scaled(10)));
    addConstraint(equal(*_emailView, Attribute::Top, this, Attribute::Top, scaled(60)));
    _emailView->addConstraint(equalTo(*_emailView, Attribute::Height, scaled(50)));

    // Points at the lowest view so far, which the button is hung under. Before scaling, the e-mail
    // field ends at 60 + 50 = 110, a password field spans 118 to 168 and a confirmation field 176
    // to 226. The button's top is then at 118, 176 or 234 for one, two or three fields.
    plat::ui::View* last = _emailView.get();
    // An account that is already bound gets the e-mail field alone, a recovery adds one password
    // field, and a first usual bind adds a second to confirm it.
    if (!_isBinded) {
        _passwordView = addPasswordField(*last);
        last = _passwordView.get();
        if (_isUsualBind) {
            _confirmPasswordView = addPasswordField(*last);
            last = _confirmPasswordView.get();
            const bool pad = plat::ScreenSettings::getIdiom() == plat::DeviceIdiom::Pad;
            BQKeyboardNotificationHandler::addKeyboardNotificationHeightMultiple(*this, pad ? 0.1 : 0.25);
        }
    }
    // Must come after the fields are built. With three fields, the first two show Next and the
    // third shows Done, matching what textFieldShouldReturn does for each.
    const std::vector<plat::ui::TextField*> all = fields();
    for (size_t i = 0; i < all.size(); ++i) {
        all[i]->setReturnKeyType(i + 1 == all.size() ? plat::ui::ReturnKeyType::Done : plat::ui::ReturnKeyType::Next);
    }

    const double height = BQImageSize::getImageHeight(BQImageCenter::imagesNamedFromCustomBundle("btn-orange-b.png"));
    _bottomButton->setTitle(localized("Confirm"), Normal);
    layout::addConstrained(*this, _bottomButton);
    addConstraint(equal(*_bottomButton, Attribute::Left, this, Attribute::Left, scaled(10)));
    addConstraint(equal(*_bottomButton, Attribute::Right, this, Attribute::Right, -scaled(10)));
    addConstraint(equal(*_bottomButton, Attribute::Top, last, Attribute::Bottom, scaled(8)));
    _bottomButton->addConstraint(equalTo(*_bottomButton, Attribute::Height, height));
}

// The order, top to bottom, is the order the return key walks through. Fields that were not built
// are left out. The pointers are raw and owned by the input views, so they should not be kept.
std::vector<plat::ui::TextField*> BQBindEmailView::fields() const
{
    std::vector<plat::ui::TextField*> all;
    if (_emailView) {
        all.push_back(_emailView->inputField().get());
    }
    for (const auto* view : {_passwordView.get(), _confirmPasswordView.get()}) {
        if (view) {
            all.push_back(view->inputField().get());
        }
    }
    return all;
}

bool BQBindEmailView::textFieldShouldReturn(plat::ui::TextField& field)
{
    const std::vector<plat::ui::TextField*> all = fields();
    for (size_t i = 0; i < all.size(); ++i) {
        // Fields are compared by address. One that is not in the list moves nothing and submits
        // nothing, though the method still returns true.
        if (all[i] != &field) {
            continue;
        }
        if (i + 1 < all.size()) {
            all[i + 1]->becomeFirstResponder();
        } else {
            confirmButtonAction();
        }
        break;
    }
    return true;
}

void BQBindEmailView::confirmButtonAction()
{
    endEditing(true);
    if (!_emailView) {
        return; // not built yet
    }
    const std::string email = _emailView->inputField()->text();
    // No value means that the window has no such field, while an empty text means the player left
    // it blank. The checks below rely on the difference.
    const Text password = _passwordView ? Text(_passwordView->inputField()->text()) : std::nullopt;
    const Text confirmation = _confirmPasswordView ? Text(_confirmPasswordView->inputField()->text()) : std::nullopt;
    if (email.empty()) {
        return showAlert(localized("PleaseEnterBoundEmail"));
    }
    // Nothing but the address is sent for a bound account, so the password checks and the question
    // are skipped.
    if (_isBinded && _isUsualBind) {
        return userBindEmailWithNewPasswordAndConfirmPassword(email, std::nullopt, std::nullopt);
    }
    // Recovery sends what was typed; the publisher judges the password. A
    // guest without a recovery code is sent too: this window has no other
    // way to bind one.
    if (!_isUsualBind) {
        return visitorRecoverWithEmailAndPassword(email, password.value_or(""));
    }
    // Checked before the comparison, so a blank field beside "abc" is reported as empty and not as
    // different.
    if ((password && password->empty()) || (confirmation && confirmation->empty())) {
        return showAlert(localized("passwordIsNull"));
    }
    if (password && confirmation && *password != *confirmation) {
        return showAlert(localized("passwordNotSame"));
    }
    auto ask = BQCustomAlertView::initWithTitle(formatWithObject(localized("emailNotice"), email));
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*ask, this);
    ask->initSubViews();
    if (ask->cancelbutton()) {
        ask->cancelbutton()->setTitle(localized("cancel"), Normal);
    }
    if (ask->confirmlbutton()) {
        ask->confirmlbutton()->setTitle(localized("confirm"), Normal);
    }
    // The question sits inside this view and holds the block, so a strong pointer here would form
    // a cycle. The texts are captured by value: edits made while the question is up do not change
    // what is sent.
    std::weak_ptr<View> weakSelf = weak_from_this();
    ask->setAlertblock([weakSelf, email, password, confirmation](int button) {
        auto self = std::dynamic_pointer_cast<BQBindEmailView>(weakSelf.lock());
        if (self && button == BQCustomAlertView::kConfirm) {
            self->userBindEmailWithNewPasswordAndConfirmPassword(email, password, confirmation);
        }
    });
}

void BQBindEmailView::userBindEmailWithNewPasswordAndConfirmPassword(const std::string& email, const Text& password,
                                                                     const Text& confirmation)
{
    if (!_bindHandle) {
        return; // a recovery window binds nothing this way
    }
    BQLoading::sharedManager().showLoading();
    if (!_isBinded) {
        // Checked again: what the question confirmed is what goes out.
        const bool missing = !password || password->empty() || !confirmation || confirmation->empty();
        // The test of missing comes first, so the two texts are dereferenced only when both hold a
        // value.
        if (missing || *password != *confirmation) {
            // No request goes out on this path, so the overlay shown above is taken down here.
            BQLoading::sharedManager().hideLoading();
            return showAlert(localized(missing ? "passwordIsNull" : "passwordNotSame"));
        }
    }
    _bindHandle->bindEmailWithPasswordComplete(
        email, _isBinded ? std::nullopt : password,
        answerUnderLoading(*this, &BQBindEmailView::handleBindResultAndError, OverlayDown::AfterAnswer));
}

// Returns true only for a reply that reports success, and leaves telling the callback to the
// caller. A missing reply with an error tells the callback and offers a retry; with no error
// either, it ends silently. A refused reply only shows its message, and the callback hears
// nothing.
bool BQBindEmailView::accepted(const Value* reply, const plat::Error* error, bool withoutLogin)
{
    if (reply == nullptr) {
        if (error != nullptr) {
            // The callback hears every such failure, so it can run several times for one window:
            // two failed attempts and then a success can make three calls.
            tell(nullptr, error);
            offerRetry(*error, withoutLogin);
        }
        return false;
    }
    if (!replySucceeded(reply)) {
        showAlert(cv::describe(textOf(reply->find("message"))));
        return false;
    }
    return true;
}

void BQBindEmailView::handleBindResultAndError(const Value* reply, const plat::Error* error)
{
    if (!accepted(reply, error, false)) {
        return;
    }
    // Kept because the reply pointer belongs to the answer, while the block below runs only when
    // the player closes the alert.
    _bindInfo = *reply;
    auto alert = BQAlertView::initWithTitle(localized("bindSuccess"));
    std::weak_ptr<View> weakSelf = weak_from_this();
    alert->setAlertblock([weakSelf](int) {
        auto self = std::dynamic_pointer_cast<BQBindEmailView>(weakSelf.lock());
        if (!self) {
            return;
        }
        // When the member centre closes the window itself, the callback is not told and the other
        // function views stay.
        if (BQMemberCenterView::closeBindingWindow(*self)) {
            return;
        }
        // tell passes a pointer, so a local copy keeps the reply steady even if the callback leads
        // to _bindInfo being replaced.
        const Value info = self->_bindInfo;
        self->tell(&info, nullptr);
        BQRealManager::shareInstance().removeAllFunctionView();
    });
    alert->showInView(this);
}

void BQBindEmailView::offerRetry(const plat::Error& error, bool withoutLogin)
{
    // A retry goes through confirmButtonAction again: it reads the fields afresh, repeats the
    // checks and, for a first usual bind, asks the question once more.
    BQContactView::showForError(error, withoutLogin, whileAlive(*this, &BQBindEmailView::confirmButtonAction));
}

void BQBindEmailView::tell(const Value* reply, const plat::Error* error)
{
    // Called through a copy, so the callback may replace or clear _emailCallback while it runs. An
    // unset callback is skipped.
    if (Callback callback = _emailCallback) {
        callback(reply, error);
    }
}

void BQBindEmailView::visitorRecoverWithEmailAndPassword(const std::string& email, const std::string& password)
{
    if (!_recoverHandle) {
        return; // a usual bind recovers nothing
    }
    BQLoading::sharedManager().showLoading();
    _recoverHandle->visitorRecoverWithUIDEmail(
        _UID, _randomCode, std::nullopt, email, password,
        answerUnderLoading(*this, &BQBindEmailView::recovered, OverlayDown::AfterAnswer));
}

void BQBindEmailView::recovered(const Value* reply, const plat::Error* error)
{
    // The callback reached through tell may drop the last owner of this view; this pointer keeps
    // it alive until the method returns.
    auto keep = shared_from_this();
    if (!accepted(reply, error, true)) {
        return;
    }
    _recoverInfo = *reply;
    // The limit is 2 * 1024 * 1024 = 2,097,152: one less counts as no room, and exactly that much
    // goes on to save the picture.
    if (plat::DeviceInfo::freeDiskSpace() / 1024 / 1024 < 2) {
        // No room for the picture; the account has moved all the same, and
        // sign-in must hear of it.
        const Value info = _recoverInfo;
        tell(&info, nullptr);
        return;
    }
    const Text account = accountNameOf(_recoverInfo).value_or(_emailView->inputField()->text());
    std::weak_ptr<View> weakSelf = weak_from_this();
    BQAccountInfoImage::saveMemberAccountNameWithTargetSelector(
        account, [weakSelf](const plat::ui::Image&, const plat::Error* saveError) {
            // A window that has gone by the time the picture is saved shows no prompt and makes no
            // call.
            if (auto self = std::dynamic_pointer_cast<BQBindEmailView>(weakSelf.lock())) {
                self->pictureSaved(saveError);
            }
        });
}

void BQBindEmailView::pictureSaved(const plat::Error* error)
{
    auto prompt = BQPromptLabel::initWithTitle(std::nullopt);
    // The error only picks the wording. A picture that could not be saved does not undo the
    // recovery, so both cases go on to the delayed callback.
    prompt->setTitleString(localized(error ? "bindAccountSavingFail" : "bindAccountSaving"));
    prompt->showInView(superview());
    std::weak_ptr<BQPromptLabel> weakPrompt = prompt;
    // This timer holds only the prompt, weakly, and not the window, so the prompt is still
    // dismissed if the window goes first.
    plat::Timer::schedule(kPromptDuration, false, [weakPrompt](plat::Timer&) {
        if (auto shown = weakPrompt.lock()) {
            shown->confirmButtonAction();
        }
    });
    std::weak_ptr<View> weakSelf = weak_from_this();
    // Kept in a member so that the destructor can stop it. The callback waits for this delay, with
    // the prompt already on show.
    _replyTimer = plat::Timer::schedule(kCallbackDelay, false, [weakSelf](plat::Timer&) {
        if (auto self = std::dynamic_pointer_cast<BQBindEmailView>(weakSelf.lock())) {
            // Cleared before the callback runs, since that may lead to the view's end and the
            // destructor should not find a timer that has already fired.
            self->_replyTimer.reset();
            self->nextToBindLoginView();
        }
    });
}

void BQBindEmailView::nextToBindLoginView()
{
    const Value info = _recoverInfo;
    tell(&info, nullptr);
}

void BQBindEmailView::closeView()
{
    // Closing may release the last owner, so the view is held until the base class has finished.
    auto keep = shared_from_this();
    // Whichever handle this mode made is closed before the base class closes the window, so that
    // its answer is no longer awaited.
    if (_bindHandle) {
        _bindHandle->handleClose();
    }
    if (_recoverHandle) {
        _recoverHandle->cancelHandle();
    }
    BQAccountBaseView::closeView();
}

} // namespace cv
