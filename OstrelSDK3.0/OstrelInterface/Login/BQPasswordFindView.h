// The account window with a tab row for phone and e-mail under its title
// bar: the common base of the forgotten-password window and the
// new-password window. The subclasses give the tabs their actions. Also
// the small answers these windows share. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Core/CVValue.h"
#include "Login/BQAccountViews.h"
#include "plat/Error.h"

namespace cv {

class BQPasswordFindView : public BQAccountBaseView {
public:
    // What a window of this family hands back: exactly one of the two.
    using Callback = std::function<void(const Value* reply, const plat::Error* error)>;

    const std::shared_ptr<BQAccountTypeView>& accountType() const { return _accountType; }

    // Selects one tab and clears the other.
    void selectTab(bool phone);

    // A one-button alert with the text over the whole screen.
    static void showAlert(const std::string& text);
    // A server reply's "code" is "1000".
    static bool isSuccess(const Value& reply);
    // The "username" of the last entry of the reply's "data" array.
    static Text lastUsername(const Value& reply);

    BQPasswordFindView() = default;

protected:
    // The account window with the title and the tab row.
    void buildPasswordFind(const std::string& title);

    std::shared_ptr<BQAccountTypeView> _accountType;
};

} // namespace cv
