/*
 * Runs the window in which a player who has lost a password proves ownership of an account by
 * phone or e-mail. Two panels lie side by side and slide as one when a tab is pressed, and
 * _selectedPhone decides which panel's fields and countdown the buttons work on. The code button
 * requests a verification code, and the bottom button has the typed code checked, both through the
 * same account handle. Once the code is accepted, a new-password window is laid over this one, and
 * its outcome goes to _forgetCallback before this window closes.
 */
#include "Login/BQMemberForgetView.h"

#include "Categories/BQImageSize.h"
#include "Categories/BQKeyboardNotificationHandler.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Login/BQNewPasswordView.h"
#include "Views/BQContactView.h"
#include "Views/BQLoading.h"
#include "Views/BQLoadingReply.h"
#include "Views/BQTapAction.h"
#include "plat/ScreenSettings.h"

namespace cv {

using namespace layout;
using plat::ui::ControlState::Normal;

// Construction and building are separate steps because build() and panel() call weak_from_this and
// shared_from_this, which work only once a shared_ptr owns the window. Called from the
// constructor, shared_from_this would throw.
std::shared_ptr<BQMemberForgetView> BQMemberForgetView::initWithTitle(const std::string& title)
{
    auto window = std::make_shared<BQMemberForgetView>();
    window->build(title);
    return window;
}

// Makes one panel and wires it to this window, so both panels share the same code-button action
// and the same text field delegate. The caller adds the position constraints.
std::shared_ptr<BQFindAccountView> BQMemberForgetView::panel(int type)
{
    auto made = BQFindAccountView::initWithAccountType(type);
    made->codeButton()->addTarget(this, whileAlive(*this, &BQMemberForgetView::codeButtonAction),
                                  plat::ui::ControlEvent::TouchUpInside);
    const std::weak_ptr<plat::ui::TextFieldDelegate> delegate =
        std::static_pointer_cast<BQMemberForgetView>(shared_from_this());
    // A panel holds either a phone account or an e-mail account; the pointer of the other kind is
    // not to be used.
    if (made->phoneAccount()) {
        made->phoneAccount()->phoneField()->setDelegate(delegate);
    } else {
        made->emailAccount()->inputField()->setDelegate(delegate);
        // The Next key matches textFieldShouldReturn, which moves from the address field to the
        // code field.
        made->emailAccount()->inputField()->setReturnKeyType(plat::ui::ReturnKeyType::Next);
    }
    made->codeField()->inputField()->setDelegate(delegate);
    layout::addConstrained(*this, made);
    return made;
}

void BQMemberForgetView::build(const std::string& title)
{
    buildPasswordFind(title);
    _bottomButton->setTitle(localized("Next"), Normal);
    setUserInteractionEnabled(true);
    // The panel that is not selected waits one picture width to the side; clipping keeps it from
    // being drawn outside the window.
    setClipsToBounds(true);
    _selectedPhone = true;
    // This width is both the distance between the panels and the length of the slide in showTab.
    _backGroundWidth = BQImageSize::getImageWidth(image());

    _phoneAccountView = panel(BQFindAccountView::kTypePhone);
    // Kept as a member because showTab moves the panels by changing its constant: 0 shows the
    // phone panel, minus one width the e-mail panel.
    _centerX = equal(*_phoneAccountView, Attribute::CenterX, this, Attribute::CenterX, 0);
    addConstraint(_centerX);
    addConstraint(equal(*_phoneAccountView, Attribute::Width, _titleBarView.get(), Attribute::Width, -scaled(20)));
    addConstraint(equal(*_phoneAccountView, Attribute::Top, _accountType.get(), Attribute::Bottom, scaled(10)));
    addConstraint(equal(*_phoneAccountView, Attribute::Bottom, this, Attribute::Bottom));

    _emailAccountView = panel(BQFindAccountView::kTypeEmail);
    // The e-mail panel hangs on the phone panel's centre, so one constraint moves both. With a
    // width of 600, a constant of -600 puts the phone panel at -600 and the e-mail panel at -600 +
    // 600 = 0, the middle.
    addConstraint(
        equal(*_emailAccountView, Attribute::CenterX, _phoneAccountView.get(), Attribute::CenterX, _backGroundWidth));
    addConstraint(equal(*_emailAccountView, Attribute::Width, _accountType.get(), Attribute::Width));
    addConstraint(equal(*_emailAccountView, Attribute::Top, _accountType.get(), Attribute::Bottom, scaled(10)));
    addConstraint(equal(*_emailAccountView, Attribute::Bottom, this, Attribute::Bottom));

    // One countdown per panel, so a code requested on one tab does not hold up the button on the
    // other.
    _phoneTimer = std::make_unique<BQCodeCountdown>(_phoneAccountView->codeButton());
    _emailTimer = std::make_unique<BQCodeCountdown>(_emailAccountView->codeButton());

    std::weak_ptr<View> weakSelf = weak_from_this();
    for (const auto& tab : {_accountType->leftButton(), _accountType->rightButton()}) {
        // The tab keeps this action, so a strong pointer to the tab inside it would be a cycle and
        // neither would be freed.
        std::weak_ptr<plat::ui::Button> weakTab = tab;
        tab->addTarget(
            this,
            [weakSelf, weakTab]() {
                auto self = std::dynamic_pointer_cast<BQMemberForgetView>(weakSelf.lock());
                if (auto pressed = weakTab.lock(); self && pressed) {
                    self->changeAccountType(*pressed);
                }
            },
            plat::ui::ControlEvent::TouchUpInside);
    }
    _accountType->leftButton()->setTag(kPhoneTabTag);
    _accountType->rightButton()->setTag(kEmailTabTag);
    selectTab(true);

    _bottomButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    addConstraint(equal(*_bottomButton, Attribute::Left, this, Attribute::Left, scaled(10)));
    addConstraint(equal(*_bottomButton, Attribute::Right, this, Attribute::Right, -scaled(10)));
    // Only the top edge follows the phone panel; left and right are tied to the window. The button
    // therefore stays in place during the slide and serves both tabs.
    layout::hold(
        equal(*_bottomButton, Attribute::Top, _phoneAccountView->codeField().get(), Attribute::Bottom, scaled(20)));
    _bottomButton->addConstraint(equalTo(*_bottomButton, Attribute::Height, scaled(60)));
    // Both panels reach down to the window's bottom edge and would otherwise lie over the button
    // and take its taps.
    bringSubviewToFront(_bottomButton.get());

    if (plat::ScreenSettings::getIdiom() != plat::DeviceIdiom::Pad) {
        BQKeyboardNotificationHandler::addKeyboardNotificationHeightMultiple(*this, 0.25);
    }
    // The area list opens over "Next".
    _phoneAccountView->keepAreaListOver(_bottomButton);
    _accountHandle = BQFindAccountHandle::create();
}

void BQMemberForgetView::hideAreaList()
{
    _phoneAccountView->phoneAccount()->hideAreaList();
}

void BQMemberForgetView::changeAccountType(const plat::ui::Button& tab)
{
    if (tab.tag() == kEmailTabTag) {
        selectedEmailBind();
    } else {
        selectedPhoneBind();
    }
}

// Sets the flag before the slide begins, so a button pressed during the animation already works on
// the new tab.
void BQMemberForgetView::showTab(bool phone)
{
    _selectedPhone = phone;
    if (!phone) {
        hideAreaList();
    }
    selectTab(phone);
    const double constant = phone ? 0 : -_backGroundWidth;
    // The layout pass has to run inside the animation block; otherwise the new constant would take
    // effect in a later pass, as a jump.
    View::animate(kSwitchDuration, [this, constant]() {
        _centerX->setConstant(constant);
        layoutIfNeeded();
    });
}

void BQMemberForgetView::selectedPhoneBind()
{
    showTab(true);
}

void BQMemberForgetView::selectedEmailBind()
{
    showTab(false);
}

void BQMemberForgetView::close()
{
    _phoneTimer->stop();
    _emailTimer->stop();
    removeFromSuperview();
}

// Requests a code for the selected tab's address. The overlay goes up before the address is
// checked, so each early return has to take it down itself. Offered again as the retry after an
// error, it reads the fields afresh.
void BQMemberForgetView::codeButtonAction()
{
    endEditing(true);
    hideAreaList();
    BQLoading::sharedManager().showLoading();
    auto answered = answerUnderLoading(*this, &BQMemberForgetView::handleVerifyCodeResult, OverlayDown::BeforeAnswer);
    if (_selectedPhone) {
        const auto& phone = *_phoneAccountView->phoneAccount();
        const std::string number = phone.phoneField()->text();
        if (!BQPublicFunction::isPhoneNumber(number)) {
            BQLoading::sharedManager().hideLoading();
            return showAlert(localized("enterRightPhoneNumber"));
        }
        // Before the areas arrive the code goes without one.
        _accountHandle->getPhoneVerifyCoedeWithPhoneNumberAreacode(number, phone.areaCode().value_or(""), answered);
        return;
    }
    const std::string email = _emailAccountView->emailAccount()->inputField()->text();
    if (!BQPublicFunction::validateEmail(email)) {
        BQLoading::sharedManager().hideLoading();
        return showAlert(localized("enterRightEmail"));
    }
    _accountHandle->verifyCodeWithForgetEmail(email, answered);
}

// A missing reply with an error offers a retry, and one without an error ends silently. A refusal
// shows the reply's message and starts no countdown; only success does.
void BQMemberForgetView::handleVerifyCodeResult(const Value* reply, const plat::Error* error)
{
    if (reply == nullptr) {
        if (error != nullptr) {
            BQContactView::showForError(*error, false, whileAlive(*this, &BQMemberForgetView::codeButtonAction));
        }
        return;
    }
    if (!isSuccess(*reply)) {
        return showAlert(cv::describe(textOf(reply->find("message"))));
    }
    // The tab shown now, whichever asked.
    showAlert(localized(_selectedPhone ? "checkPhoneVerifyCode" : "checkEmailVerifyCode"));
    (_selectedPhone ? _phoneTimer : _emailTimer)->start();
}

// Checks the address before the code, so with both fields empty the player is told about the
// address. Unlike the code request, the phone branch here insists on an area code. No overlay is
// put up, so the early returns have nothing to undo.
void BQMemberForgetView::bottomButtonAction()
{
    endEditing(true);
    hideAreaList();
    auto answered = whileAlive(*this, &BQMemberForgetView::handleCheckVerifyCodeResult);
    if (_selectedPhone) {
        const auto& phone = *_phoneAccountView->phoneAccount();
        const std::string number = phone.phoneField()->text();
        const std::string area = phone.areaCode().value_or("");
        const std::string code = _phoneAccountView->codeField()->inputField()->text();
        if (area.empty() || number.empty()) {
            return showAlert(localized("enterRightPhoneNumber"));
        }
        if (code.empty()) {
            return showAlert(localized("enterVerifyCode"));
        }
        _accountHandle->checkPhoneVerifyCodeWithPhoneAndAreaCode(code, number, area, answered);
        return;
    }
    const std::string email = _emailAccountView->emailAccount()->inputField()->text();
    const std::string code = _emailAccountView->codeField()->inputField()->text();
    if (!BQPublicFunction::validateEmail(email)) {
        return showAlert(localized("enterRightEmail"));
    }
    if (code.empty()) {
        return showAlert(localized("enterVerifyCode"));
    }
    _accountHandle->checkEmailVerifyCodeWithEmail(code, email, answered);
}

void BQMemberForgetView::handleCheckVerifyCodeResult(const Value* reply, const plat::Error* error)
{
    std::weak_ptr<View> weakSelf = weak_from_this();
    if (reply == nullptr) {
        if (error != nullptr) {
            BQContactView::showForError(*error, true, whileAlive(*this, &BQMemberForgetView::bottomButtonAction));
        }
        return;
    }
    if (!isSuccess(*reply)) {
        return showAlert(cv::describe(textOf(reply->find("message"))));
    }
    auto window = BQNewPasswordView::initWithTitle(localized("forgetPassword"));
    const BQFindAccountView& active = _selectedPhone ? *_phoneAccountView : *_emailAccountView;
    if (_selectedPhone) {
        window->setPhoneNumber(_phoneAccountView->phoneAccount()->phoneField()->text());
    } else {
        window->setEmail(_emailAccountView->emailAccount()->inputField()->text());
    }
    window->setVerifyCode(active.codeField()->inputField()->text());
    // The new window becomes a subview of this one, so close() takes both off the screen.
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*window, this);
    window->selectTab(_selectedPhone);
    window->setPasswordType(BQNewPasswordView::kTypeForgetPassword);
    window->setAccountTypeHiden(false);
    // Holds this window weakly: it owns the new window as a subview, which in turn keeps this
    // callback. The locked pointer also keeps the window alive until close() has returned.
    window->setFindPasswordCallback([weakSelf](const Value* result, const plat::Error* failure) {
        auto self = std::dynamic_pointer_cast<BQMemberForgetView>(weakSelf.lock());
        if (!self) {
            return;
        }
        // Success and failure are both passed on, and the window closes after either. The local
        // copy keeps the callback valid even if the member is replaced during the call.
        if (Callback callback = self->_forgetCallback) {
            callback(result, failure);
        }
        self->close();
    });
    // Comes last, when address, code, tab, type and callback are all set.
    window->initSubViews();
}

// Return in an address field moves to the code field of the same panel; in a code field it acts
// like the bottom button. Fields are told apart by pointer, since both panels report here.
bool BQMemberForgetView::textFieldShouldReturn(plat::ui::TextField& field)
{
    const auto* phoneField = _phoneAccountView->phoneAccount()->phoneField().get();
    const auto* emailField = _emailAccountView->emailAccount()->inputField().get();
    if (&field == phoneField) {
        _phoneAccountView->codeField()->inputField()->becomeFirstResponder();
    } else if (&field == emailField) {
        _emailAccountView->codeField()->inputField()->becomeFirstResponder();
    } else if (&field == _phoneAccountView->codeField()->inputField().get() ||
               &field == _emailAccountView->codeField()->inputField().get()) {
        bottomButtonAction();
    }
    hideAreaList();
    return true;
}

void BQMemberForgetView::textFieldDidBeginEditing(plat::ui::TextField&)
{
    hideAreaList();
}

} // namespace cv
