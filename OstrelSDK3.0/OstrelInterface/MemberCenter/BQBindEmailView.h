// The bind-e-mail window, titled by "bindEmail": the opener sets the
// guest's UID and recovery code (empty for the signed-in guest) and the
// block that hears the outcome, then builds it with initSubViews and shows
// it. For now the window and its settings; its form and requests come with
// the member centre's bindings. Make with create. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Core/CVValue.h"
#include "Login/BQAccountViews.h"
#include "plat/Error.h"

namespace cv {

class BQBindEmailView : public BQAccountBaseView {
public:
    using Callback = std::function<void(const Value* reply, const plat::Error* error)>;

    static std::shared_ptr<BQBindEmailView> create();

    const std::string& UID() const { return _UID; }
    void setUID(std::string uid) { _UID = std::move(uid); }
    const std::string& randomCode() const { return _randomCode; }
    void setRandomCode(std::string code) { _randomCode = std::move(code); }
    const Callback& emailCallback() const { return _emailCallback; }
    void setEmailCallback(Callback callback) { _emailCallback = std::move(callback); }

    void initSubViews();

    BQBindEmailView() = default;

private:
    std::string _UID;
    std::string _randomCode;
    Callback _emailCallback;
};

} // namespace cv
