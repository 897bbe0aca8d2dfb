// Automatic sign-in for a device that holds a current login record: a small
// panel with the account's name, a "signing in" animation and a switch
// button. A second after it is made it signs in again with the stored
// session; on success the game's completion gets the record (a guest
// without a bound account first sees a banner leading to binding) and the
// windows close; on failure the first sign-in screen opens inside it. The
// switch button, during the first second or while the request runs, opens
// account switching inside it instead and stops the request.
//
// The manager makes it with init, sets the callback and places it over the
// dark mask. Going away cancels its request. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Core/CVValue.h"
#include "Login/BQLoginHandle.h"
#include "plat/MainLoop.h"
#include "plat/ui/Button.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/Label.h"
#include "plat/ui/View.h"

namespace cv {

// A looping loading animation with a text beside it.
class BQLoadingAlertView : public plat::ui::View {
public:
    static std::shared_ptr<BQLoadingAlertView> initWithTitle(const std::string& title);

    const std::string& loadingString() const { return _loadingString; }
    const std::shared_ptr<plat::ui::Label>& alertLabel() const { return _alertLabel; }
    const std::shared_ptr<plat::ui::ImageView>& animationView() const { return _animationView; }

    BQLoadingAlertView() = default;

private:
    void build();

    std::string _loadingString;
    std::shared_ptr<plat::ui::Label> _alertLabel;
    std::shared_ptr<plat::ui::ImageView> _animationView;
};

// The banner reminding a guest without a bound account to bind one; its
// side margins follow the interface orientation.
class BQFreeloginAlert : public plat::ui::ImageView {
public:
    static std::shared_ptr<BQFreeloginAlert> initWithImage(std::optional<plat::ui::Image> image);
    ~BQFreeloginAlert() override;

    // Into the view (the root view when null), in front.
    void showVisitorAlert(plat::ui::View* view);
    void updateAlertConstraints();
    void close();

    const std::shared_ptr<plat::ui::Label>& messageLabel() const { return _messageLabel; }
    const std::shared_ptr<plat::ui::Button>& rightButton() const { return _rightButton; }
    // Null until shown.
    const std::shared_ptr<plat::ui::Constraint>& labelLeft() const { return _labelLeft; }
    const std::shared_ptr<plat::ui::Constraint>& labelRight() const { return _labelRight; }

    BQFreeloginAlert() = default;

private:
    void build();

    std::shared_ptr<plat::ui::Label> _messageLabel;
    std::shared_ptr<plat::ui::Button> _rightButton;
    std::shared_ptr<plat::ui::Constraint> _labelLeft;
    std::shared_ptr<plat::ui::Constraint> _labelRight;
};

class BQFreeLoginView : public plat::ui::View {
public:
    using ResultBlock = BQLoginHandle::ResultBlock;
    static constexpr double kStartDelay = 1.0;

    // The binding type choice that the banner's button opens, with its title
    // and bind action: BQFindTypeView unless another maker is set (tests);
    // an empty maker restores that.
    using FindTypeMaker = std::function<std::shared_ptr<plat::ui::View>(const std::string& title, int bindAction)>;
    static void setFindTypeMaker(FindTypeMaker maker);
    // The guest binding menu.
    static constexpr int kVisitorBindAction = 3;

    static std::shared_ptr<BQFreeLoginView> init();
    ~BQFreeLoginView() override;

    const ResultBlock& callback() const { return _callback; }
    void setCallback(ResultBlock block) { _callback = std::move(block); }

    void freeLoginHandle();
    void switchButtonAction();
    void corvanelShowLoginViewWithSuperViewComplete(plat::ui::View& superview, ResultBlock complete);
    void handleFreeLoginResult(const Value& record);
    void closeLoadingView();
    void visitorBind();

    const std::shared_ptr<plat::ui::ImageView>& backgroundView() const { return _backgroundView; }
    const std::shared_ptr<plat::ui::Label>& userIdLabel() const { return _userIdLabel; }
    const std::shared_ptr<BQLoadingAlertView>& loadingAlertView() const { return _loadingAlertView; }
    const std::shared_ptr<plat::ui::Button>& switchButton() const { return _switchButton; }
    const std::shared_ptr<plat::Timer>& timer() const { return _timer; }
    const std::shared_ptr<BQLoginHandle>& loginHandle() const { return _loginHandle; }
    const std::shared_ptr<BQFreeloginAlert>& visitorAlert() const { return _visitorAlert; }

    BQFreeLoginView() = default;

private:
    void build();
    void handleResult(const Value* userInfo, const plat::Error* error);

    ResultBlock _callback;
    std::shared_ptr<plat::ui::ImageView> _backgroundView;
    std::shared_ptr<plat::ui::Label> _userIdLabel;
    std::shared_ptr<BQLoadingAlertView> _loadingAlertView;
    std::shared_ptr<plat::ui::Button> _switchButton;
    std::shared_ptr<plat::Timer> _timer;
    std::shared_ptr<BQLoginHandle> _loginHandle;
    std::shared_ptr<BQFreeloginAlert> _visitorAlert;
    // The delayed closing of this view and of the banner, while pending.
    std::shared_ptr<plat::Timer> _closeLoadingTimer;
    std::shared_ptr<plat::Timer> _alertCloseTimer;
};

} // namespace cv
