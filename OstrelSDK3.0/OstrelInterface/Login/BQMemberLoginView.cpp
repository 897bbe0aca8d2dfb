/*
 * Builds the sign-in form and carries one attempt from the button press to its reply. Both
 * factories make the object first and then run build, which lays the views out from the title bar
 * downwards. A press, or Done on the keyboard, enters bottomButtonAction; text that passes its
 * checks goes to memberLoginAccountAndPassword, and the reply comes back to
 * handLoginResultAndError. That either hands the record out, shows the refusal, or offers a retry
 * that enters bottomButtonAction again. The two link windows come from one set of makers shared by
 * the forms, so it has to be installed before a link is tapped.
 */
#include "Login/BQMemberLoginView.h"

#include "Categories/BQImageSize.h"
#include "Categories/BQKeyboardNotificationHandler.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQMatchingURL.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Manager/BQRealManager.h"
#include "MemberCenter/BQWebMessageView.h"
#include "Views/BQAlertView.h"
#include "Views/BQContactView.h"
#include "Views/BQLoading.h"
#include "Views/BQLoadingReply.h"
#include "Views/BQTapAction.h"
#include "plat/Log.h"
#include "plat/ScreenSettings.h"

namespace cv {

using namespace layout;
using plat::ui::Button;
using plat::ui::ControlState::Highlighted;
using plat::ui::ControlState::Normal;
using plat::ui::ControlState::Selected;

namespace {

// Holds the one set of makers for the whole process. As a function-local static it is built on
// first use, so setWindowMakers also works when it is called during the static initialisation of
// another source file.
BQMemberLoginView::WindowMakers& makers()
{
    static BQMemberLoginView::WindowMakers m;
    return m;
}

// The length the account rules count: UTF-16 units, as the device's texts
// are measured.
size_t textLength(const std::string& utf8)
{
    // Counts the byte that starts a character and skips continuation bytes (binary 10xxxxxx). A
    // start byte of 0xF0 or more opens a four-byte sequence, which takes a surrogate pair in
    // UTF-16 and so counts two. For "aé😀" the seven bytes give 1 + 1 + 2 = 4.
    size_t units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80) {
            units += c >= 0xF0 ? 2 : 1;
        }
    }
    return units;
}

} // namespace

void BQMemberLoginView::setWindowMakers(WindowMakers windowMakers)
{
    // Replaces the whole set at once: a maker left empty in the new set is gone, even if an
    // earlier call had installed it.
    makers() = std::move(windowMakers);
}

