// The member centre: the signed-in player's square window over a dark mask.
// It shows the account (avatar, name, account-kind icon), signs out, opens
// the messages, the binding list, the gift packages and the other functions
// (event notice, customer service, order inquiry, password change), all its
// server calls going through its own member-centre handle. The facade makes
// one with create, sets the close block, places it and calls initSubViews.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "MemberCenter/BQGiftView.h"
#include "MemberCenter/BQMemberCenterHandle.h"
#include "MemberCenter/BQNewsButton.h"
#include "MemberCenter/BQUserBindView.h"
#include "Views/BQContactView.h"
#include "plat/ui/Button.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/Label.h"
#include "plat/ui/View.h"

namespace cv {

class BQAccountBaseView;

class BQMemberCenterView : public plat::ui::View {
public:
    // The frame: background, title bar and close button, the user strip, the
    // binding list, the function strip and the hidden gift strip.
    static std::shared_ptr<BQMemberCenterView> create();
    ~BQMemberCenterView() override;

    // Fills the strips once the window is placed and asks for the message
    // and package lists.
    void initSubViews();

    void setCloseCallback(std::function<void()> callback) { _closeCallback = std::move(callback); }

    // The message badge shows the handle's unread count.
    void updateNewsNum();
    // The binding list shows the stored bind list again.
    void updateBindView();
    // A guest with bindings loses the visitor icon.
    void updateUserInfoView();
    // A binding window laid in the member centre is done: the centre shows
    // the new binding and the window closes. False, doing nothing, for a
    // window laid elsewhere.
    static bool closeBindingWindow(BQAccountBaseView& window);

    // Both lists at once, the messages first.
    void getGameMessageAndPackage();

    void closeButtonAction();
    void logoutButtonAction();
    void newsAction();
    void eventNoticeAction();
    void customerServiceAction();
    void orderInquiryAction();
    void changePasswordAction();

    const std::shared_ptr<BQMemberCenterHandle>& handle() const { return _handle; }
    const std::shared_ptr<plat::ui::View>& userView() const { return _userView; }
    const std::shared_ptr<plat::ui::ImageView>& memberHead() const { return _memberHead; }
    const std::shared_ptr<plat::ui::Label>& userIdLabel() const { return _userIdLabel; }
    const std::shared_ptr<plat::ui::ImageView>& userTypeIcon() const { return _userTypeIcon; }
    const std::shared_ptr<plat::ui::Button>& logoutButton() const { return _logoutButton; }
    const std::shared_ptr<BQNewsButton>& newsButton() const { return _newsButton; }
    // The badge's text: the unread count in decimal; null while none is unread.
    const std::shared_ptr<plat::ui::Label>& newsNumLabel() const { return _newsButton->numLabel(); }
    const std::shared_ptr<BQUserBindView>& bindView() const { return _bindView; }
    const std::shared_ptr<BQGiftView>& giftView() const { return _giftView; }
    const std::shared_ptr<plat::ui::View>& otherFunctionView() const { return _otherFunctionView; }
    const std::shared_ptr<plat::ui::Button>& eventNoticeButton() const { return _eventNoticeButton; }
    const std::shared_ptr<plat::ui::Button>& customerServiceButton() const { return _customerServiceButton; }
    const std::shared_ptr<plat::ui::Button>& orderInquiryButton() const { return _orderInquiryButton; }
    // Null for account kinds without a password.
    const std::shared_ptr<plat::ui::Button>& passwordButton() const { return _passwordButton; }
    // Null until a list failed.
    const std::shared_ptr<BQContactView>& connectAlert() const { return _connectAlert; }

    BQMemberCenterView() = default;

private:
    void addUserView();
    void addFunctionView();
    void addGiftView();
    void addMemberHead();
    void addLogoutButton();
    void addNewsButton();
    void addUserIdLabel();
    void addUserTypeIcon();
    void addFunctionTitle();
    std::shared_ptr<plat::ui::Button> addFunctionButton(int slot, const std::string& key,
                                                        void (BQMemberCenterView::*action)());
    void showContactView();
    // Places a window over this one at the standard size.
    void place(plat::ui::View& window);
    std::weak_ptr<BQMemberCenterView> weakSelf();

    double _margin = 0;
    std::shared_ptr<BQMemberCenterHandle> _handle;
    std::shared_ptr<plat::ui::ImageView> _titleBar;
    std::shared_ptr<plat::ui::View> _userView;
    std::shared_ptr<plat::ui::ImageView> _memberHead;
    std::shared_ptr<plat::ui::Label> _userIdLabel;
    std::shared_ptr<plat::ui::ImageView> _userTypeIcon;
    std::shared_ptr<plat::ui::Button> _logoutButton;
    std::shared_ptr<BQNewsButton> _newsButton;
    std::shared_ptr<BQUserBindView> _bindView;
    std::shared_ptr<BQGiftView> _giftView;
    std::shared_ptr<plat::ui::View> _otherFunctionView;
    std::shared_ptr<plat::ui::Button> _eventNoticeButton;
    std::shared_ptr<plat::ui::Button> _customerServiceButton;
    std::shared_ptr<plat::ui::Button> _orderInquiryButton;
    std::shared_ptr<plat::ui::Button> _passwordButton;
    std::shared_ptr<BQContactView> _connectAlert;
    std::function<void()> _closeCallback;
};

} // namespace cv
