// Account switching: the accounts saved on the device in a drop-down list
// (each with its sign-in type icon and a delete button), "Entergame" to sign
// in again as the chosen one, and below a divider the guest, own-account and
// Facebook sign-in. Every way acts only while the service-terms check box
// is ticked, except choosing and deleting saved accounts, which never talk
// to the server.
//
// The owner makes it with initWithEnableFacebook, sets the switch callback
// (the game's completion) and places it. A success hands the current login
// record to the callback once and closes every window the facade opened.
// One login handle serves every request; going away cancels it. Main
// thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Core/CVValue.h"
#include "Login/BQLoginHandle.h"
#include "Login/BQLoginView.h"
#include "Views/BQTableWindow.h"
#include "plat/ui/Button.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/Label.h"
#include "plat/ui/TableView.h"

namespace cv {

// The icon of a saved record's sign-in type.
std::optional<plat::ui::Image> loginTypeImageOf(const Value& record);

// The line showing the chosen account, with an arrow that opens the list.
class BQSwitchAccount : public plat::ui::ImageView {
public:
    static std::shared_ptr<BQSwitchAccount> initWithLeftRightAccountAndLeftAction(std::optional<plat::ui::Image> left,
                                                                                  std::optional<plat::ui::Image> right,
                                                                                  const Text& account,
                                                                                  std::function<void()> rightAction);
    // Nothing clears the icon or the text.
    void updateLoginTypeImageAndAccount(std::optional<plat::ui::Image> image, const Text& account);
    // True: the open arrow.
    void updateRigthViewState(bool open);

    const Text& account() const { return _account; }
    const std::shared_ptr<plat::ui::ImageView>& leftView() const { return _leftView; }
    const std::shared_ptr<plat::ui::Label>& accountLabel() const { return _accountLabel; }
    const std::shared_ptr<plat::ui::ImageView>& rightView() const { return _rightView; }
    const std::shared_ptr<plat::ui::Button>& rightButton() const { return _rightButton; }

    BQSwitchAccount() = default;

private:
    void build();

    std::optional<plat::ui::Image> _rightImage;
    Text _account;
    std::function<void()> _rightAction;
    std::shared_ptr<plat::ui::ImageView> _leftView;
    std::shared_ptr<plat::ui::Label> _accountLabel;
    std::shared_ptr<plat::ui::ImageView> _rightView;
    std::shared_ptr<plat::ui::Button> _rightButton;
};

// A row of the saved-account list.
class BQAccountCell : public plat::ui::TableViewCell {
public:
    explicit BQAccountCell(const std::string& reuseIdentifier);
    void loginTypeImageAndAccount(std::optional<plat::ui::Image> image, const Text& account);

    const std::shared_ptr<plat::ui::ImageView>& leftView() const { return _leftView; }
    const std::shared_ptr<plat::ui::Label>& accountLabel() const { return _accountLabel; }
    const std::shared_ptr<plat::ui::Button>& rightButton() const { return _rightButton; }

private:
    std::shared_ptr<plat::ui::ImageView> _leftView;
    std::shared_ptr<plat::ui::Label> _accountLabel;
    std::shared_ptr<plat::ui::Button> _rightButton;
};

class BQSwitchLoginView : public BQTableWindow<BQSignInScreen> {
public:
    static constexpr const char* kCellIdentifier = "AccountCell";

    static std::shared_ptr<BQSwitchLoginView> initWithEnableFacebook(bool enableFacebook);

    const ResultBlock& switchCallback() const { return _resultBlock; }
    void setSwitchCallback(ResultBlock block) { _resultBlock = std::move(block); }

    void enterGameAction();
    void handleEnterGameLoginResultAndError(const Value* result, const plat::Error* error);
    void touristLoginAction();
    void accountLoginAction();
    void faceBookLoginAction();
    void showAccountList();
    void hideAccountList();
    void deleteLocalUserInfo(const std::string& showname);

    const std::vector<Value>& userInfoList() const { return _userInfoList; }
    const std::optional<Value>& selectedUserInfo() const { return _selectedUserInfo; }
    // Null while the list is closed.
    const std::shared_ptr<plat::ui::TableView>& accountList() const { return _accountList; }
    bool enableAccountList() const { return _enableAccountList; }
    const std::shared_ptr<BQSwitchAccount>& accountView() const { return _accountView; }
    const std::shared_ptr<BQButtonsView>& buttonsView() const { return _buttonsView; }
    const std::shared_ptr<plat::ui::Button>& gameButton() const { return _gameButton; }

    // The picked account shows in the field above, not by a mark.
    BQSwitchLoginView() : BQTableWindow(TapMark::Kept) {}

private:
    int rowCount() override;
    std::shared_ptr<plat::ui::TableViewCell> cellForRow(plat::ui::TableView& table, int row) override;
    std::optional<double> heightOfRow(int row) override;
    void didSelectRow(plat::ui::TableView& table, int row) override;

    void initSubViews();
    void handleVisitorLoginResult(const Value* result, const plat::Error* error);
    void handleFacebookLoginResult(const Value* result, const plat::Error* error);
    void confirmDelete(const std::string& showname);
    std::shared_ptr<BQSwitchLoginView> self();

    std::vector<Value> _userInfoList;
    std::optional<Value> _selectedUserInfo;
    std::shared_ptr<plat::ui::TableView> _accountList;
    bool _enableAccountList = false;
    std::shared_ptr<BQSwitchAccount> _accountView;
    std::shared_ptr<BQButtonsView> _buttonsView;
    std::shared_ptr<plat::ui::ImageView> _logoView;
    std::shared_ptr<plat::ui::Button> _gameButton;
    std::shared_ptr<plat::ui::ImageView> _bottomLine;
    std::shared_ptr<plat::ui::Label> _switchTypeLabel;
};

} // namespace cv
