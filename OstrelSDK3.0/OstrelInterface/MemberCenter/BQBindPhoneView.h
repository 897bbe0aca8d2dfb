// The bind-phone window, titled by "bindPhone": a phone number with its
// area, an SMS code that the publisher sends (210) and checks (211) through
// the window's member-centre handle, and "Next". A sent code starts the
// 90 s resend countdown. When the code checks out the new-password window
// opens inside this one (titled "setPassword", no tab row) with the UID,
// recovery code, phone number, SMS code and the password action type; what
// it reports goes to phoneCallback, and when this window lies in the member
// centre, the centre refreshes and this window closes.
//
// The opener sets whether a phone is already bound, the guest's UID and
// recovery code (empty for the signed-in guest), the password action type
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
    // "Next": checks the inputs and has the code checked.
    void bottomButtonAction() override;
    // The new-password window for the checked code.
    void nextToNewPassword();
    void closeView() override;

    bool textFieldShouldReturn(plat::ui::TextField& field) override;

    // Null before initSubViews.
    const std::shared_ptr<BQFindAccountView>& phoneView() const { return _phoneView; }
    const BQCodeCountdown* countdown() const { return _countdown.get(); }
    const std::shared_ptr<BQMemberCenterHandle>& memberHandle() const { return _memberHandle; }

    BQBindPhoneView() = default;

private:
    void codeAnswered(const Value* reply, const plat::Error* error);
    void codeChecked(const Value* reply, const plat::Error* error);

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
