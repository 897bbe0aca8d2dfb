// The customer-service window: a square SDK window offering the service
// e-mail and, when someone is signed in, the online question service. Made
// with create (a back button that removes it alone) or, by the facade, with
// initWithIsRootView(true) (a close button that closes every SDK window and
// then runs the callback); either records the opening in the activity log.
// The opener sets isfromLogin, places it and then builds it with
// initSubViews.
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
    // Root: close button, and isfromLogin set when nobody is signed in.
    // Otherwise as create.
    static std::shared_ptr<BQServiceView> initWithIsRootView(bool root);

    // True: nobody is signed in, so only the e-mail service is offered.
    bool isfromLogin() const { return _isfromLogin; }
    void setIsfromLogin(bool fromLogin) { _isfromLogin = fromLogin; }

    void initSubViews();

    // Heard after the close button closed the SDK's windows.
    void setCallback(std::function<void()> callback) { _callback = std::move(callback); }

    // The e-mail list or the question list, laid exactly over this window.
    void emailButtonAction();
    void onlineButtonAction();
    // Every SDK window the facade holds goes, then the callback.
    void closeButtonAction();
    // This window alone goes.
    void close();

    // Null until built (the online ones stay null without a signed-in player).
    const std::shared_ptr<plat::ui::Button>& emailButton() const { return _emailButton; }
    const std::shared_ptr<plat::ui::Button>& onlineButton() const { return _onlineButton; }
    const std::shared_ptr<plat::ui::Label>& emailLabel() const { return _emailLabel; }
    const std::shared_ptr<plat::ui::Label>& onlineLabel() const { return _onlineLabel; }
    // The heading over the upper divider line.
    const std::shared_ptr<plat::ui::Label>& chooseLabel() const { return _chooseLabel; }
    double margin() const { return _margin; }
    // The close button of a root window, the back button otherwise.
    const std::shared_ptr<plat::ui::Button>& cornerButton() const { return _cornerButton; }

private:
    std::function<void()> _callback;
    double _margin = 0;
    bool _isfromLogin = false;
    std::shared_ptr<plat::ui::Button> _cornerButton;
    std::shared_ptr<plat::ui::Button> _emailButton;
    std::shared_ptr<plat::ui::Button> _onlineButton;
    std::shared_ptr<plat::ui::Label> _emailLabel;
    std::shared_ptr<plat::ui::Label> _onlineLabel;
    std::shared_ptr<plat::ui::Label> _chooseLabel;
};

} // namespace cv
