/*
 * Fills one shared table with functions that create the member centre's sub-windows. Most makers
 * return a window together with a build step. The caller places the window and runs that step,
 * which does nothing if the window is gone by then. Values the window needs, such as the binding
 * flags, are set on it before it is returned.
 */
#include "MemberCenter/BQMemberCenterMakers.h"

#include "Login/BQNewPasswordView.h"
#include "MemberCenter/BQBindEmailView.h"
#include "MemberCenter/BQBindPhoneView.h"
#include "MemberCenter/BQChangePasswordView.h"
#include "MemberCenter/BQSystemMessageView.h"
#include "MemberCenter/BQWebMessageView.h"
#include "Store/BQOrderInquiryView.h"
#include "Views/BQTapAction.h"

namespace cv {

namespace {

// A window whose content is built once it is placed, if it still lives then.
template <class Window>
BQMemberCenterMakers::Window builtWhenPlaced(const std::shared_ptr<Window>& window)
{
    return BQMemberCenterMakers::Window{window, whileAlive(*window, &Window::initSubViews)};
}

// The makers the SDK itself has; the others are installed by their parts.
BQMemberCenterMakers builtIn()
{
    BQMemberCenterMakers makers;
    makers.orderInquiry = [] { return builtWhenPlaced(BQOrderInquiryView::create()); };
    makers.changePassword = [] { return builtWhenPlaced(BQChangePasswordView::create()); };
    makers.bindPhone = [](bool emailBound) {
        auto window = BQBindPhoneView::create();
        // Both settings go in before the window is handed back, because its content is built
        // later, when the caller runs initSubViews.
        window->setIsBindedEmail(emailBound);
        window->setPasswordActionType(BQNewPasswordView::kTypeMemberCenterBind);
        return builtWhenPlaced(window);
    };
    makers.bindEmail = [](bool phoneBound) {
        auto window = BQBindEmailView::create();
        window->setIsBinded(phoneBound);
        return builtWhenPlaced(window);
    };
    makers.systemMessage = [](const Value& news) {
        auto window = BQSystemMessageView::create();
        // The step needs the news as an argument, so it locks the window by hand. It copies the
        // news but does not keep the window alive.
        std::weak_ptr<BQSystemMessageView> weakWindow = window;
        return BQMemberCenterMakers::Window{window, [weakWindow, news] {
                                                if (auto w = weakWindow.lock()) {
                                                    w->initSubViewsWithArray(news);
                                                }
                                            }};
    };
    makers.eventNotice = [](plat::ui::View* parent, const std::string& title, const Text& url) {
        BQWebMessageView::init()->showMessageViewTitleAndMessageUrl(parent, title, url);
    };
    return makers;
}

} // namespace

BQMemberCenterMakers& BQMemberCenterMakers::shared()
{
    // Built on the first call; later calls return the same object.
    static BQMemberCenterMakers makers = builtIn();
    return makers;
}

void BQMemberCenterMakers::reset()
{
    // Assigns into the same object, so references taken from shared() stay valid but see the new
    // makers. debugView is empty again afterwards.
    shared() = builtIn();
}

} // namespace cv
