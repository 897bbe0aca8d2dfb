// The views the sign-in, recovery and password windows are built from: the
// titled account window they derive from, the account and password pair,
// the account line, the phone / e-mail tab pair and the tile of one bound
// account. Make each with its create function (the views need to be shared
// before they can be built). Main thread only.
#pragma once

#include <memory>
#include <string>

#include "Core/CVValue.h"
#include "Views/BQEmailInputView.h"
#include "Views/BQPasswordInputView.h"
#include "plat/ui/Button.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/Label.h"

namespace cv {

// A white window with a blue title bar, a back button that closes it, and a
// bottom button whose press calls bottomButtonAction. The bottom button has
// no title and no place here: each window gives it both.
class BQAccountBaseView : public plat::ui::ImageView {
public:
    static std::shared_ptr<BQAccountBaseView> initWithTitle(const std::string& title);
    // The windows built on this one follow the keyboard; a window that goes
    // stops following it.
    ~BQAccountBaseView() override;

    // Does nothing here; the windows built on this one act on it.
    virtual void bottomButtonAction() {}
    virtual void closeView();
    // The view placed 10 in from the window's sides, `height` high (taken
    // as it is, not scaled), its top 10 below the top view's bottom.
    void addLayoutTopViewDownViewHeight(plat::ui::View& top, plat::ui::View& down, double height);
    // Placed as addToSuperViewWithContentSize places a window; the flag
    // changes nothing.
    void showInSuperViewEnableContainBlackView(plat::ui::View* superview, bool withMask);

    const std::shared_ptr<plat::ui::ImageView>& titleBarView() const { return _titleBarView; }
    const std::shared_ptr<plat::ui::Button>& bottomButton() const { return _bottomButton; }
    const std::shared_ptr<plat::ui::Button>& backButton() const { return _backButton; }

    BQAccountBaseView() = default;

protected:
    // Builds the window; subclasses call it from their own create.
    void buildAccountBase(const std::string& title);

    std::shared_ptr<plat::ui::ImageView> _titleBarView;
    std::shared_ptr<plat::ui::Button> _bottomButton;
    std::shared_ptr<plat::ui::Button> _backButton;
};

// The account line: the e-mail line without its border, readable, with the
// person icon.
class BQAccountInputView : public BQEmailInputView {
public:
    static std::shared_ptr<BQAccountInputView> init();
    static std::shared_ptr<BQAccountInputView> initWithPlaceholder(const std::string& placeholder);

    BQAccountInputView() = default;
};

// The account line over the password line in one framed box. The owner
// sets the account placeholder and the return keys.
class BQDoubleInputView : public plat::ui::ImageView {
public:
    static std::shared_ptr<BQDoubleInputView> init();

    const std::shared_ptr<BQAccountInputView>& accountView() const { return _accountView; }
    const std::shared_ptr<BQPasswordInputView>& passwordView() const { return _passwordView; }

    BQDoubleInputView() = default;

private:
    std::shared_ptr<BQAccountInputView> _accountView;
    std::shared_ptr<BQPasswordInputView> _passwordView;
};

// The tabs "PhoneNumber" and "Email", each half the view. The owner
// attaches the actions and picks the selected one.
class BQAccountTypeView : public plat::ui::ImageView {
public:
    static std::shared_ptr<BQAccountTypeView> init();

    const std::shared_ptr<plat::ui::Button>& leftButton() const { return _leftButton; }
    const std::shared_ptr<plat::ui::Button>& rightButton() const { return _rightButton; }

    BQAccountTypeView() = default;

private:
    std::shared_ptr<plat::ui::Button> _leftButton;
    std::shared_ptr<plat::ui::Button> _rightButton;
};

// The tile of one bound account: its picture button, a title naming its
// kind and the account. Types: 1 phone, 2 e-mail; any other shows no
// picture and an empty title. The owner attaches the button's action.
class BQAccountView : public plat::ui::ImageView {
public:
    static constexpr int kTypePhone = 1;
    static constexpr int kTypeEmail = 2;

    static std::shared_ptr<BQAccountView> initWithAccountAndType(const std::string& account, int type);

    const std::shared_ptr<plat::ui::Button>& loginButton() const { return _loginButton; }
    const std::shared_ptr<plat::ui::Label>& titleLabel() const { return _titleLabel; }
    const std::shared_ptr<plat::ui::Label>& accountLabel() const { return _accountLabel; }
    const std::string& account() const { return _account; }
    int type() const { return _type; }

    BQAccountView() = default;

private:
    std::string _account;
    int _type = 0;
    std::shared_ptr<plat::ui::Button> _loginButton;
    std::shared_ptr<plat::ui::Label> _titleLabel;
    std::shared_ptr<plat::ui::Label> _accountLabel;
};

} // namespace cv
