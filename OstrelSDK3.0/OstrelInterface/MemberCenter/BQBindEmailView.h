// The bind-e-mail window, titled by "bindEmail". The opener sets the
// guest's UID and recovery code (empty for the signed-in guest) and the
// block that hears the outcome, then builds it with initSubViews and shows
// it.
//
// With a UID it recovers that guest account: the e-mail address and a new
// password go to the publisher through its own recovery handle. On success
// the account picture is saved to the photo album when the device has at
// least 2 MiB free, a prompt tells whether that worked, and 1.7 s later the
// block hears the reply; with less room no picture is tried and the block
// hears the reply at once. A refusal shows its message; a transport failure
// is told to the block and then offered for a retry. Without a UID the form
// is shown but binding the signed-in account belongs to the member centre
// and is not offered here yet. Make with create. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Core/CVValue.h"
#include "Login/BQAccountViews.h"
#include "Login/BQFindAccountHandle.h"
#include "Views/BQEmailInputView.h"
#include "Views/BQPasswordInputView.h"
#include "plat/Error.h"
#include "plat/MainLoop.h"

namespace cv {

class BQBindEmailView : public BQAccountBaseView {
public:
    using Callback = std::function<void(const Value* reply, const plat::Error* error)>;

    // How long the reply waits behind the picture's prompt, and how long
    // the prompt stays.
    static constexpr double kCallbackDelay = 1.7;
    static constexpr double kPromptDuration = 1.5;
    static constexpr double kPictureSpaceBytes = 2.0 * 1024 * 1024;

    static std::shared_ptr<BQBindEmailView> create();
    ~BQBindEmailView() override;

    const std::string& UID() const { return _UID; }
    void setUID(std::string uid) { _UID = std::move(uid); }
    const std::string& randomCode() const { return _randomCode; }
    void setRandomCode(std::string code) { _randomCode = std::move(code); }
    const Callback& emailCallback() const { return _emailCallback; }
    void setEmailCallback(Callback callback) { _emailCallback = std::move(callback); }

    void initSubViews();
    // Checks the two fields and sends the recovery.
    void bottomButtonAction() override;

    const std::shared_ptr<BQEmailInputView>& emailView() const { return _emailView; }
    const std::shared_ptr<BQPasswordInputView>& passwordView() const { return _passwordView; }
    const std::shared_ptr<BQFindAccountHandle>& recoverHandle() const { return _recoverHandle; }

    BQBindEmailView() = default;

private:
    void recovered(const Value* reply, const plat::Error* error);
    void pictureSaved(const Value& reply, const plat::Error* error);
    void tell(const Value* reply, const plat::Error* error);

    std::string _UID;
    std::string _randomCode;
    Callback _emailCallback;
    std::shared_ptr<BQEmailInputView> _emailView;
    std::shared_ptr<BQPasswordInputView> _passwordView;
    std::shared_ptr<BQFindAccountHandle> _recoverHandle;
    std::shared_ptr<plat::Timer> _replyTimer;
};

} // namespace cv
