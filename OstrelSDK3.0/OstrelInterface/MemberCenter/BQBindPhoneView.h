// The bind-phone window, titled by "bindPhone": the opener sets whether a
// phone is already bound, the guest's UID and recovery code (empty for the
// signed-in guest), the password action type and the block that hears the
// outcome, then builds it with initSubViews and shows it. For now the
// window and its settings; its form and requests come with the member
// centre's bindings. Make with create. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Core/CVValue.h"
#include "Login/BQAccountViews.h"
#include "plat/Error.h"

namespace cv {

class BQBindPhoneView : public BQAccountBaseView {
public:
    using Callback = std::function<void(const Value* reply, const plat::Error* error)>;

    static std::shared_ptr<BQBindPhoneView> create();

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

    BQBindPhoneView() = default;

private:
    bool _isBindedPhone = false;
    std::string _UID;
    std::string _randomCode;
    int _passwordActionType = 0;
    Callback _phoneCallback;
};

} // namespace cv
