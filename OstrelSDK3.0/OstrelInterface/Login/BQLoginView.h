// The first sign-in screen, for a device that holds no account yet: guest,
// own-account and (when the configuration allows it) Facebook sign-in
// behind the service-terms check box, the agreement and rule links, the
// version and the customer-service button. Its button row and the prompt
// offering a guest's bound accounts are shared with account switching.
//
// The owner makes it with initWithEnableFacebook, sets the result block and
// places it (over the dark mask, or inside its own window). A sign-in made
// here hands the login record to the result block once, then closes every
// window the facade opened; failures are shown and the screen stays. Going
// away cancels its handle. Main thread only.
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

class BQAccountView;

// The guest, own-account and Facebook buttons with their captions. The
// owner attaches the actions.
class BQButtonsView : public plat::ui::View {
public:
    static constexpr int kVisitorTag = 8;
    static constexpr int kAccountTag = 9;
    static constexpr int kFacebookTag = 10;

    static std::shared_ptr<BQButtonsView> initWithEnableFacebook(bool enableFacebook);
    // Rebuilds the buttons and their layout for the flag (the owner attaches
    // the actions again).
    void updateWithEnableFacebook(bool enableFacebook);

    const std::shared_ptr<plat::ui::Button>& visitorButton() const { return _visitorButton; }
    const std::shared_ptr<plat::ui::Button>& accountButton() const { return _accountButton; }
    // Null while Facebook is off.
    const std::shared_ptr<plat::ui::Button>& facebookButton() const { return _facebookButton; }
    // The gap between three buttons, in picture points.
    double buttonSpace() const { return _buttonSpace; }

    BQButtonsView() = default;

private:
    std::shared_ptr<plat::ui::Label> caption(const std::string& key, double size, plat::ui::View& under,
                                             plat::ui::View* below);

    double _buttonSpace = 0;
    std::shared_ptr<plat::ui::Button> _visitorButton;
    std::shared_ptr<plat::ui::Button> _accountButton;
    std::shared_ptr<plat::ui::Button> _facebookButton;
};

// The strip under the sign-in buttons: the agreement text and its three
// links, the version, the copyright line and the customer-service button.
class BQLoginBottomView : public plat::ui::View {
public:
    static std::shared_ptr<BQLoginBottomView> initWithVersion(const std::string& version);
    void updateVersion(const std::string& version);

    const std::shared_ptr<plat::ui::Button>& privacyPolicy() const { return _privacyPolicy; }
    const std::shared_ptr<plat::ui::Button>& serviceTerm() const { return _serviceTerm; }
    const std::shared_ptr<plat::ui::Button>& standingRules() const { return _standingRules; }
    const std::shared_ptr<plat::ui::Button>& serviceCenterButton() const { return _serviceCenterButton; }
    const std::string& version() const { return _version; }

    BQLoginBottomView() = default;
    void layoutSubviews() override;

private:
    void build();
    void placeLinks();

    std::string _version;
    std::shared_ptr<plat::ui::Label> _agreement;
    std::shared_ptr<plat::ui::Label> _versionCaption;
    // Per link: whether it starts a line of its own.
    std::vector<bool> _linesBrokenBefore;
    std::vector<std::shared_ptr<plat::ui::Constraint>> _linkConstraints;
    std::shared_ptr<plat::ui::Button> _privacyPolicy;
    std::shared_ptr<plat::ui::Button> _serviceTerm;
    std::shared_ptr<plat::ui::Button> _standingRules;
    std::shared_ptr<plat::ui::Button> _serviceCenterButton;
};

// The prompt offering a guest's bound own accounts: a card per bound phone
// and e-mail account and a go-on-as-guest button that counts ten seconds
// down and then goes on by itself.
class BQSelectLoginView : public plat::ui::View {
public:
    static constexpr int kPhoneTag = 101;
    static constexpr int kEmailTag = 102;
    // The chosen account, or nothing for going on as guest.
    using LoginCallback = std::function<void(const Text& account)>;

    static std::shared_ptr<BQSelectLoginView> initWithBindData(const Value& bindData);
    ~BQSelectLoginView() override;
    // Full screen over the root view.
    void showWithLoginCallback(LoginCallback callback);
    void selectedMemberLoginAction(int tag);
    void continuteVisitorLogin();
    void updateButtonTime();
    void close();

    const Text& phoneAccount() const { return _phoneAccount; }
    const Text& emailAccount() const { return _emailAccount; }
    // Null for an account the list does not hold.
    const std::shared_ptr<BQAccountView>& phoneCard() const { return _phoneCard; }
    const std::shared_ptr<BQAccountView>& emailCard() const { return _emailCard; }
    const std::shared_ptr<plat::ui::Button>& visitorButton() const { return _visitorButton; }
    const std::shared_ptr<plat::ui::ImageView>& panel() const { return _panel; }
    int inverseTime() const { return _inverseTime; }

