// The input panel of the forgotten-password window: the account (a phone
// number with its area, or an e-mail address), the verification code and
// the button that asks for one. Its owner reads the inputs, sets the fields'
// delegates and gives the code button its action. Make with
// initWithAccountType (0 phone, 1 e-mail). Main thread only.
#pragma once

#include <memory>

#include "Views/BQEmailInputView.h"
#include "Views/BQPhoneAreaInputView.h"
#include "plat/ui/Button.h"
#include "plat/ui/View.h"

namespace cv {

class BQFindAccountView : public plat::ui::View {
public:
    static constexpr int kTypePhone = 0;
    static constexpr int kTypeEmail = 1;

    // The panel, fully built; any type but e-mail is the phone one.
    static std::shared_ptr<BQFindAccountView> initWithAccountType(int type);
    ~BQFindAccountView() override;

    // While an area list is open the panel lies directly in front of the
    // view (a button laid over the panel), so the list covers it; when the
    // list closes the view is directly in front again. Both must share a
    // superview; whatever lies in front of both stays there.
    void keepAreaListOver(const std::shared_ptr<plat::ui::View>& view);

    int findAccountType() const { return _findAccountType; }
    // Null unless its type is shown.
    const std::shared_ptr<BQPhoneAreaInputView>& phoneAccount() const { return _phoneAccount; }
    const std::shared_ptr<BQEmailInputView>& emailAccount() const { return _emailAccount; }
    // Whichever of the two is shown.
    const std::shared_ptr<plat::ui::View>& accountView() const { return _accountView; }
    const std::shared_ptr<BQEmailInputView>& codeField() const { return _codeField; }
    const std::shared_ptr<plat::ui::Button>& codeButton() const { return _codeButton; }

    BQFindAccountView() = default;

private:
    void build(int type);
    void areaListShown(bool shown);

    int _findAccountType = kTypePhone;
    std::shared_ptr<BQPhoneAreaInputView> _phoneAccount;
    std::shared_ptr<BQEmailInputView> _emailAccount;
    std::shared_ptr<plat::ui::View> _accountView;
    std::shared_ptr<BQEmailInputView> _codeField;
    std::shared_ptr<plat::ui::Button> _codeButton;
    std::weak_ptr<plat::ui::View> _coveredView;
};

} // namespace cv
