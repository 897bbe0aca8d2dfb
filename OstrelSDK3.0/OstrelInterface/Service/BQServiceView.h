// The customer-service window: a square SDK window offering the service
// e-mail and, when someone is signed in, the online question service. Made
// with create (which records the opening in the activity log), told whether
// it was opened without a signed-in player, placed by its opener with
// addToSuperViewWithContentSize and then built with initSubViews. Its back
// button closes it and then tells the opener through the callback.
#pragma once

#include <functional>
#include <memory>

#include "plat/ui/Button.h"
#include "plat/ui/Label.h"
#include "plat/ui/View.h"

namespace cv {

class BQServiceView : public plat::ui::View {
public:
    // The frame: white background, title bar, back button.
    static std::shared_ptr<BQServiceView> create();

    // True: nobody is signed in, so only the e-mail service is offered.
    bool isfromLogin() const { return _isfromLogin; }
    void setIsfromLogin(bool fromLogin) { _isfromLogin = fromLogin; }

    void initSubViews();

    // Heard after the back button closed the window.
    void setCallback(std::function<void()> callback) { _callback = std::move(callback); }

    // Null until built (the online ones stay null without a signed-in player).
    const std::shared_ptr<plat::ui::Button>& emailButton() const { return _emailButton; }
    const std::shared_ptr<plat::ui::Button>& onlineButton() const { return _onlineButton; }
    const std::shared_ptr<plat::ui::Label>& emailLabel() const { return _emailLabel; }
    const std::shared_ptr<plat::ui::Label>& onlineLabel() const { return _onlineLabel; }
    double margin() const { return _margin; }

private:
    std::function<void()> _callback;
    double _margin = 0;
    bool _isfromLogin = false;
    std::shared_ptr<plat::ui::Button> _emailButton;
    std::shared_ptr<plat::ui::Button> _onlineButton;
    std::shared_ptr<plat::ui::Label> _emailLabel;
    std::shared_ptr<plat::ui::Label> _onlineLabel;
};

} // namespace cv