bool BQMemberLoginView::debugCodesEnabled()
{
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

std::shared_ptr<BQMemberLoginView> BQMemberLoginView::initWithTitleAndAccount(const std::string& title,
                                                                              const Text& account)
{
    // The form must already be owned by a shared_ptr when build runs, because build calls
    // shared_from_this; the same work in a constructor would throw.
    auto form = std::make_shared<BQMemberLoginView>();
    form->build(title, account, true, true);
    return form;
}

std::shared_ptr<BQMemberLoginView> BQMemberLoginView::initWithTitle(const std::string& title)
{
    auto form = std::make_shared<BQMemberLoginView>();
    // The guest-recovery form is recognised by its displayed text, so the opener has to pass
    // exactly what localized("retrieveGuestAccount") returns in the current language. A title that
    // differs in one character gets the banner.
    form->build(title, std::nullopt, title != localized("retrieveGuestAccount"), true);
    return form;
}

BQMemberLoginView::~BQMemberLoginView()
{
    // The handle is first made by a sign-in request, so it is null in a form that goes away
    // without one.
    if (_loginHandle) {
        _loginHandle->cancelHandle();
    }
}

// Sets up the base, then hangs the views below one another: title bar, optional banner, fields,
// agreement line, bottom button, links. Each vertical constraint names the view above, so a view
// inserted in between means changing the constraint of the one that follows it.
void BQMemberLoginView::build(const std::string& title, const Text& account, bool withTip, bool withSignInExtras)
{
    buildAccountBase(title);
    const bool pad = plat::ScreenSettings::getIdiom() == plat::DeviceIdiom::Pad;
    BQKeyboardNotificationHandler::addKeyboardNotificationHeightMultiple(*this, pad ? 0.1 : 0.25);

    // The fields hang from whichever view ends up lowest so far: the title bar with a gap of 20,
    // or the banner with a gap of 10.
    plat::ui::View* above = _titleBarView.get();
    double gap = 20;
    if (withTip) {
        _tiplabel = std::make_shared<plat::ui::Label>();
        _tiplabel->setText(localized("logintips"));
        _tiplabel->setTextColor(plat::ui::Color::white());
        _tiplabel->setBackgroundColor(plat::ui::Color::rgb255(239, 128, 128));
        _tiplabel->setNumberOfLines(0);
        _tiplabel->setFont(BQLanguage::fontSizeCHENINTHKO(10, 9, 9, 9, 9));
        addLayoutTopViewDownViewHeight(*_titleBarView, *_tiplabel, scaled(42));
        above = _tiplabel.get();
        gap = 10;
    }

    _inputView = BQDoubleInputView::init();
    plat::ui::TextField& accountField = *_inputView->accountView()->inputField();
    plat::ui::TextField& passwordField = *_inputView->passwordView()->inputField();
    accountField.setPlaceholder(localized("account"));
    if (account) {
        accountField.setText(*account);
    }
    accountField.setReturnKeyType(plat::ui::ReturnKeyType::Next);
    passwordField.setReturnKeyType(plat::ui::ReturnKeyType::Done);
    // The fields belong to the form, so they get it as a weak delegate; a strong one would form a
    // cycle, and the destructor that cancels the handle would not run.
    const auto self = std::static_pointer_cast<BQMemberLoginView>(shared_from_this());
    accountField.setDelegate(std::weak_ptr<plat::ui::TextFieldDelegate>(self));
    passwordField.setDelegate(std::weak_ptr<plat::ui::TextFieldDelegate>(self));
    layout::addConstrained(*this, _inputView);
    addConstraint(equal(*_inputView, Attribute::Left, this, Attribute::Left, scaled(10)));
    addConstraint(equal(*_inputView, Attribute::Right, this, Attribute::Right, -scaled(10)));
    addConstraint(equal(*_inputView, Attribute::Top, above, Attribute::Bottom, scaled(gap)));
    _inputView->addConstraint(equalTo(*_inputView, Attribute::Height, scaled(110)));

    _bottomButton->setTitle(localized("login"), Normal);

    if (!withSignInExtras) {
        // Only the form and its button: no agreement line and no links.
        _bottomButton->setTranslatesAutoresizingMaskIntoConstraints(false);
        addConstraint(equal(*_bottomButton, Attribute::Left, this, Attribute::Left, scaled(10)));
        addConstraint(equal(*_bottomButton, Attribute::Right, this, Attribute::Right, -scaled(10)));
        addConstraint(equal(*_bottomButton, Attribute::Top, _inputView.get(), Attribute::Bottom, scaled(20)));
        _bottomButton->addConstraint(equalTo(*_bottomButton, Attribute::Height, scaled(50)));
        // The checkbox, the agreement button and both links stay null in this variant, so their
        // accessors return null and callers must check.
        return;
    }
    std::weak_ptr<BQMemberLoginView> weakSelf = self;
    _selectedButton = Button::buttonWithType(plat::ui::ButtonType::Custom);
    _selectedButton->setImage(BQImageCenter::imagesNamedFromCustomBundle("checkbox-off.png"), Normal);
    _selectedButton->setImage(BQImageCenter::imagesNamedFromCustomBundle("checkbox-on.png"), Selected);
    _selectedButton->setSelected(true);
    onTapCall(*_selectedButton, this, weakSelf, &BQMemberLoginView::selectedState);
    // The unticked picture sets the button's size for both states. The agreement line takes its
    // left edge and height from this button, so ticking does not shift it.
    const plat::Size box = BQImageSize::imageSizeNamed("checkbox-off.png");
    layout::addConstrained(*this, _selectedButton);
    addConstraint(equal(*_selectedButton, Attribute::Left, _inputView.get(), Attribute::Left));
    addConstraint(equal(*_selectedButton, Attribute::Top, _inputView.get(), Attribute::Bottom, scaled(8)));
    layout::setSize(*_selectedButton, box.width, box.height);

    _provisionButton = Button::buttonWithType(plat::ui::ButtonType::Custom);
    _provisionButton->setTitle(localized("agreeMemgerProvision"), Normal);
    _provisionButton->setTitleColor(plat::ui::Color::lightGray(), Normal);
    _provisionButton->setTitleColor(plat::ui::Color::black(), Highlighted);
    _provisionButton->titleLabel().setFont(BQLanguage::fontOfSize(12));
    onTapCall(*_provisionButton, this, weakSelf, &BQMemberLoginView::jumpToProvision);
    layout::addConstrained(*this, _provisionButton);
    addConstraint(equal(*_provisionButton, Attribute::Left, _selectedButton.get(), Attribute::Right, scaled(5)));
    addConstraint(equal(*_provisionButton, Attribute::Top, _inputView.get(), Attribute::Bottom, scaled(10)));
    addConstraint(equal(*_provisionButton, Attribute::Height, _selectedButton.get(), Attribute::Height));

    _bottomButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    addConstraint(equal(*_bottomButton, Attribute::Left, this, Attribute::Left, scaled(10)));
    addConstraint(equal(*_bottomButton, Attribute::Right, this, Attribute::Right, -scaled(10)));
    addConstraint(equal(*_bottomButton, Attribute::Top, _provisionButton.get(), Attribute::Bottom, scaled(10)));
    _bottomButton->addConstraint(equalTo(*_bottomButton, Attribute::Height, scaled(50)));

    _forgetButton = link("forgetPassword", &BQMemberLoginView::forgetPasswordAction);
    addConstraint(equal(*_forgetButton, Attribute::Left, this, Attribute::Left, scaled(20)));
    _visitorFindButton = link("retrieveGuestAccount", &BQMemberLoginView::visitorFindAction);
    addConstraint(equal(*_visitorFindButton, Attribute::Right, this, Attribute::Right, -scaled(20)));
}

// Makes one text link below the bottom button and has a tap call the given method on this form.
// Only the top edge is placed here: the caller must add a left or right constraint, or the
// horizontal position stays undetermined.
std::shared_ptr<Button> BQMemberLoginView::link(const std::string& key, void (BQMemberLoginView::*action)())
{
    auto button = Button::buttonWithType(plat::ui::ButtonType::Custom);
    button->setTitle(BQLanguage::languageStringWithKey(key), Normal);
    button->setTitleColor(plat::ui::Color::lightGray(), Normal);
    button->titleLabel().setFont(BQLanguage::fontSizeCHENINTHKO(16, 14, 16, 16, 16));
    onTapCall(*button, *this, action);
    layout::addConstrained(*this, button);
    addConstraint(equal(*button, Attribute::Top, _bottomButton.get(), Attribute::Bottom, scaled(10)));
    return button;
}

// True means the text was used up as a command and the press must stop there. The comparison is
// exact, including case. Where the codes are off, "pilaroh" is handled like other input: its 7
// units pass the length check, and it then has to pass as an e-mail address or phone number.
bool BQMemberLoginView::debugCode(const std::string& account)
{
    if (!debugCodesEnabled()) {
        return false;
    }
    if (account == "TrellisOpenPanel" || account == "pilaroh") {
        BQRealManager::setShowDebugMessage(true);
        showAlert("Debug Mode On");
        return true;
    }
    if (account == "quintlex") {
        BQRealManager::setShowDebugMessage(false);
        showAlert("Debug Mode off");
        return true;
    }
    return false;
}

void BQMemberLoginView::showAlert(const std::string& title)
{
    // These alerts only inform: the block does nothing, whichever choice closes them.
    auto alert = BQAlertView::initWithTitle(title);
    alert->setAlertblock([](int) {});
    alert->showInView(nullptr);
}

// Entry for the button, the keyboard's Done and the retry after a connection failure. The fields
// are read anew on each call, so a retry sends what they hold at that moment, not what the failed
// attempt sent.
void BQMemberLoginView::bottomButtonAction()
{
    endEditing(true);
    const std::string account = _inputView->accountView()->inputField()->text();
    const std::string password = _inputView->passwordView()->inputField()->text();
    // Comes before the account checks, since a debug code need not look like an address or a
    // number and would be refused by them.
    if (debugCode(account)) {
        return;
    }
    // Five units or fewer stop here with the general wrong-account message; from six on the format
    // decides. "12345" is refused here, while "123456" goes on to the e-mail and phone checks.
    if (textLength(account) <= 5) {
        showAlert(localized("accountOrPasswordWrong"));
        return;
    }
    if (BQPublicFunction::validateEmail(account) || BQPublicFunction::isPhoneNumber(account)) {
        memberLoginAccountAndPassword(account, password);
        return;
    }
    showAlert(localized("illegalAccount"));
}

void BQMemberLoginView::memberLoginAccountAndPassword(const std::string& account, const std::string& password)
{
    BQLoading::sharedManager().showLoading();
    // The handle of an earlier press is let go uncancelled: its result is
    // still handled when it comes.
    _loginHandle = BQLoginHandle::create();
    // The callback is in place before the request starts, so an answer cannot reach a handle that
    // has nobody to tell.
    _loginHandle->setHandleCallback(
        answerUnderLoading(*this, &BQMemberLoginView::handLoginResultAndError, OverlayDown::AfterAnswer));
    _loginHandle->memberLoginWithAccountAndPassword(account, password);
}

// Tells the outcomes apart by shape. A result without "code" is the login record; one with "code"
// is a refusal whose "message" is shown. Without a result the error decides, and if that is null
// too, nothing is shown and the form stays ready for another press.
void BQMemberLoginView::handLoginResultAndError(const Value* result, const plat::Error* error)
{
    if (result != nullptr && result->find("code") == nullptr) {
        // Closing the facade's windows may take this form with them.
        const ResultBlock callback = _memberLoginCallback;
        // Copied for the same reason as the callback: the result may not outlive the form. From
        // the next line on, only these two locals are used and no member is touched.
        const Value record = *result;
        BQRealManager::shareInstance().removeAllFunctionView();
        if (callback) {
            callback(&record, nullptr);
        }
        return;
    }
    if (result != nullptr) {
        showAlert(cv::describe(textOf(result->find("message"))));
        return;
    }
    if (error == nullptr) {
        return;
    }
    // The number goes in front of the localized text: code -1001 gives "(error:-1001)" followed by
    // the service message.
    auto prompt =
        BQContactView::initWithTitle("(error:" + std::to_string(error->code) + ")" + localized("isNeedService"));
    prompt->setWithoutLogin(true);
    // The prompt may still be open when the form has gone; the weak reference lets a late retry do
    // nothing instead of keeping the form alive.
    std::weak_ptr<BQMemberLoginView> weakSelf = std::static_pointer_cast<BQMemberLoginView>(shared_from_this());
    prompt->showWithRetry([weakSelf](int choice) {
        if (choice != BQContactView::kRetry) {
            return;
        }
        if (auto self = weakSelf.lock()) {
            self->bottomButtonAction();
        }
    });
}

// Next in the account field moves on to the password, and Done there acts like the bottom button.
// The fields are told apart by address, so a field that is neither has no effect.
bool BQMemberLoginView::textFieldShouldReturn(plat::ui::TextField& field)
{
    if (&field == _inputView->accountView()->inputField().get()) {
        _inputView->passwordView()->inputField()->becomeFirstResponder();
    } else if (&field == _inputView->passwordView()->inputField().get()) {
        bottomButtonAction();
    }
    return true;
}

void BQMemberLoginView::forgetPasswordAction()
{
    endEditing(true);
    if (!makers().forgetPassword) {
        plat::log("BQMemberLoginView: no password reset window is installed; nothing opens");
        return;
    }
    // A maker may return null, and then nothing opens.
    if (auto window = makers().forgetPassword(localized("forgetPassword"))) {
        BQViewLayoutConstraint::addToSuperViewWithContentSize(*window, this);
    }
}

void BQMemberLoginView::visitorFindAction()
{
    endEditing(true);
    if (!makers().visitorRecover) {
        plat::log("BQMemberLoginView: no guest recovery window is installed; nothing opens");
        return;
    }
    // The recovery window keeps this block, and the recovery may end after the form has gone, so
    // the form is held weakly.
    std::weak_ptr<BQMemberLoginView> weakSelf = std::static_pointer_cast<BQMemberLoginView>(shared_from_this());
    auto window =
        makers().visitorRecover(localized("retrieveGuestAccount"), [weakSelf](const Value* result, const plat::Error*) {
            auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            // A failed recovery brings no name and leaves the field empty.
            const Value* data = result != nullptr ? result->find("data") : nullptr;
            const std::string* name = nullptr;
            // The last entry of the "data" array supplies the name: with usernames "a1" and "b2"
            // the field shows "b2". A "data" that is absent, empty or not an array leaves the name
            // null, which clears whatever was typed.
            if (data != nullptr && data->isArray() && !data->arrayItems().empty()) {
                name = data->arrayItems().back().findString("username");
            }
            self->_inputView->accountView()->inputField()->setText(name != nullptr ? *name : std::string());
        });
    if (window) {
        BQViewLayoutConstraint::addToSuperViewWithContentSize(*window, this);
    }
}

void BQMemberLoginView::selectedState()
{
    endEditing(true);
    _selectedButton->setSelected(!_selectedButton->isSelected());
}

void BQMemberLoginView::jumpToProvision()
{
    endEditing(true);
    BQWebMessageView::init()->showMessageViewTitleAndMessageUrl(this, localized("serviceterm"),
                                                                BQMatchingURL::matchingURLOfType(802));
}

} // namespace cv
