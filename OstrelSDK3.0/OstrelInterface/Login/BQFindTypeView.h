// The window in which a guest picks how to secure the guest account: bind a
// phone number, an e-mail address or a Facebook identity. It is opened after
// a guest recovery's UID and code were accepted (bind action 1) and when the
// automatic sign-in offers a guest to bind the account (bind action 3); any
// other action binds as a guest recovery does, titled as a binding.
//
// The phone and e-mail choices open the member centre's bind windows inside
// this one and pass on what they report; the Facebook choice asks for
// confirmation, then binds through a member-centre handle: success shows
// "bindSuccess", stores the bind list, records activity 26 and closes; a
// refusal shows its message and keeps the window; a failed Facebook
// sign-in shows "Facebook login fail"; a transport failure offers a retry.
// Whatever finishes a binding is told to findCallback and closes the
// window, the dark mask behind it included.
//
// Make with create (a plain function that openers can hold as a factory),
// set UID, randomCode and findCallback, then show it. Main thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "Core/CVValue.h"
#include "Login/BQAccountViews.h"
#include "MemberCenter/BQMemberCenterHandle.h"
#include "plat/Error.h"
#include "plat/ui/Button.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/Label.h"

namespace cv {

class BQFindTypeView : public BQAccountBaseView {
public:
    using FindCallback = std::function<void(const Value* reply, const plat::Error* error)>;

    static constexpr int kBindActionRecover = 1;
    static constexpr int kBindActionMemberCenter = 2;
    static constexpr int kBindActionFreeLogin = 3;
    static constexpr unsigned kActivityFacebookBound = 26;
    static constexpr const char* kFacebookLoginDomain = "com.facebook.sdk.login";

    // The window, fully built.
    static std::shared_ptr<BQFindTypeView> create(const std::string& title, int bindActionType);

    int bindActionType() const { return _bindActionType; }
    // The password action type the bind-phone window gets.
    int passwordActionType() const;
    const std::string& UID() const { return _UID; }
    void setUID(std::string uid) { _UID = std::move(uid); }
    const std::string& randomCode() const { return _randomCode; }
    void setRandomCode(std::string code) { _randomCode = std::move(code); }
    const FindCallback& findCallback() const { return _findCallback; }
    void setFindCallback(FindCallback callback) { _findCallback = std::move(callback); }

    // Removes the dark mask from the superview, then the window.
    void closeView() override;
    void phoneButtonAction();
    void emailButtionAction();
    // The confirmation; its confirm button binds.
    void facebookBindAction();
    void facebookBind();

    const std::string& typeTitle() const { return _typeTitle; }
    // Horizontal centres as factors of the window's centre, by choice:
    // unused, e-mail, Facebook, phone.
    const std::array<double, 4>& pointArr() const { return _pointArr; }
    const std::shared_ptr<BQMemberCenterHandle>& memberHandle() const { return _memberHandle; }
    const std::shared_ptr<plat::ui::Label>& typeLabel() const { return _typeLabel; }
    const std::shared_ptr<plat::ui::ImageView>& topLine() const { return _topLine; }
    const std::shared_ptr<plat::ui::ImageView>& bottomLine() const { return _bottomLine; }
    const std::shared_ptr<plat::ui::Button>& phoneButton() const { return _phoneButton; }
    const std::shared_ptr<plat::ui::Label>& phoneLabel() const { return _phoneLabel; }
    const std::shared_ptr<plat::ui::Button>& emailButton() const { return _emailButton; }
    const std::shared_ptr<plat::ui::Label>& emailLabel() const { return _emailLabel; }
    const std::shared_ptr<plat::ui::Button>& FBButton() const { return _FBButton; }
    const std::shared_ptr<plat::ui::Label>& FBLabel() const { return _FBLabel; }
    const std::shared_ptr<plat::ui::Button>& closeButton() const { return _closeButton; }

    BQFindTypeView() = default;
    ~BQFindTypeView() override;

private:
    void build(const std::string& title, int bindActionType);
    std::shared_ptr<plat::ui::Button> choice(const std::string& icon, double width, double height, double factor,
                                             void (BQFindTypeView::*action)());
    std::shared_ptr<plat::ui::Label> caption(plat::ui::View& button, const std::string& text);
    void facebookBound(const Value* reply, const plat::Error* error);
    void facebookAnswered(const Value* reply, const plat::Error* error);
    // Hands the outcome on, then closes.
    void finish(const Value* reply, const plat::Error* error);

    int _bindActionType = 0;
    std::string _UID;
    std::string _randomCode;
    FindCallback _findCallback;
    std::shared_ptr<BQMemberCenterHandle> _memberHandle;
    bool _bindAnswering = false;
    std::string _typeTitle;
    std::array<double, 4> _pointArr{-1.0, 0.4, 1.0, 1.6};
    std::shared_ptr<plat::ui::Label> _typeLabel;
    std::shared_ptr<plat::ui::ImageView> _topLine;
    std::shared_ptr<plat::ui::ImageView> _bottomLine;
    std::shared_ptr<plat::ui::Button> _phoneButton;
    std::shared_ptr<plat::ui::Label> _phoneLabel;
    std::shared_ptr<plat::ui::Button> _emailButton;
    std::shared_ptr<plat::ui::Label> _emailLabel;
    std::shared_ptr<plat::ui::Button> _FBButton;
    std::shared_ptr<plat::ui::Label> _FBLabel;
    std::shared_ptr<plat::ui::Button> _closeButton;
};

} // namespace cv
