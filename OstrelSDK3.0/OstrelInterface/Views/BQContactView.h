// The SDK's failure prompt: over the dimmed screen, a white box with the
// failure text, a panel for contacting customer service, and try-again and
// cancel buttons. The caller hears the choice through a block: 1 try again,
// 0 cancel. The panel opens the customer-service window over the prompt;
// in store mode (cancel only) it answers 1 instead. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "Core/CVValue.h"
#include "MemberCenter/BQContactServiceView.h"
#include "plat/Error.h"
#include "plat/ui/Button.h"
#include "plat/ui/Constraint.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/Label.h"

namespace cv {

class BQContactView : public plat::ui::ImageView {
public:
    using RetryBlock = std::function<void(int choice)>;

    static constexpr int kCancel = 0;
    static constexpr int kRetry = 1;
    static constexpr double kFadeDuration = 0.25;

    // Builds the whole prompt without showing it.
    static std::shared_ptr<BQContactView> initWithTitle(Text title);

    // Full screen over the root view, fading in over 0.25 s.
    void showWithRetry(RetryBlock block);
    // The usual answer to a failed call: the prompt titled "(error:N)" and
    // the text of "isNeedService", shown at once; try again runs `retry`.
    static std::shared_ptr<BQContactView> showForError(const plat::Error& error, bool withoutLogin,
                                                       std::function<void()> retry);
    // The same in store mode: no try-again button, cancel in the middle.
    void showOnilyCancel(RetryBlock block);

    void retryButtonAction();
    void cancelButtonAction();
    void serviceAction();
    // Fades to 0.1 over 0.25 s, then leaves the screen.
    void close();

    const Text& viewTitle() const { return _viewTitle; }
    void setViewTitle(Text title);
    const std::shared_ptr<plat::ui::Label>& titleLabel() const { return _titleLabel; }
    bool withoutLogin() const { return _withoutLogin; }
    void setWithoutLogin(bool withoutLogin) { _withoutLogin = withoutLogin; }
    bool fromStore() const { return _fromStore; }
    void setFromStore(bool fromStore) { _fromStore = fromStore; }
    bool closeSelfAfterShowServiceView() const { return _closeSelfAfterShowServiceView; }
    void setCloseSelfAfterShowServiceView(bool close) { _closeSelfAfterShowServiceView = close; }

    const std::shared_ptr<plat::ui::View>& contentView() const { return _contentView; }
    const std::shared_ptr<BQContactServiceView>& contactView() const { return _contactView; }
    // Null once store mode has taken it away.
    const std::shared_ptr<plat::ui::Button>& retryButton() const { return _retryButton; }
    const std::shared_ptr<plat::ui::Button>& cancelButton() const { return _cancelButton; }

    BQContactView();

private:
    void build(Text title);
    void show();
    // The block (when set) hears the choice.
    void answer(int choice);
    std::shared_ptr<plat::ui::Button> choiceButton(const plat::ui::Color& colour, const std::string& key,
                                                   void (BQContactView::*action)());

    Text _viewTitle;
    std::shared_ptr<plat::ui::Label> _titleLabel;
    bool _withoutLogin = false;
    bool _fromStore = false;
    bool _closeSelfAfterShowServiceView = true;
    std::shared_ptr<plat::ui::View> _contentView;
    std::shared_ptr<BQContactServiceView> _contactView;
    std::shared_ptr<plat::ui::Button> _retryButton;
    std::shared_ptr<plat::ui::Button> _cancelButton;
    std::shared_ptr<plat::ui::Constraint> _cancelCentre;
    RetryBlock _retryBlock;
};

} // namespace cv
