#include "MemberCenter/BQMemberCenterMakers.h"

#include "Login/BQNewPasswordView.h"
#include "MemberCenter/BQBindEmailView.h"
#include "MemberCenter/BQBindPhoneView.h"
#include "MemberCenter/BQChangePasswordView.h"
#include "MemberCenter/BQSystemMessageView.h"
#include "MemberCenter/BQWebMessageView.h"
#include "Store/BQOrderInquiryView.h"

namespace cv {

namespace {

// The makers the SDK itself has; the others are installed by their parts.
BQMemberCenterMakers builtIn()
{
    BQMemberCenterMakers makers;
    makers.orderInquiry = [] {
        auto window = BQOrderInquiryView::create();
        std::weak_ptr<BQOrderInquiryView> weakWindow = window;
        return BQMemberCenterMakers::Window{window, [weakWindow] {
                                                if (auto w = weakWindow.lock()) {
                                                    w->initSubViews();
                                                }
                                            }};
    };
    makers.changePassword = [] {
        auto window = BQChangePasswordView::create();
        std::weak_ptr<BQChangePasswordView> weakWindow = window;
        return BQMemberCenterMakers::Window{window, [weakWindow] {
                                                if (auto w = weakWindow.lock()) {
                                                    w->initSubViews();
                                                }
                                            }};
    };
    makers.bindPhone = [](bool emailBound) {
        auto window = BQBindPhoneView::create();
        window->setIsBindedEmail(emailBound);
        window->setPasswordActionType(BQNewPasswordView::kTypeMemberCenterBind);
        std::weak_ptr<BQBindPhoneView> weakWindow = window;
        return BQMemberCenterMakers::Window{window, [weakWindow] {
                                                if (auto w = weakWindow.lock()) {
                                                    w->initSubViews();
                                                }
                                            }};
    };
    makers.bindEmail = [](bool phoneBound) {
        auto window = BQBindEmailView::create();
        window->setIsBinded(phoneBound);
        std::weak_ptr<BQBindEmailView> weakWindow = window;
        return BQMemberCenterMakers::Window{window, [weakWindow] {
                                                if (auto w = weakWindow.lock()) {
                                                    w->initSubViews();
                                                }
                                            }};
    };
    makers.systemMessage = [](const Value& news) {
        auto window = BQSystemMessageView::create();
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
    static BQMemberCenterMakers makers = builtIn();
    return makers;
}

void BQMemberCenterMakers::reset()
{
    shared() = builtIn();
}

} // namespace cv
