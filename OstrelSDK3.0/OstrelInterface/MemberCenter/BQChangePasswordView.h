// The member centre's password change: the old password, the new one twice
// and "Confirm". Empty fields and a mismatched repeat are refused here; a
// new password equal to the old one is left to the publisher. The change
// goes out as 208 through the window's own member-centre handle; a "1000"
// reply closes the window once its alert is confirmed, a refusal shows its
// message, a lost connection offers a retry with what the fields then hold.
// Nothing is stored on the device. Make with create, place it over the
// member centre, then initSubViews. Main thread only.
#pragma once

#include <memory>

#include "Core/CVValue.h"
#include "MemberCenter/BQMemberCenterHandle.h"
#include "Views/BQPasswordInputView.h"
#include "plat/Error.h"
#include "plat/ui/Button.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/TextField.h"
#include "plat/ui/View.h"

namespace cv {

class BQChangePasswordView : public plat::ui::View, public plat::ui::TextFieldDelegate {
public:
    static std::shared_ptr<BQChangePasswordView> create();
    ~BQChangePasswordView() override;

    void initSubViews();
    void confirmButtonAction();
    void close();

    // How far the window rises for the keyboard depends on the field.
    bool textFieldShouldBeginEditing(plat::ui::TextField& field) override;
    bool textFieldShouldReturn(plat::ui::TextField& field) override;

    // Null before initSubViews.
    const std::shared_ptr<BQPasswordInputView>& oldPasswordView() const { return _oldPasswordView; }
    const std::shared_ptr<BQPasswordInputView>& newPasswordView() const { return _newPasswordView; }
    const std::shared_ptr<BQPasswordInputView>& confirmPasswordView() const { return _confirmPasswordView; }
    const std::shared_ptr<plat::ui::Button>& confirmButton() const { return _confirmButton; }
    const std::shared_ptr<plat::ui::ImageView>& titleBarView() const { return _titleBarView; }
    const std::shared_ptr<plat::ui::Button>& backButton() const { return _backButton; }
    // The handle of the change under way, null before the first.
    const std::shared_ptr<BQMemberCenterHandle>& handle() const { return _handle; }

    BQChangePasswordView() = default;

private:
    std::shared_ptr<BQPasswordInputView> addField(const char* placeholderKey, plat::ui::ReturnKeyType returnKey,
                                                  plat::ui::View* above, double gap);
    void changed(const Value* reply, const plat::Error* error);

    double _margin = 0;
    double _fieldHeight = 0;
    std::shared_ptr<plat::ui::ImageView> _titleBarView;
    std::shared_ptr<plat::ui::Button> _backButton;
    std::shared_ptr<BQPasswordInputView> _oldPasswordView;
    std::shared_ptr<BQPasswordInputView> _newPasswordView;
    std::shared_ptr<BQPasswordInputView> _confirmPasswordView;
    std::shared_ptr<plat::ui::Button> _confirmButton;
    std::shared_ptr<BQMemberCenterHandle> _handle;
};

} // namespace cv
