// The bind-phone window, titled by "bindPhone": a phone number with its
// area, an SMS code that the publisher sends (210) and checks (211) through
// the window's member-centre handle, and the bottom button. A sent code
// starts the 90 s resend countdown. When the code checks out, an account
// that already has an e-mail address (and so a password) binds the phone at
// once (203 without a password; the bottom button reads "Confirm"); any
// other goes on to the new-password window (the button reads "Next"),
// opened inside this one (titled "setPassword", no tab row) with the UID,
// recovery code, phone number, SMS code and the password action type. What
// that window reports goes to phoneCallback, and when this window lies in
// the member centre, the centre refreshes and this window closes.
//
// The opener sets whether an e-mail address is bound, the guest's UID and
// recovery code (empty for the signed-in player), the password action type
// and the block that hears the outcome, then builds it with initSubViews
// and shows it. Make with create. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Core/CVValue.h"
#include "Login/BQAccountViews.h"
#include "Login/BQFindAccountView.h"
#include "MemberCenter/BQMemberCenterHandle.h"
#include "Views/BQCodeCountdown.h"
#include "plat/Error.h"
#include "plat/ui/TextField.h"

namespace cv {

class BQBindPhoneView : public BQAccountBaseView, public plat::ui::TextFieldDelegate {
public:
    using Callback = std::function<void(const Value* reply, const plat::Error* error)>;

    static std::shared_ptr<BQBindPhoneView> create();
    ~BQBindPhoneView() override;

    bool isBindedEmail() const { return _isBindedEmail; }
    void setIsBindedEmail(bool binded) { _isBindedEmail = binded; }
    bool isBindedPhone() const { return _isBindedPhone; }
    void setIsBindedPhone(bool binded) { _isBindedPhone = binded; }
    const std::string& UID() const { return _UID; }
    void setUID(std::string uid) { _UID = std::move(uid); }
    const std::string& randomCode() const { return _randomCode; }
    void setRandomCode(std::string code) { _randomCode = std::move(code); }
    int passwordActionType() const { return _passwordActionType; }
    void setPasswordActionType(int type) { _passwordActionType = type; }
    const Callback& phoneCallback() const { return _phoneCallback; }
    void setPhoneCallback(Callback callback) { _phoneCallback = std::move(callback); }

    void initSubViews();

    // Asks for an SMS code for the number.
    void codeButtonAction();
    // The bottom button: checks the inputs and has the code checked.
    void bindPhoneButtonAction();
    void bottomButtonAction() override { bindPhoneButtonAction(); }
    void checkSMSCodeWithPhoneAndPhoneArea(const std::string& code, const std::string& phone, const std::string& area);
    // 203 with the number and the code, no password.
    void bindPhoneAction();
    // The new-password window for the checked code.
    void nextSetNewPassword();
    // Stops the countdown, then the window goes.
    void closeView() override;

    void textFieldDidBeginEditing(plat::ui::TextField& field) override;
    bool textFieldShouldReturn(plat::ui::TextField& field) override;

    // Null before initSubViews.
    const std::shared_ptr<BQFindAccountView>& phoneView() const { return _phoneView; }
    const BQCodeCountdown* countdown() const { return _countdown.get(); }
    const std::shared_ptr<BQMemberCenterHandle>& memberHandle() const { return _memberHandle; }

    BQBindPhoneView() = default;

private:
    // The keyboard and the area list go before a button acts; false while
    // the form is not built.
    bool closeInputs();
    // Whether a reply came; without one, an error offers the step again.
    bool replied(const Value* reply, const plat::Error* error, void (BQBindPhoneView::*step)());
    void codeAnswered(const Value* reply, const plat::Error* error);
    void codeChecked(const Value* reply, const plat::Error* error);
    void phoneBound(const Value* reply, const plat::Error* error);
    std::string phoneNumber() const;
    std::string smsCode() const;

    bool _isBindedEmail = false;
    bool _isBindedPhone = false;
    std::string _UID;
    std::string _randomCode;
    int _passwordActionType = 0;
    Callback _phoneCallback;
    std::shared_ptr<BQFindAccountView> _phoneView;
    std::unique_ptr<BQCodeCountdown> _countdown;
    std::shared_ptr<BQMemberCenterHandle> _memberHandle;
};

} // namespace cv