    BQSelectLoginView() = default;

private:
    void build();
    // Hands the answer over once and closes.
    void answer(const Text& account);

    Text _phoneAccount;
    Text _emailAccount;
    std::shared_ptr<plat::ui::ImageView> _panel;
    std::shared_ptr<BQAccountView> _phoneCard;
    std::shared_ptr<BQAccountView> _emailCard;
    std::shared_ptr<plat::ui::Button> _visitorButton;
    std::shared_ptr<plat::Timer> _timer;
    LoginCallback _callback;
    int _inverseTime = 10;
};

// What the first sign-in screen and account switching have in common: the
// Facebook choice, one login handle that going away cancels, the
// service-terms check box with its "agree" link, and handing a sign-in to
// the owner's result block.
class BQSignInScreen : public plat::ui::View {
public:
    using ResultBlock = BQLoginHandle::ResultBlock;

    ~BQSignInScreen() override;

    bool enableFacebook() const { return _enableFacebook; }
    const std::shared_ptr<BQLoginHandle>& loginHandle() const { return _loginHandle; }
    const std::shared_ptr<plat::ui::Button>& selectedButton() const { return _selectedButton; }
    const std::shared_ptr<plat::ui::Button>& provisionButton() const { return _provisionButton; }

    // Ticks or clears the check box.
    void selectedState();
    // Opens the service terms over the screen.
    void jumpToProvision();

protected:
    // A screen with a fresh login handle, built by its own build step.
    template <typename Screen>
    static std::shared_ptr<Screen> makeScreen(bool enableFacebook, void (Screen::*build)())
    {
        auto screen = std::make_shared<Screen>();
        BQSignInScreen& common = *screen;
        common._enableFacebook = enableFacebook;
        common._loginHandle = BQLoginHandle::create();
        ((*screen).*build)();
        return screen;
    }

    bool agreed() const { return _selectedButton->isSelected(); }
    // Adds the ticked check box (its pictures as background or as image)
    // and the "agree" link beside it; the caller places the box.
    void addAgreement(bool backgroundPictures);
    // Hands the record to the result block, then closes the facade's windows.
    void succeed(const Value& record);
    // Puts up the loading overlay, gives the handle the answer and starts
    // the handle's request.
    void startUnderLoading(ResultBlock answer, void (BQLoginHandle::*request)());
    // The same, only while the check box is ticked.
    void startIfAgreed(ResultBlock answer, void (BQLoginHandle::*request)());

    bool _enableFacebook = false;
    std::shared_ptr<BQLoginHandle> _loginHandle;
    std::shared_ptr<plat::ui::Button> _selectedButton;
    std::shared_ptr<plat::ui::Button> _provisionButton;
    ResultBlock _resultBlock;
};

class BQLoginView : public BQSignInScreen {
public:
    static constexpr int kPrivacyPolicyTag = 101;
    static constexpr int kServiceTermTag = 102;
    static constexpr int kStandingRulesTag = 103;

    static std::shared_ptr<BQLoginView> initWithEnableFacebook(bool enableFacebook);

    const ResultBlock& callback() const { return _resultBlock; }
    void setCallback(ResultBlock block) { _resultBlock = std::move(block); }

    void faceBookLoginAction();
    void touristLoginAction();
    void accountLoginAction();
    void touristLogin();
    void showMemberLoginViewWithAccount(const Text& account);
    void showBindLoginViewWithResult(const Value& record);
    void potocolAction(int tag);
    void serviceCenterAction();
    // Where saving the guest's account picture ends: the outcome is kept and
    // a short prompt tells the player.
    static void imageDidFinishSavingWithError(const plat::Error* error);

    const std::shared_ptr<plat::ui::Label>& loginLabel() const { return _loginLabel; }
    const std::shared_ptr<BQButtonsView>& buttonsView() const { return _buttonsView; }
    const std::shared_ptr<BQLoginBottomView>& bottomView() const { return _bottomView; }

    BQLoginView() = default;

private:
    void build();
    void handleGuestResult(const Value* result, const plat::Error* error);
    void handleFacebookResult(const Value* result, const plat::Error* error);

    std::shared_ptr<plat::ui::Label> _loginLabel;
    std::shared_ptr<plat::ui::ImageView> _topLine;
    std::shared_ptr<plat::ui::ImageView> _bottomLine;
    std::shared_ptr<BQButtonsView> _buttonsView;
    std::shared_ptr<BQLoginBottomView> _bottomView;
};

// Shared by the sign-in screens.
namespace signin {

// An entry's "type" as text ("3", 3 and 3.0 alike).
std::string bindType(const Value& entry);
// A one-button message box.
void showMessage(const std::string& text);
// The "(error:%ld)%@" retry prompt shown without a signed-in player.
void showRetryPrompt(const plat::Error& error, std::function<void()> retry);
// Opens the web page of the URL id over the view.
void showPage(plat::ui::View& over, const std::string& titleKey, int urlId);

} // namespace signin

} // namespace cv
